#pragma once
// DrawingSurface over a QPainter. Works in device pixels (mm x dpi / 25.4) and
// keeps fonts in points at the device's resolution: scaling the painter to mm
// would distort Qt's text metrics, which round font pixel sizes.

#include "drawingsurface.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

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

protected:
    double drawText(const QString &s, double x, double y, bool lineEnd) override;
    double averageCharWidth() override;
    void drawLine(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                         OleColor color) override;
    void drawCircle(double cx, double cy, double r, OleColor color, double aspect) override;
    bool drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                     std::optional<double> h) override;

    // The painter to draw with now; a printer document opens its page here.
    // Null when drawing is not possible.
    virtual QPainter *drawingPainter() { return m_painter; }

    double toPxX(double mm) const { return (mm + m_originX) * m_dpiX / kMmPerInch; }
    double toPxY(double mm) const { return (mm + m_originY) * m_dpiY / kMmPerInch; }

private:
    // The font of the current attributes and its metrics at the device's dpi,
    // kept until an attribute changes: labels set the same fonts over and over.
    struct FontEntry {
        QString name;
        float size = -1;
        bool bold = false, italic = false, underline = false, strike = false;
        QFont font;
        std::optional<QFontMetricsF> metrics;
    };
    const FontEntry &fontEntry();
    QPen currentPen(OleColor color) const;

    QPainter *m_painter;
    double m_dpiX, m_dpiY;
    QSizeF m_area;
    double m_originX = 0, m_originY = 0;
    QImage m_measureDevice; // carries the dpi for text metrics
    FontEntry m_font;
};
