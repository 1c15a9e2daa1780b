// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rubber-band selection started from the corner box picCorner: a click
// turns the box red, the next press and drag on the label draws the band, and
// every element whose reference point lies inside it is collected. The arrow
// keys and Delete then act on all of them (KeyboardEditing).
//
// While the band is drawn the designer takes no other input: the pointer is
// held on the visible label and every mouse, wheel and key event of the
// program is swallowed.
// Escape (or the window losing the focus) gives up the band without changing
// the selection.
//
// A band holds every element inside it, however many: the selection is a
// list without a limit, so a group move never leaves some of the elements
// behind.

#include "labeldocument.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class EditingContext;
class QRubberBand;

class RubberBand : public QObject {
    Q_OBJECT
public:
    explicit RubberBand(EditingContext &ctx, QObject *parent = nullptr);
    ~RubberBand() override;

    // A band's corners in whole label millimetres, x1 <= x2 and y1 <= y2.
    struct Band {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool operator==(const Band &) const = default;
    };

    // Screen pixels to label millimetres: the offset from the visible label's
    // top-left corner in twips, by 56.7 twips a millimetre, rounded, then the
    // scroll position added and rounded again (halves to even each time).
    static Band toLabelMm(QPoint a, QPoint b, QPoint visibleTopLeft, double twipsPerPixelX, double twipsPerPixelY,
                          double hValue, double vValue);
    // Elements whose reference point lies in the band, bounds included: frames,
    // texts and pictures by their top-left corner, lines by their first end;
    // in the order frames, texts, pictures, lines, each by ascending index.
    static QList<ElementRef> collect(const LabelDocument &doc, const Band &band);

    // A click on picCorner: waits for the band.
    void start();
    bool isTracking() const { return m_phase != Phase::Idle; }
    // What a finished band does: collects, and with anything collected hides
    // the panels and shows the band's rectangle in band mode.
    void select(const Band &band);

signals:
    void trackingChanged(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    enum class Phase { Idle, WaitPress, WaitMove, Tracking };

    bool track(QEvent *e);
    void finish();
    void stop();
    void showBand();
    void setCornerColor(bool tracking);
    QPoint confined(QPointF global) const;

    EditingContext &m_ctx;
    Phase m_phase = Phase::Idle;
    QPoint m_anchor, m_corner;
    QPointer<QRubberBand> m_band;
};
