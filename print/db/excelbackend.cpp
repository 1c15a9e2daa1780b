// Excel workbooks: Excel 5.0/95 and 97-2003 files (OLE2) through FreeXL;
// other Excel files (2.1 to 4.0 worksheets, and workbooks FreeXL refuses)
// through our own record reader (biffreader.cpp).
// A sheet is a table named after it with "$" appended; its first row gives
// the field names, the rows below are the records.
#include "dao_internal.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef HAVE_FREEXL
#include <freexl.h>
#endif

namespace dao::detail {

// Turns a grid of cells (first row = names) into a snapshot.
std::unique_ptr<Recordset> sheetRecordset(QList<QVariantList> grid)
{
    // Trailing rows without any value are not records.
    while (!grid.isEmpty()) {
        // An all-Null row carries no data, so it is dropped from the end. Blank rows between
        // filled ones stay as records.
        bool empty = true;
        for (const QVariant &v : std::as_const(grid.last()))
            empty = empty && v.isNull();
        if (!empty)
            break;
        grid.removeLast();
    }
    // Width is the rightmost column holding a value in any row, headings included. Each row is
    // scanned from its right end only down to the width found so far. Rows whose last values sit
    // in columns 2 and 4 (from 0) give a width of 5.
    int width = 0;
    for (const QVariantList &r : std::as_const(grid))
        for (int c = r.size() - 1; c >= width; --c)
            if (!r.at(c).isNull()) {
                width = c + 1;
                break;
            }
    QStringList names;
    // Without any rows the result is a recordset with no fields and no records, not a failure.
    const QVariantList head = grid.isEmpty() ? QVariantList() : grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QVariant v = head.value(c);
        QString n = v.isNull() ? QString() : v.toString().trimmed();
        // Blank or repeated headings get a name from their position: "Name", "", "name" become
        // "Name", "F2", "F3". Case is ignored because Recordset looks fields up without regard to
        // case.
        if (n.isEmpty() || names.contains(n, Qt::CaseInsensitive))
            n = QStringLiteral("F%1").arg(c + 1);
        names.append(n);
    }
    // Short rows are padded with Null and longer ones lose only Null cells, so every record has
    // exactly one value per field name.
    for (QVariantList &r : grid)
        r.resize(width);
    return std::make_unique<Recordset>(names, std::move(grid));
}

#ifdef HAVE_FREEXL
namespace {

class FreexlDatabase : public Database {
public:
    // Takes over an open FreeXL handle. The sheet names are read once here, and a name's position
    // in m_sheets is FreeXL's sheet index. An unreadable name therefore still gets an entry, such
    // as "Tabelle3" for index 2, or the later sheets would shift.
    explicit FreexlDatabase(const void *handle) : m_h(handle)
    {
        unsigned int count = 0;
        if (freexl_get_info(m_h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            count = 0;
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_h, i, &name) == FREEXL_OK && name)
                m_sheets.append(QString::fromUtf8(name));
            else
                m_sheets.append(QStringLiteral("Tabelle%1").arg(i + 1));
        }
    }
    ~FreexlDatabase() override { Close(); }

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        for (const QString &s : std::as_const(m_sheets)) {
            TableDef td;
            // Only the name is filled in; Fields stays empty, since finding the fields means
            // reading the sheet.
            td.Name = s + QLatin1Char('$');
            out.append(td);
        }
        return out;
    }

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        auto rs = read(source, -1, error); // the widest row decides the fields
        if (!rs)
            return false;
        *names = rs->fieldNames();
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        return read(source, -1, error);
    }

    // May be called more than once, as the destructor calls it too: clearing the handle keeps it
    // from being closed twice. After that read() reports every sheet as missing.
    void Close() override
    {
        if (m_h)
            freexl_close(m_h);
        m_h = nullptr;
    }

private:
    // Copies a whole sheet into memory, so the returned recordset no longer needs the handle.
    // error must point to a string, because it is written without a check.
    std::unique_ptr<Recordset> read(const QString &source, qint64 maxRows, QString *error)
    {
        int index = -1;
        // A sheet is found with or without the "$", in any case. The search runs to the end, so
        // the last match counts.
        for (int i = 0; i < m_sheets.size(); ++i)
            if ((m_sheets.at(i) + QLatin1Char('$')).compare(source, Qt::CaseInsensitive) == 0
                || m_sheets.at(i).compare(source, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0 || !m_h) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist in der Arbeitsmappe nicht vorhanden.").arg(source);
            return nullptr;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        // FreeXL reads cells from the active sheet, so the selection has to come before the
        // dimensions and the cell loop.
        if (freexl_select_active_worksheet(m_h, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(m_h, &rows, &cols) != FREEXL_OK) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist nicht lesbar.").arg(source);
            return nullptr;
        }
        // A negative maxRows means no limit.
        if (maxRows >= 0)
            rows = unsigned(qMin<qint64>(rows, maxRows));
        QList<QVariantList> grid;
        grid.reserve(rows);
        for (unsigned r = 0; r < rows; ++r) {
            QVariantList row;
            row.reserve(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read becomes Null rather than being skipped, which keeps
                // the later cells in their columns.
                if (freexl_get_cell_value(m_h, r, c, &v) != FREEXL_OK) {
                    row.append(QVariant());
                    continue;
                }
                switch (v.type) {
                case FREEXL_CELL_INT: row.append(qint64(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: row.append(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: {
                    const QString s = QString::fromUtf8(v.value.text_value);
                    // Empty text is stored as Null so that sheetRecordset() counts the cell as
                    // empty when it trims rows and columns.
                    row.append(s.isEmpty() ? QVariant() : QVariant(s));
                    break;
                }
                // FreeXL hands dates and times over as ISO-like text. They are parsed into Qt
                // types so that fieldValueText() can write them in the user's locale.
                case FREEXL_CELL_DATE:
                    row.append(QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")));
                    break;
                case FREEXL_CELL_DATETIME:
                    row.append(QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                case FREEXL_CELL_TIME:
                    row.append(QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss")));
                    break;
                default: row.append(QVariant()); break;
                }
            }
            grid.append(std::move(row));
        }
        return sheetRecordset(std::move(grid));
    }

    // Owned by this object; null once closed.
    const void *m_h;
    QStringList m_sheets;
};

} // namespace
#endif

// Chooses the reader by the file's content, not its extension. Only OLE2 files are offered to
// FreeXL; the rest, and those it does not open, go to openBiffWorksheet().
std::unique_ptr<Database> openExcel(const QString &file, QString *error)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(file);
        return nullptr;
    }
    const QByteArray magic = f.read(8);
    f.close();
    // These bytes open an OLE2 container. A file too short to hold them fails the test as well and
    // goes to the record reader.
    if (!magic.startsWith("\xD0\xCF\x11\xE0"))
        return openBiffWorksheet(file, error);
#ifdef HAVE_FREEXL
    const void *h = nullptr;
    const int rc = freexl_open(QFile::encodeName(file).constData(), &h);
    if (rc == FREEXL_OK && h)
        return std::make_unique<FreexlDatabase>(h);
    // A failed open can still leave a handle behind, which has to be released before the other
    // reader takes over.
    if (h)
        freexl_close(h);
    // FreeXL refuses some sound files (and reports success without a handle):
    // our own reader takes them.
    return openBiffWorksheet(file, error);
#else
    return openBiffWorksheet(file, error);
#endif
}

} // namespace dao::detail
