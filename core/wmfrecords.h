// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A metafile as it is read before libwmf's player sees it: the record chain
// walked and checked, header counts made to match the records, records the
// player refuses left out or replaced by placeholders, and the coordinate
// mapping worked out as the player does it. Internal to the metafile reader.

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtEndian>

#include <map>
#include <optional>
#include <vector>

namespace wmf::detail {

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

// True for the records that draw something.
bool isDrawing(quint16 f);
bool createsObject(quint16 f);
// One record with the given function and parameters.
QByteArray record(quint16 function, const QList<quint16> &params);
// An object of the same kind that draws nothing, for a creation the player refuses:
// the object table keeps its numbering.
QByteArray placeholderFor(quint16 f);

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

inline qint16 s16(const char *p) { return qFromLittleEndian<qint16>(p); }
inline quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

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

inline const QString kDamaged = QStringLiteral("Die Metadatei ist beschädigt oder unvollständig.");

// Reads the header and the record chain. Nothing and a German reason when the
// file cannot be taken.
std::optional<Metafile> readMetafile(const QByteArray &data, QString *why);

// The player keeps the viewport outside the saved states and moves the picture
// the wrong way for a viewport origin. Its viewport records are rewritten so
// that it ends up where the metafile means: the origin given as the window
// shift that has the same effect, set again after every restore.
void correctViewports(Metafile &mf);

} // namespace wmf::detail
