// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// UserPrompts over Qt's message and input boxes, with German button texts.
// Shared by the designer and the batch printer. A box stands centred over the
// window that raised it: the modal dialog in front, else the active window,
// else the parent given here.

#include "userprompts.h"

class QWidget;

class GuiPrompts : public UserPrompts {
public:
    explicit GuiPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    MsgAnswer message(const QString &title, const QString &text, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &preset) override;
    void setWaitCursor(bool on) override;
    void processEvents() override;

private:
    QWidget *owner() const;

    QWidget *m_parent = nullptr;
    int m_waitDepth = 0;
};
