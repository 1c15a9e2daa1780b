// SPDX-License-Identifier: GPL-2.0-or-later
#include "framepanel.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "sharedcontrols.h"
#include "sliderranges.h"
#include "valueslider.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

// Shows a frame's shape, position, size, outline width and colours and writes the user's changes
// back to the document. Every write passes through change(), which checks that a frame is current,
// records the modification as an edit and then updates the selection mark. In the other direction,
// refresh() copies the frame's values into the controls, and fill() does the same and then runs
// the sliders. The panel keeps no frame of its own: frame() looks up the current element anew for
// each call.
FramePanel::FramePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindFrame, QStringLiteral("Rahmen"), ctx, shared, parent)
{
    auto *shapes = new QVBoxLayout;
    shapes->setContentsMargins(6, 0, 0, 0);
    m_rect = new QRadioButton(QStringLiteral("Rechteck"), this);
    m_rect->setObjectName(QStringLiteral("optObjRahmArt0"));
    m_rect->setAccessibleName(QStringLiteral("Rechteck"));
    m_rect->setChecked(true);
    m_ellipse = new QRadioButton(QStringLiteral("Kreis"), this);
    m_ellipse->setObjectName(QStringLiteral("optObjRahmArt2"));
    m_ellipse->setAccessibleName(QStringLiteral("Kreis"));
    // The option's number is the shape value; there is no option 1.
    m_shape = new QButtonGroup(this);
    m_shape->addButton(m_rect, 0);
    m_shape->addButton(m_ellipse, 2);
    // idClicked comes from the user's clicks, not from setChecked(), so refresh() can set the
    // buttons without writing a shape back.
    connect(m_shape, &QButtonGroup::idClicked, this, [this](int id) {
        change(QStringLiteral("Form"), [id](FrameObject &f) { f.Shape = std::int16_t(id); });
    });
    shapes->addWidget(m_rect);
    shapes->addWidget(m_ellipse);
    shapes->addStretch(1);
    contentLayout()->addLayout(shapes);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    const SizeSliders size = addSizeSliders(grid, QStringLiteral("Rahm"), ctx.prompts(), this);
    m_width = size.width;
    m_height = size.height;
    auto *borderCaption = new QLabel(QStringLiteral("Stärke"), this);
    m_border = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObjRahmBw"), QStringLiteral("lblObjRahmBw"),
                               QStringLiteral("Stärke"), ctx.prompts(), this);
    m_border->setTypedForm(0, QStringLiteral("Pixel"));
    // A starting range; applySliderRanges() replaces the maximum and the tick but keeps the
    // minimum of 1.
    m_border->setRange(1, 30, 4);
    m_border->slider()->setMinimumWidth(80);
    borderCaption->setBuddy(m_border->slider());
    m_width->action = [this](int v) {
        change(QStringLiteral("Breite"), [v](FrameObject &f) { f.Width = float(v); }, QStringLiteral("sliObjRahmW"));
    };
    m_height->action = [this](int v) {
        change(QStringLiteral("Höhe"), [v](FrameObject &f) { f.Height = float(v); }, QStringLiteral("sliObjRahmH"));
    };
    m_border->action = [this](int v) {
        change(QStringLiteral("Stärke"), [v](FrameObject &f) { f.BorderWidth = std::int16_t(v); },
               QStringLiteral("sliObjRahmBw"));
    };
    // Steps of one slider share a merge key while it moves. Breaking the merge once it settles
    // keeps the next move of the same slider from joining the edit before it.
    for (ValueSlider *s : {m_width, m_height, m_border})
        connect(s, &ValueSlider::settled, this, [this] { context().history().breakMerge(); });
    grid->addWidget(borderCaption, 0, 4);
    grid->addWidget(m_border->slider(), 1, 4);
    grid->addWidget(m_border->valueLabel(), 1, 5);
    grid->setRowStretch(2, 1);
    contentLayout()->addLayout(grid);
    contentLayout()->addStretch(1);
}

// Returns nothing when another kind of element is current or the index is no longer in the table,
// so callers test the result before using it.
std::optional<FrameObject> FramePanel::frame() const
{
    const ElementRef ref = current();
    if (ref.kind != KindFrame || !document().lbl_Rahm.contains(ref.index))
        return std::nullopt;
    return document().lbl_Rahm.value(ref.index);
}

// Without a current frame nothing reaches the history. The mark is updated after the edit because
// a new position or size changes the bounds it is drawn from. An empty control name means an empty
// merge key.
void FramePanel::change(const QString &what, const std::function<void(FrameObject &)> &f, const QString &control)
{
    if (!frame())
        return;
    edit(what, [&] { document().modify<FrameObject>(current().index, f); }, control);
    updateMark();
}

void FramePanel::applySliderRanges(const SliderRanges &r)
{
    m_width->setRange(0, r.rahmWMax, r.rahmWTick);
    m_height->setRange(0, r.rahmHMax, r.rahmHTick);
    // The outline stays at least 1 wide, while width and height may go down to 0.
    m_border->setRange(1, r.rahmBwMax, r.rahmBwTick);
}

void FramePanel::refresh()
{
    const std::optional<FrameObject> f = frame();
    if (!f)
        return;
    // A shape from a file that is neither 0 nor 2 has no option.
    m_shape->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked by code. With exclusivity
    // left on, a Shape of 1 would keep the previous frame's button checked; with it off, both end
    // up clear.
    m_rect->setChecked(f->Shape == 0);
    m_ellipse->setChecked(f->Shape == 2);
    m_shape->setExclusive(true);
    shared().x().setValue(f->Left);
    shared().y().setValue(f->Top);
    m_width->setValue(f->Width);
    m_height->setValue(f->Height);
    m_border->setValue(f->BorderWidth);
}

void FramePanel::fill()
{
    if (!frame())
        return;
    // The sliders must hold this frame's values before they are run, or the previous element's
    // values would be applied to it.
    refresh();
    shared().x().run();
    shared().y().run();
    m_width->run();
    m_height->run();
    m_border->run();
}

void FramePanel::positionXChanged(int value)
{
    // Both directions carry the same edit name, but the control names differ, so a horizontal and
    // a vertical move get different merge keys.
    change(QStringLiteral("Position"), [value](FrameObject &f) { f.Left = float(value); }, QStringLiteral("sliObjX"));
}

void FramePanel::positionYChanged(int value)
{
    change(QStringLiteral("Position"), [value](FrameObject &f) { f.Top = float(value); }, QStringLiteral("sliObjY"));
}

void FramePanel::colorButtonClicked()
{
    const std::optional<FrameObject> f = frame();
    if (!f)
        return;
    // A cancelled choice returns the colour passed in, so the frame keeps its outline colour.
    const OleColor c = pickColor(f->BorderColor);
    change(QStringLiteral("Farbe"), [c](FrameObject &x) { x.BorderColor = c; });
}

void FramePanel::fillButtonClicked()
{
    const std::optional<FrameObject> f = frame();
    if (!f)
        return;
    // Exactly white leaves the frame unfilled.
    const OleColor c = pickColor(f->FillColor);
    change(QStringLiteral("Füllfarbe"), [c](FrameObject &x) { x.FillColor = c; });
}
