// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Why a file cannot be read, for the messages that say it could not be opened.

#include <QString>

// The reason in a few German words ("sie ist nicht vorhanden", "das ist ein
// Ordner", "das ist keine gewöhnliche Datei", "es fehlt die Leseberechtigung");
// empty when nothing speaks against reading it.
QString fileProblem(const QString &path);

// The reason after opening failed: fileProblem(), else what the system said.
QString openFailureReason(const QString &path, const QString &systemError);
