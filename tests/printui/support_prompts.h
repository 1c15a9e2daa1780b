// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Prompts that let real window events run, with a hook to act while a job waits
// for them (a click on the cancel button, a look at the dialog).

#include "userprompts.h"

#include <QCoreApplication>

#include <functional>

class EventPrompts : public RecordingPrompts {
public:
    int events = 0;
    std::function<void(int)> onEvents; // called with the running count
    QList<bool> waitCursor;

    void processEvents() override
    {
        ++events;
        QCoreApplication::processEvents();
        if (onEvents)
            onEvents(events);
    }
    void setWaitCursor(bool on) override { waitCursor << on; }
};
