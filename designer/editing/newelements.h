// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// New elements from the main toolbar: made 5 mm inside the top-left corner of
// the visible label, in one undo step together with their placement, and put
// on the mouse held at their middle until the next click drops them.

#include "labeldocument.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

class EditingContext;
class LabelPicture;

class NewElements {
public:
    explicit NewElements(EditingContext &ctx) : m_ctx(ctx) {}

    // Each false when nothing was made (cancelled, empty text, a picture that does not load).
    bool text();    // asks for the caption
    bool picture(); // asks for the picture file
    bool line();
    bool frame();
    bool barcode();
    bool block(); // an empty text block
    // A picture file dropped on the label: a picture element with its top-left
    // corner at the point (whole mm), current at once, one undo step.
    bool pictureAt(const QString &path, QPointF mm);

private:
    QPointF corner() const;
    int addPicture(const QString &path, const LabelPicture &pic, QPointF at, const QString &stepKey, bool hidden);
    // Holds the element at half its size (whole mm, halved, remainder dropped) and puts it on the mouse.
    void place(ElementRef ref, QSizeF grabSizeMm, const QString &stepKey);

    EditingContext &m_ctx;
};
