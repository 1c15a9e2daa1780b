#pragma once
// A decoded picture of a picture element: raster (BMP, ICO, PNG, JPEG, GIF) or
// vector (SVG, WMF). Cheap to copy (shared data).

#include "units.h"

#include <QImage>
#include <QPicture>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

class LabelPicture {
public:
    bool isNull() const { return m_image.isNull() && !m_svg && !m_vector; }

    // Own size in pixels (for vector pictures, at the screen resolution).
    QSize pixelSize() const;
    // Own size in mm: the pixel size at the screen's resolution.
    QSizeF naturalSizeMm() const;

    // Draws the picture scaled into target (device coordinates).
    void draw(QPainter &p, const QRectF &target) const;
    // Raster form at a size, for targets that need pixels.
    QImage toImage(const QSize &size) const;

    const QImage &image() const { return m_image; }

    static LabelPicture fromImage(const QImage &img);
    static LabelPicture fromSvg(const QByteArray &data, QString *error);
    // Vector drawing with a natural size in mm (metafiles).
    static LabelPicture fromVector(const QPicture &pic, const QSizeF &sizeMm);

private:
    QImage m_image;
    std::shared_ptr<QSvgRenderer> m_svg;
    std::shared_ptr<QPicture> m_vector;
    QSizeF m_vectorMm;
};

// Loads a picture file. On failure returns a null picture and a German description.
LabelPicture loadPictureFile(const QString &path, QString *error);
