// SPDX-License-Identifier: GPL-2.0-or-later
#include "rulers.h"

#include "units.h"

#include <QPainter>

#include <cmath>

// Works out a ruler's ticks and numbers as geometry in millimetres, then paints them into an
// off-screen image that paint events merely copy. Drawing converts that geometry with two scales,
// one along the ruler that includes the zoom and one across it that does not. The pointer mark is
// painted straight into the same image, so a full redraw wipes it until the pointer is marked
// again. Before the first draw there is no image, and marking the pointer only remembers its
// position.
static bool multipleOf(int v, int m) { return v % m == 0; }

RulerMarks rulerMarks(Qt::Orientation o, double length, double depth, double scroll, double zoom)
{
    RulerMarks out;
    // Written as a negation so that a NaN zoom is turned away too. An infinite length would keep
    // the loop below from ending.
    if (!(zoom > 0) || !std::isfinite(scroll) || !std::isfinite(length))
        return out;
    const double n = roundHalfEven(length);
    const bool horizontal = o == Qt::Horizontal;
    auto tick = [&](double i, double len) {
        if (horizontal)
            out.lines.append(QLineF(i, depth, i, depth - len));
        else
            out.lines.append(QLineF(depth - len, i, depth, i));
    };
    // Below 75 % single millimetres would run together, below 50 % the numbers too.
    const int every = zoom < 0.75 ? 5 : 1;
    const int numberEvery = zoom < 0.5 ? 20 : 10;
    // The first whole millimetre after the scroll position: 12.3 starts at 13, placed 0.7 mm in,
    // and exactly 10 starts at 11. The floor keeps this right for negative scroll: -3.5 starts at
    // -3.
    const int first = int(std::floor(scroll)) + 1;
    for (int at = first;; ++at) {
        const double i = at - scroll;
        // The small tolerance keeps a mark that belongs exactly on the end but lands a hair beyond
        // it through floating-point error.
        if (i > n + 1e-9)
            break;
        // The tests add up: a multiple of 10 gets three ticks on the same spot, and the longest
        // one shows.
        if (multipleOf(at, every))
            tick(i, 1);
        if (multipleOf(at, 5))
            tick(i, 1.5);
        if (multipleOf(at, 10))
            tick(i, 2);
        if (multipleOf(at, numberEvery)) {
            // Numbers count centimetres, so the tick at 20 mm is labelled 2.
            const QString number = QString::number(at / 10);
            // The number's offsets from its tick are screen mm, whatever the zoom.
            out.texts.append({horizontal ? QPointF(i - 1 / zoom, 0) : QPointF(0.5, i - 2 / zoom), number});
        }
    }
    return out;
}

RulerWidget::RulerWidget(Qt::Orientation o, QWidget *parent) : QWidget(parent), m_orientation(o)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double RulerWidget::alongScale() const { return screenPixelsPerMm() * m_zoom; }

bool RulerWidget::draw(double scroll, bool force, double zoom)
{
    if (scroll == m_drawnAt && zoom == m_zoom && !force && !m_buffer.isNull() && m_buffer.size() == size())
        return false;
    m_drawnAt = scroll;
    // Must be set before alongScale() is used below, which reads it.
    m_zoom = zoom > 0 ? zoom : 1;
    const QSize px = size().expandedTo(QSize(1, 1));
    m_buffer = QImage(px, QImage::Format_RGB32);
    m_buffer.fill(QColor(0xC0, 0xC0, 0xC0));

    const double ppm = screenPixelsPerMm();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double along = alongScale();
    const double sx = horizontal ? along : ppm, sy = horizontal ? ppm : along;
    // Pixels back to mm: at 4 pixels per mm and zoom 2, 800 pixels along the ruler hold 100 label
    // mm, while 40 pixels across it are 10 mm deep.
    const double length = (horizontal ? px.width() : px.height()) / along;
    const double depth = (horizontal ? px.height() : px.width()) / ppm;
    const RulerMarks marks = rulerMarks(m_orientation, length, depth, scroll, m_zoom);

    QPainter p(&m_buffer);
    p.setPen(QPen(Qt::black, 0));
    for (const QLineF &l : marks.lines) {
        // Pixel centres, so one-pixel ticks stay sharp.
        const QPointF a(std::floor(l.x1() * sx) + 0.5, std::floor(l.y1() * sy) + 0.5);
        const QPointF b(std::floor(l.x2() * sx) + 0.5, std::floor(l.y2() * sy) + 0.5);
        p.drawLine(a, b);
    }
    QFont f(QStringLiteral("MS Serif"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(6);
    p.setFont(f);
    for (const RulerText &t : marks.texts) {
        const QPointF at(t.topLeft.x() * sx, t.topLeft.y() * sy);
        p.drawText(QRectF(at, QSizeF(200, 200)), Qt::AlignLeft | Qt::AlignTop, t.text);
    }
    p.end();
    update();
    return true;
}

void RulerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_buffer.isNull())
        p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    else {
        // After the widget has grown, the buffer is smaller until the next draw(); the grey fills
        // the rest.
        p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        p.drawImage(0, 0, m_buffer);
    }
}

void RulerWidget::drawTick(double at, const QColor &c)
{
    if (m_buffer.isNull())
        return;
    const double ppm = screenPixelsPerMm();
    QPainter p(&m_buffer);
    p.setPen(QPen(c, 0));
    if (m_orientation == Qt::Horizontal) {
        const double depth = m_buffer.height() / ppm;
        const double x = std::floor(at * alongScale()) + 0.5;
        p.drawLine(QPointF(x, std::floor(depth * ppm) + 0.5), QPointF(x, std::floor((depth - 1) * ppm) + 0.5));
    } else {
        const double depth = m_buffer.width() / ppm;
        const double y = std::floor(at * alongScale()) + 0.5;
        p.drawLine(QPointF(std::floor((depth - 1) * ppm) + 0.5, y), QPointF(std::floor(depth * ppm) + 0.5, y));
    }
}

void RulerWidget::movePointerMark(double at)
{
    if (at == m_markAt && !m_buffer.isNull()) {
        drawTick(at, QColor(255, 255, 0));
        update();
        return;
    }
    // The old mark turns black before the new one is drawn, so yellow stays on top when both fall
    // on the same pixel.
    drawTick(m_markAt, Qt::black);
    m_markAt = at;
    drawTick(at, QColor(255, 255, 0));
    update();
}
