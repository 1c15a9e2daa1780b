// SPDX-License-Identifier: GPL-2.0-or-later
// Windows metafiles through libwmf's player (the "lite" library: the record
// interpreter without fonts or output devices of its own). The file is first
// walked and checked (wmfrecords), so the player only ever sees a well-formed
// record chain with honest header counts; what the player still refuses is left
// out record by record. The player draws through the device layer (wmfdevice).
// Here: the player's runs within fixed bounds of memory and time, and the
// public entry points.

#include "wmfpicture.h"

#include "labelpicture.h"
#include "readbudget.h"
#include "wmfdevice.h"
#include "wmfrecords.h"

#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

using namespace wmf::detail;

namespace {


// Memory the player gets, counted against a fixed budget.
struct Budget {
    // Sum of the sizes asked for, without the 16 extra bytes of a block. It stays at or below
    // limit, so limit - used cannot wrap.
    size_t used = 0;
    size_t limit = kPlayerMemory;
    // Stays set for the rest of the attempt, so that a failure can be put down to memory whatever
    // error the player returns.
    bool exhausted = false;
};

// Stores the size at the start of the block and hands out the address 16 bytes further on, which
// keeps the alignment and tells budgetFree what to give back. A request for 100 bytes takes 116
// and counts as 100.
void *budgetMalloc(void *ctx, size_t n)
{
    auto *b = static_cast<Budget *>(ctx);
    // Compared by subtraction, since used + n could overflow for a huge n.
    if (n > b->limit - b->used) {
        b->exhausted = true;
        return nullptr;
    }
    auto *p = static_cast<size_t *>(std::malloc(n + 16));
    if (!p)
        return nullptr;
    *p = n;
    b->used += n;
    return reinterpret_cast<char *>(p) + 16;
}

void budgetFree(void *ctx, void *mem)
{
    if (!mem)
        return;
    auto *b = static_cast<Budget *>(ctx);
    auto *p = reinterpret_cast<size_t *>(static_cast<char *>(mem) - 16);
    b->used -= *p;
    std::free(p);
}

// Only growth is checked against the budget: with 900 of 1000 used, a block going from 300 to 350
// needs 50 and fits. On failure the old block and its count stay as they were.
void *budgetRealloc(void *ctx, void *mem, size_t n)
{
    if (!mem)
        return budgetMalloc(ctx, n);
    auto *b = static_cast<Budget *>(ctx);
    auto *p = reinterpret_cast<size_t *>(static_cast<char *>(mem) - 16);
    const size_t old = *p;
    if (n > old && n - old > b->limit - b->used) {
        b->exhausted = true;
        return nullptr;
    }
    auto *q = static_cast<size_t *>(std::realloc(p, n + 16));
    if (!q)
        return nullptr;
    b->used = b->used - old + n;
    *q = n;
    return reinterpret_cast<char *>(q) + 16;
}

// The player's input: the built bytes, with a clock that ends a run gone too long.
struct Stream {
    // The pointers are borrowed; bytes, clock and fatal must outlive the run.
    const QByteArray *bytes = nullptr;
    long pos = 0;
    const QElapsedTimer *clock = nullptr;
    qint64 limitMs = kTimeLimitMs;
    const QString *fatal = nullptr; // the device layer's reason to stop
    int sinceCheck = 0;
    bool timedOut = false;

    // Called for each byte read, so the clock is looked at only on every 4096th call. Once set,
    // timedOut stays set.
    bool late()
    {
        if (++sinceCheck < 4096)
            return timedOut;
        sinceCheck = 0;
        if (clock->elapsed() > limitMs)
            timedOut = true;
        return timedOut;
    }
};

// Running out of time looks like the end of the input to the player; timedOut tells the two apart
// afterwards.
int streamRead(void *ctx)
{
    auto *s = static_cast<Stream *>(ctx);
    if (s->late() || s->pos < 0 || s->pos >= s->bytes->size())
        return -1;
    // Without the cast to unsigned a byte of 0xFF could come back as -1 and be taken for the end.
    return quint8(s->bytes->at(s->pos++));
}

int streamSeek(void *ctx, long pos)
{
    auto *s = static_cast<Stream *>(ctx);
    // A position equal to the size is allowed: it is the end, where the next read returns -1.
    if (pos < 0 || pos > s->bytes->size())
        return -1;
    s->pos = pos;
    return 0;
}

long streamTell(void *ctx) { return static_cast<Stream *>(ctx)->pos; }

// A result other than 0 makes the player give up. This is how a fatal reason set in the device
// layer, such as too many steps, ends a run.
int statusCheck(void *ctx, float)
{
    auto *s = static_cast<Stream *>(ctx);
    if (s->clock->elapsed() > s->limitMs)
        s->timedOut = true;
    return s->timedOut || !s->fatal->isEmpty() ? 1 : 0;
}

struct Attempt {
    bool ok = false;
    bool timedOut = false;
    bool outOfMemory = false;
    long failedAt = -1; // input position when the player stopped
    QRectF bounds;      // what the scan found drawn
};

// One full run with a player of its own: create, connect fonts, device and input, scan for the
// bounds, play, destroy. The Budget is local, so the player must be destroyed before the return,
// as its frees still count against it.
Attempt play(const QByteArray &bytes, WmfRecorder &recorder, const QElapsedTimer &clock, qint64 limitMs)
{
    Attempt result;
    Budget budget;
    wmfAPI_Options opts;
    std::memset(&opts, 0, sizeof opts);
    opts.context = &budget;
    opts.malloc = budgetMalloc;
    opts.realloc = budgetRealloc;
    opts.free = budgetFree;
    opts.function = installDevice;
    const unsigned long flags = WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL
        | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI *api = nullptr;
    if (wmf_lite_create(&api, flags, &opts) != wmf_E_None) {
        // Creation can fail with a partly built player, which must still be freed.
        if (api)
            wmf_lite_destroy(api);
        result.outOfMemory = budget.exhausted;
        return result;
    }
    auto *fd = static_cast<wmfFontData *>(wmf_malloc(api, sizeof(wmfFontData)));
    // device_data gets a pointer to a pointer, the form WmfRecorder::of reads. Both blocks come
    // from the player's allocator and go with wmf_lite_destroy.
    auto **holder = static_cast<WmfRecorder **>(wmf_malloc(api, sizeof(WmfRecorder *)));
    if (!fd || !holder || api->err != wmf_E_None) {
        wmf_lite_destroy(api);
        result.outOfMemory = true;
        return result;
    }
    fd->map = fontMap;
    fd->stringwidth = fontWidth;
    fd->user_data = nullptr;
    api->font_data = fd;
    *holder = &recorder;
    api->device_data = holder;

    Stream stream;
    stream.bytes = &bytes;
    stream.clock = &clock;
    stream.limitMs = limitMs;
    stream.fatal = &recorder.fatal;
    wmf_bbuf_input(api, streamRead, streamSeek, streamTell, &stream);
    wmf_status_function(api, &stream, statusCheck);

    recorder.restart();
    wmfD_Rect box{};
    wmf_error_t err = wmf_scan(api, 0, &box);
    if (err == wmf_E_None) {
        result.bounds = QRectF(QPointF(box.TL.x, box.TL.y), QPointF(box.BR.x, box.BR.y)).normalized();
        // Drops what the scan left in the recorder, so that the drawing holds the steps of the
        // playing run alone.
        recorder.restart();
        err = wmf_play(api, 0, &box);
    }
    result.ok = err == wmf_E_None;
    // Where the input stood when the run ended; parseWindowsMetafile finds the refused record from
    // it.
    result.failedAt = stream.pos;
    result.timedOut = stream.timedOut;
    result.outOfMemory = budget.exhausted;
    wmf_lite_destroy(api);
    return result;
}

} // namespace

WmfDrawing::WmfDrawing() = default;
WmfDrawing::~WmfDrawing() = default;
int WmfDrawing::stepCount() const { return int(m_steps.size()); }

bool isWindowsMetafile(const QByteArray &head)
{
    if (head.size() >= 4 && quint8(head[0]) == 0xD7 && quint8(head[1]) == 0xCD
        && quint8(head[2]) == 0xC6 && quint8(head[3]) == 0x9A)
        return true;
    // Plain header: type 1 or 2, header size 9 words, version 0x0100 or 0x0300.
    if (head.size() >= 6) {
        const quint16 type = u16(head.constData());
        const quint16 words = u16(head.constData() + 2);
        const quint16 version = u16(head.constData() + 4);
        return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
    }
    return false;
}

// Works in three stages: read and check the records, play them until a run succeeds, then derive
// frame and size in mm from the mapping. On failure it returns null and puts the reason into
// error, which may be null itself.
std::shared_ptr<const WmfDrawing> parseWindowsMetafile(const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::shared_ptr<const WmfDrawing>();
    };
    if (data.size() > kMaxMetafileBytes)
        return fail(QStringLiteral("Die Metadatei ist zu groß."));

    QString why;
    std::optional<Metafile> read = readMetafile(data, &why);
    if (!read)
        return fail(why);
    Metafile &mf = *read;

    correctViewports(mf);

    auto drawing = std::make_shared<WmfDrawing>();
    WmfRecorder recorder;
    recorder.out = drawing.get();
    std::vector<FontSpec> fonts;
    recorder.fonts = &fonts;

    QElapsedTimer clock;
    clock.start();
    // No more than the label has left for its slow readers.
    const ReadBudget *budget = ReadBudget::current();
    // The clock started above covers the attempts together, so repeated runs do not get fresh
    // time.
    const qint64 limitMs = budget ? budget->limitMs(kTimeLimitMs) : kTimeLimitMs;
    Attempt attempt;
    // A failed run changes one more record before the next try, and kMaxAttempts bounds the number
    // of runs.
    for (int tries = 0;; ++tries) {
        if (tries >= kMaxAttempts)
            return fail(kDamaged);
        // Rebuilt for each attempt, because a font record that was replaced must vanish here too;
        // WmfRecorder::map pairs the list with the player's fonts in order.
        fonts.clear();
        for (int i = 0; i < int(mf.records.size()); ++i) {
            const QByteArray r = mf.recordBytes(i);
            // Four bytes of size and two of function come first, then 18 bytes of fixed font
            // fields, starting with the height at offset 6, and then the face name.
            if (r.size() >= 6 + 18 && u16(r.constData() + 4) == kCreateFont) {
                QByteArray face = r.mid(6 + 18);
                // The name ends at its first NUL, or with the record if there is none.
                face.truncate(face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0'));
                fonts.push_back({face, s16(r.constData() + 6)});
            }
        }
        std::vector<qsizetype> ends;
        quint32 maxWords = 0;
        int objects = 0;
        const QByteArray bytes = mf.build(&ends, &maxWords, &objects);
        if (objects > 65535)
            return fail(QStringLiteral("Die Metadatei hat zu viele Objekte."));
        attempt = play(bytes, recorder, clock, limitMs);
        // These reasons would not go away by leaving out a record, so they end the loading before
        // the result is looked at.
        if (!recorder.fatal.isEmpty())
            return fail(recorder.fatal);
        if (attempt.timedOut)
            return fail(QStringLiteral("Die Metadatei lässt sich nicht in angemessener Zeit lesen."));
        if (attempt.outOfMemory)
            return fail(QStringLiteral("Die Metadatei braucht zu viel Speicher."));
        if (attempt.ok)
            break;
        // The player reads a whole record before it acts on it: the record that
        // ends where it stopped is the one it refused. Leave it out and play again.
        const auto it = std::lower_bound(ends.begin(), ends.end(), qsizetype(attempt.failedAt));
        // A stop behind the last record or still within the 18-byte header points to no record
        // that could be left out.
        if (it == ends.end() || attempt.failedAt <= mf.headerAt + 18)
            return fail(kDamaged);
        // With record ends at 28, 44 and 60, a stop at 44 gives index 1, and one at 50 gives index
        // 2.
        const int index = int(it - ends.begin());
        const QByteArray refused = mf.recordBytes(index);
        // If the record is already empty or its placeholder was refused as well, another run would
        // end the same way.
        if (refused.isEmpty()
            || (mf.replaced.count(index) && refused == placeholderFor(u16(refused.constData() + 4))))
            return fail(kDamaged);
        const quint16 function = u16(refused.constData() + 4);
        // Later records name objects by their number, so a refused record that creates one leaves
        // a placeholder to keep the numbers in step. Others become empty.
        mf.replaced[index] = createsObject(function) ? placeholderFor(function) : QByteArray();
        ++drawing->m_skipped;
    }

    // The mapping in force at the first drawing, to find the picture's frame.
    Mapping map;
    map.setMode(mf.placeable ? MM_DPI : MM_TEXT, mf.placeable, mf.inch);
    for (int i = 0; i < int(mf.records.size()); ++i) {
        const QByteArray r = mf.recordBytes(i);
        if (r.size() < 6)
            continue;
        const quint16 f = u16(r.constData() + 4);
        if (isDrawing(f))
            break;
        const int params = int(r.size() - 6) / 2;
        // Reads the k-th 16-bit parameter as signed; one beyond the record's end counts as 0.
        // Records store y before x, so par(1) is the x value and par(0) the y value.
        const auto par = [&](int k) { return k < params ? double(s16(r.constData() + 6 + 2 * k)) : 0.0; };
        switch (f) {
        case kSetMapMode: map.setMode(int(par(0)) & 0xFFFF, mf.placeable, mf.inch); break;
        case kSetWindowOrg: map.winOx = par(1); map.winOy = par(0); break;
        case kSetWindowExt: map.winW = par(1); map.winH = par(0); map.winExtSet = true; break;
        case kSetViewportOrg: map.vpOx = par(1) * map.pw(); map.vpOy = par(0) * map.ph(); break;
        case kSetViewportExt: map.vpW = par(1); map.vpH = par(0); map.vpExtSet = true; break;
        case kOffsetWindowOrg: map.winOx += par(1); map.winOy += par(0); break;
        case kOffsetViewportOrg: map.vpOx += par(1) * map.pw(); map.vpOy += par(0) * map.ph(); break;
        case kScaleWindowExt:
            // The order is y divisor, y factor, x divisor, x factor. A width of 1000 with factor 1
            // and divisor 2 becomes 500; with a zero divisor the whole record is skipped.
            if (par(2) != 0 && par(0) != 0) {
                map.winW = map.winW * par(3) / par(2);
                map.winH = map.winH * par(1) / par(0);
            }
            break;
        case kScaleViewportExt:
            if (par(2) != 0 && par(0) != 0) {
                map.vpW = map.vpW * par(3) / par(2);
                map.vpH = map.vpH * par(1) / par(0);
            }
            break;
        default: break;
        }
    }

    // The picture is the window; a viewport origin moves the drawing within it.
    map.vpOx = map.vpOy = 0;
    const double ppm = screenPixelsPerMm();
    QRectF frame;
    QSizeF mm;
    const auto windowFrame = [&] {
        return QRectF(map.device(map.winOx, map.winOy), map.device(map.winOx + map.winW, map.winOy + map.winH)).normalized();
    };
    // A window extent in a scaled mode goes before the placeable header's rectangle, a window
    // extent in another mode comes after it, and the bounds found by the scan serve when neither
    // is there.
    if (map.scaled() && map.winExtSet)
        frame = windowFrame();
    else if (mf.placeable)
        frame = QRectF(map.device(mf.left, mf.top), map.device(mf.right, mf.bottom)).normalized();
    else if (map.winExtSet)
        frame = windowFrame();
    else
        frame = attempt.bounds;

    if (mf.placeable) {
        // The header gives units per inch: 2880 units at 1440 per inch are 2 inches, or 50.8 mm.
        // The conversion to double comes before the subtraction.
        mm = QSizeF(std::abs(double(mf.right) - mf.left) / mf.inch * 25.4,
                    std::abs(double(mf.bottom) - mf.top) / mf.inch * 25.4);
    } else if (map.scaled()) {
        // Without a viewport the logical units are the display's pixels.
        const QSizeF px = map.vpExtSet ? QSizeF(std::abs(map.vpW), std::abs(map.vpH))
                        : map.winExtSet ? QSizeF(std::abs(map.winW), std::abs(map.winH))
                                        : frame.size();
        mm = QSizeF(px.width() / ppm, px.height() / ppm);
    } else if (map.mode == MM_TEXT) {
        mm = QSizeF(frame.width() / ppm, frame.height() / ppm);
    } else {
        mm = frame.size() * (25.4 / 72); // the player's fixed units are points
    }
    // Written as a negated condition so that NaN, which fails every comparison, is refused too.
    // Infinity passes the comparisons and needs the test of its own.
    if (!(frame.width() > 0 && frame.height() > 0 && mm.width() >= 0.05 && mm.height() >= 0.05)
        || !std::isfinite(frame.width()) || !std::isfinite(frame.height()))
        return fail(QStringLiteral("Die Metadatei hat keine Größe."));
    // The limit is in screen pixels per side; at 96 dpi 20000 pixels are about 5292 mm.
    if (mm.width() * ppm > 20000 || mm.height() * ppm > 20000)
        return fail(QStringLiteral("Die Metadatei ist mit %1 × %2 mm zu groß.")
                        .arg(qRound(mm.width())).arg(qRound(mm.height())));
    drawing->m_frame = frame;
    drawing->m_sizeMm = mm;
    return drawing;
}

// Maps the frame onto the target, each axis with its own factor, so the proportions follow the
// target. The painter's state is saved and put back, and an empty frame returns early, which also
// avoids dividing by zero.
void WmfDrawing::paint(QPainter &p, const QRectF &target) const
{
    if (m_frame.isEmpty() || target.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false); // bitmaps stretch as blocks, as on Windows
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QTransform t;
    // The call added last acts first on a point: subtract the frame's corner, scale, move to the
    // target. With a frame from 0 to 200 and a target at 10 of width 100, x = 50 lands at 35.
    t.translate(target.left(), target.top());
    t.scale(target.width() / m_frame.width(), target.height() / m_frame.height());
    t.translate(-m_frame.left(), -m_frame.top());
    p.setTransform(t, true);
    p.setClipRect(m_frame, Qt::IntersectClip);
    // A pen thinner than a device pixel draws one pixel wide, as on the screen it was made for.
    const qreal devicePerUnit = std::sqrt(std::abs(p.combinedTransform().determinant()));

    for (const WmfStep &s : m_steps) {
        if (s.clip) {
            // The step's clip can only narrow the one already set, so it is undone after the step;
            // otherwise the clips would pile up.
            p.save();
            p.setClipPath(*s.clip, Qt::IntersectClip);
        }
        switch (s.kind) {
        case WmfStep::Shape: {
            QPen pen = s.pen;
            // Width 0 is Qt's one-pixel pen. A width of 2 units at 0.3 pixels per unit is 0.6
            // pixels and falls under this.
            if (pen.style() != Qt::NoPen && pen.widthF() * devicePerUnit < 1.0)
                pen.setWidthF(0);
            p.setPen(pen);
            p.setBrush(s.brush);
            p.drawPath(s.path);
            break;
        }
        case WmfStep::Text: {
            // Glyphs of absurd sizes are nothing to see; large ones on a raster go as
            // outlines, which Qt's glyph cache does not take at any size.
            p.save();
            p.translate(s.origin);
            if (s.angle != 0)
                p.rotate(s.angle);
            p.scale(s.scaleX, s.scaleY);
            const QTransform t = p.combinedTransform();
            const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
            const double px = kRefPx * std::max(sx, sy);
            // Skips glyphs over 100000 pixels high, under 0.05 pixels, or stretched more than 1000
            // to 1. The restore pairs with the save above, because break leaves the case early.
            if (!std::isfinite(px) || px > 1e5 || kRefPx * std::min(sx, sy) < 0.05 || std::max(sx, sy) > 1000 * std::min(sx, sy)) {
                p.restore();
                break;
            }
            if (s.backgroundColor.isValid())
                p.fillRect(s.background, s.backgroundColor);
            if (px > 512 && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster) {
                QPainterPath outline;
                outline.addText(QPointF(0, 0), s.font, s.text);
                p.fillPath(outline, s.color);
            } else {
                p.setFont(s.font);
                p.setPen(s.color);
                p.drawText(QPointF(0, 0), s.text);
            }
            p.restore();
            break;
        }
        case WmfStep::Image:
            p.save();
            // On a paint engine without blend modes the picture is drawn plainly over what lies
            // below.
            if (s.mode != QPainter::CompositionMode_SourceOver
                && p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::BlendModes))
                p.setCompositionMode(s.mode);
            p.drawImage(s.target, s.image, s.source);
            p.restore();
            break;
        }
        if (s.clip)
            p.restore();
    }
    p.restore();
}
