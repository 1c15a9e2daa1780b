// SPDX-License-Identifier: GPL-2.0-or-later
#include "support_printengine.h"

#include <memory>

namespace pe {

// Stands in for a real sheet, database and printer in the print engine tests. A test sets the
// sheet geometry, may register a one-table database and link the document to it, runs a job on a
// recording surface, and reads the label origins or printed texts back from the recorded calls.
// The fake table must outlive the reads made through it, because the registered factory uses its
// counters at each open.
void setSheet(LabelDocument &doc, int labelsX, int labelsY, float w, float h, float bLeft, float bTop,
              float difX, float difY)
{
    SheetFormat &s = doc.sheet;
    s.LabelsX = std::int16_t(labelsX);
    s.LabelsY = std::int16_t(labelsY);
    s.LabelWidth = w;
    s.LabelHeight = h;
    s.BLeft = bLeft;
    s.BTop = bTop;
    s.DifX = difX;
    s.DifY = difY;
}

QStringList events(const RecordingSurface &s)
{
    QStringList out;
    for (const auto &c : s.calls) {
        // A label's opening line is known by its content, a single blank printed with a line end.
        // Six significant digits hide float noise, so 60.000001 reads as 60.
        if (c.op == QLatin1String("Print") && c.lineEnd && c.text == QLatin1String(" "))
            out << QStringLiteral("%1,%2").arg(c.args[0], 0, 'g', 6).arg(c.args[1], 0, 'g', 6);
        else if (c.op == QLatin1String("NewPage") || c.op == QLatin1String("EndDoc")
                 || c.op == QLatin1String("KillDoc"))
            out << c.op;
    }
    return out;
}

QStringList printed(const RecordingSurface &s)
{
    QStringList out;
    for (const auto &c : s.calls)
        if (c.op == QLatin1String("Print") && !c.lineEnd)
            out << c.text;
    return out;
}

namespace {
class FakeDb : public dao::Database {
public:
    FakeDb(QString t, QStringList f, QList<QVariantList> r) : table(std::move(t)), fields(std::move(f)), rows(std::move(r)) {}
    QList<dao::TableDef> TableDefs() override { return {dao::TableDef{table, 0, {}}}; }
    std::unique_ptr<dao::Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        if (source != table) {
            if (error)
                *error = QStringLiteral("Tabelle fehlt");
            return nullptr;
        }
        return std::make_unique<dao::Recordset>(fields, rows);
    }
    std::unique_ptr<dao::Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        // With no claimed count, or for a wrong table name, this falls back to the plain recordset
        // and its error text. Otherwise the cursor ends after the real rows, whatever number was
        // announced.
        if (claimed < 0 || source != table)
            return OpenRecordset(source, error);
        struct Cursor : dao::RowCursor {
            QList<QVariantList> rows;
            qsizetype at = 0;
            bool restart(QString *) override { at = 0; return true; }
            bool next(QVariantList *row, QString *) override
            {
                if (at >= rows.size())
                    return false;
                *row = rows.at(at++);
                return true;
            }
        };
        auto cursor = std::make_unique<Cursor>();
        cursor->rows = rows;
        return std::make_unique<dao::Recordset>(fields, std::move(cursor), claimed);
    }
    QString table;
    QStringList fields;
    QList<QVariantList> rows;
    qint64 claimed = -1;
};
} // namespace

FakeTable::FakeTable(QString table, QStringList fields, QList<QVariantList> rows)
{
    // The claimed count is copied at each open, so a test may change it after construction. The
    // lambda holds this, which is why the destructor unregisters the backend.
    dao::registerBackend(QStringLiteral("FAKE;"), [this, table, fields, rows](const QString &, QString *) {
        ++opens;
        auto db = std::make_unique<FakeDb>(table, fields, rows);
        db->claimed = claimedCount;
        return std::unique_ptr<dao::Database>(std::move(db));
    });
}

FakeTable::~FakeTable() { dao::unregisterBackend(QStringLiteral("FAKE;")); }

void linkToFake(LabelDocument &doc, const QString &table)
{
    doc.link.DbType = QStringLiteral("FAKE;");
    doc.link.DbName = QStringLiteral("fake.db");
    doc.link.DbTable = table;
    doc.CheckDbLink();
}

TextObject text(int kind, const QString &caption, float left, float top)
{
    TextObject t;
    // Kinds other than 0 carry a leading blank, so kind 4 becomes " 4".
    t.Kind = kind == 0 ? QStringLiteral("0") : QStringLiteral(" %1").arg(kind);
    t.Caption = caption;
    t.Left = left;
    t.AnchorX = left;
    t.Top = top;
    return t;
}

} // namespace pe
