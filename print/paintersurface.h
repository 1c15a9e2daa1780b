// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// DrawingSurface over a QPainter. Works in device pixels (mm x dpi / 25.4) and
// keeps fonts in points at the device's resolution: scaling the painter to mm
// would distort Qt's text metrics, which round font pixel sizes.

#include "drawingsurface.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;
class QTextLine;

QColor oleToQColor(OleColor c);

class PainterSurface : public DrawingSurface {
public:
    // painter may be null (then drawing fails until one is set); dpi of the device;
    // area: the drawable area in mm.
    PainterSurface(QPainter *painter, double dpiX, double dpiY, const QSizeF &areaMm);
    ~PainterSurface() override;

    void setPainter(QPainter *painter) { m_painter = painter; }
    void setResolution(double dpiX, double dpiY);
    void setArea(const QSizeF &areaMm) { m_area = areaMm; }
    // Where mm (0, 0) lies on the device, in mm from the device's origin.
    void setOrigin(double xMm, double yMm) { m_originX = xMm; m_originY = yMm; }
    QPointF origin() const { return {m_originX, m_originY}; }
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }

    double ScaleWidth() const override { return m_area.width(); }
    double ScaleHeight() const override { return m_area.height(); }

    double TextWidth(const QString &s) override;
    double TextHeight(const QString &s) override;

    double TwipsPerPixelX() const override { return 1440.0 / m_dpiX; }

    // The font of the next text as set by the attributes, in points.
    QFont currentFont() const;

    // Shaped texts are kept and drawn again as glyph runs (labels repeat their
    // texts on every label). Off: every text is laid out anew, as a reference.
    void setShapedTextCache(bool on);

protected:
    double drawText(const QString &s, double x, double y, bool lineEnd) override;
    double averageCharWidth() override;
    void drawLine(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                         OleColor color) override;
    void drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                            OleColor color) override;
    void drawCircle(double cx, double cy, double r, OleColor color, double aspect) override;
    bool drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                     std::optional<double> h) override;

    // The painter to draw with now; a printer document opens its page here.
    // Null when drawing is not possible.
    virtual QPainter *drawingPainter() { return m_painter; }

    // The advance of s in the current font as drawText reports it, device pixels.
    double textAdvancePx(const QString &s, bool lineEnd);

    double toPxX(double mm) const { return (mm + m_originX) * m_dpiX / kMmPerInch; }
    double toPxY(double mm) const { return (mm + m_originY) * m_dpiY / kMmPerInch; }

private:
    // A font of the current attributes resolved at the device's dpi, with its
    // metrics. A label uses a few fonts in turn; each is resolved once.
    struct FontEntry {
        QString name;
        float size = -1;
        bool bold = false, italic = false, underline = false, strike = false;
        quint32 serial = 0; // names its shaped texts
        QFont font;
        std::optional<QFontMetricsF> metrics;
        double height = 0, ascent = 0;
        std::unique_ptr<QTextLayout> layout; // reused for every text shaped in it
        bool matches(const DrawingSurface &s) const;
    };
    // A text in one font: the advance drawing reports and where its line lies
    // in the cell, once it was laid out; its glyph runs from the second drawing
    // on (a value seen once is not worth keeping); the width TextWidth reports.
    struct Shaped {
        bool measured = false, drawn = false;
        double advance = 0, top = 0;
        QList<QGlyphRun> runs;
        bool hasRuns = false;
        std::optional<double> width;
    };
    struct ShapedKey {
        quint32 font;
        QString text;
        bool operator==(const ShapedKey &o) const { return font == o.font && text == o.text; }
        friend size_t qHash(const ShapedKey &k, size_t seed = 0) { return qHashMulti(seed, k.font, k.text); }
    };
    FontEntry &fontEntry();
    Shaped &shapedEntry(FontEntry &fe, const QString &s);
    // Lays s out as one line in the font's layout and notes its metrics in out.
    QTextLine layOut(FontEntry &fe, const QString &s, Shaped &out);
    void forgetFonts();
    QPen currentPen(OleColor color) const;

    QPainter *m_painter;
    double m_dpiX, m_dpiY;
    QSizeF m_area;
    double m_originX = 0, m_originY = 0;
    QImage m_measureDevice; // carries the dpi for text metrics
    std::vector<std::unique_ptr<FontEntry>> m_fonts; // most recently used first
    quint32 m_fontSerial = 0;
    // Two generations: a text used again moves to the newer one; when that is
    // full the older is dropped, so texts that keep coming stay and memory is bounded.
    QHash<ShapedKey, Shaped> m_shaped, m_shapedOld;
    bool m_shapedCache = true;
};
