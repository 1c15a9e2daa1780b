// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The line panel borObj(2): length, style and direction of a line, which the
// panel keeps horizontal or vertical from its first end point.

#include "objectpanel.h"

class QCheckBox;
class QComboBox;
class ValueSlider;

class LinePanel : public ObjectPanel {
    Q_OBJECT
public:
    LinePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    bool hasColorButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    void colorButtonClicked() override;
    void applySliderRanges(const SliderRanges &r) override;
    std::optional<QRectF> markRect() const override;

    // Lays the current line from its first end point with PanelLineLength.
    void PlaceLine();

private:
    std::optional<LineObject> line() const; // a copy: no pointer into a table outlives an edit
    void lengthChanged(int value);
    void verticalClicked(bool on);
    void styleChosen(int position);

    ValueSlider *m_length;
    QComboBox *m_style;
    QCheckBox *m_vertical;
};
