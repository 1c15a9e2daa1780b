// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows-1252, the 8-bit code page of label files, in both directions.

#include <QByteArray>
#include <QString>

QString fromCp1252(const QByteArray &bytes);
// Characters the code page lacks become '?'.
QByteArray toCp1252(const QString &text);
