// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where dialogs start: the user's documents folder, or the home folder on a
// desktop without one.

#include <QString>

QString userDocumentsFolder();
