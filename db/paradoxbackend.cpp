// Paradox 3.x and 4.x tables (.DB) through pxlib. Memo and BLOb fields stay
// Null: pxlib is never given a blob file, as it can crash on one.
#include "dao_internal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#endif

namespace dao::detail {

#ifdef HAVE_PXLIB
namespace {

quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

QString corrupt(const QString &file)
{
    return QStringLiteral("Die Datei \"%1\" ist keine lesbare Paradox-Tabelle (beschädigt oder unvollständig).")
        .arg(QFileInfo(file).fileName());
}

// Our own look at the header before pxlib sees the file: pxlib trusts it.
bool headerSane(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, f.errorString());
        return false;
    }
    const qint64 size = f.size();
    const QByteArray head = f.read(0x800);
    const auto *d = reinterpret_cast<const uchar *>(head.constData());
    if (head.size() < 0x58) {
        *error = corrupt(path);
        return false;
    }
    const int recordSize = le16(d), headerSize = le16(d + 2);
    const int fileType = d[4], maxTable = d[5];
    const int fileBlocks = le16(d + 0x0C);
    const int numFields = le16(d + 0x21);
    // Paradox 4 and later carry an extended header; the field list follows it.
    const int fieldsAt = d[0x39] >= 5 ? 0x78 : 0x58;
    const qint64 blockSize = qint64(maxTable) * 1024;
    bool ok = (fileType == 0 || fileType == 2) && recordSize > 0 && headerSize >= fieldsAt && headerSize <= size
        && maxTable >= 1 && maxTable <= 32 && numFields >= 1 && numFields <= 255
        && fieldsAt + 2 * numFields <= head.size() && fieldsAt + 2 * numFields <= headerSize
        && headerSize + fileBlocks * blockSize <= size;
    if (ok) {
        int sum = 0;
        for (int i = 0; i < numFields; ++i)
            sum += d[fieldsAt + 2 * i + 1];
        ok = sum == recordSize;
    }
    // Paradox 4 and later mark the first word and keep the key in the extended header.
    quint32 encryption = le32(d + 0x25);
    if (encryption == 0xFF00FF00 && fieldsAt == 0x78)
        encryption = le32(d + 0x5C);
    if (ok && encryption != 0) {
        // pxlib would decrypt with a guess and can run without end on it.
        *error = QStringLiteral("Die Paradox-Tabelle \"%1\" ist mit einem Kennwort geschützt und kann nicht gelesen werden.")
                     .arg(QFileInfo(path).fileName());
        return false;
    }
    if (ok) {
        // pxlib follows the chain of data blocks without end: it must stay
        // inside the file and visit no block twice.
        const qint64 blocksInFile = (size - headerSize) / blockSize;
        std::vector<bool> seen(size_t(qMax<qint64>(blocksInFile, 0)) + 1, false);
        for (qint64 block = le16(d + 0x0E); ok && block != 0;) {
            ok = block <= blocksInFile && !seen[size_t(block)];
            if (!ok)
                break;
            seen[size_t(block)] = true;
            uchar next[2];
            ok = f.seek(headerSize + (block - 1) * blockSize) && f.read(reinterpret_cast<char *>(next), 2) == 2;
            block = le16(next);
        }
    }
    if (!ok)
        *error = corrupt(path);
    return ok;
}

void onPxError(pxdoc_t *, int, const char *msg, void *data)
{
    auto *s = static_cast<QString *>(data);
    if (s->isEmpty())
        *s = QString::fromLocal8Bit(msg);
}

class PxDoc {
public:
    PxDoc() { m_doc = PX_new2(onPxError, nullptr, nullptr, nullptr); }
    ~PxDoc()
    {
        if (m_open)
            PX_close(m_doc);
        if (m_doc)
            PX_delete(m_doc);
    }
    bool open(const QString &path, QString *error)
    {
        if (!m_doc) {
            *error = QStringLiteral("Paradox-Tabellen können nicht gelesen werden.");
            return false;
        }
        m_doc->errorhandler_user_data = &m_error;
        if (PX_open_file(m_doc, QFile::encodeName(path).constData()) < 0) {
            *error = corrupt(path) + (m_error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_error));
            return false;
        }
        m_open = true;
        return true;
    }
    pxdoc_t *get() const { return m_doc; }

private:
    pxdoc_t *m_doc = nullptr;
    bool m_open = false;
    QString m_error;
};

QVariant fieldValue(pxdoc_t *doc, const pxfield_t &f, char *data, int codepage)
{
    // Paradox keeps Null as a field of zero bytes; pxlib reads such a long,
    // date or time as its lowest value instead.
    if (std::all_of(data, data + qMax(0, f.px_flen), [](char c) { return c == 0; }))
        return {};
    switch (f.px_ftype) {
    case pxfAlpha: {
        char *v = nullptr;
        if (PX_get_data_alpha(doc, data, f.px_flen, &v) > 0 && v) {
            const QString s = decode(v, qsizetype(strnlen(v, size_t(f.px_flen))), codepage);
            doc->free(doc, v);
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        return {};
    }
    case pxfDate: {
        long v = 0;
        if (PX_get_data_long(doc, data, f.px_flen, &v) > 0)
            return QDate::fromJulianDay(qint64(v) + 1721425);
        return {};
    }
    case pxfShort: {
        short v = 0;
        if (PX_get_data_short(doc, data, f.px_flen, &v) > 0)
            return int(v);
        return {};
    }
    case pxfLong: case pxfAutoInc: {
        long v = 0;
        if (PX_get_data_long(doc, data, f.px_flen, &v) > 0)
            return qint64(v);
        return {};
    }
    case pxfNumber: case pxfCurrency: {
        double v = 0;
        if (PX_get_data_double(doc, data, f.px_flen, &v) > 0)
            return v;
        return {};
    }
    case pxfLogical: {
        char v = 0;
        if (PX_get_data_byte(doc, data, f.px_flen, &v) > 0)
            return v != 0;
        return {};
    }
    case pxfTime: {
        long v = 0;
        if (PX_get_data_long(doc, data, f.px_flen, &v) > 0)
            return QTime(0, 0).addMSecs(int(v));
        return {};
    }
    case pxfTimestamp: {
        double v = 0;
        if (PX_get_data_double(doc, data, f.px_flen, &v) > 0) {
            const qint64 ms = qint64(v);
            const qint64 days = ms / 86400000;
            return QDateTime(QDate::fromJulianDay(days + 1721425), QTime(0, 0).addMSecs(int(ms % 86400000)));
        }
        return {};
    }
    case pxfBCD: {
        char *v = nullptr;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char *>(data), f.px_fdc, &v) > 0 && v) {
            const double d = QByteArray(v).toDouble();
            doc->free(doc, v);
            return d;
        }
        return {};
    }
    default: // memo, BLOb, graphic, OLE, bytes
        return {};
    }
}

class ParadoxDatabase : public FolderDatabase {
public:
    explicit ParadoxDatabase(QString folder) : FolderDatabase(std::move(folder), {QStringLiteral("db")}, true) {}

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        PxDoc doc;
        int cp = 437;
        if (!openTable(source, doc, &cp, error))
            return false;
        names->clear();
        const int n = PX_get_num_fields(doc.get());
        pxfield_t *fields = PX_get_fields(doc.get());
        for (int i = 0; i < n && fields; ++i)
            names->append(decode(fields[i].px_fname, qsizetype(strlen(fields[i].px_fname)), cp));
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        PxDoc doc;
        int cp = 437;
        if (!openTable(source, doc, &cp, error))
            return nullptr;
        pxdoc_t *d = doc.get();
        const int n = PX_get_num_fields(d);
        pxfield_t *fields = PX_get_fields(d);
        QStringList names;
        for (int i = 0; i < n; ++i)
            names.append(decode(fields[i].px_fname, qsizetype(strlen(fields[i].px_fname)), cp));
        const int records = PX_get_num_records(d);
        std::vector<char> data(size_t(qMax(1, PX_get_recordsize(d))));
        QList<QVariantList> rows;
        rows.reserve(qBound(0, records, 1 << 16)); // the header's count is not to be trusted
        for (int r = 0; r < records; ++r) {
            if (!PX_get_record(d, r, data.data()))
                break;
            QVariantList row;
            row.reserve(n);
            int offset = 0;
            for (int i = 0; i < n; ++i) {
                row.append(fieldValue(d, fields[i], data.data() + offset, cp));
                offset += fields[i].px_flen;
            }
            rows.append(std::move(row));
        }
        return std::make_unique<Recordset>(names, std::move(rows));
    }

private:
    bool openTable(const QString &table, PxDoc &doc, int *codepage, QString *error)
    {
        const QString path = tableFile(table, error);
        if (path.isEmpty())
            return false;
        if (!headerSane(path, error) || !doc.open(path, error))
            return false;
        const int cp = doc.get()->px_head ? doc.get()->px_head->px_doscodepage : 0;
        *codepage = cp > 0 ? cp : 437;
        return true;
    }
};

} // namespace
#endif

std::unique_ptr<Database> openParadoxFolder(const QString &folder, QString *error)
{
    if (!folderExists(folder, error))
        return nullptr;
#ifdef HAVE_PXLIB
    static const bool booted = (PX_boot(), true);
    (void)booted;
    return std::make_unique<ParadoxDatabase>(folder);
#else
    *error = QStringLiteral("Paradox-Tabellen können auf diesem System nicht gelesen werden.");
    return nullptr;
#endif
}

} // namespace dao::detail
