// Excel workbooks: Excel 5.0/95 and 97-2003 files (OLE2) through FreeXL, in a
// child process; other Excel files (2.1 to 4.0 worksheets, and workbooks
// FreeXL refuses or fails on) through our own record reader (biffreader.cpp).
// A sheet is a table named after it with "$" appended; its first row gives
// the field names, the rows below are the records.
#include "dao_internal.h"

#include <QDataStream>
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
    const QVariantList head = grid.isEmpty() ? QVariantList() : grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QVariant v = head.value(c);
        QString n = v.isNull() ? QString() : v.toString().trimmed();
        if (n.isEmpty() || names.contains(n, Qt::CaseInsensitive))
            n = QStringLiteral("F%1").arg(c + 1);
        names.append(n);
    }
    for (QVariantList &r : grid)
        r.resize(width);
    return std::make_unique<Recordset>(names, std::move(grid));
}

#ifdef HAVE_FREEXL
namespace {

// FreeXL trusts the file (a damaged one can crash it), so it runs in a child
// process for each reading; our own reader takes what the child cannot read.

// The names of the worksheets; false when FreeXL cannot open the file.
bool freexlSheets(const void *h, QStringList *sheets)
{
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, i, &name) == FREEXL_OK && name)
            sheets->append(QString::fromUtf8(name));
        else
            sheets->append(QStringLiteral("Tabelle%1").arg(i + 1));
    }
    return true;
}

// The cells of worksheet index, row by row; false when it cannot be read.
bool freexlGrid(const void *h, unsigned short index, QList<QVariantList> *grid)
{
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, index) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        return false;
    grid->reserve(rows);
    for (unsigned r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                row.append(QVariant());
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: row.append(qint64(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: row.append(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: {
                const QString s = QString::fromUtf8(v.value.text_value);
                row.append(s.isEmpty() ? QVariant() : QVariant(s));
                break;
            }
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
        grid->append(std::move(row));
    }
    return true;
}

// Runs work on the opened file in a child; its answer starts with a flag.
bool withFreexl(const QString &file, const std::function<void(const void *, QDataStream &)> &work, QByteArray *answer,
                QString *error)
{
    QByteArray raw;
    const bool ran = runIsolated([&] {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        const void *h = nullptr;
        if (freexl_open(QFile::encodeName(file).constData(), &h) != FREEXL_OK || !h) {
            if (h)
                freexl_close(h);
            s << false;
            return out;
        }
        work(h, s);
        freexl_close(h);
        return out;
    }, &raw, error);
    if (!ran)
        return false;
    QDataStream s(raw);
    bool ok = false;
    s >> ok;
    if (!ok || s.status() != QDataStream::Ok)
        return false;
    *answer = raw.mid(1);
    return true;
}

class FreexlDatabase : public Database {
public:
    FreexlDatabase(QString file, QStringList sheets) : m_file(std::move(file)), m_sheets(std::move(sheets)) {}

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        for (const QString &s : std::as_const(m_sheets)) {
            TableDef td;
            td.Name = s + QLatin1Char('$');
            out.append(td);
        }
        return out;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        int index = -1;
        for (int i = 0; i < m_sheets.size(); ++i)
            if ((m_sheets.at(i) + QLatin1Char('$')).compare(source, Qt::CaseInsensitive) == 0
                || m_sheets.at(i).compare(source, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist in der Arbeitsmappe nicht vorhanden.").arg(source);
            return nullptr;
        }
        QByteArray answer;
        QString err;
        if (!withFreexl(m_file, [index](const void *h, QDataStream &s) {
                QList<QVariantList> grid;
                if (freexlGrid(h, static_cast<unsigned short>(index), &grid))
                    s << true << grid;
                else
                    s << false;
            }, &answer, &err)) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist nicht lesbar.").arg(source);
            return nullptr;
        }
        QDataStream s(answer);
        QList<QVariantList> grid;
        s >> grid;
        if (s.status() != QDataStream::Ok) {
            *error = QStringLiteral("Das Tabellenblatt \"%1\" ist nicht lesbar.").arg(source);
            return nullptr;
        }
        answer.clear();
        return sheetRecordset(std::move(grid));
    }

private:
    QString m_file;
    QStringList m_sheets;
};

} // namespace
#endif

std::unique_ptr<Database> openExcel(const QString &file, QString *error)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(file);
        return nullptr;
    }
    const QByteArray magic = f.read(8);
    f.close();
    if (!magic.startsWith("\xD0\xCF\x11\xE0"))
        return openBiffWorksheet(file, error);
#ifdef HAVE_FREEXL
    QByteArray answer;
    QString childError;
    if (withFreexl(file, [](const void *h, QDataStream &s) {
            QStringList sheets;
            freexlSheets(h, &sheets);
            s << true << sheets;
        }, &answer, &childError)) {
        QDataStream s(answer);
        QStringList sheets;
        s >> sheets;
        if (s.status() == QDataStream::Ok)
            return std::make_unique<FreexlDatabase>(file, std::move(sheets));
    }
    // FreeXL refuses some sound files (or fails on a damaged one): our own
    // reader takes them, or says what is wrong.
    return openBiffWorksheet(file, error);
#else
    return openBiffWorksheet(file, error);
#endif
}

} // namespace dao::detail
