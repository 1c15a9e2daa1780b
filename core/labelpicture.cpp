// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelpicture.h"

#include "svgsafe.h"
#include "wmfpicture.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

// Keeps one decoded picture as a raster image, an SVG renderer, a recorded QPicture or a Windows
// metafile, and measures it, draws it or turns it into pixels. The from... factories each fill one
// of these forms, and the other methods test the members in turn to find it. Sizes in mm and in
// pixels are converted through the screen's resolution. toImage() goes through draw() unless the
// raster already has the wanted size, and one lock guards the drawing of the vector forms.
QSize LabelPicture::pixelSize() const
{
    if (!m_image.isNull())
        return m_image.size();
    if (m_svg)
        return m_svg->defaultSize();
    if (m_vector || m_wmf) {
        const QSizeF mm = m_wmf ? m_wmf->sizeMm() : m_vectorMm;
        const double ppm = screenPixelsPerMm();
        return QSizeF(mm.width() * ppm, mm.height() * ppm).toSize();
    }
    // A null picture gives an invalid QSize (-1 by -1), not 0 by 0.
    return {};
}

QSizeF LabelPicture::naturalSizeMm() const
{
    if (m_vector)
        return m_vectorMm;
    if (m_wmf)
        return m_wmf->sizeMm();
    // Only rasters and SVGs get this far, so a stated size has no effect on the other two forms.
    if (!m_statedMm.isEmpty())
        return m_statedMm;
    const double ppm = screenPixelsPerMm();
    const QSize px = pixelSize();
    return {px.width() / ppm, px.height() / ppm};
}

void LabelPicture::draw(QPainter &p, const QRectF &target) const
{
    // Rasters return before the lock, so threads drawing them do not wait for each other.
    if (!m_image.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, m_image);
        p.restore();
        return;
    }
    // The renderers are shared by every copy of the picture, and a job on
    // several cores draws from several threads: one at a time.
    static QMutex playing;
    const QMutexLocker lock(&playing);
    if (m_svg) {
        m_svg->render(&p, target);
    } else if (m_wmf) {
        m_wmf->paint(p, target);
    } else if (m_vector) {
        const QRectF src = m_vector->boundingRect();
        if (src.width() <= 0 || src.height() <= 0)
            return;
        p.save();
        // A point passes these steps from the last to the first. With a source from 10 to 30 and a
        // target from 100 to 140, x = 20 becomes 10, is scaled to 20 and lands at 120.
        p.translate(target.topLeft());
        p.scale(target.width() / src.width(), target.height() / src.height());
        p.translate(-src.topLeft());
        m_vector->play(&p);
        p.restore();
    }
}

QImage LabelPicture::toImage(const QSize &size) const
{
    if (!m_image.isNull() && size == m_image.size())
        return m_image;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; what the picture does not cover must stay transparent.
    out.fill(Qt::transparent);
    QPainter p(&out);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

LabelPicture LabelPicture::fromImage(const QImage &img)
{
    LabelPicture p;
    p.m_image = img;
    return p;
}

LabelPicture LabelPicture::fromSvg(const QByteArray &data, QString *error, qint64 *embeddedPixels)
{
    // Drawn from itself alone: Qt would load any file the picture names.
    const SelfContainedSvg svg = selfContainedSvg(data);
    if (svg.data.isEmpty()) {
        if (error)
            *error = svg.error;
        return {};
    }
    // Set before the renderer judges the data, so the caller has the count even when the SVG is
    // then refused.
    if (embeddedPixels)
        *embeddedPixels = svg.embeddedPixels;
    auto r = std::make_shared<QSvgRenderer>(svg.data);
    if (!r->isValid()) {
        if (error)
            *error = QStringLiteral("Die SVG-Grafik ist fehlerhaft.");
        return {};
    }
    LabelPicture p;
    p.m_svg = std::move(r);
    return p;
}

LabelPicture LabelPicture::fromMetafile(std::shared_ptr<const WmfDrawing> drawing)
{
    LabelPicture p;
    p.m_wmf = std::move(drawing);
    return p;
}

LabelPicture LabelPicture::fromVector(const QPicture &pic, const QSizeF &sizeMm)
{
    LabelPicture p;
    p.m_vector = std::make_shared<QPicture>(pic);
    p.m_vectorMm = sizeMm;
    return p;
}
