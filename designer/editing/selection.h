// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Making an element current with the mouse: a press on an element
// (SelectObject), a press on the empty label, marking texts with Ctrl.

#include "labeldocument.h"

#include <QPointF>

class EditingContext;

class Selection {
public:
    explicit Selection(EditingContext &ctx) : m_ctx(ctx) {}

    // A press on an element (for lines and frames: on their overlay), offset
    // in mm from its (overlay's) top-left corner. True when a drag is to begin.
    bool SelectObject(ElementRef ref, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPointF offsetMm);
    // Choosing an element without the mouse (a screen reader's list): it becomes
    // current with its panel shown, as after a click that does not move it.
    void selectElement(ElementRef ref);
    // A press on the label where no element takes it.
    void pressOnLabel(Qt::MouseButton button);
    void ClearMarks();

private:
    EditingContext &m_ctx;
};
