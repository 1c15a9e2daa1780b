// SPDX-License-Identifier: GPL-2.0-or-later
// MS Access (Jet 3 and Jet 4) files through mdbtools' libmdb, which runs in a
// child process for each reading (it trusts the file). Saved select
// queries over one table with plain columns (and an ORDER BY of columns) are
// evaluated here, as mdbtools has no query engine for stored queries.
#include "dao_internal.h"
#include "readbudget.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QDateTime>

#include <algorithm>
#include <vector>

#ifdef HAVE_LIBMDB
#include <mdbtools.h>
#endif

namespace dao::detail {

#ifdef HAVE_LIBMDB
namespace {

// Reads Access tables and saved queries by starting a child process for a reading and decoding
// what it sends back. openAccess() has a child list the catalogue and keeps that copy in an
// AccessDatabase, which holds a path and no open handle. From there rows take one of two ways:
// isolated() collects a whole answer behind a success flag, while AccessCursor takes tagged frames
// that MdbReader::streamRows() writes through RowBatches. The writing and the reading side must
// agree on order, integer types and tags, as the streams carry no names for their values.
struct RawTable {
    QStringList names;
    std::vector<int> types;
    QList<QVariantList> rows;
};

// Turns the text libmdb binds for a column into a QVariant of a fitting type. Null and zero-length
// text both come out as an empty variant, so later code can't tell them apart. A decimal or date
// that doesn't parse is returned as its text, so one column can hold values of different types.
QVariant convert(const char *text, int len, int type)
{
    // Without this an empty MDB_LONGINT would read as 0 and an empty MDB_BOOL as true.
    if (len <= 0 && type != MDB_TEXT && type != MDB_MEMO)
        return {};
    const QString s = QString::fromUtf8(text, len);
    switch (type) {
    case MDB_BOOL:
        return s != QLatin1String("0");
    case MDB_BYTE: case MDB_INT: case MDB_LONGINT:
        return s.toLongLong();
    case MDB_FLOAT: case MDB_DOUBLE: case MDB_MONEY: case MDB_NUMERIC: {
        QString t = s;
        if (!t.contains(QLatin1Char('.')))
            t.replace(QLatin1Char(','), QLatin1Char('.')); // a decimal comma from the process locale
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(s);
    }
    case MDB_DATETIME: {
        // The pattern must match the format set in openReader(). A value at 00:00:00 becomes a
        // plain QDate, one at 14:30:00 stays a QDateTime.
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return s;
        if (dt.time() == QTime(0, 0))
            return dt.date();
        return dt;
    }
    case MDB_TEXT: case MDB_MEMO:
        if (len <= 0)
            return {};
        return s;
    case MDB_OLE: case MDB_BINARY:
        // Binary contents aren't passed on. The column still gets its null, so the values keep
        // their places under the names.
        return {};
    default:
        return s;
    }
}

// The rows of a table with every column bound, converted as they are fetched.
struct BoundRows {
    // Gives each column a buffer and a length, whose addresses libmdb keeps and writes to on a
    // fetch. The table isn't owned: the caller frees it, after the last fetch().
    explicit BoundRows(MdbTableDef *table) : t(table)
    {
        // streamRows() may have run to the end of the table while counting, so the reading has to
        // start over.
        mdb_rewind_table(t);
        const unsigned n = t->num_cols;
        // Sized in full before anything is bound. Resizing lens or an inner buffer afterwards
        // would leave libmdb with a stale address.
        bufs.assign(n, std::vector<char>(MDB_BIND_SIZE + 1));
        lens.assign(n, 0);
        for (unsigned i = 0; i < n; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
            names.append(QString::fromUtf8(c->name));
            types.push_back(c->col_type);
            // libmdb counts columns from 1, the array from 0.
            mdb_bind_column(t, int(i + 1), bufs[i].data(), &lens[i]);
        }
    }
    // Fetches and converts the next row; false at the end. The row is resized and overwritten, so
    // a caller can use one list for the whole table.
    bool fetch(QVariantList *row)
    {
        if (!mdb_fetch_row(t))
            return false;
        row->resize(qsizetype(types.size()));
        for (size_t i = 0; i < types.size(); ++i) {
            // Held to the buffer, so a negative or oversized length can't make convert() read
            // outside it.
            const int len = qBound(0, lens[i], MDB_BIND_SIZE);
            (*row)[qsizetype(i)] = convert(bufs[i].data(), len, types[i]);
            // If the next fetch leaves a length unset, the column then reads as null instead of
            // repeating this row's length.
            lens[i] = 0;
        }
        return true;
    }

    MdbTableDef *t;
    QStringList names;
    std::vector<int> types;
    std::vector<std::vector<char>> bufs;
    std::vector<int> lens;
};

// What the child sends while it streams a table: signs of life while it
// counts, the field names and count, the rows in batches, or a failure.
enum Frame : quint8 { kAlive = 'P', kHead = 'H', kRows = 'R', kFailed = 'E' };
// Counting 20000 rows sends two signs of life, at 8192 and at 16384.
constexpr qint64 kAliveEvery = 8192;     // rows counted between signs of life
constexpr qsizetype kBatchBytes = 64 << 10; // a batch of rows is sent at this size

// Tag first, then the description; start() and takeBatch() of AccessCursor read it in this order.
QByteArray failedFrame(const QString &why)
{
    QByteArray f;
    QDataStream(&f, QIODevice::WriteOnly) << quint8(kFailed) << why;
    return f;
}

// Rows collected into frames of about kBatchBytes.
class RowBatches {
public:
    // Keeps a reference to send, so the caller's function must outlive this object.
    explicit RowBatches(const IsolatedStream::Send &send) : m_send(send) { begin(); }
    // False means a full batch could not be sent and the caller should stop reading. The size is
    // checked after the row is in, so a row is never split between frames, and a frame can pass
    // 65536 bytes by part of its last row.
    bool add(const QVariantList &row)
    {
        for (const QVariant &v : row)
            m_stream << v;
        return m_frame.size() < kBatchBytes || flush();
    }
    bool flush()
    {
        // A size of 1 is the bare tag: an empty batch isn't sent and counts as success.
        const bool ok = m_frame.size() <= 1 || m_send(m_frame);
        begin();
        return ok;
    }

private:
    void begin()
    {
        m_frame.clear();
        // Clearing the array doesn't move the stream's device, so it has to go back to 0 before
        // the tag is written.
        m_stream.device()->seek(0);
        m_stream << quint8(kRows);
    }
    const IsolatedStream::Send &m_send;
    QByteArray m_frame;
    // Must stay declared after m_frame, whose address it takes while the object is built.
    QDataStream m_stream{&m_frame, QIODevice::WriteOnly};
};

// The engine over libmdb; it runs only inside the reading child process.
class MdbReader : public Database {
public:
    // Takes over the handle, whose catalogue must already be read. Nothing else may be called
    // after Close(), as the other methods use m_mdb unchecked.
    MdbReader(MdbHandle *mdb) : m_mdb(mdb) {}
    ~MdbReader() override { Close(); }

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type != MDB_TABLE)
                continue;
            TableDef td;
            td.Name = QString::fromUtf8(e->object_name);
            td.Attributes = qint32(e->flags);
            // System tables are listed without fields, which saves reading their columns here;
            // AccessDatabase::Fields() asks a child for them when needed. A table whose columns
            // can't be read is listed too, also without fields.
            if (!(td.Attributes & dbSystemObject)) {
                QStringList names;
                QString err;
                if (tableFields(td.Name, &names, nullptr, &err))
                    for (const QString &n : names)
                        td.Fields.append(FieldDef{n});
            }
            out.append(td);
        }
        return out;
    }

    QList<QueryDef> QueryDefs() override
    {
        QList<QueryDef> out;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_QUERY)
                out.append(QueryDef{QString::fromUtf8(e->object_name), QString()});
        }
        return out;
    }

    // A query's names come from its plan, so a query that can't be planned fails here as it does
    // in runQuery(). The rows of its table aren't read for this.
    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        if (hasQuery(source)) {
            QueryPlan plan;
            if (!planQuery(source, &plan, error))
                return false;
            *names = plan.outputNames;
            return true;
        }
        return tableFields(source, names, nullptr, error);
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        if (hasQuery(source))
            return runQuery(source, error);
        RawTable t;
        if (!readTable(source, &t, error))
            return nullptr;
        return std::make_unique<Recordset>(t.names, std::move(t.rows));
    }

    // Sends the rows of a table or saved query to the parent: the field names
    // and the count first (counted in a pass that keeps no rows; -1 when not
    // asked for), then the rows in batches. A saved query is evaluated here
    // in full, as its order needs all rows.
    void streamRows(const QString &source, bool count, const IsolatedStream::Send &send)
    {
        QString error;
        // The head must go out before the first batch: AccessCursor takes the row width from the
        // names and can't cut a batch into rows without it.
        auto head = [&](const QStringList &names, qint64 n) {
            QByteArray f;
            QDataStream(&f, QIODevice::WriteOnly) << quint8(kHead) << names << n;
            return send(f);
        };
        if (hasQuery(source)) {
            auto rs = runQuery(source, &error);
            if (!rs) {
                send(failedFrame(error));
                return;
            }
            // A query sends its true count whether or not one was asked for, as its rows are
            // already in memory.
            if (!head(rs->fieldNames(), rs->RecordCount()))
                return;
            RowBatches batches(send);
            const int width = int(rs->fieldNames().size());
            QVariantList row(width);
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                for (int i = 0; i < width; ++i)
                    row[i] = rs->value(i);
                if (!batches.add(row))
                    return;
            }
            batches.flush();
            return;
        }
        MdbTableDef *t = tableDef(source, &error);
        if (!t) {
            send(failedFrame(error));
            return;
        }
        qint64 n = -1;
        bool ok = true;
        if (count) {
            n = 0;
            // No column is bound yet, so this pass steps over the rows without converting them.
            mdb_rewind_table(t);
            while (ok && mdb_fetch_row(t))
                if (++n % kAliveEvery == 0) {
                    QByteArray f;
                    QDataStream(&f, QIODevice::WriteOnly) << quint8(kAlive) << n;
                    ok = send(f);
                }
        }
        // Has to come after the counting pass, as its constructor rewinds the table for the second
        // one.
        BoundRows rows(t);
        if (ok && head(rows.names, n)) {
            RowBatches batches(send);
            QVariantList row;
            // Ends at the last row or as soon as a batch can't be sent.
            while (rows.fetch(&row) && batches.add(row)) {
            }
            batches.flush();
        }
        mdb_free_tabledef(t);
    }

    // Can be called more than once: the destructor calls it again and then finds a null handle.
    void Close() override
    {
        if (m_mdb)
            mdb_close(m_mdb);
        m_mdb = nullptr;
    }

private:
    // An exact match wins wherever it stands in the catalogue; otherwise the first name that
    // differs just in letter case is taken. With tables "ARTIKEL" and "Artikel" in this order,
    // "Artikel" finds the second and "artikel" the first. Null if neither exists.
    MdbCatalogEntry *entry(const QString &name, int type) const
    {
        MdbCatalogEntry *caseless = nullptr;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type != type)
                continue;
            const QString n = QString::fromUtf8(e->object_name);
            if (n == name)
                return e;
            if (!caseless && n.compare(name, Qt::CaseInsensitive) == 0)
                caseless = e;
        }
        return caseless;
    }
    // A table wins over a query of the same name, also when the two differ in letter case.
    bool hasQuery(const QString &name) const { return !entry(name, MDB_TABLE) && entry(name, MDB_QUERY); }

    // The table's definition with its columns; nullptr with a description.
    MdbTableDef *tableDef(const QString &name, QString *error)
    {
        MdbCatalogEntry *e = entry(name, MDB_TABLE);
        MdbTableDef *t = e ? mdb_read_table(e) : nullptr;
        // From here the caller owns the table and must release it with mdb_free_tabledef().
        if (t && mdb_read_columns(t))
            return t;
        // The table may have been read and just its columns not, so it still has to be freed.
        if (t)
            mdb_free_tabledef(t);
        *error = QStringLiteral("Die Tabelle \"%1\" ist in der Datenbank nicht vorhanden oder nicht lesbar.").arg(name);
        return nullptr;
    }

    // names is replaced, while types is appended to and may be null if not wanted.
    bool tableFields(const QString &name, QStringList *names, std::vector<int> *types, QString *error)
    {
        MdbTableDef *t = tableDef(name, error);
        if (!t)
            return false;
        names->clear();
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
            names->append(QString::fromUtf8(c->name));
            if (types)
                types->push_back(c->col_type);
        }
        mdb_free_tabledef(t);
        return true;
    }

    bool readTable(const QString &name, RawTable *out, QString *error)
    {
        MdbTableDef *t = tableDef(name, error);
        if (!t)
            return false;
        BoundRows rows(t);
        out->names = rows.names;
        out->types = rows.types;
        TableBudget budget(name);
        QVariantList row;
        while (rows.fetch(&row)) {
            // When the budget refuses a row, the whole reading fails and the rows so far are
            // dropped, so no caller takes a part for the full table.
            if (!budget.take(row, error)) {
                mdb_free_tabledef(t);
                out->rows.clear();
                return false;
            }
            out->rows.append(row);
        }
        mdb_free_tabledef(t);
        return true;
    }

    // The rows of a system table, without conversion failures stopping us.
    bool systemRows(const char *name, RawTable *out)
    {
        QString err;
        // The description is dropped, as planQuery() sets its own when this fails.
        return readTable(QString::fromLatin1(name), out, &err);
    }

    bool planQuery(const QString &name, QueryPlan *plan, QString *error)
    {
        RawTable objects, queries;
        if (!systemRows("MSysObjects", &objects) || !systemRows("MSysQueries", &queries)) {
            *error = QStringLiteral("Die Abfragen der Datenbank sind nicht lesbar.");
            return false;
        }
        // The column lookup goes through tableFields(), which finds tables but not queries, so a
        // query built on another query is refused here.
        return planSavedQuery(name, {objects.names, objects.rows}, {queries.names, queries.rows},
                              [this](const QString &t, QStringList *cols, QString *err) {
                                  return tableFields(t, cols, nullptr, err);
                              }, plan, error);
    }

    std::unique_ptr<Recordset> runQuery(const QString &name, QString *error)
    {
        QueryPlan plan;
        if (!planQuery(name, &plan, error))
            return nullptr;
        RawTable t;
        if (!readTable(plan.table, &t, error))
            return nullptr;
        // The rows are moved in so that applyQueryPlan() can release them one by one while it
        // builds the result.
        return std::make_unique<Recordset>(plan.outputNames, applyQueryPlan(plan, t.names, std::move(t.rows)));
    }

    MdbHandle *m_mdb;
};


// What the parent keeps of the catalogue.
struct Catalog {
    QList<TableDef> tables;
    QList<QueryDef> queries;
};

// Layout: the number of tables; for each its name, attributes and field names; then the list of
// query names. The operator below reads the same order, so the two must change together.
QDataStream &operator<<(QDataStream &s, const Catalog &c)
{
    s << qint32(c.tables.size());
    for (const TableDef &t : c.tables) {
        QStringList f;
        for (const FieldDef &x : t.Fields)
            f << x.Name;
        s << t.Name << t.Attributes << f;
    }
    QStringList q;
    for (const QueryDef &x : c.queries)
        q << x.Name;
    return s << q;
}

QDataStream &operator>>(QDataStream &s, Catalog &c)
{
    qint32 n = 0;
    s >> n;
    // The status check ends the loop once the data run out, even if the count promises more
    // tables.
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        TableDef t;
        QStringList f;
        s >> t.Name >> t.Attributes >> f;
        for (const QString &x : std::as_const(f))
            t.Fields.append(FieldDef{x});
        c.tables.append(t);
    }
    QStringList q;
    s >> q;
    for (const QString &x : std::as_const(q))
        c.queries.append(QueryDef{x, QString()});
    return s;
}

// Opens the file in the child; on failure the stream carries the description.
std::unique_ptr<MdbReader> openReader(const QString &file, QString *error)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *error = QStringLiteral("Die Datei \"%1\" ist keine lesbare MS-Access-Datenbank.").arg(QFileInfo(file).fileName());
        return nullptr;
    }
    // convert() parses exactly this form; with another one, dates would reach the caller as text.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        // No MdbReader owns the handle yet, so it has to be closed by hand.
        mdb_close(mdb);
        *error = QStringLiteral("Das Inhaltsverzeichnis der Datenbank \"%1\" ist nicht lesbar.").arg(QFileInfo(file).fileName());
        return nullptr;
    }
    return std::make_unique<MdbReader>(mdb);
}

// Runs one piece of work on the file in a child process. The work writes its
// answer after a leading flag (true: fine; false: a description follows).
bool isolated(const QString &file, const std::function<void(MdbReader &, QDataStream &)> &work, QByteArray *answer,
              QString *error)
{
    QByteArray raw;
    const ReadBudget::Step step(ReadBudget::current(), file);
    // This function runs in the child. What it or the work sets in captured variables doesn't
    // reach the parent, so results and descriptions have to go through the stream.
    const bool ran = runIsolated([&] {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        QString err;
        auto reader = openReader(file, &err);
        if (!reader) {
            s << false << err;
            return out;
        }
        work(*reader, s);
        return out;
    }, &raw, error, QFileInfo(file).size());
    if (!ran) {
        *error = QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), *error);
        return false;
    }
    QDataStream s(raw);
    bool ok = false;
    // A bool takes one byte in a QDataStream, so the work's own data start at byte 1 and are cut
    // off there below.
    s >> ok;
    if (!ok) {
        s >> *error;
        // Also covers an answer that ends before its flag or description.
        if (error->isEmpty())
            *error = QStringLiteral("Die Datenbank \"%1\" ist nicht lesbar.").arg(QFileInfo(file).fileName());
        return false;
    }
    *answer = raw.mid(1);
    return true;
}

// The rows of a table as the reading child streams them; one batch in memory.
class AccessCursor : public RowCursor {
public:
    // Starts nothing yet. Until open() has succeeded m_count is 0, and next() would report the end
    // at once.
    AccessCursor(QString file, QString source) : m_file(std::move(file)), m_source(std::move(source)) {}

    // Starts the child and takes the field names and the count from it.
    bool open(QStringList *names, qint64 *count, QString *error)
    {
        if (!start(true, names, count, error))
            return false;
        // Kept for later passes too, as restart() doesn't count again.
        m_count = *count;
        return true;
    }
    // Begins again from the first row with a new child. For a table that child sends -1 as its
    // count, so the value is ignored and m_count stays as open() set it.
    bool restart(QString *error) override
    {
        QStringList names;
        qint64 ignored = 0;
        return start(false, &names, &ignored, error);
    }
    bool next(QVariantList *row, QString *error) override
    {
        // Never more than were counted: a table grown meanwhile, or a
        // damaged one that repeats itself.
        if (m_taken >= m_count) {
            // The child may still have rows to send, so it is stopped instead of being read to its
            // end.
            m_child.stop();
            return false;
        }
        // A loop and not a single check, so that a batch without rows is passed over.
        while (m_at >= m_batch.size()) {
            QByteArray frame;
            if (!m_child.next(&frame, error)) {
                // An empty description means the stream has simply ended, which the caller sees as
                // false without an error.
                if (!error->isEmpty())
                    *error = QStringLiteral("%1: %2").arg(QFileInfo(m_file).fileName(), *error);
                return false;
            }
            if (!takeBatch(frame, error))
                return false;
        }
        *row = std::move(m_batch[m_at++]);
        ++m_taken;
        return true;
    }

private:
    // Starts a child and reads past its signs of life until the head arrives. The batch and the
    // counters are reset first, so no row of an earlier pass is handed out.
    bool start(bool count, QStringList *names, qint64 *rows, QString *error)
    {
        m_batch.clear();
        m_at = 0;
        m_taken = 0;
        const QString file = m_file, source = m_source;
        // Also the limit for the count in the loop below: for a file of 4096 bytes the first sign
        // of life, at 8192 rows, already ends the reading.
        const qint64 size = QFileInfo(file).size();
        if (!m_child.start([file, source, count](const IsolatedStream::Send &send) {
                QString err;
                auto reader = openReader(file, &err);
                if (!reader)
                    send(failedFrame(err));
                else
                    reader->streamRows(source, count, send);
            }, size, error))
            return false;
        for (;;) {
            QByteArray frame;
            // A stream that ends before its head is a failure here, even without a description.
            if (!m_child.next(&frame, error)) {
                *error = error->isEmpty() ? unreadable() : QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), *error);
                return false;
            }
            QDataStream s(frame);
            quint8 tag = 0;
            s >> tag;
            if (tag == kAlive) {
                qint64 n = 0;
                s >> n;
                if (n > size) { // more rows than bytes: the child is going round in circles
                    m_child.stop();
                    *error = unreadable();
                    return false;
                }
                continue;
            }
            if (tag == kHead) {
                s >> *names >> *rows;
                m_width = int(names->size());
                if (s.status() == QDataStream::Ok)
                    return true;
            } else if (tag == kFailed) {
                s >> *error;
            }
            // Reached by a failure frame, a head that doesn't decode or a tag that has no place
            // before the head.
            m_child.stop();
            if (error->isEmpty())
                *error = unreadable();
            return false;
        }
    }
    // Replaces the current batch with the rows of one frame. If any value fails to decode, the
    // batch is emptied and the child stopped, so next() hands out none of its rows.
    bool takeBatch(const QByteArray &frame, QString *error)
    {
        QDataStream s(frame);
        quint8 tag = 0;
        s >> tag;
        m_batch.clear();
        m_at = 0;
        // With a width of 0 the loop below would consume no bytes and never reach the end of the
        // frame.
        if (tag == kRows && m_width > 0) {
            while (!s.atEnd() && s.status() == QDataStream::Ok) {
                // The frame has no marks between rows: with a width of 3, nine values make three
                // rows. Data that end within a row show in the stream's status.
                QVariantList row(m_width);
                for (int i = 0; i < m_width; ++i)
                    s >> row[i];
                m_batch.append(std::move(row));
            }
            if (s.status() == QDataStream::Ok)
                return true;
        } else if (tag == kFailed) {
            s >> *error;
        }
        m_child.stop();
        m_batch.clear();
        if (error->isEmpty())
            *error = unreadable();
        return false;
    }
    QString unreadable() const
    {
        return QStringLiteral("Die Tabelle \"%1\" ist nicht vollständig lesbar.").arg(m_source);
    }

    QString m_file, m_source;
    IsolatedStream m_child;
    QList<QVariantList> m_batch;
    // The next unread row within m_batch, whereas m_taken counts across batches since the last
    // start().
    qsizetype m_at = 0;
    qint64 m_taken = 0, m_count = 0;
    int m_width = 0;
};

// The parent's side of an open database. The catalogue stays as it was at opening, while rows are
// read from the file as it is at the time of the call.
class AccessDatabase : public Database {
public:
    AccessDatabase(QString file, Catalog catalog) : m_file(std::move(file)), m_catalog(std::move(catalog)) {}

    QList<TableDef> TableDefs() override { return m_catalog.tables; }
    QList<QueryDef> QueryDefs() override { return m_catalog.queries; }

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        // System tables are passed over because their cached field list is empty. They go to the
        // child, as do queries and unknown names.
        for (const TableDef &t : std::as_const(m_catalog.tables))
            if (t.Name.compare(source, Qt::CaseInsensitive) == 0 && !(t.Attributes & dbSystemObject)) {
                names->clear();
                for (const FieldDef &f : t.Fields)
                    names->append(f.Name);
                return true;
            }
        QByteArray answer;
        if (!isolated(m_file, [&](MdbReader &r, QDataStream &s) {
                QStringList n;
                QString e;
                if (r.Fields(source, &n, &e))
                    s << true << n;
                else
                    s << false << e;
            }, &answer, error))
            return false;
        QDataStream s(answer);
        s >> *names;
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        QByteArray answer;
        if (!isolated(m_file, [&](MdbReader &r, QDataStream &s) {
                QString e;
                auto rs = r.OpenRecordset(source, &e);
                if (!rs) {
                    s << false << e;
                    return;
                }
                // The names and the count lead, as the parent needs both to cut the values that
                // follow into rows.
                s << true << rs->fieldNames() << rs->RecordCount();
                const int width = int(rs->fieldNames().size());
                for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                    for (int i = 0; i < width; ++i)
                        s << rs->value(i);
            }, &answer, error))
            return nullptr;
        answer.detach();
        QDataStream s(answer);
        QStringList names;
        qint64 count = 0;
        s >> names >> count;
        TableBudget budget(source);
        // Checked before memory is reserved from the announced count; take() below then checks the
        // rows as decoded.
        if (!budget.fits(count, names.size(), error))
            return nullptr;
        QList<QVariantList> rows;
        // The count is held to the size of the answer: 1000000 announced rows in an answer of 500
        // bytes reserve 500 places.
        rows.reserve(qBound<qint64>(0, count, answer.size()));
        for (qint64 r = 0; r < count && s.status() == QDataStream::Ok; ++r) {
            QVariantList row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                QVariant v;
                s >> v;
                row.append(v);
            }
            if (!budget.take(row, error))
                return nullptr;
            rows.append(std::move(row));
        }
        // Data that end early fail the whole reading instead of giving a shorter table.
        if (s.status() != QDataStream::Ok) {
            *error = QStringLiteral("Die Tabelle \"%1\" ist nicht vollständig lesbar.").arg(source);
            return nullptr;
        }
        return std::make_unique<Recordset>(names, std::move(rows));
    }

    // Rows come from the child as printing takes them; the count from a
    // counting pass in the child that keeps no rows.
    std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        auto cursor = std::make_unique<AccessCursor>(m_file, source);
        QStringList names;
        qint64 count = 0;
        // Returns after the child has counted the rows, so with a large table the wait is here.
        if (!cursor->open(&names, &count, error))
            return nullptr;
        return std::make_unique<Recordset>(names, std::move(cursor), count);
    }

private:
    QString m_file;
    Catalog m_catalog;
};
} // namespace
#endif

// Returns null with a description on failure. The child that lists the catalogue is done when this
// returns; later readings open the file again.
std::unique_ptr<Database> openAccess(const QString &file, QString *error)
{
#ifdef HAVE_LIBMDB
    if (!QFileInfo(file).isFile()) {
        *error = fileFailure(file);
        return nullptr;
    }
    QByteArray answer;
    if (!isolated(file, [](MdbReader &r, QDataStream &s) {
            Catalog c;
            c.tables = r.TableDefs();
            c.queries = r.QueryDefs();
            s << true << c;
        }, &answer, error))
        return nullptr;
    Catalog catalog;
    QDataStream s(answer);
    s >> catalog;
    // The child reported success, but its catalogue didn't decode in full, so no part of it is
    // used.
    if (s.status() != QDataStream::Ok) {
        *error = QStringLiteral("Das Inhaltsverzeichnis der Datenbank \"%1\" ist nicht lesbar.").arg(QFileInfo(file).fileName());
        return nullptr;
    }
    return std::make_unique<AccessDatabase>(file, std::move(catalog));
#else
    (void)file;
    *error = QStringLiteral("MS-Access-Datenbanken können auf diesem System nicht gelesen werden.");
    return nullptr;
#endif
}

} // namespace dao::detail
