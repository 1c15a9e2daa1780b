// SPDX-License-Identifier: GPL-2.0-or-later
#include "statuspanel.h"

#include <QLabel>
#include <QStyle>

void makeValueLabel(QLabel *label, const QString &caption)
{
    // An accessible name would be read instead of the text, so there is none;
    // Qt then names the label by its text and reports every change of it.
    label->setAccessibleName(QString());
    label->setAccessibleDescription(caption);
}

QLabel *makeStatusPanel(QWidget *parent, const QString &key, const QString &caption, const QStringList &widest)
{
    auto *l = new QLabel(parent);
    l->setObjectName(key);
    makeValueLabel(l, caption);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    int text = 0;
    for (const QString &s : widest)
        text = qMax(text, l->fontMetrics().horizontalAdvance(s));
    const QMargins m = l->contentsMargins();
    l->setMinimumWidth(text + m.left() + m.right() + 2 * l->margin() + l->fontMetrics().averageCharWidth());
    return l;
}
