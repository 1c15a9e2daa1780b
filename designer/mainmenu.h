// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The designer's menu bar: the toolbar commands and the commands without a
// button, with their mnemonics and standard shortcuts. The actions belong to
// the main window; this file only lays them out and names their keys.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

struct MenuCommand {
    QString menu;     // "&Datei", ...; empty: a separator in the menu before
    QString key;      // the action's key ("Open"); "Recent": the recent files' submenu
    QString text;     // menu text with its mnemonic
    QList<QKeySequence> shortcuts;
};

// Every entry of the menu bar in order (separators as entries without a key).
const QList<MenuCommand> &designerMenuCommands();
// The shortcuts of a command key (empty: none).
QList<QKeySequence> designerShortcuts(const QString &key);

// Fills the menu bar with the actions `action` finds by key; gives their menu
// texts and shortcuts to the actions. Returns the recent files' submenu.
QMenu *buildDesignerMenus(QMenuBar *bar, const std::function<QAction *(const QString &)> &action);
