// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowrole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// A widget made as a window may be put into another later: its role follows.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}
    QAccessible::Role role() const override { return widget()->isWindow() ? QAccessible::Window : QAccessible::Client; }
};

// Asked first with the object's own class: a window whose class comes straight
// from QWidget. Dialogs, main windows, menus and popups keep Qt's interfaces.
QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    const QMetaObject *mo = w->metaObject();
    const bool plain = mo == &QWidget::staticMetaObject || mo->superClass() == &QWidget::staticMetaObject;
    if (!w->isWindow() || !plain || className != QLatin1String(mo->className()))
        return nullptr;
    return new WindowAccessible(w);
}

} // namespace

void useWindowRole()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(windowFactory);
    installed = true;
}
