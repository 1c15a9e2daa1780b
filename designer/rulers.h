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

struct RulerText {
    QPointF topLeft; // mm, top-left corner of the text cell
    QString text;
};

struct RulerMarks {
    QList<QLineF> lines; // mm
    QList<RulerText> texts;
};

// Marks of a ruler `length` mm long and `depth` mm deep, scrolled to `scroll`
// whole mm. Horizontal rulers hang their ticks from the bottom edge, vertical
// ones from the right edge.
RulerMarks rulerMarks(Qt::Orientation o, double length, double depth, int scroll);

class RulerWidget : public QWidget {
    Q_OBJECT
public:
    RulerWidget(Qt::Orientation o, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Scroll position (whole mm) the ruler was last drawn at.
    int drawnAt() const { return m_drawnAt; }
    // Redraws when the scroll position changed or when forced.
    // Returns whether it drew.
    bool draw(int scroll, bool force);
    const QImage &buffer() const { return m_buffer; }

    // The mouse-position mark: the ordinary 1 mm tick at the previous position
    // is drawn again in black, the one at `at` (whole mm along the ruler) in yellow.
    void movePointerMark(int at);
    int pointerMark() const { return m_markAt; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Orientation m_orientation;
    void drawTick(int at, const QColor &c);

    int m_drawnAt = 0;
    int m_markAt = 0;
    QImage m_buffer;
};
