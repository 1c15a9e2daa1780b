// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The small window shown while a label file is read: one progress bar.
// Created once, hidden (not destroyed) when reading ends.

#include "userprompts.h"

#include <QWidget>

class QProgressBar;

class LoadProgressWindow : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    explicit LoadProgressWindow(QWidget *parent = nullptr);

    void start(int maximum) override;
    void setValue(int value) override;
    void finish() override;

    QProgressBar *bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};
