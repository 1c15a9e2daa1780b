// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The start window: a small white window with the program's picture, shown
// while the designer starts.

#include <QWidget>

class StartWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartWindow(const QString &version, QWidget *parent = nullptr);
};
