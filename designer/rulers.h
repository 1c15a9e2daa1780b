// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The millimetre rulers above and left of the label. The marks are computed in
// mm by rulerMarks(); RulerWidget keeps its drawing in a buffer and is only
// drawn again by draw().

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <cmath>

struct RulerText {
    QPointF topLeft; // mm, top-left corner of the text cell
    QString text;
};

struct RulerMarks {
    QList<QLineF> lines; // mm
    QList<RulerText> texts;
};

// Marks of a ruler `length` label mm long and `depth` mm deep, scrolled to
// `scroll` mm, at a zoom (1: real size). Horizontal rulers hang their ticks from
// the bottom edge, vertical ones from the right edge. Along the ruler the
// marks are in label mm, across it (and the numbers' offsets) in screen mm;
// zoomed out, ticks and numbers thin out so they stay apart.
RulerMarks rulerMarks(Qt::Orientation o, double length, double depth, double scroll, double zoom = 1);

class RulerWidget : public QWidget {
    Q_OBJECT
public:
    RulerWidget(Qt::Orientation o, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Scroll position (whole mm) the ruler was last drawn at.
    int drawnAt() const { return int(std::lround(m_drawnAt)); }
    double zoom() const { return m_zoom; }
    // Redraws when the scroll position or the zoom changed, or when forced.
    // Returns whether it drew.
    bool draw(double scroll, bool force, double zoom = 1);
    const QImage &buffer() const { return m_buffer; }

    // The mouse-position mark: the ordinary 1 mm tick at the previous position
    // is drawn again in black, the one at `at` (label mm along the ruler) in yellow.
    void movePointerMark(double at);
    int pointerMark() const { return int(std::lround(m_markAt)); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Orientation m_orientation;
    void drawTick(double at, const QColor &c);
    // Pixels per label mm along the ruler.
    double alongScale() const;

    double m_drawnAt = 0;
    double m_zoom = 1;
    double m_markAt = 0;
    QImage m_buffer;
};
