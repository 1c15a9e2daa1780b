// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The subcommands of lbltool. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 bad usage, 2 failed.

#include <QStringList>

int cmdDump(const QStringList &args);
int cmdResave(const QStringList &args);
int cmdPrint(const QStringList &args);
int cmdListing(const QStringList &args);
int cmdExportBmp(const QStringList &args);
int cmdCalibrate(const QStringList &args);
int cmdSheets(const QStringList &args);

// Prints the usage text on stderr and returns 1.
int usage();
// Prints one command's usage on stderr and returns 1.
int commandUsage(const char *name);
