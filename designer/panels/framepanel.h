// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The frame panel borObj(3): shape, size and outline width of a rectangle or
// ellipse, its outline and fill colours.

#include "objectpanel.h"

class QButtonGroup;
class QRadioButton;
class ValueSlider;

class FramePanel : public ObjectPanel {
    Q_OBJECT
public:
    FramePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    bool hasColorButton() const override { return true; }
    bool hasFillButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    void colorButtonClicked() override;
    void fillButtonClicked() override;
    void applySliderRanges(const SliderRanges &r) override;

private:
    std::optional<FrameObject> frame() const; // a copy: no pointer into a table outlives an edit
    void change(const QString &what, const std::function<void(FrameObject &)> &f, const QString &control = {});

    QButtonGroup *m_shape;
    QRadioButton *m_rect, *m_ellipse;
    ValueSlider *m_width, *m_height, *m_border;
};
