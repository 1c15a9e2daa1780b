// SPDX-License-Identifier: GPL-2.0-or-later
// Excel files, by our own reader: the plain record stream of Excel 2.1 to 4.0
// worksheets and the "Book"/"Workbook" stream of Excel 5.0 to 2003 files in
// their OLE2 container (FreeXL, tried before, overran its buffers on damaged
// workbooks and refused sound ones).
// Every length is checked against the data; a damaged file ends the reading
// with what was whole. A sheet is a table named after it with "$" appended;
// its first row gives the field names, the rows below are the records.
#include "dao_internal.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstring>
#include <vector>

namespace dao::detail {
namespace {

// The bytes are combined by value, so neither the alignment of p nor the byte order of the host
// matters. The bytes 09 08 give 0x0809. The caller must have checked that both bytes exist.
quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
// Each byte is widened to quint32 before its shift; as a plain int, a high byte of 0x80 or more
// shifted by 24 would run into the sign bit.
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
double leDouble(const uchar *p)
{
    quint64 bits = 0;
    // Starts at p[7], the most significant byte, so the result is the same on hosts of either byte
    // order. Eight readable bytes are a precondition.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

// An RK packs a number into 30 bits and two flags: bit 1 selects integer or shortened double, bit
// 0 asks for a division by 100. For example 0x134B has both flags set, its payload is 0x1348 >> 2
// = 1234, and the result is 12.34.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        // The cast to a signed type comes before the shift so that the sign is kept: 0xFFFFFFFE
        // becomes -2, then -1.
        v = double(qint32(rk) >> 2);
    } else {
        // The payload is the top 30 bits of a double whose other 34 bits are zero. The mask
        // removes the two flags first, or they would end up in the mantissa. 0x3FF00000 gives 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Turns the number of a CODEPAGE record into the one that byteString hands to decode. Numbers
// without a case pass through unchanged, so 1250 stays 1250.
int codepageOf(quint16 biffCodepage)
{
    switch (biffCodepage) {
    case 367: return 1252; // ASCII
    case 1200: return 1252; // BIFF8 strings carry their own form
    case 0x8000: return 10000;
    case 0x8001: return 1252;
    default: return biffCodepage;
    }
}

// Does a number format show a date? Letters inside quotes or after "\" are literal.
bool isDateFormat(const QString &fmt)
{
    // The first date letter outside quotes, brackets and escapes decides. "TT.MM.JJJJ" is a date
    // at its first T, while in 0.00 "Meter" the M is inside quotes and does not count.
    bool quoted = false;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_'))
            ++i;
        else if (c == QLatin1Char('[')) {
            // A bracketed part such as [Red] is jumped over, since its d would otherwise pass for
            // a day. A bracket that is never closed ends the scan with no date found.
            const int end = fmt.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                break;
            i = end;
        } else if (QStringLiteral("dDmMyYjJtT").contains(c))
            return true;
    }
    return false;
}

// Consulted by numberCell when the book has no format text of its own under that index.
bool builtinDate(int idx) { return (idx >= 14 && idx <= 22) || (idx >= 45 && idx <= 47); }

QString corrupt(const QString &file)
{
    return QStringLiteral("Die Datei \"%1\" ist keine lesbare Excel-Datei (beschädigt oder unvollständig).")
        .arg(QFileInfo(file).fileName());
}

// Filled in two steps for BIFF5/8: the BOUNDSHEET record gives name and offset, then a second pass
// over the sheet's own records gives the rest. Damage and excess size are kept as flags rather
// than failing the book, so the other sheets stay usable.
struct Sheet {
    QString name;
    qint64 offset = 0; // BIFF5/8: where its BOF lies in the stream
    QList<QVariantList> grid;
    bool complete = true; // its records reach their EOF record
    bool tooLarge = false; // its grid would be more than a table may hold
    QMap<int, QMap<int, QString>> errors; // cells holding an error value, by row and column
};

// The text Excel shows for an error value.
QString errorText(uchar code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // A code without a case still gives visible text, so the cell does not look empty.
    default: return QStringLiteral("#N/A");
    }
}

// Character data of a BIFF8 string: 8-bit (high bytes zero) or UTF-16LE.
QString unicodeChars(const uchar *p, qint64 avail, int count, bool wide, qint64 *used)
{
    const qint64 need = qint64(count) * (wide ? 2 : 1);
    // A run longer than the data at hand is cut, not refused; *used tells the caller how many
    // bytes went. With count 5, wide text and 6 bytes available, need is 10, take is 6 and three
    // characters come back.
    const qint64 take = qMin(need, avail);
    *used = take;
    if (wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), take / 2);
    return QString::fromLatin1(reinterpret_cast<const char *>(p), take);
}

// The SST (shared strings): one record and its CONTINUE records; a character
// run split across records starts anew with a flags byte.
class SstReader {
public:
    // Keeps the pointer and copies nothing, so the stream buffer must stay alive and unchanged
    // until read() is done.
    void add(const uchar *p, qint64 len) { m_parts.push_back({p, len}); }
    QStringList read()
    {
        QStringList out;
        // The strings start after 8 bytes of counts, of which the second, at offset 4, is the
        // number of distinct strings. Without these bytes the table is empty.
        if (m_parts.empty() || m_parts[0].len < 8)
            return out;
        const quint32 unique = le32(m_parts[0].p + 4);
        m_part = 0;
        m_pos = 8;
        // The count comes from the file and is not relied on: each string takes at least three
        // bytes, so the loop ends at the latest when the data does. The strings read up to then
        // are returned and keep their index for LABELSST.
        for (quint32 i = 0; i < unique && i < 10000000; ++i) {
            quint16 cch = 0;
            uchar flags = 0;
            if (!get16(&cch) || !get8(&flags))
                break;
            quint16 runs = 0;
            quint32 ext = 0;
            // The optional fields must be read in this order, first the run count and then the
            // extension size, since both stand before the characters. The data they measure
            // follows the characters and is skipped below.
            if ((flags & 0x08) && !get16(&runs))
                break;
            if ((flags & 0x04) && !get32(&ext))
                break;
            QString s;
            int left = cch;
            bool wide = flags & 0x01;
            while (left > 0) {
                // Checked only while characters are still due. If a string ends exactly with its
                // record, left is 0 and the next string's header is read from the following record
                // without a flags byte in front.
                if (m_pos >= cur().len) {
                    // The run continues in the next record with its own flags byte.
                    if (!next())
                        return out;
                    uchar f2 = 0;
                    if (!get8(&f2))
                        return out;
                    // The width may change in mid-string: a run begun with 8-bit characters can go
                    // on as UTF-16, and the other way round.
                    wide = f2 & 0x01;
                }
                qint64 used = 0;
                const QString part = unicodeChars(cur().p + m_pos, cur().len - m_pos, left, wide, &used);
                // Happens when a continuing record holds nothing after its flags byte. The string
                // cannot be completed, so it is dropped and the whole ones before it are returned.
                if (used == 0)
                    return out;
                s += part;
                m_pos += used;
                // Converts bytes back to characters: 6 bytes of wide text take 3 off the count.
                left -= int(used / (wide ? 2 : 1));
            }
            out.append(s);
            // A formatting run takes 4 bytes, so two runs and no extension skip 8. The string is
            // already in the list, so it survives even if this trailing data is cut off.
            if (!skip(qint64(runs) * 4 + ext))
                break;
        }
        return out;
    }

private:
    struct Part { const uchar *p; qint64 len; };
    const Part &cur() const { return m_parts[m_part]; }
    bool next()
    {
        // The position stays on the last part when there is no further one, which keeps cur()
        // valid after a failure.
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_pos = 0;
        return true;
    }
    bool bytes(uchar *dst, int n)
    {
        for (int i = 0; i < n; ++i) {
            // A loop and not a single test, because a CONTINUE record may be empty and several may
            // follow each other. Unlike character runs, these fields cross records with no flags
            // byte between.
            while (m_pos >= cur().len)
                if (!next())
                    return false;
            dst[i] = cur().p[m_pos++];
        }
        return true;
    }
    bool get8(uchar *v) { return bytes(v, 1); }
    bool get16(quint16 *v)
    {
        uchar b[2];
        if (!bytes(b, 2))
            return false;
        *v = le16(b);
        return true;
    }
    bool get32(quint32 *v)
    {
        uchar b[4];
        if (!bytes(b, 4))
            return false;
        *v = le32(b);
        return true;
    }
    bool skip(qint64 n)
    {
        // Advances by whole parts, so a huge size from a damaged file costs no more than one step
        // per record.
        while (n > 0) {
            const qint64 here = qMin(n, cur().len - m_pos);
            m_pos += here;
            n -= here;
            if (n > 0 && !next())
                return false;
        }
        return true;
    }
    std::vector<Part> m_parts;
    size_t m_part = 0;
    qint64 m_pos = 0;
};

// Everything that belongs to the whole book.
struct BookState {
    // Set by readBook from the first record before any other is read, to 2, 3, 4, 5 or 8. The
    // layout of many records depends on it.
    int biff = 0;
    int codepage = 1252;
    bool date1904 = false;
    QMap<int, QString> formats; // by index
    // The position in this list is the XF number that cells refer to, so the entries must be
    // appended in file order.
    QList<int> xfFormat;        // format index of each XF
    QStringList sst;
    int formatsSeen = 0;        // BIFF2-4 number formats by their order
    // readBook sets it to 0 before each sheet. It goes on counting past the budget, which is how
    // readBook learns afterwards that cells were dropped.
    qint64 cellsTaken = 0;      // of the sheet being read; beyond a table's budget none is kept
};

// Does not check n; the callers compare it with the record length first.
QString byteString(const BookState &b, const uchar *p, int n) { return decode(reinterpret_cast<const char *>(p), n, b.codepage); }

// A BIFF8 string with a 16-bit (or 8-bit) length and a flags byte.
QString biff8String(const uchar *p, qint64 avail, bool shortLength)
{
    const int lenBytes = shortLength ? 1 : 2;
    if (avail < lenBytes + 1)
        return {};
    const int cch = shortLength ? p[0] : le16(p);
    const uchar flags = p[lenBytes];
    // Characters begin after the length, the flags and the optional counts: with a 16-bit length
    // and flag 0x08 that is 2 + 1 + 2 = 5. The formatting data behind the characters is not read.
    qint64 at = lenBytes + 1;
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    if (at > avail)
        return {};
    qint64 used = 0;
    return unicodeChars(p + at, avail - at, cch, flags & 0x01, &used);
}

// Gives a double, a QDate or a QDateTime, depending on the cell's number format. BIFF2 cells name
// that format directly; later ones name an XF, which leads to it, and isXf tells the two apart.
QVariant numberCell(const BookState &b, int xfOrFormat, bool isXf, double v)
{
    int fmt = xfOrFormat;
    // An XF number beyond the list falls back to format 0, so the value stays a plain number.
    if (isXf)
        fmt = xfOrFormat < b.xfFormat.size() ? b.xfFormat.at(xfOrFormat) : 0;
    // A format text from the book takes precedence over the built-in meaning of the same index.
    const auto it = b.formats.constFind(fmt);
    const bool date = it != b.formats.constEnd() ? isDateFormat(*it) : builtinDate(fmt);
    // 2958465 is 31 December 9999, the last day Excel knows. Values outside the range stay numbers
    // even under a date format.
    if (!date || !(v >= 0 && v <= 2958465)) // NaN too: no day to take
        return v;
    // Excel counts a 29 February 1900 that never was. Starting at 30 December 1899 makes up for it
    // from 1 March 1900 on, which is day 61.
    const QDate base = b.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(v);
    const double frac = v - double(days);
    const QDate day = base.addDays(days);
    if (frac <= 0)
        return day;
    // The fraction is the share of the day, rounded to the nearest millisecond: 0.75 gives
    // 64800000 ms, which is 18:00.
    return QDateTime(day, QTime(0, 0).addMSecs(int(frac * 86400000.0 + 0.5)));
}

// Reads the records from pos until the EOF record of this substream.
// Book-wide records go into book; cells into cells (when given).
// Returns false when no EOF record was reached.
bool readSubstream(const uchar *d, qint64 size, qint64 pos, BookState &book, QList<Sheet> *sheets,
                   QMap<int, QMap<int, QVariant>> *cells, QMap<int, QMap<int, QString>> *errors = nullptr)
{
    // The cell of a formula whose text result comes in a later STRING record; row -1 means that
    // none is waiting.
    struct { int row = -1, col = -1; } pendingString;
    SstReader sst;
    bool inSst = false;
    // The count is the last condition, so only cells inside the sheet limits raise it. It rises
    // past the budget too, while the value is then no longer stored. Without a cells map nothing
    // is counted.
    auto put = [&](int row, int col, const QVariant &v) {
        // Many cells come from few bytes (MULRK): the count is kept as they come.
        if (cells && row >= 0 && row < 1048576 && col >= 0 && col < 16384 && ++book.cellsTaken <= kMaxTableCells)
            (*cells)[row][col] = v;
    };
    // Empty text becomes Null, so that a row of empty strings counts as a row without values in
    // sheetRecordset.
    auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // An error value is shown as Excel shows it, so a header cell still names its field.
    auto putError = [&](int row, int col, uchar code) {
        // The text goes into the grid like any other value; the separate map lets such a cell be
        // told from one where somebody typed the same text.
        put(row, col, errorText(code));
        if (errors && cells && row >= 0 && row < 1048576 && col >= 0 && col < 16384)
            (*errors)[row][col] = errorText(code);
    };
    bool first = true;
    while (pos + 4 <= size) {
        const quint16 id = le16(d + pos), len = le16(d + pos + 2);
        const uchar *r = d + pos + 4;
        // A record that claims more data than is left is not evaluated at all, which lets the
        // cases below check their fields against len alone.
        if (pos + 4 + len > size)
            return false;
        // Moves on before the record is evaluated, so every way out of the switch leads to the
        // next record; r still points at the current one.
        pos += 4 + len;
        // The shared strings are complete only when a record other than CONTINUE arrives. As this
        // stands before the switch, it also happens when that record is the EOF that returns.
        if (inSst && id != 0x003C) {
            book.sst = sst.read();
            inSst = false;
        }
        if (first) {
            first = false;
            continue; // the BOF itself
        }
        const bool b8 = book.biff == 8;
        switch (id) {
        case 0x000A: return true;
        case 0x0042: if (len >= 2) book.codepage = codepageOf(le16(r)); break;
        case 0x0022: if (len >= 2) book.date1904 = le16(r) != 0; break;
        case 0x0085: // BOUNDSHEET
            if (sheets && len >= 7 && r[5] == 0) { // worksheets only
                Sheet s;
                s.offset = le32(r);
                // The name has an 8-bit length at r[6]. In BIFF5 the bytes follow at r + 7, so a
                // name of 6 characters needs a record of 13 bytes; if it does not fit, the sheet
                // is listed with an empty name.
                s.name = b8 ? biff8String(r + 6, len - 6, true)
                            : (7 + r[6] <= len ? byteString(book, r + 7, r[6]) : QString());
                sheets->append(s);
            }
            break;
        case 0x00FC: sst.add(r, len); inSst = true; break;
        // CONTINUE also extends other kinds of records; those pieces are ignored here.
        case 0x003C: if (inSst) sst.add(r, len); break;
        case 0x001E: // FORMAT, BIFF2/3
            // This record carries no index of its own, so its position among the format records
            // serves as the key.
            if (len >= 1 && 1 + r[0] <= len)
                book.formats.insert(book.formatsSeen++, byteString(book, r + 1, r[0]));
            break;
        case 0x041E: // FORMAT, BIFF4 (by order) and BIFF5/8 (by index)
            if (book.biff == 4) {
                if (len >= 3 && 3 + r[2] <= len)
                    book.formats.insert(book.formatsSeen++, byteString(book, r + 3, r[2]));
            } else if (len >= 3) {
                // BIFF8 has a 16-bit length and flags at r + 2, BIFF5 an 8-bit length there with
                // the bytes from r + 3.
                book.formats.insert(le16(r), b8 ? biff8String(r + 2, len - 2, false)
                                                : (3 + r[2] <= len ? byteString(book, r + 3, r[2]) : QString()));
            }
            break;
        // The XF records of the three generations differ in where they keep the format: the low
        // six bits of the third byte, the second byte, or 16 bits at offset 2. All fill the same
        // list.
        case 0x0043: if (len >= 3) book.xfFormat.append(r[2] & 0x3F); break;
        case 0x0243: case 0x0443: if (len >= 2) book.xfFormat.append(r[1]); break;
        case 0x00E0: if (len >= 4) book.xfFormat.append(le16(r + 2)); break;
        case 0x0002: // INTEGER, BIFF2
            // BIFF2 cells have three attribute bytes after row and column, with the format in the
            // low six bits of the middle one. The value therefore starts at 7, not at 6 as in
            // later versions.
            if (len >= 9) put(le16(r), le16(r + 2), numberCell(book, r[5] & 0x3F, false, le16(r + 7)));
            break;
        case 0x0003: // NUMBER, BIFF2
            if (len >= 15) put(le16(r), le16(r + 2), numberCell(book, r[5] & 0x3F, false, leDouble(r + 7)));
            break;
        case 0x0004: // LABEL, BIFF2
            if (len >= 8 && 8 + r[7] <= len)
                put(le16(r), le16(r + 2), text(byteString(book, r + 8, r[7])));
            break;
        case 0x0203: // NUMBER
            if (len >= 14) put(le16(r), le16(r + 2), numberCell(book, le16(r + 4), true, leDouble(r + 6)));
            break;
        case 0x027E: // RK
            if (len >= 10) put(le16(r), le16(r + 2), numberCell(book, le16(r + 4), true, rkValue(le32(r + 6))));
            break;
        case 0x00BD: // MULRK
            if (len >= 6) {
                const int row = le16(r);
                int col = le16(r + 2);
                // Each entry is an XF number and an RK, 6 bytes together; the last 2 bytes of the
                // record hold the final column and are no entry. With len 24 the entries lie at 4,
                // 10 and 16, three cells in a row.
                for (qint64 at = 4; at + 6 <= len - 2; at += 6, ++col)
                    put(row, col, numberCell(book, le16(r + at), true, rkValue(le32(r + at + 2))));
            }
            break;
        case 0x0204: // LABEL
            // From r + 6 on, BIFF8 has a string with a flags byte, earlier versions a 16-bit
            // length and plain bytes in the book's code page.
            if (b8 && len >= 6)
                put(le16(r), le16(r + 2), text(biff8String(r + 6, len - 6, false)));
            else if (len >= 8 && 8 + le16(r + 6) <= len)
                put(le16(r), le16(r + 2), text(byteString(book, r + 8, le16(r + 6))));
            break;
        case 0x00D6: // RSTRING, BIFF5
            if (len >= 8 && 8 + le16(r + 6) <= len)
                put(le16(r), le16(r + 2), text(byteString(book, r + 8, le16(r + 6))));
            break;
        case 0x00FD: // LABELSST
            if (len >= 10) {
                const quint32 i = le32(r + 6);
                // The table must already be there, which holds because readBook reads the
                // book-wide records before the sheets. An index outside it gives a Null cell.
                put(le16(r), le16(r + 2), i < quint32(book.sst.size()) ? text(book.sst.at(int(i))) : QVariant());
            }
            break;
        case 0x0005: case 0x0205: { // BOOLERR
            // The value lies one byte later in BIFF2 because of its third attribute byte. The byte
            // after the value tells a truth value (0) from an error code (1).
            const int at = id == 0x0005 ? 7 : 6;
            if (len >= at + 2 && r[at + 1] == 0)
                put(le16(r), le16(r + 2), bool(r[at]));
            else if (len >= at + 2 && r[at + 1] == 1)
                putError(le16(r), le16(r + 2), r[at]);
            break;
        }
        case 0x0006: case 0x0206: case 0x0406: { // FORMULA: its stored result
            // BIFF2 shares this record number with later versions, so the number alone does not
            // settle the offset.
            const int at = (id == 0x0006 && book.biff == 2) ? 7 : 6;
            if (len < at + 8)
                break;
            const uchar *res = r + at;
            const int row = le16(r), col = le16(r + 2);
            // Two bytes of FF at the end mark a result that is no number; read as a double they
            // would be a NaN. The first byte then tells the kind, and kinds not handled here leave
            // the cell unset.
            if (res[6] == 0xFF && res[7] == 0xFF) {
                if (res[0] == 0)
                    pendingString = {row, col};
                else if (res[0] == 1)
                    put(row, col, bool(res[2]));
                else if (res[0] == 2)
                    putError(row, col, res[2]);
            } else {
                put(row, col, book.biff == 2 ? numberCell(book, r[5] & 0x3F, false, leDouble(res))
                                             : numberCell(book, le16(r + 4), true, leDouble(res)));
            }
            break;
        }
        case 0x0007: case 0x0207: // STRING after a formula
            // A STRING record with no formula waiting for it is ignored.
            if (pendingString.row >= 0) {
                QString s;
                if (b8)
                    s = biff8String(r, len, false);
                else if (id == 0x0007 && len >= 1 && 1 + r[0] <= len)
                    s = byteString(book, r + 1, r[0]);
                else if (len >= 2 && 2 + le16(r) <= len)
                    s = byteString(book, r + 2, le16(r));
                put(pendingString.row, pendingString.col, text(s));
                // Reset so that a second STRING record cannot overwrite the cell.
                pendingString = {};
            }
            break;
        default: break;
        }
    }
    // Reached when the data runs out without an EOF record: the strings gathered so far are still
    // made available.
    if (inSst)
        book.sst = sst.read();
    return false;
}

// The rows of the cells, each as long as its last cell (never the width of
// the sheet); false when that is more than a table may hold.
bool gridOf(const QMap<int, QMap<int, QVariant>> &cells, const QString &sheet, QList<QVariantList> *out)
{
    QList<QVariantList> &grid = *out;
    grid.clear();
    // Everything is charged to the budget before the first row is built, so a few far-off cells
    // cannot cause a huge allocation. A single cell in column 16383 costs 16384, for the gap
    // before it is filled as well.
    TableBudget budget(sheet);
    QString ignored;
    for (const QMap<int, QVariant> &r : cells)
        if (!r.isEmpty() && !budget.takeCells(r.lastKey() + 1, &ignored))
            return false;
    // The rows run up to the last one with a cell: one cell in row 1000000 makes 1000001 rows, and
    // row numbers in the grid match those of the sheet.
    const int rows = cells.isEmpty() ? 0 : cells.lastKey() + 1;
    if (!budget.takeCells(rows, &ignored)) // each row, also an empty one
        return false;
    grid.reserve(rows);
    for (int rr = 0; rr < rows; ++rr) {
        QVariantList row;
        const auto it = cells.constFind(rr);
        if (it != cells.constEnd() && !it->isEmpty()) {
            // Resizing fills the gaps with Null: cells in columns 0 and 3 give four values, with 1
            // and 2 Null.
            row.resize(it->lastKey() + 1);
            for (auto c = it->constBegin(); c != it->constEnd(); ++c)
                row[c.key()] = c.value();
        }
        grid.append(row);
    }
    return true;
}

// The named stream of an OLE2 compound file; empty when absent or damaged.
QByteArray oleStream(const QByteArray &file, const QStringList &names)
{
    const auto *d = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = file.size();
    if (size < 512 || memcmp(d, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return {};
    const int shift = le16(d + 30), miniShift = le16(d + 32);
    // Bounds the shifts before they are used for sizes: 9 and 6 give sectors of 512 and mini
    // sectors of 64 bytes.
    if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
        return {};
    const qint64 sector = qint64(1) << shift, mini = qint64(1) << miniShift;
    const quint32 numFat = le32(d + 44), dirStart = le32(d + 48), cutoff = le32(d + 56);
    const quint32 miniFatStart = le32(d + 60), numMiniFat = le32(d + 64);
    quint32 difatStart = le32(d + 68);
    const quint32 numDifat = le32(d + 72);
    // Rounded up, so a last sector cut short is counted, though at() still refuses it. With
    // 512-byte sectors, a file of 2100 bytes counts 4, and at(3) is null because 2048 + 512 lies
    // past the end.
    const qint64 sectors = (size - 512 + sector - 1) / sector;
    if (qint64(numFat) > sectors || qint64(numDifat) > sectors)
        return {}; // more FAT than the file has sectors: damaged, and a loop on it would not end
    auto at = [&](quint32 s) -> const uchar * {
        const qint64 off = 512 + qint64(s) * sector;
        return (qint64(s) < sectors && off + sector <= size) ? d + off : nullptr;
    };
    // The FAT: its sector list from the header and the DIFAT chain.
    std::vector<quint32> fatSectors;
    // The header has room for 109 sector numbers, from byte 76 to its end at 512.
    for (int i = 0; i < 109 && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(le32(d + 76 + 4 * i));
    for (quint32 n = 0; n < numDifat && fatSectors.size() < numFat && difatStart < 0xFFFFFFFA; ++n) {
        const uchar *p = at(difatStart);
        if (!p)
            return {};
        // The last four bytes are the number of the next DIFAT sector and not an entry, so a
        // 512-byte sector yields 127 numbers.
        for (qint64 i = 0; i + 4 < sector && fatSectors.size() < numFat; i += 4)
            fatSectors.push_back(le32(p + i));
        difatStart = le32(p + sector - 4);
    }
    std::vector<quint32> fat;
    // fat[s] names the sector that follows s. The pieces must be joined in list order with none
    // left out, or all later indexes would shift; hence an unreadable one fails the whole file.
    for (quint32 fs : fatSectors) {
        const uchar *p = at(fs);
        if (!p)
            return {};
        for (qint64 i = 0; i < sector; i += 4)
            fat.push_back(le32(p + i));
    }
    auto chain = [&](quint32 start, qint64 limitBytes) {
        QByteArray out;
        quint32 s = start;
        // Numbers from 0xFFFFFFFA up end a chain. The step limit stops a chain that leads back
        // into itself, which would otherwise grow without end.
        for (size_t steps = 0; s < 0xFFFFFFFA && steps <= fat.size(); ++steps) {
            const uchar *p = at(s);
            if (!p || s >= fat.size())
                break;
            out.append(reinterpret_cast<const char *>(p), sector);
            // A negative limit reads to the end of the chain. If the chain breaks early, the
            // result is shorter than the limit and the caller gets what there was.
            if (limitBytes >= 0 && out.size() >= limitBytes)
                break;
            s = fat[s];
        }
        if (limitBytes >= 0 && out.size() > limitBytes)
            out.truncate(limitBytes);
        return out;
    };
    const QByteArray dir = chain(dirStart, -1);
    QByteArray miniStream, miniFatBytes;
    for (qint64 off = 0; off + 128 <= dir.size(); off += 128) {
        const auto *e = reinterpret_cast<const uchar *>(dir.constData() + off);
        // The length is in bytes and includes the closing zero: "Book" has 10, and 10 / 2 - 1
        // gives 4 characters. Both ends are clamped, as the field may hold anything.
        const int nameLen = qMin<int>(le16(e + 64), 64);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), qMax(0, nameLen / 2 - 1));
        const int type = e[66];
        const quint32 start = le32(e + 116);
        const qint64 len = le32(e + 120);
        // The root entry owns the mini stream. It has to be met before a small stream is looked
        // up, since without it the lookup below finds no data.
        if (type == 5) {
            miniStream = chain(start, len);
            miniFatBytes = chain(miniFatStart, qint64(numMiniFat) * sector);
            continue;
        }
        if (type != 2 || !names.contains(name, Qt::CaseInsensitive))
            continue;
        // Streams of at least the cutoff size, usually 4096 bytes, lie in ordinary sectors.
        if (len >= cutoff)
            return chain(start, len);
        // A small stream lies in the mini stream.
        QByteArray out;
        quint32 s = start;
        const qint64 entries = miniFatBytes.size() / 4;
        // Follows the mini FAT as chain() follows the FAT, with the same guard against circles.
        // Mini sector 3 of 64 bytes starts at byte 192 of the mini stream.
        for (qint64 steps = 0; s < 0xFFFFFFFA && steps <= entries && out.size() < len; ++steps) {
            const qint64 o = qint64(s) * mini;
            if (o + mini > miniStream.size() || qint64(s) >= entries)
                break;
            out.append(miniStream.constData() + o, mini);
            s = le32(reinterpret_cast<const uchar *>(miniFatBytes.constData()) + 4 * s);
        }
        out.truncate(len);
        return out;
    }
    return {};
}

// Turns a grid of cells (first row = names) into a snapshot.
std::unique_ptr<Recordset> sheetRecordset(QList<QVariantList> grid)
{
    // Trailing rows without any value are not records.
    while (!grid.isEmpty()) {
        // Works from the end and stops at the first row with a value, so empty rows between
        // records are kept.
        bool empty = true;
        for (const QVariant &v : std::as_const(grid.last()))
            empty = empty && v.isNull();
        if (!empty)
            break;
        grid.removeLast();
    }
    int width = 0;
    for (const QVariantList &r : std::as_const(grid))
        for (int c = r.size() - 1; c >= width; --c)
            if (!r.at(c).isNull()) {
                width = c + 1;
                break;
            }
    QStringList names;
    // Removes the header from the grid, leaving the records. It may be shorter than the width;
    // value(c) then gives Null and the column gets a number for a name.
    const QVariantList head = grid.isEmpty() ? QVariantList() : grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QVariant v = head.value(c);
        QString n = v.isNull() ? QString() : v.toString().trimmed();
        // Field names are compared without regard to case, so "name" in the third column after a
        // "Name" in the first becomes F3.
        if (n.isEmpty() || names.contains(n, Qt::CaseInsensitive))
            n = QStringLiteral("F%1").arg(c + 1);
        names.append(n);
    }
    return std::make_unique<Recordset>(names, std::move(grid));
}

// Fails only when the file as a whole is unusable, and then sets *error. Trouble within one sheet
// of a BIFF5/8 book is left in that sheet's flags for OpenRecordset to report.
bool readBook(const QString &file, QList<Sheet> *out, QString *error)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = fileFailure(file, f.errorString());
        return false;
    }
    QByteArray all = f.readAll();
    // Without the container signature the bytes are taken as a plain record stream, as BIFF2 to 4
    // files are.
    if (all.startsWith("\xD0\xCF\x11\xE0")) {
        all = oleStream(all, {QStringLiteral("Workbook"), QStringLiteral("Book")});
        if (all.isEmpty()) {
            *error = corrupt(file);
            return false;
        }
    }
    const auto *d = reinterpret_cast<const uchar *>(all.constData());
    const qint64 size = all.size();
    // The checks below read up to byte 7 without looking at the size again.
    if (size < 8) {
        *error = corrupt(file);
        return false;
    }
    BookState book;
    switch (le16(d)) {
    case 0x0009: book.biff = 2; break;
    case 0x0209: book.biff = 3; break;
    case 0x0409: book.biff = 4; break;
    // BIFF5 and BIFF8 begin with the same record number; the version field after the record header
    // tells them apart.
    case 0x0809: book.biff = le16(d + 4) == 0x0600 ? 8 : 5; break;
    default:
        *error = corrupt(file);
        return false;
    }
    if (book.biff <= 4) {
        // The field at byte 6 is the kind of substream, and 0x0010 is a worksheet. BIFF2 is not
        // asked.
        if (book.biff >= 3 && le16(d + 2) >= 4 && le16(d + 6) != 0x0010) {
            *error = QStringLiteral("Die Datei \"%1\" ist eine Excel-4.0-Arbeitsmappe; lesbar sind nur einzelne "
                                    "Tabellenblätter.").arg(QFileInfo(file).fileName());
            return false;
        }
        // A worksheet cut short would print fewer labels than it has rows.
        QMap<int, QMap<int, QVariant>> cells;
        book.cellsTaken = 0;
        Sheet s;
        if (!readSubstream(d, size, 0, book, nullptr, &cells, &s.errors)) {
            *error = corrupt(file);
            return false;
        }
        s.name = QFileInfo(file).completeBaseName();
        // When cells were dropped, gridOf is not called at all and the grid stays empty.
        s.tooLarge = book.cellsTaken > kMaxTableCells || !gridOf(cells, s.name, &s.grid);
        out->append(s);
        return true;
    }
    QList<Sheet> sheets;
    // A missing EOF record is tolerated here as long as at least one sheet was found, since each
    // sheet is checked on its own below.
    if (!readSubstream(d, size, 0, book, &sheets, nullptr) && sheets.isEmpty()) {
        *error = corrupt(file);
        return false;
    }
    for (Sheet &s : sheets) {
        QMap<int, QMap<int, QVariant>> cells;
        book.cellsTaken = 0;
        // The low byte 0x09 is common to the BOF numbers of all versions. The offset comes from
        // the file, so it is checked before anything is read there; a bad one marks just this
        // sheet and the loop goes on.
        s.complete = s.offset >= 0 && s.offset + 4 <= size && (le16(d + s.offset) & 0xFF) == 0x09
            && readSubstream(d, size, s.offset, book, nullptr, &cells, &s.errors);
        s.tooLarge = book.cellsTaken > kMaxTableCells || !gridOf(cells, s.name, &s.grid);
    }
    *out = sheets;
    return true;
}

class BiffDatabase : public Database {
public:
    BiffDatabase(QString file, QList<Sheet> sheets) : m_file(std::move(file)), m_sheets(std::move(sheets))
    {
        // What remains is the list of names for TableDefs, so an open database does not hold the
        // cell values in memory.
        for (Sheet &s : m_sheets)
            s.grid.clear(); // read again for each snapshot
    }

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        for (const Sheet &s : std::as_const(m_sheets)) {
            TableDef td;
            td.Name = s.name + QLatin1Char('$');
            out.append(td);
        }
        return out;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        QList<Sheet> sheets;
        // Reads the whole file anew, so a snapshot shows its present content, and a sheet renamed
        // or removed since opening is reported as not found.
        if (!readBook(m_file, &sheets, error))
            return nullptr;
        for (Sheet &s : sheets)
            if ((s.name + QLatin1Char('$')).compare(source, Qt::CaseInsensitive) == 0
                || s.name.compare(source, Qt::CaseInsensitive) == 0) {
                // Tested before completeness, so a sheet that is both too large and damaged is
                // reported as too large.
                if (s.tooLarge) {
                    *error = TableBudget(s.name).tooLarge();
                    return nullptr;
                }
                if (!s.complete) {
                    *error = QStringLiteral("Das Tabellenblatt \"%1\" der Datei \"%2\" ist beschädigt oder unvollständig.")
                                 .arg(s.name, QFileInfo(m_file).fileName());
                    return nullptr;
                }
                // The grid can be moved out because the list of sheets is local and ends with this
                // call.
                return sheetRecordset(std::move(s.grid));
            }
        *error = QStringLiteral("Das Tabellenblatt \"%1\" ist in der Arbeitsmappe nicht vorhanden.").arg(source);
        return nullptr;
    }

private:
    QString m_file;
    QList<Sheet> m_sheets;
};

} // namespace

std::unique_ptr<Database> openExcel(const QString &file, QString *error)
{
    QList<Sheet> sheets;
    // Reads the book once in full, so an unusable file is reported on opening and not at the first
    // table.
    if (!readBook(file, &sheets, error))
        return nullptr;
    return std::make_unique<BiffDatabase>(file, std::move(sheets));
}

} // namespace dao::detail
