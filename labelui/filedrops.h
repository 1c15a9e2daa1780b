// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files dropped on a window: the local paths of a drop, and which of them are
// label files the programs open (ours and gLabels').

#include <QString>
#include <QStringList>

class QMimeData;

QStringList droppedLocalFiles(const QMimeData *data);
bool isLabelFileName(const QString &path);
