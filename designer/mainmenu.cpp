// SPDX-License-Identifier: GPL-2.0-or-later
#include "mainmenu.h"

#include "kindregistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Keeps the whole menu bar as one ordered table and builds the Qt menus from it. The table is put
// together on first use, with the element kinds' commands taken from the kind registry. Building
// walks it from top to bottom, opens a menu whenever the title changes and asks the caller's
// function for the action behind each key. The shortcut lookup reads the same table, so toolbar
// tooltips and menus show the same keys.
MenuCommand cmd(const char *menu, const char *key, const char *text, QList<QKeySequence> keys = {})
{
    return {QString::fromUtf8(menu), QString::fromLatin1(key), QString::fromUtf8(text), std::move(keys)};
}

// The empty key marks the separator; the title must still be that of its menu, or the walk would
// open another one.
MenuCommand separator(const char *menu) { return {QString::fromUtf8(menu), QString(), QString(), {}}; }

// These titles also group the entries: a menu's entries must stand together, since a title that
// came back later would add a second menu of that name.
const char *const kFile = "&Datei";
const char *const kEdit = "&Bearbeiten";
const char *const kView = "&Ansicht";
const char *const kInsert = "&Einfügen";
const char *const kHelp = "&Hilfe";

} // namespace

const QList<MenuCommand> &designerMenuCommands()
{
    // Built once, on the first call, so the returned reference stays valid until the program ends.
    static const QList<MenuCommand> commands = [] {
        QList<MenuCommand> list{
            cmd(kFile, "NewLabel", "&Neues Label", {QKeySequence(Qt::CTRL | Qt::Key_N)}),
            cmd(kFile, "Open", "Ö&ffnen...", {QKeySequence(Qt::CTRL | Qt::Key_O)}),
            cmd(kFile, "Recent", "&Zuletzt geöffnet"),
            separator(kFile),
            cmd(kFile, "SaveFile", "&Speichern", {QKeySequence(Qt::CTRL | Qt::Key_S)}),
            cmd(kFile, "Save", "Speichern &unter...", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
            cmd(kFile, "SaveBMP", "Als &Grafik speichern..."),
            separator(kFile),
            cmd(kFile, "Print", "&Drucken...", {QKeySequence(Qt::CTRL | Qt::Key_P)}),
            cmd(kFile, "Settings", "&Einstellungen..."),
            separator(kFile),
            cmd(kFile, "Quit", "&Beenden", {QKeySequence(Qt::CTRL | Qt::Key_Q)}),

            cmd(kEdit, "Undo", "&Rückgängig", {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
            cmd(kEdit, "Redo", "&Wiederherstellen",
                {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}),
            separator(kEdit),
            cmd(kEdit, "Duplicate", "&Kopie anlegen", {QKeySequence(Qt::Key_F2)}),
            cmd(kEdit, "DeleteElement", "Markierte Elemente &löschen", {QKeySequence(Qt::Key_Delete)}),
            cmd(kEdit, "Delete", "&Alle Elemente löschen"),
            separator(kEdit),
            cmd(kEdit, "Database", "&Datenbanktabelle zuordnen..."),

            cmd(kView, "ZoomIn", "&Vergrößern", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
            cmd(kView, "ZoomOut", "Ver&kleinern", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            cmd(kView, "ZoomReal", "&Originalgröße", {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            cmd(kView, "ZoomFit", "&Ganzes Label"),

        };
        // One "add" command per element kind.
        for (const DesignerKind &k : designerKinds())
            list.append(cmd(kInsert, k.commandKey, k.menuText));
        // Appended after the element kinds so that the help menu comes last.
        list.append(cmd(kHelp, "Help", "&Programmhilfe", {QKeySequence(Qt::Key_F1)}));
        return list;
    }();
    return commands;
}

QList<QKeySequence> designerShortcuts(const QString &key)
{
    // A linear search in which the first entry with the key wins.
    for (const MenuCommand &c : designerMenuCommands())
        if (c.key == key)
            return c.shortcuts;
    return {};
}

QMenu *buildDesignerMenus(QMenuBar *bar, const std::function<QAction *(const QString &)> &action)
{
    bar->setObjectName(QStringLiteral("mnuMain"));
    bar->setAccessibleName(QStringLiteral("Menüleiste"));
    QMenu *recent = nullptr;
    QMenu *menu = nullptr;
    QString current;
    for (const MenuCommand &c : designerMenuCommands()) {
        // `current` starts empty, so the first entry opens "&Datei" and `menu` is set before
        // anything uses it.
        if (c.menu != current) {
            current = c.menu;
            menu = bar->addMenu(c.menu);
            QString plain = c.menu;
            // remove() changes the string in place, hence the copy: "&Datei" is announced as
            // "Datei".
            menu->setAccessibleName(plain.remove(u'&'));
        }
        if (c.key.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // A submenu instead of an action, so `action` is not asked for this key.
        if (c.key == QLatin1String("Recent")) {
            recent = menu->addMenu(c.text);
            recent->setObjectName(QStringLiteral("mnuRecent"));
            QString plain = c.text;
            recent->setAccessibleName(plain.remove(u'&'));
            continue;
        }
        QAction *a = action(c.key);
        // A key without an action gets no menu entry.
        if (!a)
            continue;
        a->setText(c.text);
        // Replaces the action's whole list; Redo gets both Ctrl+Y and Ctrl+Shift+Z.
        a->setShortcuts(c.shortcuts);
        // The shortcut is a window's shortcut: it works wherever the focus is in it.
        a->setShortcutContext(Qt::WindowShortcut);
        menu->addAction(a);
    }
    return recent;
}
