// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One property panel (borObj): a frame with a bold caption for one element
// kind. The shared controls (ToolbarObj and the position sliders) exist once
// and move into whichever panel is shown; each panel adds its own controls to
// the right of them and says what the shared controls do for its kind.

#include "labeldocument.h"

#include <QGroupBox>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class EditingContext;
class QHBoxLayout;
class SharedControls;
struct SliderRanges;

class ObjectPanel : public QGroupBox {
    Q_OBJECT
public:
    ObjectPanel(ElementKind kind, const QString &caption, EditingContext &ctx, SharedControls &shared,
                QWidget *parent = nullptr);

    ElementKind kind() const { return m_kind; }

    // Object toolbar for this kind: button 1's tooltip (empty hides it), buttons 2 and 3.
    virtual QString fileButtonTip() const { return {}; }
    // Button 1 chooses a font (else a file): its icon says which.
    virtual bool fileButtonPicksFont() const { return false; }
    virtual bool hasColorButton() const { return false; }
    virtual bool hasFillButton() const { return false; }

    // Fills the panel from the current element and carries out the change
    // actions a fill runs (positions become whole millimetres in range).
    virtual void fill() = 0;
    // Shows the current element's values without changing it (after undo or redo).
    virtual void refresh() = 0;

    // What the position sliders change for this kind.
    virtual void positionXChanged(int value) = 0;
    virtual void positionYChanged(int value) = 0;

    // Buttons 1 to 3 of the object toolbar (4, delete, is the same for all kinds).
    virtual void fileButtonClicked() {}
    virtual void colorButtonClicked() {}
    virtual void fillButtonClicked() {}

    // The label size changed: maxima of the panel's own sliders.
    virtual void applySliderRanges(const SliderRanges &r) { (void)r; }

    // Where the selection mark shpObj goes for the current element (label mm).
    virtual std::optional<QRectF> markRect() const;
    // Places shpObj over the current element (never over the background picture).
    void updateMark();

    // The size the panel needs to show all its controls with the shared ones (pixels).
    QSize sizeNeeded() const;

    // The shared controls are moved here (the panel area does this when it shows the panel).
    void adoptSharedControls();

protected:
    EditingContext &context() const { return m_ctx; }
    LabelDocument &document() const;
    ElementRef current() const;
    SharedControls &shared() const { return m_shared; }
    // Own controls go here, right of the shared controls.
    QHBoxLayout *contentLayout() const { return m_content; }

    // One step of the undo history around a change of the current element.
    // Moves of one control on one element merge (mergeControl names the control).
    void edit(const QString &what, const std::function<void()> &change, const QString &mergeControl = QString());
    // The merge key of a control for the current element.
    QString mergeKey(const QString &control) const;
    // The colour dialog "Farbe wählen" starting at a colour: the chosen one, or
    // the start colour when cancelled.
    OleColor pickColor(OleColor start) const;

private:
    ElementKind m_kind;
    EditingContext &m_ctx;
    SharedControls &m_shared;
    QHBoxLayout *m_layout;
    QHBoxLayout *m_content;
};
