// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where print spools live: one private folder per user. A spool's name
// carries the id of the process that writes it, so spools left by a killed
// job are found and removed at the next start.

#include <QString>

// The user's spool folder in the temporary folder (created, private to the
// user); empty when none can be had.
QString spoolFolder();

// A new spool file's name pattern for QTemporaryFile, in the spool folder.
QString spoolTemplate();

// Removes the spools whose process is gone. Runs once per process; later calls do nothing.
void removeStaleSpools();

// Free bytes where the spool grows; -1 when unknown.
qint64 spoolRoom(const QString &spoolPath);
// Less room left than a growing spool leaves on its disk; then the job ends with spoolFullText().
bool spoolDiskFull(const QString &spoolPath);
QString spoolFullText();
