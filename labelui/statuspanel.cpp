// SPDX-License-Identifier: GPL-2.0-or-later
#include "statuspanel.h"

#include <QLabel>
#include <QStyle>

QLabel *makeStatusPanel(QWidget *parent, const QString &key, const QString &caption, const QStringList &widest)
{
    auto *l = new QLabel(parent);
    l->setObjectName(key);
    // An accessible name would be read instead of the text, so there is none;
    // Qt then names the panel by its text and reports every change of it.
    l->setAccessibleDescription(caption);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    int text = 0;
    for (const QString &s : widest)
        text = qMax(text, l->fontMetrics().horizontalAdvance(s));
    const QMargins m = l->contentsMargins();
    l->setMinimumWidth(text + m.left() + m.right() + 2 * l->margin() + l->fontMetrics().averageCharWidth());
    return l;
}
