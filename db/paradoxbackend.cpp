// SPDX-License-Identifier: GPL-2.0-or-later
// Paradox 3.x and 4.x tables (.DB) through pxlib. Memo and BLOb fields stay
// Null: pxlib is never given a blob file, as it can crash on one.
#include "dao_internal.h"
#include "messagetext.h"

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
        *error = fileFailure(path, f.errorString());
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
            *error = withOriginal(corrupt(path), m_error);
            return false;
        }
        m_open = true;
        return true;
    }
    pxdoc_t *get() const { return m_doc; }
    // Keeps the header and field list, lets go of the file.
    void closeFile()
    {
        if (m_open)
            PX_close(m_doc);
        m_open = false;
    }

private:
    pxdoc_t *m_doc = nullptr;
    bool m_open = false;
    QString m_error;
};

// The bytes a field of a fixed-size type takes; 0 for types of any length.
// pxlib copies a field into a buffer of this size whatever length the
// header gives, so a damaged header must not reach it with another length.
int fixedLength(int type)
{
    switch (type) {
    case pxfLogical: return 1;
    case pxfShort: return 2;
    case pxfDate: case pxfLong: case pxfAutoInc: case pxfTime: return 4;
    case pxfNumber: case pxfCurrency: case pxfTimestamp: return 8;
    case pxfBCD: return 17;
    default: return 0;
    }
}

QVariant fieldValue(pxdoc_t *doc, const pxfield_t &f, char *data, int codepage)
{
    const int fixed = fixedLength(f.px_ftype);
    if (fixed != 0 && f.px_flen != fixed)
        return {};
    // Its decimals count the digits after the point of 32 it can hold.
    if (f.px_ftype == pxfBCD && (f.px_fdc < 0 || f.px_fdc > 32))
        return {};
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

// The records of a table in the order of its chain of data blocks, read a
// block at a time. Our own walk rather than pxlib's: pxlib looks each record
// up from the first block again and takes a short read for a whole record.
class BlockReader {
public:
    bool open(const QString &path, const pxhead_t &h, QString *error)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = fileFailure(path, m_file.errorString());
            return false;
        }
        m_recordSize = h.px_recordsize;
        m_headerSize = h.px_headersize;
        m_blockSize = qint64(h.px_maxtablesize) * 1024;
        m_maxBlocks = h.px_fileblocks;
        m_firstBlock = h.px_firstblock;
        m_perBlock = int((m_blockSize - kBlockHead) / m_recordSize);
        // As many records as the header says, as far as the blocks hold them.
        qint64 inBlocks = 0;
        for (quint32 block = m_firstBlock, seen = 0; block != 0 && seen < m_maxBlocks; ++seen) {
            uchar head[kBlockHead];
            if (!readHead(block, head))
                break;
            inBlocks += recordsIn(head);
            block = le16(head);
        }
        m_count = std::clamp<qint64>(h.px_numrecords, 0, inBlocks);
        rewind();
        return true;
    }
    qint64 count() const { return m_count; }
    void rewind()
    {
        m_next = m_firstBlock;
        m_blocksRead = 0;
        m_inBlock = m_at = 0;
        m_taken = 0;
    }
    // The next record's bytes; nullptr at the end, also where the file ends early.
    const char *next()
    {
        if (m_taken >= m_count)
            return nullptr;
        while (m_at >= m_inBlock) {
            if (m_next == 0 || m_blocksRead >= m_maxBlocks || !m_file.seek(blockAt(m_next)))
                return nullptr;
            m_block = m_file.read(m_blockSize);
            ++m_blocksRead;
            if (m_block.size() < kBlockHead)
                return nullptr;
            const auto *head = reinterpret_cast<const uchar *>(m_block.constData());
            m_inBlock = recordsIn(head);
            m_next = le16(head);
            m_at = 0;
            if (kBlockHead + qint64(m_inBlock) * m_recordSize > m_block.size())
                return nullptr; // the file got shorter
        }
        ++m_taken;
        return m_block.constData() + kBlockHead + qint64(m_at++) * m_recordSize;
    }

private:
    static constexpr int kBlockHead = 6; // next block, previous block, bytes in use less one record
    qint64 blockAt(quint32 block) const { return m_headerSize + (qint64(block) - 1) * m_blockSize; }
    bool readHead(quint32 block, uchar *head)
    {
        return m_file.seek(blockAt(block)) && m_file.read(reinterpret_cast<char *>(head), kBlockHead) == kBlockHead;
    }
    int recordsIn(const uchar *head) const
    {
        const int used = qint16(le16(head + 4));
        return qBound(0, used / m_recordSize + 1, m_perBlock);
    }

    QFile m_file;
    QByteArray m_block;
    int m_recordSize = 1, m_perBlock = 0, m_inBlock = 0, m_at = 0;
    qint64 m_headerSize = 0, m_blockSize = 1024, m_count = 0, m_taken = 0;
    quint32 m_maxBlocks = 0, m_firstBlock = 0, m_next = 0, m_blocksRead = 0;
};

// A table opened for reading: pxlib for the field list and the values, our
// reader for the records. pxlib's own file is closed once it has the header.
class ParadoxCursor : public RowCursor {
public:
    bool open(const QString &path, QString *error)
    {
        if (!headerSane(path, error) || !m_doc.open(path, error))
            return false;
        pxdoc_t *d = m_doc.get();
        const int cp = d->px_head ? d->px_head->px_doscodepage : 0;
        m_codepage = cp > 0 ? cp : 437;
        const int n = PX_get_num_fields(d);
        m_fields = PX_get_fields(d);
        for (int i = 0; i < n && m_fields; ++i)
            m_names.append(decode(m_fields[i].px_fname, qsizetype(strlen(m_fields[i].px_fname)), m_codepage));
        if (!d->px_head || !m_blocks.open(path, *d->px_head, error))
            return false;
        m_doc.closeFile();
        m_record.resize(size_t(qMax(1, d->px_head->px_recordsize)));
        return true;
    }
    const QStringList &names() const { return m_names; }
    qint64 count() const { return m_blocks.count(); }

    bool restart(QString *) override
    {
        m_blocks.rewind();
        return true;
    }
    bool next(QVariantList *row, QString *) override
    {
        const char *rec = m_blocks.next();
        if (!rec)
            return false;
        // pxlib decodes from a record of its own (it takes it writable).
        memcpy(m_record.data(), rec, m_record.size());
        row->resize(m_names.size());
        int offset = 0;
        for (int i = 0; i < m_names.size(); ++i) {
            (*row)[i] = fieldValue(m_doc.get(), m_fields[i], m_record.data() + offset, m_codepage);
            offset += m_fields[i].px_flen;
        }
        return true;
    }

private:
    PxDoc m_doc;
    BlockReader m_blocks;
    pxfield_t *m_fields = nullptr;
    QStringList m_names;
    int m_codepage = 437;
    std::vector<char> m_record;
};

class ParadoxDatabase : public FolderDatabase {
public:
    explicit ParadoxDatabase(QString folder) : FolderDatabase(std::move(folder), {QStringLiteral("db")}, true) {}

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        ParadoxCursor t;
        if (!openTable(source, t, error))
            return false;
        *names = t.names();
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        ParadoxCursor t;
        if (!openTable(source, t, error))
            return nullptr;
        TableBudget budget(source);
        if (!budget.fits(t.count(), t.names().size(), error))
            return nullptr;
        QList<QVariantList> rows;
        rows.reserve(t.count());
        QVariantList row;
        while (t.next(&row, error)) {
            if (!budget.take(row, error))
                return nullptr;
            rows.append(row);
        }
        return std::make_unique<Recordset>(t.names(), std::move(rows));
    }

    // One record in memory; the count from the header.
    std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        auto t = std::make_unique<ParadoxCursor>();
        if (!openTable(source, *t, error))
            return nullptr;
        const QStringList names = t->names();
        const qint64 count = t->count();
        return std::make_unique<Recordset>(names, std::move(t), count);
    }

private:
    bool openTable(const QString &table, ParadoxCursor &t, QString *error)
    {
        const QString path = tableFile(table, error);
        return !path.isEmpty() && t.open(path, error);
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
