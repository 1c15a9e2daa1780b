// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Read-only files installed with the programs (help pages, examples), found at run time
// rather than through a path compiled in, so an installed tree can live under any prefix.

#include <QString>

// The path of share/vellora/<relative>: beside the program's bin folder first
// (bin/../share/vellora), then in the user's and the system's data folders
// (XDG_DATA_HOME, XDG_DATA_DIRS). Empty when none holds it.
QString installedDataFile(const QString &relative, const QString &programFolder);
// The same for the running program.
QString installedDataFile(const QString &relative);
