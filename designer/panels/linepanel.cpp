// SPDX-License-Identifier: GPL-2.0-or-later
#include "linepanel.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "editstate.h"
#include "sharedcontrols.h"
#include "sliderranges.h"
#include "valueslider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

// Edits a line as a first end point, a direction and a length, from which PlaceLine() works out
// the second end point. The length lives in the edit state as PanelLineLength, not in the panel,
// so it has to be set before PlaceLine() runs: fill() takes it from the line, lengthChanged() from
// the slider. The handlers for position, direction and style change their one value and call
// PlaceLine() within the same edit. Colour leaves the geometry alone and skips that step.
LinePanel::LinePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindLine, QStringLiteral("Linie"), ctx, shared, parent)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    auto *lenCaption = new QLabel(QStringLiteral("Länge"), this);
    m_length = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObjLineLen"), QStringLiteral("lblObjLineLen"),
                               QStringLiteral("Länge"), ctx.prompts(), this);
    // Holds only until applySliderRanges() brings the real maximum.
    m_length->setRange(1, 1, 1);
    m_length->slider()->setMinimumWidth(110);
    m_length->action = [this](int v) { lengthChanged(v); };
    connect(m_length, &ValueSlider::settled, this, [this] { context().history().breakMerge(); });
    lenCaption->setBuddy(m_length->slider());

    auto *styleCaption = new QLabel(QStringLiteral("Linien-Stil"), this);
    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("cmbObjLineStyle"));
    m_style->setAccessibleName(QStringLiteral("Linien-Stil"));
    m_style->addItems({QStringLiteral("durchgehend"), QStringLiteral("gestrichelt"), QStringLiteral("gepunktet"),
                       QStringLiteral("strich-punkt"), QStringLiteral("strich-punkt-punkt")});
    styleCaption->setBuddy(m_style);
    // activated, like clicked on the check box below, reports only what the user does, so
    // refresh() can set the control without causing an edit.
    connect(m_style, &QComboBox::activated, this, &LinePanel::styleChosen);

    m_vertical = new QCheckBox(QStringLiteral("vertikal"), this);
    m_vertical->setObjectName(QStringLiteral("chkObjLineArt"));
    m_vertical->setAccessibleName(QStringLiteral("vertikal"));
    connect(m_vertical, &QCheckBox::clicked, this, &LinePanel::verticalClicked);

    grid->addWidget(lenCaption, 0, 0);
    grid->addWidget(m_length->slider(), 1, 0);
    grid->addWidget(m_length->valueLabel(), 1, 1);
    grid->addWidget(styleCaption, 0, 2);
    grid->addWidget(m_style, 1, 2);
    grid->addWidget(m_vertical, 2, 2);
    contentLayout()->addLayout(grid);
    contentLayout()->addStretch(1);
}

std::optional<LineObject> LinePanel::line() const
{
    const ElementRef ref = current();
    if (ref.kind != KindLine || !document().lbl_Line.contains(ref.index))
        return std::nullopt;
    return document().lbl_Line.value(ref.index);
}

void LinePanel::applySliderRanges(const SliderRanges &r)
{
    m_length->setRange(1, r.lineLenMax, r.lineLenTick);
}

void LinePanel::refresh()
{
    const std::optional<LineObject> l = line();
    if (!l)
        return;
    const bool vertical = l->isVertical();
    // Measured along the line's own direction only: from (10, 20) to (60, 35) and not vertical,
    // the length is 50 and the difference in height plays no part.
    const float length = vertical ? l->Y2 - l->Y1 : l->X2 - l->X1;
    {
        const QSignalBlocker block(m_vertical);
        m_vertical->setChecked(vertical);
    }
    shared().x().setValue(l->X1);
    shared().y().setValue(l->Y1);
    m_length->setValue(length);
    const QSignalBlocker block(m_style);
    // BorderStyle counts from 1, the rows from 0: style 3 selects row 2, "gepunktet". Values
    // outside 1 to 5 are held to the first or last row, and as fill() passes the row to
    // styleChosen(), a style of 0 is then stored as 1.
    m_style->setCurrentIndex(qBound(0, l->BorderStyle - 1, m_style->count() - 1));
}

void LinePanel::fill()
{
    const std::optional<LineObject> l = line();
    if (!l)
        return;
    // Must come before the controls are run: the position and style handlers end in PlaceLine(),
    // which would otherwise give this line the length of the one shown before.
    context().editState().setPanelLineLength(l->isVertical() ? l->Y2 - l->Y1 : l->X2 - l->X1);
    refresh();
    shared().x().run();
    shared().y().run();
    m_length->run();
    styleChosen(m_style->currentIndex());
}

// Sets both coordinates of the second end point, so a slanting line is straightened. With length
// 50, a line from (10, 20) to (60, 35) that is not vertical ends at (60, 20). It opens no edit
// itself; the handlers call it inside theirs.
void LinePanel::PlaceLine()
{
    const ElementRef ref = current();
    if (!line())
        return;
    const float length = context().editState().PanelLineLength();
    document().modify<LineObject>(ref.index, [&](LineObject &l) {
        if (l.isVertical()) {
            l.Y2 = l.Y1 + length;
            l.X2 = l.X1;
        } else {
            l.X2 = l.X1 + length;
            l.Y2 = l.Y1;
        }
    });
    updateMark();
}

void LinePanel::positionXChanged(int value)
{
    if (!line())
        return;
    // Moving the first end point and placing the second form one edit, so undoing cannot separate
    // them. With length 50, moving X1 from 10 to 30 puts X2 of a horizontal line at 80.
    edit(QStringLiteral("Position"), [&] {
        document().modify<LineObject>(current().index, [&](LineObject &l) { l.X1 = float(value); });
        PlaceLine();
    }, QStringLiteral("sliObjX"));
}

void LinePanel::positionYChanged(int value)
{
    if (!line())
        return;
    edit(QStringLiteral("Position"), [&] {
        document().modify<LineObject>(current().index, [&](LineObject &l) { l.Y1 = float(value); });
        PlaceLine();
    }, QStringLiteral("sliObjY"));
}

void LinePanel::lengthChanged(int value)
{
    if (!line())
        return;
    // Stored first because PlaceLine() takes no length but reads this value.
    context().editState().setPanelLineLength(float(value));
    edit(QStringLiteral("Länge"), [&] { PlaceLine(); }, QStringLiteral("sliObjLineLen"));
}

void LinePanel::verticalClicked(bool on)
{
    if (!line())
        return;
    // The flag is text with a leading blank and must be written before PlaceLine(), which asks
    // isVertical(). The line turns about its first end point: from (10, 20) with length 50, the
    // end moves from (60, 20) to (10, 70).
    edit(QStringLiteral("Richtung"), [&] {
        document().modify<LineObject>(current().index, [&](LineObject &l) {
            l.Vertical = on ? QStringLiteral(" 1") : QStringLiteral(" 0");
        });
        PlaceLine();
    });
}

void LinePanel::styleChosen(int position)
{
    // A combo box with nothing selected reports -1, which would become style 0.
    if (!line() || position < 0)
        return;
    edit(QStringLiteral("Linien-Stil"), [&] {
        document().modify<LineObject>(current().index, [&](LineObject &l) { l.BorderStyle = std::int16_t(position + 1); });
        PlaceLine();
    });
}

void LinePanel::colorButtonClicked()
{
    const std::optional<LineObject> l = line();
    if (!l)
        return;
    const OleColor c = pickColor(l->BorderColor);
    edit(QStringLiteral("Farbe"), [&] {
        document().modify<LineObject>(current().index, [&](LineObject &x) { x.BorderColor = c; });
    });
}

// The rectangle spans the two end points, so a horizontal line of length 50 from (10, 20) gives
// width 50 and height 0. QRectF::isEmpty() is true for that; only nullopt means that there is no
// line to mark.
std::optional<QRectF> LinePanel::markRect() const
{
    const std::optional<LineObject> l = line();
    if (!l)
        return std::nullopt;
    return QRectF(l->X1, l->Y1, l->X2 - l->X1, l->Y2 - l->Y1);
}
