// SPDX-License-Identifier: GPL-2.0-or-later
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
class WmfDrawing;

class LabelPicture {
public:
    bool isNull() const { return m_image.isNull() && !m_svg && !m_vector && !m_wmf; }

    // Own size in pixels (for vector pictures, at the screen resolution).
    QSize pixelSize() const;
    // Own size in mm: the size the file states (its resolution or units), else the
    // pixel size at the screen's resolution; a metafile's from its header.
    QSizeF naturalSizeMm() const;
    void setStatedSizeMm(const QSizeF &mm) { m_statedMm = mm; }

    // Draws the picture scaled into target (device coordinates).
    void draw(QPainter &p, const QRectF &target) const;
    // Raster form at a size, for targets that need pixels.
    QImage toImage(const QSize &size) const;

    const QImage &image() const { return m_image; }

    static LabelPicture fromImage(const QImage &img);
    // References out of the document are dropped; embeddedPixels: what its own
    // raster images declare.
    static LabelPicture fromSvg(const QByteArray &data, QString *error, qint64 *embeddedPixels = nullptr);
    // Vector drawing with a natural size in mm (metafiles).
    static LabelPicture fromVector(const QPicture &pic, const QSizeF &sizeMm);
    // A Windows metafile's drawing (wmfpicture.h), drawn as vectors.
    static LabelPicture fromMetafile(std::shared_ptr<const WmfDrawing> drawing);
    const WmfDrawing *metafile() const { return m_wmf.get(); }

private:
    QImage m_image;
    std::shared_ptr<QSvgRenderer> m_svg;
    std::shared_ptr<QPicture> m_vector;
    QSizeF m_vectorMm;
    QSizeF m_statedMm; // empty: the file states no size
    std::shared_ptr<const WmfDrawing> m_wmf;
};

// What the pictures of one label may take together once decoded: a label of
// many small files each declaring a huge picture must not take all memory.
class PictureBudget {
public:
    static constexpr qint64 kDefaultPixels = 256'000'000;
    explicit PictureBudget(qint64 pixels = kDefaultPixels) : m_total(pixels), m_left(pixels) {}
    qint64 total() const { return m_total; }
    // Takes pixels when they fit; false (and exceeded() from then on) when not.
    bool take(qint64 pixels);
    bool exceeded() const { return m_exceeded; }

private:
    qint64 m_total;
    qint64 m_left;
    bool m_exceeded = false;
};

// Loads a picture file. On failure returns a null picture and a German description.
// With a budget, a picture that does not fit in what is left is refused before it is decoded.
LabelPicture loadPictureFile(const QString &path, QString *error, PictureBudget *budget = nullptr);
