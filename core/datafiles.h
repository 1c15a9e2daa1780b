#pragma once
// Read-only files installed with the programs (help pages, examples), found at run time
// rather than through a path compiled in, so an installed tree can live under any prefix.

#include <QString>

// The path of share/vellora/<relative>: beside the running program's bin folder first
// (bin/../share/vellora), then in the system's data folders (XDG_DATA_DIRS). Empty when
// neither holds it.
QString installedDataFile(const QString &relative);
