// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The panel area between the main toolbar and the label view: one property
// panel per element kind (the kinds' registry makes them), of which at most
// the one of the current element is visible, and the shared controls they
// take turns to hold.

#include "labeldocument.h"
#include "sliderranges.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class EditingContext;
class ObjectPanel;
class SharedControls;
class QWidget;

class PanelArea : public QObject {
    Q_OBJECT
public:
    PanelArea(EditingContext &ctx, QWidget *client);

    // The panel of an element kind; null for the background and none.
    ObjectPanel *panel(int kind) const;
    SharedControls &shared() const { return *m_shared; }

    // The size the largest panel needs to show all its controls, with the shared ones (pixels).
    QSize sizeNeeded() const;
    // All panels lie here (client pixels).
    void setGeometry(const QRect &r);
    void applySliderRanges(const SliderRanges &r);

    // Ends a rubber band, hides the mark, shows the panel of the current
    // element and fills it; no current element hides every panel.
    void ShowObjectPanel();
    // The document was put back by undo or redo: drop a current element that
    // is gone, show the current one's values as they now are.
    void afterRestore();
    // Button 4: asks (when the Delete option says so) and deletes the current element.
    void deleteCurrent();

private:
    EditingContext &m_ctx;
    SharedControls *m_shared;
    QList<ObjectPanel *> m_panels;
};
