// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pictures compiled into labelui (prefix ":/labelui/"). A static library's
// resources must be registered before the first use.

void initLabelUiResources();
