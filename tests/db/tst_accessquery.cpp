// SPDX-License-Identifier: GPL-2.0-or-later
// Saved Access select queries that we run ourselves, planned from the rows of
// the system tables as Access writes them (one row per query part).
#include "dao_internal.h"
#include "settings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace dao::detail;

namespace {
// One part of a query: attribute, expression, flag, name1.
struct Part {
    int attr;
    QString expr;
    // Read together with attr. For attribute 1 the runnable rows have 1 and the update row 4; for
    // attribute 3 a 1 asks for all fields, 2 for DISTINCT and 16 for TOP.
    int flag;
    // Holds the table name for attribute 5, the output alias for attribute 6 and "D" for a
    // descending sort in attribute 11.
    QString name1;
};

} // namespace
// The macro has to stand at global scope, so the unnamed namespace is closed before it and opened
// again after it.
Q_DECLARE_METATYPE(Part)
namespace {

const qint64 kId = -2147483640; // Access gives queries negative ids

SystemRows objects()
{
    // Type 5 marks the query and 1 the table; unknownQuery depends on that difference.
    return {{"Id", "Name", "Type"}, {{kId, QStringLiteral("Abfrage"), 5}, {qint64(17), QStringLiteral("adressen"), 1}}};
}

// Wraps the parts between the opening row (attribute 0) and the closing row (attribute 255) under
// kId. Empty strings become Null.
SystemRows queryRows(const QList<Part> &parts)
{
    SystemRows q{{"ObjectId", "Attribute", "Expression", "Flag", "Name1"}, {}};
    q.rows.append({kId, 0, QVariant(), 0, QVariant()});
    for (const Part &p : parts)
        q.rows.append({kId, p.attr, p.expr.isEmpty() ? QVariant() : QVariant(p.expr), p.flag,
                       p.name1.isEmpty() ? QVariant() : QVariant(p.name1)});
    // Were this row not filtered out by its ObjectId, the plan would gain a further output column.
    q.rows.append({kId + 1, 6, QStringLiteral("fremd.X"), 0, QVariant()}); // another query's part
    q.rows.append({kId, 255, QVariant(), QVariant(), QVariant()});
    return q;
}

// Passed to planSavedQuery as its source of column names. It knows one table and refuses others
// with an error text.
bool columns(const QString &table, QStringList *out, QString *error)
{
    if (table != QLatin1String("adressen")) {
        *error = "keine Tabelle";
        return false;
    }
    *out = {"Name", "Ort", "PLZ"};
    return true;
}
} // namespace

// The rows built by queryRows go through planSavedQuery, which either fills a QueryPlan or fails
// with a message. runnable then applies the plan to a small table in memory, so no database file
// is needed.
class TestAccessQuery : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private slots:
    void initTestCase()
    {
        // Test mode and a temporary settings folder keep the run away from the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
    }

    void runnable_data()
    {
        QTest::addColumn<QList<Part>>("parts");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("firstColumn"); // of the result, in order

        // Sorted by Ort descending: Köln twice, Dresden, Bremen, then Groß, whose Ort is Null.
        // Without DISTINCT both Müller rows stay.
        QTest::newRow("alias, ORDER BY DESC, Null last")
            << QList<Part>{{1, "", 1, ""}, {3, "", 0, ""}, {5, "", 0, "adressen"}, {6, "[adressen].[Name]", 0, "Kunde"},
                           {6, "adressen.Ort", 0, ""}, {11, "Ort", 0, "D"}}
            << QStringList{"Kunde", "Ort"} << QStringList{"Müller", "Müller", "Lübke", "Öztürk", "Groß"};
        // The star expands to the three columns that the callback lists, and five rows become
        // four.
        QTest::newRow("DISTINCT table.*, ORDER BY")
            << QList<Part>{{1, "", 1, ""}, {3, "", 2, ""}, {5, "", 0, "adressen"}, {6, "adressen.*", 0, ""},
                           {11, "[adressen].[Name]", 0, ""}}
            << QStringList{"Name", "Ort", "PLZ"} << QStringList{"Groß", "Lübke", "Müller", "Öztürk"};
        // There is no attribute 6 row here; flag 1 on attribute 3 alone brings in the columns.
        // Without a sort the rows keep the table's order.
        QTest::newRow("all fields flag")
            << QList<Part>{{1, "", 1, ""}, {3, "", 1, ""}, {5, "", 0, "adressen"}}
            << QStringList{"Name", "Ort", "PLZ"} << QStringList{"Müller", "Groß", "Lübke", "Müller", "Öztürk"};
    }

    void runnable()
    {
        QFETCH(QList<Part>, parts);
        QFETCH(QStringList, names);
        QFETCH(QStringList, firstColumn);
        QueryPlan plan;
        QString error;
        // The stored name is "Abfrage", so this also checks that the lookup ignores case.
        QVERIFY2(planSavedQuery("abfrage", objects(), queryRows(parts), columns, &plan, &error), qPrintable(error));
        QCOMPARE(plan.table, QStringLiteral("adressen"));
        QCOMPARE(plan.outputNames, names);
        // The first and fourth rows agree in every column, which is what DISTINCT needs to drop
        // one. Groß has a Null Ort for the sort test.
        const QList<QVariantList> table{{QString::fromUtf8("Müller"), QString::fromUtf8("Köln"), "50667"},
                                        {QString::fromUtf8("Groß"), QVariant(), "70173"},
                                        {QString::fromUtf8("Lübke"), QString::fromUtf8("Dresden"), "01067"},
                                        {QString::fromUtf8("Müller"), QString::fromUtf8("Köln"), "50667"},
                                        {QString::fromUtf8("Öztürk"), QString::fromUtf8("Bremen"), "28195"}};
        const QList<QVariantList> rows = applyQueryPlan(plan, {"Name", "Ort", "PLZ"}, table);
        QStringList got;
        for (const QVariantList &r : rows) {
            // Checked before first(), which must not be called on an empty row.
            QCOMPARE(r.size(), names.size());
            got.append(r.first().toString());
        }
        QCOMPARE(got, firstColumn); // DISTINCT drops the second Müller
    }

    void beyondUs_data()
    {
        QTest::addColumn<QList<Part>>("parts");
        // Each row below has one feature outside the planner's range and is otherwise close to a
        // plan that would run, so the refusal can be put down to that feature.
        QTest::newRow("WHERE") << QList<Part>{{1, "", 1, ""}, {5, "", 0, "adressen"}, {6, "Name", 0, ""},
                                              {8, "(((adressen.Ort)=\"Köln\"))", 0, ""}};
        QTest::newRow("join") << QList<Part>{{1, "", 1, ""}, {5, "", 0, "adressen"}, {5, "", 0, "orte"},
                                             {6, "Name", 0, ""}, {7, "adressen.Ort = orte.Ort", 1, "adressen"}};
        QTest::newRow("update") << QList<Part>{{1, "", 4, ""}, {5, "", 0, "adressen"}, {6, "Name", 0, ""}};
        QTest::newRow("TOP") << QList<Part>{{1, "", 1, ""}, {3, "", 16, ""}, {5, "", 0, "adressen"}, {6, "Name", 0, ""}};
        QTest::newRow("expression") << QList<Part>{{1, "", 1, ""}, {5, "", 0, "adressen"}, {6, "Max(adressen.PLZ)", 0, "m"}};
        // The column callback lists Name, Ort and PLZ, so Strasse cannot be resolved.
        QTest::newRow("unknown column") << QList<Part>{{1, "", 1, ""}, {5, "", 0, "adressen"}, {6, "Strasse", 0, ""}};
        // An attribute 5 row with an expression is a source made of SQL rather than a named table.
        QTest::newRow("sub-query source") << QList<Part>{{1, "", 1, ""}, {5, "SELECT * FROM x", 0, "q"}, {6, "Name", 0, ""}};
        QTest::newRow("no table") << QList<Part>{{1, "", 1, ""}, {6, "Name", 0, ""}};
    }

    void beyondUs()
    {
        QFETCH(QList<Part>, parts);
        QueryPlan plan;
        QString error;
        QVERIFY(!planSavedQuery("Abfrage", objects(), queryRows(parts), columns, &plan, &error));
        // The message has to name the query, so that the user can tell which one was refused.
        QVERIFY(error.contains("Abfrage"));
    }

    void unknownQuery()
    {
        QueryPlan plan;
        QString error;
        // "adressen" does exist among the objects, but with type 1, so the lookup must go by type
        // as well as name.
        QVERIFY(!planSavedQuery("adressen", objects(), queryRows({}), columns, &plan, &error)); // a table, not a query
        QVERIFY(error.contains("nicht vorhanden"));
    }
};

QTEST_GUILESS_MAIN(TestAccessQuery)
#include "tst_accessquery.moc"
