// Windows metafiles through libwmf's player (the "lite" library: the record
// interpreter without fonts or output devices of its own). The file is first
// walked and checked here, so the player only ever sees a well-formed record
// chain with honest header counts; what the player still refuses is left out
// record by record.

#include "wmfpicture.h"

#include "codepage1252.h"
#include "labelpicture.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtEndian>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace {

// Bounds for damaged or hostile files.
constexpr int kMaxRecords = 1'000'000;
constexpr size_t kPlayerMemory = 256u * 1024 * 1024; // what the player may allocate
constexpr int kMaxBitmapSide = 20000;
constexpr qint64 kMaxBitmapPixels = 25'000'000;       // one embedded bitmap
constexpr qint64 kMaxTotalBitmapPixels = 50'000'000;  // all bitmaps of one metafile
constexpr qint64 kTimeLimitMs = 8000;                 // all attempts together
constexpr int kMaxAttempts = 64;
constexpr int kMaxSavedStates = 256;                  // the player's stack grows slowly
constexpr size_t kMaxSteps = 250'000;                 // drawing steps kept for replay
constexpr unsigned kMaxClipRects = 4096;              // beyond this a clip becomes its bounds
constexpr qreal kRefPx = 100; // fonts are laid out at this pixel size, then scaled

// Record functions (the low byte is the function, the high byte its parameter count).
enum : quint16 {
    kSetMapMode = 0x0103, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211, kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412,
    kCreatePen = 0x02FA, kCreateFont = 0x02FB, kCreateBrush = 0x02FC,
    kCreatePatternBrush = 0x01F9, kDibCreatePatternBrush = 0x0142, kCreatePalette = 0x00F7,
    kCreateRegion = 0x06FF, kDeleteObject = 0x01F0, kSaveDC = 0x001E, kRestoreDC = 0x0127,
};

// Mapping modes; the last is the player's own for placeable files.
enum : int {
    MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS,
    MM_ISOTROPIC, MM_ANISOTROPIC, MM_DPI = 100
};

bool isDrawing(quint16 f)
{
    switch (f) {
    case 0x0213: case 0x0325: case 0x0324: case 0x0538: case 0x041B: case 0x061C:
    case 0x0418: case 0x0817: case 0x081A: case 0x0830: case 0x0521: case 0x0A32:
    case 0x041F: case 0x061D: case 0x0922: case 0x0940: case 0x0B23: case 0x0B41:
    case 0x0F43: case 0x0D33: case 0x0228: case 0x0429: case 0x012B: case 0x012A:
    case 0x0419: case 0x0548:
        return true;
    default:
        return false;
    }
}

bool createsObject(quint16 f)
{
    return f == kCreatePen || f == kCreateFont || f == kCreateBrush || f == kCreatePatternBrush
        || f == kDibCreatePatternBrush || f == kCreatePalette || f == kCreateRegion;
}

QByteArray record(quint16 function, const QList<quint16> &params)
{
    QByteArray r(6 + 2 * params.size(), '\0');
    qToLittleEndian<quint32>(quint32(3 + params.size()), r.data());
    qToLittleEndian<quint16>(function, r.data() + 4);
    for (int i = 0; i < params.size(); ++i)
        qToLittleEndian<quint16>(params[i], r.data() + 6 + 2 * i);
    return r;
}

// An object of the same kind that draws nothing, for a creation the player refuses:
// the object table keeps its numbering.
QByteArray placeholderFor(quint16 f)
{
    switch (f) {
    case kCreatePen: return record(kCreatePen, {5, 0, 0, 0, 0});           // PS_NULL
    case kCreateFont: {
        QList<quint16> p{quint16(-12), 0, 0, 0, 400, 0, 0, 0, 0};
        p << 0x7241 << 0x6169 << 0x006C;                                     // "Arial"
        return record(kCreateFont, p);
    }
    case kCreateRegion: return record(kCreateRegion, QList<quint16>(11, 0)); // no scans
    case kCreatePalette: return record(kCreatePalette, {0x300, 0});
    default: return record(kCreateBrush, {1, 0, 0, 0});                     // BS_NULL
    }
}

struct Record {
    qsizetype offset; // in the original file
    quint32 words;
    quint16 function;
};

struct FontSpec {
    QByteArray face;
    qint16 height;
};

// The coordinate mapping in force at the first drawing record, as the player
// computes it, to place the picture's frame in the player's coordinates.
struct Mapping {
    int mode = 0;
    double fixedW = 1, fixedH = 1;
    double winOx = 0, winOy = 0, winW = 1024, winH = 1024;
    double vpW = 1024, vpH = 1024, vpOx = 0, vpOy = 0;
    bool winExtSet = false, vpExtSet = false;

    bool scaled() const { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }
    double pw() const
    {
        if (scaled())
            return winW != 0 ? vpW / winW : 1;
        return winW < 0 ? -fixedW : fixedW;
    }
    double ph() const
    {
        if (scaled())
            return winH != 0 ? vpH / winH : 1;
        return winH < 0 ? -fixedH : fixedH;
    }
    QPointF device(double lx, double ly) const
    {
        return {(lx - winOx) * pw() - vpOx, (ly - winOy) * ph() - vpOy};
    }
    void setMode(int m, bool placeable, int inch)
    {
        switch (m) {
        case MM_TEXT: fixedW = fixedH = 1; break;
        case MM_LOMETRIC: fixedW = fixedH = 72.0 / 254; break;
        case MM_HIMETRIC: fixedW = fixedH = 72.0 / 2540; break;
        case MM_LOENGLISH: fixedW = fixedH = 0.72; break;
        case MM_HIENGLISH: fixedW = fixedH = 0.072; break;
        case MM_TWIPS: fixedW = fixedH = 0.05; break;
        case MM_ISOTROPIC: case MM_ANISOTROPIC: break;
        default:
            if (!placeable)
                return;
            fixedW = fixedH = 72.0 / inch;
            m = MM_DPI;
        }
        mode = m;
    }
};

qint16 s16(const char *p) { return qFromLittleEndian<qint16>(p); }
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// The checked file: its records, and what is known before the player runs.
struct Metafile {
    QByteArray data;
    bool placeable = false;
    qint16 left = 0, top = 0, right = 0, bottom = 0;
    int inch = 1440;
    qsizetype headerAt = 0;
    std::vector<Record> records;
    std::map<int, QByteArray> replaced; // record index -> replacement (empty: left out)

    // The bytes handed to the player, with header counts that match the records;
    // recordEnds[i] is where record i ends in them.
    QByteArray build(std::vector<qsizetype> *recordEnds, quint32 *maxWords, int *objects) const;
    QByteArray recordBytes(int i) const
    {
        const auto it = replaced.find(i);
        if (it != replaced.end())
            return it->second;
        return data.mid(records[size_t(i)].offset, qsizetype(records[size_t(i)].words) * 2);
    }
};

QByteArray Metafile::build(std::vector<qsizetype> *recordEnds, quint32 *maxWords, int *objects) const
{
    QByteArray body;
    body.reserve(data.size() + 64);
    recordEnds->clear();
    quint32 largest = 3;
    // The object table as the player fills it: each new object takes the lowest free slot.
    std::vector<bool> used;
    std::set<int> freed;
    const qsizetype start = (placeable ? 22 : 0) + 18;
    for (int i = 0; i < int(records.size()); ++i) {
        const QByteArray r = recordBytes(i);
        if (!r.isEmpty()) {
            largest = std::max(largest, quint32(r.size() / 2));
            const quint16 f = u16(r.constData() + 4);
            if (createsObject(f)) {
                if (freed.empty()) {
                    used.push_back(true);
                    if (used.size() > 65535)
                        break; // the caller refuses the file
                } else {
                    used[size_t(*freed.begin())] = true;
                    freed.erase(freed.begin());
                }
            } else if (f == kDeleteObject && r.size() >= 8) {
                const quint16 idx = u16(r.constData() + 6);
                if (idx < used.size() && used[idx]) {
                    used[idx] = false;
                    freed.insert(idx);
                }
            }
            body += r;
        }
        recordEnds->push_back(start + body.size());
    }
    body += record(0, {});
    *maxWords = largest;
    *objects = int(used.size());

    QByteArray out;
    out.reserve(start + body.size());
    if (placeable) {
        QByteArray ph = data.left(22);
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= u16(ph.constData() + i);
        qToLittleEndian<quint16>(sum, ph.data() + 20);
        out += ph;
    }
    QByteArray head = data.mid(headerAt, 18);
    qToLittleEndian<quint32>(quint32((18 + body.size()) / 2), head.data() + 6);
    qToLittleEndian<quint16>(quint16(std::max(1, *objects)), head.data() + 10);
    qToLittleEndian<quint32>(largest, head.data() + 12);
    out += head;
    out += body;
    return out;
}

// The player keeps the viewport outside the saved states and moves the picture
// the wrong way for a viewport origin. Its viewport records are rewritten so
// that it ends up where the metafile means: the origin given as the window
// shift that has the same effect, set again after every restore.
void correctViewports(Metafile &mf)
{
    struct State {
        Mapping map;
        double vpX = 0, vpY = 0; // the viewport origin as meant, in device units
    };
    State cur;
    cur.map.setMode(mf.placeable ? MM_DPI : MM_TEXT, mf.placeable, mf.inch);
    std::vector<State> saved;
    const auto origin = [&] {
        // The player takes the parameter times its current unit and subtracts it.
        const double pw = cur.map.scaled() ? cur.map.pw() : cur.map.fixedW;
        const double ph = cur.map.scaled() ? cur.map.ph() : cur.map.fixedH;
        const auto v = [](double d) {
            return std::isfinite(d) ? quint16(int(std::clamp(std::round(d), -32768.0, 32767.0))) : quint16(0);
        };
        return record(kSetViewportOrg, {v(ph != 0 ? -cur.vpY / ph : 0), v(pw != 0 ? -cur.vpX / pw : 0)});
    };
    for (int i = 0; i < int(mf.records.size()); ++i) {
        const QByteArray r = mf.recordBytes(i);
        if (r.size() < 6)
            continue;
        const quint16 f = u16(r.constData() + 4);
        const int params = int(r.size() - 6) / 2;
        const auto par = [&](int k) { return k < params ? double(s16(r.constData() + 6 + 2 * k)) : 0.0; };
        switch (f) {
        case kSetMapMode: cur.map.setMode(int(par(0)) & 0xFFFF, mf.placeable, mf.inch); break;
        case kSetWindowOrg: cur.map.winOx = par(1); cur.map.winOy = par(0); break;
        case kSetWindowExt: cur.map.winW = par(1); cur.map.winH = par(0); break;
        case kOffsetWindowOrg: cur.map.winOx += par(1); cur.map.winOy += par(0); break;
        case kSetViewportExt: cur.map.vpW = par(1); cur.map.vpH = par(0); break;
        case kSetViewportOrg:
        case kOffsetViewportOrg: {
            const bool offset = f == kOffsetViewportOrg;
            cur.vpX = (offset ? cur.vpX : 0) + par(1);
            cur.vpY = (offset ? cur.vpY : 0) + par(0);
            mf.replaced[i] = origin();
            break;
        }
        case kSaveDC:
            saved.push_back(cur);
            break;
        case kRestoreDC: {
            const int n = int(par(0));
            const size_t level = n < 0 ? (size_t(-n) <= saved.size() ? saved.size() - size_t(-n) : saved.size())
                                       : (n > 0 && size_t(n) <= saved.size() ? size_t(n) - 1 : saved.size());
            if (level < saved.size()) {
                const State back = saved[level];
                saved.resize(level);
                const bool moved = back.vpX != cur.vpX || back.vpY != cur.vpY
                    || back.map.vpW != cur.map.vpW || back.map.vpH != cur.map.vpH;
                cur = back;
                if (moved)
                    mf.replaced[i] = r + record(kSetViewportExt, {quint16(qint16(cur.map.vpH)), quint16(qint16(cur.map.vpW))}) + origin();
            }
            break;
        }
        default: break;
        }
    }
}

// Memory the player gets, counted against a fixed budget.
struct Budget {
    size_t used = 0;
    size_t limit = kPlayerMemory;
    bool exhausted = false;
};

void *budgetMalloc(void *ctx, size_t n)
{
    auto *b = static_cast<Budget *>(ctx);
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
    const QByteArray *bytes = nullptr;
    long pos = 0;
    const QElapsedTimer *clock = nullptr;
    const QString *fatal = nullptr; // the device layer's reason to stop
    int sinceCheck = 0;
    bool timedOut = false;

    bool late()
    {
        if (++sinceCheck < 4096)
            return timedOut;
        sinceCheck = 0;
        if (clock->elapsed() > kTimeLimitMs)
            timedOut = true;
        return timedOut;
    }
};

int streamRead(void *ctx)
{
    auto *s = static_cast<Stream *>(ctx);
    if (s->late() || s->pos < 0 || s->pos >= s->bytes->size())
        return -1;
    return quint8(s->bytes->at(s->pos++));
}

int streamSeek(void *ctx, long pos)
{
    auto *s = static_cast<Stream *>(ctx);
    if (pos < 0 || pos > s->bytes->size())
        return -1;
    s->pos = pos;
    return 0;
}

long streamTell(void *ctx) { return static_cast<Stream *>(ctx)->pos; }

int statusCheck(void *ctx, float)
{
    auto *s = static_cast<Stream *>(ctx);
    if (s->clock->elapsed() > kTimeLimitMs)
        s->timedOut = true;
    return s->timedOut || !s->fatal->isEmpty() ? 1 : 0;
}

QColor colorOf(const wmfRGB &c) { return QColor(c.r, c.g, c.b); }

} // namespace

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

WmfDrawing::WmfDrawing() = default;
WmfDrawing::~WmfDrawing() = default;
int WmfDrawing::stepCount() const { return int(m_steps.size()); }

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
    const std::vector<FontSpec> *fonts = nullptr;
    size_t nextFont = 0;
    std::deque<FontInfo> fontInfos;
    std::deque<Bitmap> bitmaps;
    qint64 bitmapPixels = 0;
    std::shared_ptr<const QPainterPath> clip;
    QString fatal; // a reason that ends loading, not just one record

    static WmfRecorder *of(wmfAPI *api) { return *static_cast<WmfRecorder **>(api->device_data); }

    // A new run of the player: its objects, and so their fonts and bitmaps, are new.
    void restart()
    {
        out->m_steps.clear();
        clip.reset();
        nextFont = 0;
        fontInfos.clear();
        bitmaps.clear();
        bitmapPixels = 0;
    }

    WmfStep &add(WmfStep::Kind kind)
    {
        if (out->m_steps.size() >= kMaxSteps && fatal.isEmpty())
            fatal = QStringLiteral("Die Metadatei enthält zu viele Zeichenbefehle.");
        out->m_steps.emplace_back();
        WmfStep &s = out->m_steps.back();
        s.kind = kind;
        s.clip = clip;
        return s;
    }

    // The colour a pen or brush paints in under the DC's mix mode.
    static QColor mixed(const wmfDC *dc, const wmfRGB &c)
    {
        if (dc->ROPmode == R2_BLACK)
            return Qt::black;
        if (dc->ROPmode == R2_WHITE)
            return Qt::white;
        return colorOf(c);
    }

    static QPen penOf(const wmfDC *dc)
    {
        const wmfPen *pen = dc->pen;
        if (!pen || WMF_PEN_STYLE(pen) == PS_NULL || dc->ROPmode == R2_NOP)
            return QPen(Qt::NoPen);
        QPen p(mixed(dc, pen->lopnColor));
        p.setWidthF(std::isfinite(pen->width) ? std::clamp(pen->width, 0.0, 1e9) : 0.0);
        switch (WMF_PEN_STYLE(pen)) {
        case PS_DASH: p.setStyle(Qt::DashLine); break;
        case PS_DOT: p.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
        default: p.setStyle(Qt::SolidLine);
        }
        switch (WMF_PEN_ENDCAP(pen)) {
        case PS_ENDCAP_SQUARE: p.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: p.setCapStyle(Qt::FlatCap); break;
        default: p.setCapStyle(Qt::RoundCap);
        }
        switch (WMF_PEN_JOIN(pen)) {
        case PS_JOIN_BEVEL: p.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: p.setJoinStyle(Qt::MiterJoin); break;
        default: p.setJoinStyle(Qt::RoundJoin);
        }
        return p;
    }

    static QBrush brushOf(const wmfDC *dc, const wmfBrush *b)
    {
        if (!b || dc->ROPmode == R2_NOP)
            return QBrush(Qt::NoBrush);
        const QColor c = mixed(dc, b->lbColor);
        switch (b->lbStyle) {
        case BS_SOLID:
            return QBrush(c);
        case BS_HATCHED: {
            static const Qt::BrushStyle hatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                   Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(c, b->lbHatch < 6 ? hatch[b->lbHatch] : Qt::SolidPattern);
        }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            if (b->bmp.data)
                return QBrush(static_cast<const Bitmap *>(b->bmp.data)->image);
            return QBrush(Qt::NoBrush);
        default:
            return QBrush(Qt::NoBrush);
        }
    }

    // A filled and outlined figure in the DC's current pen and brush.
    void shape(const wmfDC *dc, QPainterPath path, bool filled)
    {
        path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        const QBrush brush = filled ? brushOf(dc, dc->brush) : QBrush(Qt::NoBrush);
        if (brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern
            && dc->bgmode == OPAQUE) {
            WmfStep &bg = add(WmfStep::Shape);
            bg.path = path;
            bg.brush = QBrush(colorOf(dc->bgcolor));
        }
        const QPen pen = penOf(dc);
        if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
            return;
        WmfStep &s = add(WmfStep::Shape);
        s.path = std::move(path);
        s.pen = pen;
        s.brush = brush;
    }

    void fill(const QPainterPath &path, const QBrush &brush)
    {
        if (brush.style() == Qt::NoBrush)
            return;
        WmfStep &s = add(WmfStep::Shape);
        s.path = path;
        s.brush = brush;
    }

    FontInfo &fontInfo(wmfFont *f)
    {
        if (!f->user_data)
            map(f);
        return *static_cast<FontInfo *>(f->user_data);
    }

    void map(wmfFont *f)
    {
        const QByteArray face = f->lfFaceName ? QByteArray(f->lfFaceName) : QByteArray();
        // Fonts come in file order; the player keeps only the height's size, the
        // record its sign: negative for the character height, positive for the cell.
        bool cell = true;
        if (fonts && nextFont < fonts->size() && (*fonts)[nextFont].face == face
            && std::abs(int((*fonts)[nextFont].height)) == int(f->lfHeight)) {
            cell = (*fonts)[nextFont].height > 0;
            ++nextFont;
        }
        FontInfo info;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            fontInfos.push_back(info);
            f->user_data = &fontInfos.back();
            return;
        }
        QFont font(face.isEmpty() ? QStringLiteral("Arial") : fromCp1252(face));
        font.setPixelSize(int(kRefPx));
        const int weight = f->lfWeight == 0 ? 400 : std::clamp(int(f->lfWeight), 100, 900);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(f->lfItalic != 0);
        font.setUnderline(f->lfUnderline != 0);
        font.setStrikeOut(f->lfStrikeOut != 0);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        info.font = font;
        info.metrics = QFontMetricsF(font);
        const qreal cellPx = info.metrics->ascent() + info.metrics->descent();
        info.emPerHeight = cell && cellPx > 0 ? kRefPx / cellPx : 1.0;
        fontInfos.push_back(info);
        f->user_data = &fontInfos.back();
    }

    float stringWidth(wmfFont *f, const char *str)
    {
        FontInfo &fi = fontInfo(f);
        // Width at a height of one unit.
        return float(fi.advance(fromCp1252(QByteArray(str))) / kRefPx * fi.emPerHeight);
    }

    void text(wmfDrawText_t *t)
    {
        if (!t->dc->font || !t->str || !std::isfinite(t->font_height) || t->font_height <= 0)
            return;
        wmfFont *f = t->dc->font;
        FontInfo &fi = fontInfo(f);
        if (!fi.metrics)
            return;
        const QString s = fromCp1252(QByteArray(t->str));
        if (s.isEmpty())
            return;
        const double theta = -WMF_TEXT_ANGLE(f);
        const double c = std::cos(theta), sn = std::sin(theta);
        const quint16 align = t->dc->textalign;
        const double scale = t->font_height * fi.emPerHeight / kRefPx;

        // The player puts a top-aligned text's baseline one font height down; put it
        // one ascent down instead, and honour bottom alignment, which it treats as baseline.
        QPointF at(t->pt.x, t->pt.y);
        if (!(align & TA_BASELINE))
            at -= QPointF(-t->font_height * sn, t->font_height * c);
        double down = 0;
        if ((align & TA_BASELINE) == TA_BASELINE)
            down = 0;
        else if (align & TA_BOTTOM)
            down = -fi.metrics->descent() * scale;
        else
            down = fi.metrics->ascent() * scale;
        at += QPointF(-down * sn, down * c);

        if ((t->flags & ETO_OPAQUE) && t->BR.x > t->TL.x && t->BR.y > t->TL.y) {
            QPainterPath r;
            r.addRect(QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)));
            fill(r, QBrush(colorOf(t->dc->bgcolor)));
        }
        const auto saved = clip;
        if ((t->flags & ETO_CLIPPED) && t->BR.x > t->TL.x && t->BR.y > t->TL.y) {
            QPainterPath r;
            r.addRect(QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)));
            clip = std::make_shared<const QPainterPath>(clip ? clip->intersected(r) : r);
        }

        WmfStep &st = add(WmfStep::Text);
        st.text = s;
        st.font = *fi.font;
        st.color = colorOf(t->dc->textcolor);
        st.origin = at;
        st.angle = qRadiansToDegrees(theta);
        // Characters placed one by one arrive squeezed to their advance.
        const double base = f->lfHeight ? double(f->lfWidth) / double(f->lfHeight) : 1.0;
        const double squeeze = base > 0 && std::isfinite(t->font_ratio) && t->font_ratio > 0
            ? t->font_ratio / base : 1.0;
        st.scaleX = scale * std::clamp(squeeze, 0.01, 1.0);
        st.scaleY = scale;
        if (t->dc->bgmode == OPAQUE) {
            st.background = QRectF(0, -fi.metrics->ascent(), fi.advance(s),
                                   fi.metrics->ascent() + fi.metrics->descent());
            st.backgroundColor = colorOf(t->dc->bgcolor);
        }
        clip = saved;
    }

    // A device-independent bitmap of a record, decoded by Qt's BMP reader.
    void readBitmap(wmfBMP_Read_t *r)
    {
        r->bmp.data = nullptr;
        r->bmp.width = r->bmp.height = 0;
        const long len = r->length;
        if (!r->buffer || len < 12)
            return;
        const char *d = reinterpret_cast<const char *>(r->buffer);
        const quint32 headerSize = u32(d);
        qint64 w = 0, h = 0;
        int bits = 0;
        quint32 compression = 0, colorsUsed = 0;
        int paletteEntry = 4;
        if (headerSize == 12) {
            w = u16(d + 4);
            h = s16(d + 6);
            bits = u16(d + 10);
            paletteEntry = 3;
        } else if (headerSize >= 40 && len >= 40) {
            w = qFromLittleEndian<qint32>(d + 4);
            h = qFromLittleEndian<qint32>(d + 8);
            bits = u16(d + 14);
            compression = u32(d + 16);
            colorsUsed = u32(d + 32);
        } else {
            return;
        }
        const qint64 absH = std::abs(h);
        if (w <= 0 || absH <= 0 || bits <= 0 || bits > 32)
            return;
        if (w > kMaxBitmapSide || absH > kMaxBitmapSide || w * absH > kMaxBitmapPixels
            || bitmapPixels + w * absH > kMaxTotalBitmapPixels) {
            fatal = QStringLiteral("Ein eingebettetes Bild der Metadatei ist mit %1 × %2 Bildpunkten zu groß.")
                        .arg(w).arg(absH);
            return;
        }
        qint64 palette = 0;
        if (bits <= 8)
            palette = qint64(colorsUsed && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits)) * paletteEntry;
        else if (colorsUsed && colorsUsed <= 256)
            palette = qint64(colorsUsed) * paletteEntry;
        qint64 masks = 0;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;
        const qint64 bitsAt = qint64(headerSize) + masks + palette;
        if (bitsAt >= len)
            return;
        QByteArray file(14, '\0');
        file[0] = 'B';
        file[1] = 'M';
        qToLittleEndian<quint32>(quint32(14 + len), file.data() + 2);
        qToLittleEndian<quint32>(quint32(14 + bitsAt), file.data() + 10);
        file.append(d, len);
        QImage img = QImage::fromData(file, "BMP");
        if (img.isNull())
            return;
        bitmapPixels += qint64(img.width()) * img.height();
        bitmaps.push_back({img.convertToFormat(QImage::Format_ARGB32), h > 0});
        r->bmp.data = &bitmaps.back();
        r->bmp.width = quint16(std::min(img.width(), 65535));
        r->bmp.height = quint16(std::min(img.height(), 65535));
    }

    void drawBitmap(wmfBMP_Draw_t *b)
    {
        if (!b->bmp.data)
            return;
        const Bitmap &bm = *static_cast<const Bitmap *>(b->bmp.data);
        const int H = bm.image.height();
        // Rows of an upright bitmap count from its bottom.
        const int sy = bm.bottomUp ? H - b->crop.y - b->crop.h : b->crop.y;
        const QRectF src(b->crop.x, sy, b->crop.w, b->crop.h);
        const double w = std::abs(b->pixel_width) * b->crop.w, h = std::abs(b->pixel_height) * b->crop.h;
        if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
            return;
        WmfStep &s = add(WmfStep::Image);
        s.image = bm.image;
        s.source = src;
        s.target = QRectF(b->pt.x, b->pt.y, w, h);
        switch (b->type) {
        case 0x008800C6: s.mode = QPainter::CompositionMode_Multiply; break;  // SRCAND
        case 0x00EE0086: s.mode = QPainter::CompositionMode_Lighten; break;   // SRCPAINT
        case 0x00660046: s.mode = QPainter::CompositionMode_Difference; break; // SRCINVERT
        default: break;
        }
    }

    static QRectF box(const wmfD_Coord &a, const wmfD_Coord &b)
    {
        return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
    }

    static QPainterPath rects(const wmfPolyRectangle_t *r)
    {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (unsigned i = 0; i < r->count; ++i)
            path.addRect(box(r->TL[i], r->BR[i]));
        return path;
    }

    // Arcs run counterclockwise from the record's first radial to its second. The
    // player hands them over relative to the centre, the first as `end`.
    void arc(wmfDrawArc_t *a, int kind)
    {
        const QRectF r = box(a->TL, a->BR);
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const double rx = r.width() / 2, ry = r.height() / 2;
        const auto angle = [&](const wmfD_Coord &p) {
            return qRadiansToDegrees(std::atan2(-p.y / ry, p.x / rx));
        };
        const double a0 = angle(a->end);
        double sweep = angle(a->start) - a0;
        if (sweep <= 0)
            sweep += 360;
        QPainterPath path;
        if (kind == 0) { // arc
            path.arcMoveTo(r, a0);
            path.arcTo(r, a0, sweep);
            shape(a->dc, path, false);
            return;
        }
        if (kind == 1) { // pie
            path.moveTo(r.center());
            path.arcTo(r, a0, sweep);
        } else {         // chord
            path.arcMoveTo(r, a0);
            path.arcTo(r, a0, sweep);
        }
        path.closeSubpath();
        shape(a->dc, path, true);
    }
};

namespace {

WmfRecorder *rec(wmfAPI *api) { return WmfRecorder::of(api); }

void cbPixel(wmfAPI *api, wmfDrawPixel_t *p)
{
    QPainterPath path;
    path.addRect(QRectF(p->pt.x, p->pt.y, std::abs(p->pixel_width), std::abs(p->pixel_height)));
    rec(api)->fill(path, QBrush(colorOf(p->color)));
}
void cbPie(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 1); }
void cbChord(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 2); }
void cbArc(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 0); }
void cbEllipse(wmfAPI *api, wmfDrawArc_t *a)
{
    QPainterPath path;
    path.addEllipse(WmfRecorder::box(a->TL, a->BR));
    rec(api)->shape(a->dc, path, true);
}
void cbLine(wmfAPI *api, wmfDrawLine_t *l)
{
    QPainterPath path(QPointF(l->from.x, l->from.y));
    path.lineTo(l->to.x, l->to.y);
    rec(api)->shape(l->dc, path, false);
}
QPolygonF polygonOf(const wmfD_Coord *pt, unsigned count)
{
    QPolygonF poly;
    poly.reserve(int(count));
    for (unsigned i = 0; i < count; ++i)
        poly << QPointF(pt[i].x, pt[i].y);
    return poly;
}
void cbPolyline(wmfAPI *api, wmfPolyLine_t *l)
{
    if (!l->pt || l->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygonOf(l->pt, l->count));
    rec(api)->shape(l->dc, path, false);
}
void cbPolygon(wmfAPI *api, wmfPolyLine_t *l)
{
    if (!l->pt || l->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygonOf(l->pt, l->count));
    path.closeSubpath();
    rec(api)->shape(l->dc, path, true);
}
void cbPolyPolygon(wmfAPI *api, wmfPolyPoly_t *pp)
{
    if (!pp->pt || !pp->count)
        return;
    QPainterPath path;
    for (unsigned i = 0; i < pp->npoly; ++i) {
        if (!pp->pt[i] || pp->count[i] < 2)
            continue;
        path.addPolygon(polygonOf(pp->pt[i], pp->count[i]));
        path.closeSubpath();
    }
    rec(api)->shape(pp->dc, path, true);
}
void cbRectangle(wmfAPI *api, wmfDrawRectangle_t *r)
{
    QPainterPath path;
    const QRectF box = WmfRecorder::box(r->TL, r->BR);
    if (r->width > 0 && r->height > 0)
        path.addRoundedRect(box, r->width / 2, r->height / 2);
    else
        path.addRect(box);
    rec(api)->shape(r->dc, path, true);
}
void cbRop(wmfAPI *api, wmfROP_Draw_t *r)
{
    QPainterPath path;
    path.addRect(WmfRecorder::box(r->TL, r->BR));
    switch (r->ROP) {
    case 0x00F00021: rec(api)->fill(path, WmfRecorder::brushOf(r->dc, r->dc->brush)); break; // PATCOPY
    case 0x00000042: rec(api)->fill(path, QBrush(Qt::black)); break;                     // BLACKNESS
    case 0x00FF0062: rec(api)->fill(path, QBrush(Qt::white)); break;                     // WHITENESS
    default: break; // raster operations on what lies below have no vector form
    }
}
void cbBmpDraw(wmfAPI *api, wmfBMP_Draw_t *b) { rec(api)->drawBitmap(b); }
void cbBmpRead(wmfAPI *api, wmfBMP_Read_t *r)
{
    WmfRecorder *R = rec(api);
    R->readBitmap(r);
    if (!R->fatal.isEmpty())
        api->err = wmf_E_DeviceError;
}
void cbBmpFree(wmfAPI *, wmfBMP *) {} // the recorder owns the bitmaps
void cbText(wmfAPI *api, wmfDrawText_t *t) { rec(api)->text(t); }
void cbRegionFrame(wmfAPI *api, wmfPolyRectangle_t *r)
{
    WmfRecorder *R = rec(api);
    const QPainterPath region = WmfRecorder::rects(r);
    const QBrush brush = WmfRecorder::brushOf(r->dc, r->dc->brush);
    if (brush.style() == Qt::NoBrush || region.isEmpty())
        return;
    // The outline's inner half, as the frame lies inside the region.
    const auto saved = R->clip;
    R->clip = std::make_shared<const QPainterPath>(saved ? saved->intersected(region) : region);
    WmfStep &s = R->add(WmfStep::Shape);
    s.path = region;
    const double w = 2.0 * std::max(r->width, r->height);
    s.pen = QPen(brush, std::isfinite(w) && w > 0 ? std::min(w, 1e9) : 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    R->clip = saved;
}
void cbRegionPaint(wmfAPI *api, wmfPolyRectangle_t *r)
{
    if (r->dc->ROPmode == R2_NOT)
        return; // inverting what lies below
    rec(api)->fill(WmfRecorder::rects(r), WmfRecorder::brushOf(r->dc, r->dc->brush));
}
void cbRegionClip(wmfAPI *api, wmfPolyRectangle_t *r)
{
    WmfRecorder *R = rec(api);
    if (r->count == 0) {
        R->clip.reset();
    } else if (r->count > kMaxClipRects) {
        QRectF bounds;
        for (unsigned i = 0; i < r->count; ++i)
            bounds |= WmfRecorder::box(r->TL[i], r->BR[i]);
        QPainterPath path;
        path.addRect(bounds);
        R->clip = std::make_shared<const QPainterPath>(path);
    } else {
        R->clip = std::make_shared<const QPainterPath>(WmfRecorder::rects(r));
    }
}
void fontMap(wmfAPI *api, wmfFont *f) { rec(api)->map(f); }
float fontWidth(wmfAPI *api, wmfFont *f, char *s) { return rec(api)->stringWidth(f, s); }

void installDevice(wmfAPI *api)
{
    auto *fr = static_cast<wmfFunctionReference *>(api->function_reference);
    fr->draw_pixel = cbPixel;
    fr->draw_pie = cbPie;
    fr->draw_chord = cbChord;
    fr->draw_arc = cbArc;
    fr->draw_ellipse = cbEllipse;
    fr->draw_line = cbLine;
    fr->poly_line = cbPolyline;
    fr->draw_polygon = cbPolygon;
    fr->draw_polypolygon = cbPolyPolygon; // also keeps the player off its recursive fallback
    fr->draw_rectangle = cbRectangle;
    fr->rop_draw = cbRop;
    fr->bmp_draw = cbBmpDraw;
    fr->bmp_read = cbBmpRead;
    fr->bmp_free = cbBmpFree;
    fr->draw_text = cbText;
    fr->region_frame = cbRegionFrame;
    fr->region_paint = cbRegionPaint;
    fr->region_clip = cbRegionClip;
}

struct Attempt {
    bool ok = false;
    bool timedOut = false;
    bool outOfMemory = false;
    long failedAt = -1; // input position when the player stopped
    QRectF bounds;      // what the scan found drawn
};

Attempt play(const QByteArray &bytes, WmfRecorder &recorder, const QElapsedTimer &clock)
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
        if (api)
            wmf_lite_destroy(api);
        result.outOfMemory = budget.exhausted;
        return result;
    }
    auto *fd = static_cast<wmfFontData *>(wmf_malloc(api, sizeof(wmfFontData)));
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
    stream.fatal = &recorder.fatal;
    wmf_bbuf_input(api, streamRead, streamSeek, streamTell, &stream);
    wmf_status_function(api, &stream, statusCheck);

    recorder.restart();
    wmfD_Rect box{};
    wmf_error_t err = wmf_scan(api, 0, &box);
    if (err == wmf_E_None) {
        result.bounds = QRectF(QPointF(box.TL.x, box.TL.y), QPointF(box.BR.x, box.BR.y)).normalized();
        recorder.restart();
        err = wmf_play(api, 0, &box);
    }
    result.ok = err == wmf_E_None;
    result.failedAt = stream.pos;
    result.timedOut = stream.timedOut;
    result.outOfMemory = budget.exhausted;
    wmf_lite_destroy(api);
    return result;
}

const QString kDamaged = QStringLiteral("Die Metadatei ist beschädigt oder unvollständig.");

} // namespace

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

std::shared_ptr<const WmfDrawing> parseWindowsMetafile(const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::shared_ptr<const WmfDrawing>();
    };
    if (data.size() > kMaxMetafileBytes)
        return fail(QStringLiteral("Die Metadatei ist zu groß."));

    Metafile mf;
    mf.data = data;
    const char *d = data.constData();
    const qsizetype n = data.size();
    if (n >= 22 && isWindowsMetafile(data.left(4)) && quint8(d[0]) == 0xD7) {
        mf.placeable = true;
        mf.left = s16(d + 6);
        mf.top = s16(d + 8);
        mf.right = s16(d + 10);
        mf.bottom = s16(d + 12);
        mf.inch = u16(d + 14);
        mf.headerAt = 22;
        if (mf.inch == 0)
            return fail(QStringLiteral("Die Metadatei nennt keine Maßeinheit."));
    }
    if (n < mf.headerAt + 18 || u16(d + mf.headerAt + 2) != 9)
        return fail(kDamaged);

    // The record chain must lie within the file and end in its end record.
    bool ended = false;
    for (qsizetype pos = mf.headerAt + 18; pos + 6 <= n;) {
        const quint32 words = u32(d + pos);
        const quint16 function = u16(d + pos + 4);
        if (words < 3 || qint64(words) * 2 > n - pos)
            return fail(QStringLiteral("Die Metadatei ist beschädigt: ein Datensatz reicht über das Dateiende hinaus."));
        if (function == 0) {
            ended = true;
            break;
        }
        if (int(mf.records.size()) >= kMaxRecords)
            return fail(QStringLiteral("Die Metadatei hat zu viele Datensätze."));
        mf.records.push_back({pos, words, function});
        pos += qsizetype(words) * 2;
    }
    if (!ended)
        return fail(kDamaged);
    // Old pattern brushes are not in the player's object table; keep their slot.
    // Saved states beyond a sane depth are left out, with the restores that undo them.
    int depth = 0, excess = 0;
    for (int i = 0; i < int(mf.records.size()); ++i) {
        const Record &r = mf.records[size_t(i)];
        if (r.function == kCreatePatternBrush) {
            mf.replaced[i] = placeholderFor(kCreatePatternBrush);
        } else if (r.function == kSaveDC) {
            if (depth < kMaxSavedStates)
                ++depth;
            else {
                ++excess;
                mf.replaced[i] = QByteArray();
            }
        } else if (r.function == kRestoreDC && r.words >= 4 && s16(d + r.offset + 6) == -1) {
            if (excess > 0) {
                --excess;
                mf.replaced[i] = QByteArray();
            } else if (depth > 0) {
                --depth;
            }
        }
    }

    correctViewports(mf);

    auto drawing = std::make_shared<WmfDrawing>();
    WmfRecorder recorder;
    recorder.out = drawing.get();
    std::vector<FontSpec> fonts;
    recorder.fonts = &fonts;

    QElapsedTimer clock;
    clock.start();
    Attempt attempt;
    for (int tries = 0;; ++tries) {
        if (tries >= kMaxAttempts)
            return fail(kDamaged);
        fonts.clear();
        for (int i = 0; i < int(mf.records.size()); ++i) {
            const QByteArray r = mf.recordBytes(i);
            if (r.size() >= 6 + 18 && u16(r.constData() + 4) == kCreateFont) {
                QByteArray face = r.mid(6 + 18);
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
        attempt = play(bytes, recorder, clock);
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
        if (it == ends.end() || attempt.failedAt <= mf.headerAt + 18)
            return fail(kDamaged);
        const int index = int(it - ends.begin());
        const QByteArray refused = mf.recordBytes(index);
        if (refused.isEmpty()
            || (mf.replaced.count(index) && refused == placeholderFor(u16(refused.constData() + 4))))
            return fail(kDamaged);
        const quint16 function = u16(refused.constData() + 4);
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
    if (map.scaled() && map.winExtSet)
        frame = windowFrame();
    else if (mf.placeable)
        frame = QRectF(map.device(mf.left, mf.top), map.device(mf.right, mf.bottom)).normalized();
    else if (map.winExtSet)
        frame = windowFrame();
    else
        frame = attempt.bounds;

    if (mf.placeable) {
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
    if (!(frame.width() > 0 && frame.height() > 0 && mm.width() >= 0.05 && mm.height() >= 0.05)
        || !std::isfinite(frame.width()) || !std::isfinite(frame.height()))
        return fail(QStringLiteral("Die Metadatei hat keine Größe."));
    if (mm.width() * ppm > 20000 || mm.height() * ppm > 20000)
        return fail(QStringLiteral("Die Metadatei ist mit %1 × %2 mm zu groß.")
                        .arg(qRound(mm.width())).arg(qRound(mm.height())));
    drawing->m_frame = frame;
    drawing->m_sizeMm = mm;
    return drawing;
}

void WmfDrawing::paint(QPainter &p, const QRectF &target) const
{
    if (m_frame.isEmpty() || target.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false); // bitmaps stretch as blocks, as on Windows
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / m_frame.width(), target.height() / m_frame.height());
    t.translate(-m_frame.left(), -m_frame.top());
    p.setTransform(t, true);
    p.setClipRect(m_frame, Qt::IntersectClip);
    // A pen thinner than a device pixel draws one pixel wide, as on the screen it was made for.
    const qreal devicePerUnit = std::sqrt(std::abs(p.combinedTransform().determinant()));

    for (const WmfStep &s : m_steps) {
        if (s.clip) {
            p.save();
            p.setClipPath(*s.clip, Qt::IntersectClip);
        }
        switch (s.kind) {
        case WmfStep::Shape: {
            QPen pen = s.pen;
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
