// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A panel of a status bar: a sunken caption wide enough for the widest text it
// will show. It has no accessible name of its own, so a screen reader hears what
// it shows ("Format: 70,0 x 36,0 mm"); its key goes into the description.

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// A caption that shows a value (a printer, a path, a count): the same reading,
// what it shows as its name and the caption as its description.
void makeValueLabel(QLabel *label, const QString &caption);

QLabel *makeStatusPanel(QWidget *parent, const QString &key, const QString &caption, const QStringList &widest);
