// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the text and text block panels share for fonts: the toolbar icons drawn
// here (so the buttons look the same on every desktop), the offered sizes and
// the order of font names.

#include <QIcon>
#include <QStringList>

class LabelDocument;
class QAction;
class QComboBox;
class QToolBar;
class QWidget;

namespace formaticons {

// A letter in bold, italic or underlined: the style buttons.
QIcon letterIcon(const QString &letter, bool bold, bool italic, bool underline);
// Four lines of different lengths, flush left, centred or flush right.
QIcon alignIcon(Qt::Alignment a);
// Two lines at the top, middle or bottom of a box.
QIcon verticalAlignIcon(Qt::Alignment a);

// The sizes the size boxes offer.
const QStringList &fontSizes();
// An editable box of those sizes: what is typed is the size, never a completion.
QComboBox *fontSizeBox(QWidget *parent, const QString &name);

// A bar of icon buttons that stays as wide as its buttons (the boxes beside it give way).
QToolBar *formatToolbar(QWidget *parent, const QString &name, const QString &caption);
// A checkable button on it named key, its tooltip and accessible name tip.
QAction *addFormatButton(QToolBar *bar, const char *key, const char *tip, const QIcon &icon);
// Sorted as the lists show them: letters before case.
void sortNames(QStringList &names);
// Every text's and text block's font, the prototype's (the default font) included, sorted.
QStringList labelFonts(const LabelDocument &doc);

} // namespace formaticons
