// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Qt announces a top-level window made from a plain QWidget as an anonymous
// "filler"; these windows (the batch printer, the start and load windows) are
// windows to a screen reader.

// Installs the accessible interface that says so; once per program, further calls do nothing.
void useWindowRole();
