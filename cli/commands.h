#pragma once
// The subcommands of lbltool. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 bad usage, 2 failed.

#include <QStringList>

int cmdDump(const QStringList &args);
int cmdResave(const QStringList &args);

// Defined in their own files of this folder as they are written; main() offers only
// those that are linked in (weak references, null while a definition is missing).
[[gnu::weak]] int cmdPrint(const QStringList &args);
[[gnu::weak]] int cmdListing(const QStringList &args);
[[gnu::weak]] int cmdExportBmp(const QStringList &args);

// Prints the usage text on stderr and returns 1.
int usage();
