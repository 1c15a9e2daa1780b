// SPDX-License-Identifier: GPL-2.0-or-later
// dBASE III/IV and FoxPro tables: one .DBF file per table in a folder, memo
// fields in a .DBT (dBASE) or .FPT (FoxPro) file beside it.
#include "dao_internal.h"
#include "messagetext.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>

namespace dao::detail {
namespace {

// Turns the tables of a folder into record sets by decoding their fixed-length records. Every way
// in goes through openTable, which finds the file, has parseHeader work out the field offsets and
// opens the memo file if a field needs one; fieldValue then relies on those checked offsets. A
// snapshot maps the whole table and decodes all its rows at once, so the file can be let go
// afterwards. A forward-only set reads just the header, and its cursor keeps the file open and
// fetches blocks of records as it is stepped.
quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]); }

// Code page from the table's language driver byte.
int codepageOfLanguageByte(uchar ldid)
{
    switch (ldid) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25: case 0x37:
        return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x04: return 10000;
    case 0x08: case 0x17: case 0x66: return 865;
    case 0x1C: return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
    case 0x24: return 860;
    case 0x26: case 0x65: return 866;
    case 0x67: return 861;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0x13: case 0x7B: return 932;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x50: case 0x7C: return 874;
    case 0x96: return 10007;
    case 0x97: return 10029;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    // Unlisted bytes, zero among them, fall back to Windows Western European, the same value
    // DbfHeader starts with.
    default: return 1252;
    }
}

// One column as laid out in a record. The offset counts from the record's first byte, which is the
// deletion mark, so the first field starts at 1.
struct DbfField {
    QString name;
    char type = 'C';
    int offset = 0, length = 0, decimals = 0;
};

struct DbfHeader {
    uchar version = 0;
    qint64 records = 0; // whole records the file holds, at most the stated count
    qint64 stated = 0;  // the count the header gives
    int headerLength = 0, recordLength = 0;
    int statedLength = 0; // the header's record length when it could not be right
    int codepage = 1252;
    QList<DbfField> fields;
    bool hasMemo = false;
};

QString corrupt(const QString &file)
{
    return QStringLiteral("Die Datei \"%1\" ist keine lesbare dBASE-Tabelle (beschädigt oder unvollständig).")
        .arg(QFileInfo(file).fileName());
}

// codepage: 0 to follow the language byte, else the code page to use.
bool parseHeader(const uchar *d, qint64 size, const QString &file, int codepage, DbfHeader *h, QString *error)
{
    if (size < 33) {
        *error = corrupt(file);
        return false;
    }
    h->version = d[0];
    h->headerLength = le16(d + 8);
    h->recordLength = le16(d + 10);
    h->codepage = codepage ? codepage : codepageOfLanguageByte(d[29]);
    const bool visualFox = h->version == 0x30 || h->version == 0x31 || h->version == 0x32;
    if (h->headerLength < 33 || h->headerLength > size || h->recordLength < 1) {
        *error = corrupt(file);
        return false;
    }
    int offset = 1; // deletion mark
    for (qint64 p = 32; p + 32 <= h->headerLength && d[p] != 0x0D; p += 32) {
        const uchar *f = d + p;
        DbfField fld;
        const int nameLen = int(strnlen(reinterpret_cast<const char *>(f), 11));
        fld.name = decode(reinterpret_cast<const char *>(f), nameLen, h->codepage).trimmed();
        fld.type = char(f[11]);
        fld.length = f[16];
        fld.decimals = f[17];
        if (fld.type == 'C' && !visualFox)
            fld.length = f[16] | (f[17] << 8); // long character fields (Clipper, FoxPro)
        // A field of no bytes holds nothing: such a header is damaged or made up.
        if (fld.length == 0) {
            *error = corrupt(file);
            return false;
        }
        fld.offset = offset;
        offset += fld.length;
        if (fld.type == 'M' || fld.type == 'G' || (fld.type == 'B' && !visualFox))
            h->hasMemo = true;
        if (fld.type == '0') // Visual FoxPro's hidden null flags
            continue;
        h->fields.append(fld);
    }
    if (h->fields.isEmpty()) {
        *error = corrupt(file);
        return false;
    }
    h->stated = le32(d + 4);
    const qint64 bytes = size - h->headerLength;
    // A record length the fields do not fit in, or one that makes the stated
    // records far larger than the file while the fields' own length fits it
    // (the end mark aside): the records are read by the fields.
    const bool tooShort = offset > h->recordLength;
    const bool fieldsFit = offset < h->recordLength && h->stated > 0 && h->stated * h->recordLength > bytes
        && (bytes == h->stated * offset || bytes == h->stated * offset + 1);
    if (tooShort || fieldsFit) {
        h->statedLength = h->recordLength;
        h->recordLength = offset;
    }
    const qint64 present = bytes / h->recordLength;
    h->records = qMin(h->stated, present); // a truncated file keeps its whole records
    return true;
}

// The memo file of a table and how to read one memo from it.
class MemoFile {
public:
    // Maps the whole memo file; the mapping belongs to m_file, so read works as long as this
    // object lives. An empty file cannot be mapped and counts as a failure.
    bool open(const QString &path, bool fox)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_size = m_file.size();
        m_data = m_size > 0 ? m_file.map(0, m_size) : nullptr;
        if (!m_data)
            return false;
        m_fox = fox;
        // FoxPro stores the block size high byte first at offset 6, dBASE low byte first at offset
        // 20. A zero or a header too short for it leads to the usual size below, which also keeps
        // read from dividing by zero.
        if (fox)
            m_block = m_size >= 8 ? ((m_data[6] << 8) | m_data[7]) : 0;
        else
            m_block = m_size >= 22 ? le16(m_data + 20) : 0;
        if (m_block <= 0)
            m_block = fox ? 64 : 512;
        return true;
    }

    QByteArray read(qint64 block) const
    {
        // The block number is the record's text: a damaged one can be any size.
        if (block <= 0 || block >= m_size / m_block + 1)
            return {};
        // The check above divides instead of multiplying, so this product cannot overflow. It lets
        // one block too many through: 2048 bytes in blocks of 512 allow block 4, whose position
        // 2048 is then caught by the next test.
        const qint64 pos = block * m_block;
        if (pos >= m_size)
            return {};
        const uchar *p = m_data + pos;
        const qint64 left = m_size - pos;
        if (m_fox) {
            if (left < 8)
                return {};
            // The length comes from the file and is cut to the bytes left behind the 8-byte head,
            // so a memo running past the end yields what is there.
            const qint64 len = qMin<qint64>(be32(p + 4), left - 8);
            return QByteArray(reinterpret_cast<const char *>(p + 8), len);
        }
        // These four bytes open a dBASE IV block; without them the block is read as plain dBASE
        // III text. A stated length of 28 means 20 bytes of text, and one below 8 gives an empty
        // memo.
        if (left >= 8 && p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
            // dBASE IV: the length counts the 8 bytes of the block head.
            const qint64 len = qBound<qint64>(0, qint64(le32(p + 4)) - 8, left - 8);
            return QByteArray(reinterpret_cast<const char *>(p + 8), len);
        }
        // dBASE III: text up to 0x1A.
        const void *end = memchr(p, 0x1A, size_t(left));
        // Without an end mark the text runs to the end of the file.
        const qint64 len = end ? static_cast<const uchar *>(end) - p : left;
        return QByteArray(reinterpret_cast<const char *>(p), len);
    }

private:
    QFile m_file;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    int m_block = 512;
    bool m_fox = false;
};

// Decodes one field of the record at rec, which may lie in a file mapping or in the cursor's
// block. Blank or unreadable content becomes a null QVariant, so a Null field stays distinct from
// zero or false.
QVariant fieldValue(const DbfField &f, const uchar *rec, const DbfHeader &h, const MemoFile *memo)
{
    const char *raw = reinterpret_cast<const char *>(rec + f.offset);
    // Wraps the record's bytes without copying them; rec has to stay in place until the value is
    // decoded.
    const QByteArray bytes = QByteArray::fromRawData(raw, f.length);
    const QByteArray t = bytes.trimmed();
    switch (f.type) {
    case 'C': {
        int len = f.length;
        // Padding is taken off the end alone, so leading spaces survive; a field of nothing but
        // padding is Null.
        while (len > 0 && (raw[len - 1] == ' ' || raw[len - 1] == '\0'))
            --len;
        if (len == 0)
            return {};
        return decode(raw, len, h.codepage);
    }
    case 'N': case 'F': {
        bool ok = false;
        // Blank digits do not convert and so give Null instead of 0.
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case 'D': {
        // "20240131" gives 31 January 2024; eight blanks make no valid date and give Null.
        const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        // A blank field becomes '?', which matches neither group below and ends as Null.
        const char c = t.isEmpty() ? '?' : t.at(0);
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return true;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return false;
        return {};
    }
    case 'I': case '+':
        return f.length >= 4 ? QVariant(qint32(le32(rec + f.offset))) : QVariant();
    case 'Y':
        if (f.length >= 8) {
            qint64 v = 0;
            // Currency is a whole number of ten-thousandths: 12345 stands for 1.2345. It is copied
            // out because a field can start at any byte, aligned or not.
            memcpy(&v, raw, 8);
            return double(qFromLittleEndian(v)) / 10000.0;
        }
        return {};
    case 'O':
    case 'B':
        if (f.type == 'B' && (h.version != 0x30 && h.version != 0x31 && h.version != 0x32))
            return {}; // dBASE binary memo: nothing to print
        if (f.length >= 8) {
            double v;
            memcpy(&v, raw, 8);
            return v;
        }
        return {};
    case 'T': case '@':
        if (f.length >= 8) {
            // The first four bytes are the Julian day, the next four the milliseconds since
            // midnight: 2451545 and 43200000 give 1 January 2000, 12:00.
            const qint32 day = qint32(le32(rec + f.offset));
            const qint32 ms = qint32(le32(rec + f.offset + 4));
            if (day == 0)
                return {};
            return QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addMSecs(ms));
        }
        return {};
    case 'M': {
        if (!memo)
            return {};
        qint64 block = 0;
        // Four bytes hold the block number in binary; other lengths hold it as digits. Blank
        // digits convert to 0, for which read returns nothing, so a record without a memo gives
        // Null.
        if (f.length == 4)
            block = le32(rec + f.offset);
        else
            block = t.toLongLong();
        const QByteArray text = memo->read(block);
        return text.isEmpty() ? QVariant() : QVariant(decode(text, h.codepage));
    }
    // Types with no printable value, G among them, still yield a Null so that the row keeps one
    // value for each field name.
    default:
        return {};
    }
}

// A code page file (.cpg) beside the table overrides the language byte, for
// tables whose byte does not tell the truth.
int codepageFile(const QString &table)
{
    const QString path = findSibling(table, {QStringLiteral("cpg")});
    QFile f(path);
    // Zero makes parseHeader follow the language byte.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    QString text = QString::fromLatin1(f.read(64)).trimmed().toUpper();
    if (text == QLatin1String("UTF-8") || text == QLatin1String("UTF8") || text == QLatin1String("65001"))
        return 65001;
    text.remove(QRegularExpression(QStringLiteral("^(CP|ANSI|OEM|IBM|WINDOWS-)\\s*")));
    // "CP1252" and "ANSI 1252" both come down to 1252. Text that is no number after the prefix is
    // cut gives 0, and the language byte decides again.
    return text.toInt();
}

// What a damaged header left out or changed, for the message beside the records
// read (reached: records up to the end mark or the file's end); empty when nothing.
QString shortfallNotice(const QString &file, const DbfHeader &h, qint64 reached)
{
    QStringList said;
    const QString name = quotedValue(QFileInfo(file).fileName());
    if (h.statedLength > 0)
        said.append(QStringLiteral("Die Tabelle %1 gibt in ihrem Kopf eine Satzlänge von %2 Bytes an, ihre Felder "
                                   "brauchen %3; die Datensätze wurden nach den Feldern gelesen.")
                        .arg(name).arg(h.statedLength).arg(h.recordLength));
    if (reached < h.stated)
        said.append(QStringLiteral("Die Tabelle %1 verspricht in ihrem Kopf %2 Datensätze, die Datei enthält nur %3; "
                                   "gelesen wurden die vorhandenen.")
                        .arg(name).arg(h.stated).arg(reached));
    return said.join(QLatin1Char(' '));
}

class DbfDatabase : public FolderDatabase {
public:
    explicit DbfDatabase(QString folder) : FolderDatabase(std::move(folder), {QStringLiteral("dbf")}, true) {}

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        Table t;
        if (!openTable(source, t, error))
            return false;
        names->clear();
        for (const DbfField &fld : t.h.fields)
            names->append(fld.name);
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        Table t;
        if (!openTable(source, t, error))
            return nullptr;
        const DbfHeader &h = t.h;
        QStringList names;
        for (const DbfField &fld : h.fields)
            names.append(fld.name);
        TableBudget budget(source);
        if (!budget.fits(h.records, h.fields.size(), error))
            return nullptr;
        QList<QVariantList> rows;
        rows.reserve(h.records);
        qint64 r = 0;
        for (; r < h.records; ++r) {
            const uchar *rec = t.data + h.headerLength + r * h.recordLength;
            if (rec[0] == '*') // deleted
                continue;
            if (rec[0] == 0x1A)
                break;
            QVariantList row;
            row.reserve(h.fields.size());
            for (const DbfField &fld : h.fields)
                row.append(fieldValue(fld, rec, h, h.hasMemo ? &t.memo : nullptr));
            if (!budget.take(row, error))
                return nullptr;
            rows.append(std::move(row));
        }
        auto rs = std::make_unique<Recordset>(names, std::move(rows));
        rs->setNotice(shortfallNotice(t.file.fileName(), h, r));
        return rs;
    }

    // Records decoded as they are read from the file, a block at a time; the
    // count from a pass over the deletion marks.
    std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        auto cursor = std::make_unique<Cursor>();
        Table &t = cursor->t;
        if (!openTable(source, t, error, false))
            return nullptr;
        QStringList names;
        for (const DbfField &fld : t.h.fields)
            names.append(fld.name);
        qint64 count = 0;
        QString readError;
        while (cursor->nextRecord(&readError))
            ++count;
        if (!readError.isEmpty()) {
            *error = readError;
            return nullptr;
        }
        const QString notice = shortfallNotice(t.file.fileName(), t.h, cursor->reached());
        cursor->restart(error);
        auto rs = std::make_unique<Recordset>(names, std::move(cursor), count);
        rs->setNotice(notice);
        return rs;
    }

private:
    // A table file mapped (or just its header read), its header parsed and its memo file open.
    struct Table {
        QFile file;
        // Points into the mapping of file or into head, depending on how the table was opened, so
        // it is valid only while this Table exists.
        const uchar *data = nullptr;
        QByteArray head;
        DbfHeader h;
        MemoFile memo;
    };

    class Cursor : public RowCursor {
    public:
        Table t;
        bool restart(QString *) override
        {
            m_record = 0;
            m_reached = -1;
            m_block.clear();
            m_blockFirst = 0;
            return true;
        }
        bool next(QVariantList *row, QString *error) override
        {
            if (!nextRecord(error))
                return false;
            row->resize(t.h.fields.size());
            for (int i = 0; i < t.h.fields.size(); ++i)
                (*row)[i] = fieldValue(t.h.fields.at(i), m_rec, t.h, t.h.hasMemo ? &t.memo : nullptr);
            return true;
        }
        // To the next record not deleted; false at the end or on a read failure.
        bool nextRecord(QString *error)
        {
            const qint64 len = t.h.recordLength;
            while (m_record < t.h.records) {
                const qint64 r = m_record++;
                if (r - m_blockFirst >= m_block.size() / len) {
                    m_blockFirst = r;
                    const qint64 n = std::min<qint64>(kBlockRecords, t.h.records - r);
                    if (!t.file.seek(t.h.headerLength + r * len)) {
                        *error = fileFailure(t.file.fileName(), t.file.errorString());
                        return false;
                    }
                    m_block = t.file.read(n * len);
                    if (m_block.size() < len) { // the file got shorter
                        m_reached = r;
                        m_record = t.h.records;
                        return false;
                    }
                }
                m_rec = reinterpret_cast<const uchar *>(m_block.constData()) + (r - m_blockFirst) * len;
                if (m_rec[0] == '*') // deleted
                    continue;
                if (m_rec[0] == 0x1A) {
                    m_reached = r;
                    m_record = t.h.records;
                    return false;
                }
                return true;
            }
            return false;
        }

        // Records up to the end mark or the file's end, after a pass to the end.
        qint64 reached() const { return m_reached < 0 ? t.h.records : m_reached; }

    private:
        static constexpr qint64 kBlockRecords = 512;
        qint64 m_record = 0;
        qint64 m_reached = -1; // -1: not stopped early
        qint64 m_blockFirst = 0;
        QByteArray m_block;
        const uchar *m_rec = nullptr;
    };

    // The field names come from the same opening as the records, so a table
    // whose memo file is missing fails when it is linked, not first in print.
    bool openTable(const QString &source, Table &t, QString *error, bool mapRecords = true)
    {
        qint64 size = 0;
        // The order matters: the file name used for the code page file and the messages is set by
        // the mapping or header read, which must succeed before parseHeader runs.
        if (!(mapRecords ? mapTable(source, t.file, &t.data, &size, error) : readHead(source, t, &size, error))
            || !parseHeader(t.data, size, t.file.fileName(), codepageFile(t.file.fileName()), &t.h, error))
            return false;
        if (!t.h.hasMemo)
            return true;
        const uchar v = t.h.version;
        const bool fox = v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
        QString memoPath = findSibling(t.file.fileName(), {fox ? QStringLiteral("fpt") : QStringLiteral("dbt")});
        if (memoPath.isEmpty())
            memoPath = findSibling(t.file.fileName(), {QStringLiteral("fpt"), QStringLiteral("dbt")});
        // The expected extension follows the version, but the other is tried too. The format is
        // then taken from the file actually found, so an .fpt beside a dBASE table is read the
        // FoxPro way.
        if (memoPath.isEmpty() || !t.memo.open(memoPath, memoPath.endsWith(QLatin1String("fpt"), Qt::CaseInsensitive))) {
            *error = QStringLiteral("Die Memo-Datei zur Tabelle \"%1\" fehlt oder ist nicht lesbar.")
                         .arg(QFileInfo(t.file.fileName()).fileName());
            return false;
        }
        return true;
    }

    // The header alone: it has at most 65535 bytes.
    bool readHead(const QString &table, Table &t, qint64 *size, QString *error)
    {
        const QString path = tableFile(table, error);
        if (path.isEmpty())
            return false;
        t.file.setFileName(path);
        if (!t.file.open(QIODevice::ReadOnly)) {
            *error = fileFailure(path, t.file.errorString());
            return false;
        }
        *size = t.file.size();
        // Enough for any header, as its length is a 16-bit number. The size handed back is the
        // whole file's, from which parseHeader counts the records.
        t.head = t.file.read(65536);
        t.head.resize(std::max<qsizetype>(t.head.size(), 33)); // too short a file stays too short in size
        t.data = reinterpret_cast<const uchar *>(t.head.constData());
        return true;
    }

    bool mapTable(const QString &table, QFile &f, const uchar **data, qint64 *size, QString *error)
    {
        const QString path = tableFile(table, error);
        if (path.isEmpty())
            return false;
        f.setFileName(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = fileFailure(path, f.errorString());
            return false;
        }
        *size = f.size();
        *data = *size > 0 ? f.map(0, *size) : nullptr;
        // An empty file cannot be mapped either and gets the same message as an unreadable table.
        if (!*data) {
            *error = corrupt(path);
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Database> openDbfFolder(const QString &folder, QString *error)
{
    // Checked here so that a missing folder is reported on opening the database and not first when
    // a table is asked for.
    if (!folderExists(folder, error))
        return nullptr;
    return std::make_unique<DbfDatabase>(folder);
}

} // namespace dao::detail
