// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a metafile's records before the player runs: the walk of the
// record chain, the header the player gets, and the viewport fix-up.

#include "wmfrecords.h"

#include "wmfpicture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace wmf::detail {

// Prepares a metafile's bytes for the player in three steps that share one Metafile. readMetafile
// walks the record chain and notes where each record lies; correctViewports then follows the
// mapping and saved states through those records. Both leave the input bytes alone and put their
// changes into the replaced map, by record index. build comes last, since it joins the original
// and replaced records and derives the header counts from the result.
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

// build counts object table slots with this, so a creating function absent from the list would
// make the header's object count too small.
bool createsObject(quint16 f)
{
    return f == kCreatePen || f == kCreateFont || f == kCreateBrush || f == kCreatePatternBrush
        || f == kDibCreatePatternBrush || f == kCreatePalette || f == kCreateRegion;
}

// The size field counts 16-bit words and includes the three of size and function, so two
// parameters give 5 words, or 10 bytes. With no parameters it yields the 3-word end record that
// build appends.
QByteArray record(quint16 function, const QList<quint16> &params)
{
    QByteArray r(6 + 2 * params.size(), '\0');
    qToLittleEndian<quint32>(quint32(3 + params.size()), r.data());
    qToLittleEndian<quint16>(function, r.data() + 4);
    for (int i = 0; i < params.size(); ++i)
        qToLittleEndian<quint16>(params[i], r.data() + 6 + 2 * i);
    return r;
}

// Both pattern brush kinds fall to the default and become a null brush, which fills one slot like
// the original. Function codes that create nothing end there too, so callers pass only creating
// ones.
QByteArray placeholderFor(quint16 f)
{
    switch (f) {
    case kCreatePen: return record(kCreatePen, {5, 0, 0, 0, 0});           // PS_NULL
    case kCreateFont: {
        QList<quint16> p{quint16(-12), 0, 0, 0, 400, 0, 0, 0, 0};
        // Two characters per word, low byte first: 0x7241 is 'A' then 'r'. The last word's high
        // byte is the terminating zero.
        p << 0x7241 << 0x6169 << 0x006C;                                     // "Arial"
        return record(kCreateFont, p);
    }
    case kCreateRegion: return record(kCreateRegion, QList<quint16>(11, 0)); // no scans
    case kCreatePalette: return record(kCreatePalette, {0x300, 0});
    default: return record(kCreateBrush, {1, 0, 0, 0});                     // BS_NULL
    }
}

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
            // A replacement can hold several records in a row, so this may exceed the longest
            // single record but is never below it.
            largest = std::max(largest, quint32(r.size() / 2));
            const quint16 f = u16(r.constData() + 4);
            if (createsObject(f)) {
                // Slots are reused lowest first, which the ordered set gives directly. Create
                // three objects, delete slot 1, create another: it takes slot 1 and the table
                // stays at three. The count reported is therefore the table's greatest extent, not
                // the objects still alive.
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
                // Deleting an index that is out of range or already free changes nothing, so a
                // slot cannot be put into the free set twice.
                if (idx < used.size() && used[idx]) {
                    used[idx] = false;
                    freed.insert(idx);
                }
            }
            body += r;
        }
        // Left-out records get an entry as well, equal to the previous end, so indices keep
        // matching those in records.
        recordEnds->push_back(start + body.size());
    }
    body += record(0, {});
    *maxWords = largest;
    *objects = int(used.size());

    QByteArray out;
    out.reserve(start + body.size());
    if (placeable) {
        QByteArray ph = data.left(22);
        // The placeable header's checksum is the XOR of its first ten words, stored in the
        // eleventh. It is computed afresh, whatever value the file carried.
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= u16(ph.constData() + i);
        qToLittleEndian<quint16>(sum, ph.data() + 20);
        out += ph;
    }
    QByteArray head = data.mid(headerAt, 18);
    // Size in words of the plain header and the records, without the 22 placeable bytes: a body of
    // just the end record gives (18 + 6) / 2 = 12.
    qToLittleEndian<quint32>(quint32((18 + body.size()) / 2), head.data() + 6);
    qToLittleEndian<quint16>(quint16(std::max(1, *objects)), head.data() + 10);
    qToLittleEndian<quint32>(largest, head.data() + 12);
    out += head;
    out += body;
    return out;
}

std::optional<Metafile> readMetafile(const QByteArray &data, QString *why)
{
    const auto fail = [why](const QString &reason) {
        *why = reason;
        return std::optional<Metafile>();
    };
    Metafile mf;
    mf.data = data;
    const char *d = data.constData();
    const qsizetype n = data.size();
    // isWindowsMetafile also accepts a plain header, so the first byte decides whether the 22-byte
    // placeable header is present.
    if (n >= 22 && isWindowsMetafile(data.left(4)) && quint8(d[0]) == 0xD7) {
        mf.placeable = true;
        mf.left = s16(d + 6);
        mf.top = s16(d + 8);
        mf.right = s16(d + 10);
        mf.bottom = s16(d + 12);
        mf.inch = u16(d + 14);
        mf.headerAt = 22;
        // Mapping::setMode divides 72 by this value.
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
        // A size below 3 words could not cover the record's own head, and 0 would keep the loop at
        // the same place forever. The product is taken in 64 bits because 0x80000000 words times 2
        // would wrap to 0 in 32.
        if (words < 3 || qint64(words) * 2 > n - pos)
            return fail(QStringLiteral("Die Metadatei ist beschädigt: ein Datensatz reicht über das Dateiende hinaus."));
        // The end record is not stored, since build writes its own, and bytes after it are
        // ignored.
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
            // With 258 saves in a row the last two are blanked. The first two restores by -1 then
            // belong to those and are blanked too; the third is kept and lowers depth from 256 to
            // 255.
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
    return mf;
}

void correctViewports(Metafile &mf)
{
    struct State {
        Mapping map;
        double vpX = 0, vpY = 0; // the viewport origin as meant, in device units
    };
    State cur;
    cur.map.setMode(mf.placeable ? MM_DPI : MM_TEXT, mf.placeable, mf.inch);
    std::vector<State> saved;
    // Builds the origin record from cur, so cur must already hold the mapping the player will have
    // at that point. Example: viewport extent 500 over window extent 1000 gives a unit of 0.5; an
    // origin of 100 becomes -200, which the player turns into -100 and subtracts, moving the
    // picture by +100. A zero unit gives 0.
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
        // Records blanked by readMetafile are empty here, so excess saves and their restores do
        // not disturb the saved stack.
        if (r.size() < 6)
            continue;
        const quint16 f = u16(r.constData() + 4);
        const int params = int(r.size() - 6) / 2;
        // Parameters are stored last argument first, so par(1) is x and par(0) is y. A missing one
        // reads as 0.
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
            // Offsets add up in the intended origin and go out as an absolute one: a set to 100
            // and an offset of 20 become a set to 120.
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
            // Negative numbers count back from the newest state, positive ones from the oldest,
            // starting at 1. With three saved, -1 gives level 2 and 1 gives level 0. Zero or a
            // number out of range gives saved.size(), which leaves state and record untouched.
            const size_t level = n < 0 ? (size_t(-n) <= saved.size() ? saved.size() - size_t(-n) : saved.size())
                                       : (n > 0 && size_t(n) <= saved.size() ? size_t(n) - 1 : saved.size());
            if (level < saved.size()) {
                // Copied first, because the resize destroys this state along with the newer ones.
                const State back = saved[level];
                saved.resize(level);
                const bool moved = back.vpX != cur.vpX || back.vpY != cur.vpY
                    || back.map.vpW != cur.map.vpW || back.map.vpH != cur.map.vpH;
                cur = back;
                // The order matters: the restore brings back the mapping, then the extent sets the
                // unit, and only then can the origin be given, as it is scaled by that unit.
                if (moved)
                    mf.replaced[i] = r + record(kSetViewportExt, {quint16(qint16(cur.map.vpH)), quint16(qint16(cur.map.vpW))}) + origin();
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace wmf::detail
