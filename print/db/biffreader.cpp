// Excel 2.1, 3.0 and 4.0 worksheet files: a plain stream of BIFF records (no
// OLE2 container), which FreeXL does not read. One sheet, named after the file.
#include "dao_internal.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace dao::detail {
namespace {

// Joined byte by byte, so neither the host's byte order nor the alignment of p matters: bytes 09
// 02 give 0x0209. The caller checks that the bytes exist.
quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
double leDouble(const uchar *p)
{
    quint64 bits = 0;
    // Starts at the last byte, the most significant one in the file.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

// Unpacks a number squeezed into 32 bits. Bit 1 marks a signed 30-bit integer, otherwise the upper
// 30 bits are the top of a double whose remaining bits are zero; bit 0 asks for division by 100.
// 0x134B has both bits set and holds 1234, giving 12.34; 0x3FF00000 gives 1.0.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

int codepageOf(quint16 biffCodepage)
{
    switch (biffCodepage) {
    case 367: return 1252; // ASCII
    case 0x8000: return 10000;
    case 0x8001: return 1252;
    default: return biffCodepage;
    }
}

// Does a number format show a date? Letters inside quotes or after "\" are literal.
bool isDateFormat(const QString &fmt)
{
    bool quoted = false;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('[')) {
            // Brackets hold colours or conditions, so the "d" in "[Red]0.00" does not make a date.
            // An unclosed bracket ends the scan.
            const int end = fmt.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                break;
            // J and T are the German letters for year and day.
            i = end;
        } else if (QStringLiteral("dDmMyYjJtT").contains(c))
            return true;
    }
    return false;
}

QString corrupt(const QString &file)
{
    return QStringLiteral("Die Datei \"%1\" ist keine lesbare Excel-Datei (beschädigt oder unvollständig).")
        .arg(QFileInfo(file).fileName());
}

struct Sheet {
    QString name;
    QList<QVariantList> grid;
};

// Walks the records once, collecting cells in sorted maps, and then lays them out as a grid. out
// is filled only on success; error is written without a null test, so it must point to a string.
bool readWorksheet(const QString &file, Sheet *out, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(file, f.errorString());
        return false;
    }
    const QByteArray all = f.readAll();
    const auto *d = reinterpret_cast<const uchar *>(all.constData());
    const qint64 size = all.size();
    // The header checks below read up to byte 7.
    if (size < 8) {
        *error = corrupt(file);
        return false;
    }
    const quint16 bof = le16(d);
    int biff = 0;
    if (bof == 0x0009)
        biff = 2;
    else if (bof == 0x0209)
        biff = 3;
    else if (bof == 0x0409)
        biff = 4;
    if (!biff) {
        *error = corrupt(file);
        return false;
    }
    // BIFF3/4 BOF: version, then the stream type; 0x10 is a worksheet.
    if (biff >= 3 && le16(d + 2) >= 4 && size >= 8 && le16(d + 6) != 0x0010) {
        *error = QStringLiteral("Die Datei \"%1\" ist eine Excel-4.0-Arbeitsmappe; lesbar sind nur einzelne "
                                "Tabellenblätter.").arg(QFileInfo(file).fileName());
        return false;
    }
    int codepage = 1252;
    bool date1904 = false;
    QList<QString> formats;
    // A format's or XF record's index is its position in the file, so both lists must grow in
    // reading order.
    QList<int> xfFormat;
    QMap<int, QMap<int, QVariant>> cells;
    // A formula whose result is text leaves its cell here until the STRING record brings the text;
    // row -1 means none is waiting.
    struct Pending { int row = -1, col = -1; } pendingString;

    auto builtinDate = [](int idx) { return (idx >= 14 && idx <= 22) || (idx >= 45 && idx <= 47); };
    // BIFF2 cells carry the format index themselves (isXf false); later ones name an XF record,
    // which leads to the format. An XF index beyond the list falls back to format 0.
    auto numberCell = [&](int row, int col, int formatOrXf, bool isXf, double v) -> QVariant {
        int fmt = formatOrXf;
        if (isXf)
            fmt = formatOrXf < xfFormat.size() ? xfFormat.at(formatOrXf) : 0;
        // A format text from the file decides; the built-in date numbers count only for indexes
        // beyond the stored formats.
        const bool date = (fmt < formats.size() && isDateFormat(formats.at(fmt)))
            || (fmt >= formats.size() && builtinDate(fmt));
        (void)row;
        (void)col;
        if (!date)
            return v;
        // Day 0 is 1899-12-30 because Excel counts a 29 February 1900 that never was. Serial 36526
        // thus gives 2000-01-01.
        const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        const qint64 days = qint64(v);
        const double frac = v - double(days);
        const QDate day = base.addDays(days);
        // Whole days become a QDate, others a QDateTime: 36526.5 gives 2000-01-01 12:00.
        if (frac <= 0)
            return day;
        return QDateTime(day, QTime(0, 0).addMSecs(int(frac * 86400000.0 + 0.5)));
    };
    // The limits also bound the grid built at the end, whose size follows the highest row and
    // column. A later record for the same cell replaces the earlier one.
    auto put = [&](int row, int col, const QVariant &v) {
        if (row >= 0 && row < 65536 && col >= 0 && col < 256)
            cells[row][col] = v;
    };

    // Starts at the BOF record again, which the switch passes over. Each turn advances by at least
    // the 4 header bytes, so the loop ends.
    qint64 pos = 0;
    bool ended = false;
    while (pos + 4 <= size) {
        const quint16 id = le16(d + pos), len = le16(d + pos + 2);
        const uchar *r = d + pos + 4;
        if (pos + 4 + len > size)
            break; // truncated: keep what was whole
        pos += 4 + len;
        switch (id) {
        // This break leaves only the switch; the flag ends the loop after it.
        case 0x000A: ended = true; break;
        // Applies to the texts that follow; those already decoded stay as they are.
        case 0x0042: if (len >= 2) codepage = codepageOf(le16(r)); break;
        case 0x0022: if (len >= 2) date1904 = le16(r) != 0; break;
        case 0x001E: // FORMAT, BIFF2/3
            // The length byte comes from the file, so the text must fit inside the record before
            // it is decoded.
            if (len >= 1 && 1 + r[0] <= len)
                formats.append(decode(reinterpret_cast<const char *>(r + 1), r[0], codepage));
            break;
        case 0x041E: // FORMAT, BIFF4
            if (len >= 3 && 3 + r[2] <= len)
                formats.append(decode(reinterpret_cast<const char *>(r + 3), r[2], codepage));
            break;
        case 0x0043: if (len >= 3) xfFormat.append(r[2] & 0x3F); break;
        case 0x0243: case 0x0443: if (len >= 2) xfFormat.append(r[1]); break;
        case 0x0002: // INTEGER, BIFF2
            // BIFF2 cells have three attribute bytes after row and column, so the value starts at
            // 7; in the later records a two-byte XF index puts it at 6.
            if (len >= 9) put(le16(r), le16(r + 2), numberCell(0, 0, r[5] & 0x3F, false, le16(r + 7)));
            break;
        case 0x0003: // NUMBER, BIFF2
            if (len >= 15) put(le16(r), le16(r + 2), numberCell(0, 0, r[5] & 0x3F, false, leDouble(r + 7)));
            break;
        case 0x0004: // LABEL, BIFF2
            if (len >= 8 && 8 + r[7] <= len) {
                const QString s = decode(reinterpret_cast<const char *>(r + 8), r[7], codepage);
                // Empty text is stored as an invalid QVariant, the same as a cell that was never
                // written.
                put(le16(r), le16(r + 2), s.isEmpty() ? QVariant() : QVariant(s));
            }
            break;
        case 0x0203: // NUMBER
            if (len >= 14) put(le16(r), le16(r + 2), numberCell(0, 0, le16(r + 4), true, leDouble(r + 6)));
            break;
        case 0x027E: // RK
            if (len >= 10) put(le16(r), le16(r + 2), numberCell(0, 0, le16(r + 4), true, rkValue(le32(r + 6))));
            break;
        case 0x0204: // LABEL
            if (len >= 8 && 8 + le16(r + 6) <= len) {
                const QString s = decode(reinterpret_cast<const char *>(r + 8), le16(r + 6), codepage);
                put(le16(r), le16(r + 2), s.isEmpty() ? QVariant() : QVariant(s));
            }
            break;
        case 0x0005: case 0x0205: { // BOOLERR
            const int at = id == 0x0005 ? 7 : 6;
            // The byte after the value tells an error code from a boolean; errors leave the cell
            // empty.
            if (len >= at + 2 && r[at + 1] == 0)
                put(le16(r), le16(r + 2), bool(r[at]));
            break;
        }
        case 0x0006: case 0x0206: case 0x0406: { // FORMULA: the stored result
            const int at = id == 0x0006 ? 7 : 6;
            if (len < at + 8)
                break;
            const uchar *res = r + at;
            const int row = le16(r), col = le16(r + 2);
            // Two 0xFF bytes at the end mark a result that is not a number. The first byte then
            // gives its kind: 0 is text in a following record, 1 a boolean in byte 2; other kinds
            // leave the cell empty.
            if (res[6] == 0xFF && res[7] == 0xFF) {
                if (res[0] == 0)
                    pendingString = {row, col};
                else if (res[0] == 1)
                    put(row, col, bool(res[2]));
            } else {
                put(row, col, id == 0x0006 ? numberCell(0, 0, r[5] & 0x3F, false, leDouble(res))
                                           : numberCell(0, 0, le16(r + 4), true, leDouble(res)));
            }
            break;
        }
        case 0x0007: case 0x0207: // STRING after a formula
            // A STRING record with no formula waiting is ignored. The waiting cell is cleared even
            // when the text does not fit, so a later STRING cannot land in it.
            if (pendingString.row >= 0) {
                const int n = id == 0x0007 ? (len >= 1 ? r[0] : 0) : (len >= 2 ? le16(r) : 0);
                const int at = id == 0x0007 ? 1 : 2;
                if (at + n <= len)
                    put(pendingString.row, pendingString.col, decode(reinterpret_cast<const char *>(r + at), n, codepage));
                pendingString = {};
            }
            break;
        default: break;
        }
        if (ended)
            break;
    }
    // A sheet that ends properly without cells is valid and empty; a cut-off file passes if it
    // yielded at least one cell.
    if (!ended && cells.isEmpty()) {
        *error = corrupt(file);
        return false;
    }
    out->name = QFileInfo(file).completeBaseName();
    // Row numbers count from 0, hence the + 1. Rows without cells are kept as empty lists, so
    // positions in the grid match the sheet.
    const int rows = cells.isEmpty() ? 0 : cells.lastKey() + 1;
    out->grid.reserve(rows);
    for (int rr = 0; rr < rows; ++rr) {
        QVariantList row;
        const auto it = cells.constFind(rr);
        if (it != cells.constEnd() && !it->isEmpty()) {
            // Rows differ in length: cells in columns 0 and 3 give four entries, with 1 and 2
            // invalid.
            row.resize(it->lastKey() + 1);
            for (auto c = it->constBegin(); c != it->constEnd(); ++c)
                row[c.key()] = c.value();
        }
        out->grid.append(row);
    }
    return true;
}

// Holds the path and sheet name but no cells: OpenRecordset reads the file again each time and can
// fail if it has since gone or changed.
class BiffDatabase : public Database {
public:
    explicit BiffDatabase(QString file, QString sheet) : m_file(std::move(file)), m_sheet(std::move(sheet)) {}

    QList<TableDef> TableDefs() override
    {
        TableDef td;
        td.Name = m_sheet + QLatin1Char('$');
        return {td};
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        // The sheet is found with or without the "$" that TableDefs adds, in any letter case.
        if (source.compare(m_sheet + QLatin1Char('$'), Qt::CaseInsensitive) != 0
            && source.compare(m_sheet, Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist in der Datei nicht vorhanden.").arg(source);
            return nullptr;
        }
        Sheet s;
        if (!readWorksheet(m_file, &s, error))
            return nullptr;
        return sheetRecordset(std::move(s.grid));
    }

private:
    QString m_file, m_sheet;
};

} // namespace

// Reads the whole sheet once to prove it readable and learn its name, then drops the cells.
std::unique_ptr<Database> openBiffWorksheet(const QString &file, QString *error)
{
    Sheet s;
    if (!readWorksheet(file, &s, error))
        return nullptr;
    return std::make_unique<BiffDatabase>(file, s.name);
}

} // namespace dao::detail
