// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reaches a window's control by its object name, as the tests find controls.

#include <QObject>
#include <QtGlobal>

template <typename T> T *control(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s in %s", name, qPrintable(window->objectName()));
    return c;
}
