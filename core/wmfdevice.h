// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device layer under libwmf's player: its drawing calls become the steps of
// a WmfDrawing, replayed later onto any QPainter; fonts and embedded bitmaps
// are Qt's. Internal to the metafile reader.

#include "wmfpicture.h"
#include "wmfrecords.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

namespace wmf::detail {
constexpr qreal kRefPx = 100; // fonts are laid out at this pixel size, then scaled
}

// WmfStep and WmfRecorder stay outside the namespace: wmfpicture.h names them.
// One drawing step, replayed by WmfDrawing::paint.
struct WmfStep {
    enum Kind : quint8 { Shape, Text, Image };
    Kind kind = Shape;
    std::shared_ptr<const QPainterPath> clip;
    QPainterPath path;
    QPen pen = QPen(Qt::NoPen);
    QBrush brush = QBrush(Qt::NoBrush);
    // Text: drawn at kRefPx in a frame moved to origin, turned by angle and scaled.
    QString text;
    QFont font;
    QColor color;
    QPointF origin;
    qreal angle = 0;
    qreal scaleX = 1, scaleY = 1;
    QRectF background;
    QColor backgroundColor;
    // Image
    QImage image;
    QRectF target;
    QRectF source;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

// The device layer: libwmf calls these while it plays the records.
class WmfRecorder {
public:
    // Without a font system (no GUI application) text has no size and is left out.
    struct FontInfo {
        std::optional<QFont> font;
        std::optional<QFontMetricsF> metrics;
        qreal emPerHeight = 1; // em size for one unit of the record's height
        qreal advance(const QString &s) const { return metrics ? metrics->horizontalAdvance(s) : 0; }
    };
    struct Bitmap {
        QImage image;
        bool bottomUp = true;
    };

    WmfDrawing *out = nullptr;
    const std::vector<wmf::detail::FontSpec> *fonts = nullptr;
    size_t nextFont = 0;
    std::deque<FontInfo> fontInfos;
    std::deque<Bitmap> bitmaps;
    qint64 bitmapPixels = 0;
    std::shared_ptr<const QPainterPath> clip;
    QString fatal; // a reason that ends loading, not just one record

    static WmfRecorder *of(wmfAPI *api) { return *static_cast<WmfRecorder **>(api->device_data); }

    // A new run of the player: its objects, and so their fonts and bitmaps, are new.
    void restart();
    WmfStep &add(WmfStep::Kind kind);

    // The colour a pen or brush paints in under the DC's mix mode.
    static QColor mixed(const wmfDC *dc, const wmfRGB &c);
    static QPen penOf(const wmfDC *dc);
    static QBrush brushOf(const wmfDC *dc, const wmfBrush *b);
    // A filled and outlined figure in the DC's current pen and brush.
    void shape(const wmfDC *dc, QPainterPath path, bool filled);
    void fill(const QPainterPath &path, const QBrush &brush);

    FontInfo &fontInfo(wmfFont *f);
    void map(wmfFont *f);
    float stringWidth(wmfFont *f, const char *str);
    void text(wmfDrawText_t *t);

    // A device-independent bitmap of a record, decoded by Qt's BMP reader.
    void readBitmap(wmfBMP_Read_t *r);
    void drawBitmap(wmfBMP_Draw_t *b);

    static QRectF box(const wmfD_Coord &a, const wmfD_Coord &b);
    static QPainterPath rects(const wmfPolyRectangle_t *r);
    void arc(wmfDrawArc_t *a, int kind);
};

namespace wmf::detail {

// The player's font hooks and its drawing calls, all going to the recorder
// behind api->device_data.
void fontMap(wmfAPI *api, wmfFont *f);
float fontWidth(wmfAPI *api, wmfFont *f, char *s);
void installDevice(wmfAPI *api);

} // namespace wmf::detail
