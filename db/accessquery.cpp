// SPDX-License-Identifier: GPL-2.0-or-later
// Saved select queries of an Access database, from the rows of its system
// tables MSysObjects and MSysQueries: which ones we can run, and running them
// over the rows of their one table.
#include "dao_internal.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace dao::detail {

// Turns a saved Access query into a plan and runs it over rows already in memory. planSavedQuery()
// finds the query's id, collects the rows stored under it and refuses what goes beyond columns,
// aliases, DISTINCT and ORDER BY on one table. applyQueryPlan() then sorts, picks columns and
// drops duplicates, relying on the column names checked before. columnOf() reduces a reference to
// its bare column name and returns an empty string for other expressions.
QString columnOf(const QString &expr)
{
    // "[Kunden].[Name 1]" gives "Name 1" and "Kunden.Ort" gives "Ort"; "Left([Ort],3)" doesn't
    // match. The table part is dropped unchecked.
    static const QRegularExpression ref(
        QStringLiteral(R"(^\s*(?:(?:\[[^\]]+\]|[A-Za-z_0-9äöüÄÖÜß]+)\.)?(?:\[([^\]]+)\]|([A-Za-z_0-9äöüÄÖÜß]+))\s*$)"));
    const auto m = ref.match(expr);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

bool planSavedQuery(const QString &name, const SystemRows &objects, const SystemRows &queries,
                const std::function<bool(const QString &, QStringList *, QString *)> &columnsOf, QueryPlan *plan,
                QString *error)
{
    // The plan must come in fresh: its lists are appended to, and after a failure it stays partly
    // filled.
    const QString unsupported =
        QStringLiteral("Die gespeicherte Abfrage \"%1\" kann nicht ausgeführt werden: nur einfache "
                       "Auswahlabfragen über eine Tabelle werden unterstützt.").arg(name);
    const int oId = objects.names.indexOf(QStringLiteral("Id")), oName = objects.names.indexOf(QStringLiteral("Name")),
              oType = objects.names.indexOf(QStringLiteral("Type"));
    const int qAttr = queries.names.indexOf(QStringLiteral("Attribute")),
              qExpr = queries.names.indexOf(QStringLiteral("Expression")),
              qFlag = queries.names.indexOf(QStringLiteral("Flag")),
              qName1 = queries.names.indexOf(QStringLiteral("Name1")),
              qObj = queries.names.indexOf(QStringLiteral("ObjectId"));
    if (oId < 0 || oName < 0 || oType < 0 || qAttr < 0 || qExpr < 0 || qFlag < 0 || qName1 < 0 || qObj < 0) {
        *error = QStringLiteral("Die Abfragen der Datenbank sind nicht lesbar.");
        return false;
    }
    qint64 id = 0;
    bool found = false;
    // The search runs on after a hit, so with several matching rows the last one gives the id.
    for (const QVariantList &r : std::as_const(objects.rows))
        if (r.value(oType).toInt() == 5 && r.value(oName).toString().compare(name, Qt::CaseInsensitive) == 0) {
            id = r.value(oId).toLongLong();
            found = true;
        }
    if (!found) {
        *error = QStringLiteral("Die Abfrage \"%1\" ist in der Datenbank nicht vorhanden.").arg(name);
        return false;
    }
    QStringList tables, exprs, aliases;
    bool star = false;
    for (const QVariantList &r : std::as_const(queries.rows)) {
        // The rows of different queries share one system table; ObjectId picks out those of this
        // query.
        if (r.value(qObj).toLongLong() != id)
            continue;
        const int attr = r.value(qAttr).toInt();
        const int flag = r.value(qFlag).toInt();
        const QString expr = r.value(qExpr).toString();
        switch (attr) {
        case 0: case 255: break; // start and end marks
        case 1:
            if (flag != 1) { // not a select query
                *error = unsupported;
                return false;
            }
            break;
        case 3: // 1 all fields, 2 DISTINCT, 4 owner access; more (TOP ...) is not ours
            // A flag of 3 passes and sets both star and distinct; 16 leaves a bit outside the mask
            // and is refused.
            if (flag & ~(1 | 2 | 4)) {
                *error = unsupported;
                return false;
            }
            star = flag & 1;
            plan->distinct = flag & 2;
            break;
        case 5:
            if (!expr.isEmpty()) { // a sub-query as source
                *error = unsupported;
                return false;
            }
            tables.append(r.value(qName1).toString());
            break;
        case 6:
            // Appended in pairs, so that an alias, even an empty one, has the index of its
            // expression.
            exprs.append(expr);
            aliases.append(r.value(qName1).toString());
            break;
        case 11: {
            const QString col = columnOf(expr);
            if (col.isEmpty()) {
                *error = unsupported;
                return false;
            }
            // Sort keys apply in the order these rows are read. A Name1 starting with "D" or "d"
            // means descending, anything else ascending.
            plan->order.append({col, r.value(qName1).toString().startsWith(QLatin1Char('D'), Qt::CaseInsensitive)});
            break;
        }
        // Refused and not skipped: without its WHERE, a query would return rows it is meant to
        // leave out.
        default: // parameters, joins, WHERE, GROUP BY, HAVING
            *error = unsupported;
            return false;
        }
    }
    if (tables.size() != 1) {
        *error = unsupported;
        return false;
    }
    plan->table = tables.first();
    QStringList columns;
    if (!columnsOf(plan->table, &columns, error))
        return false;
    // outputNames and sourceColumns must match index by index. The table's columns lead the names
    // here and are put before the sources after the loop: columns A and B plus "B" with alias X
    // give the names A, B, X and the sources A, B, B.
    if (star) {
        plan->outputNames = columns;
    }
    for (int i = 0; i < exprs.size(); ++i) {
        if (exprs.at(i).trimmed().endsWith(QLatin1String(".*")) || exprs.at(i).trimmed() == QLatin1String("*")) {
            plan->sourceColumns += columns;
            plan->outputNames += columns;
            continue;
        }
        const QString col = columnOf(exprs.at(i));
        // The column must exist in the table, so a bare number, which columnOf() lets through, is
        // normally refused here.
        if (col.isEmpty() || !columns.contains(col, Qt::CaseInsensitive)) {
            *error = unsupported;
            return false;
        }
        plan->sourceColumns.append(col);
        plan->outputNames.append(aliases.at(i).isEmpty() ? col : aliases.at(i));
    }
    if (star)
        plan->sourceColumns = columns + plan->sourceColumns;
    // A sort column needn't be among the output columns, but it must exist in the table, or
    // applyQueryPlan() would find no position for it.
    for (const auto &o : std::as_const(plan->order))
        if (!columns.contains(o.first, Qt::CaseInsensitive)) {
            *error = unsupported;
            return false;
        }
    if (plan->outputNames.isEmpty()) {
        *error = unsupported;
        return false;
    }
    return true;
}

QList<QVariantList> applyQueryPlan(const QueryPlan &plan, const QStringList &names, QList<QVariantList> tableRows)
{
    // An unknown name gives -1, for which QList::value() returns an empty variant; names from
    // planSavedQuery() have been checked.
    auto col = [&](const QString &c) {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(c, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    QList<QPair<int, bool>> keys;
    for (const auto &o : std::as_const(plan.order))
        keys.append({col(o.first), o.second});
    if (!keys.isEmpty()) {
        // Sorted before columns are picked, as a key may not be in the output. The stable sort
        // keeps rows with equal keys in table order.
        std::stable_sort(tableRows.begin(), tableRows.end(), [&](const QVariantList &a, const QVariantList &b) {
            for (const auto &[c, desc] : keys) {
                // With x null and y 3, x comes first when ascending and last when descending.
                const QVariant x = a.value(c), y = b.value(c);
                // Null sorts first, as in Access.
                if (x.isNull() != y.isNull())
                    return desc ? y.isNull() : x.isNull();
                const auto cmp = QVariant::compare(x, y);
                if (cmp == QPartialOrdering::Less)
                    return !desc;
                if (cmp == QPartialOrdering::Greater)
                    return desc;
            }
            return false;
        });
    }
    QList<int> take;
    for (const QString &c : std::as_const(plan.sourceColumns))
        take.append(col(c));
    QList<QVariantList> rows;
    rows.reserve(tableRows.size());
    QSet<QString> seen;
    for (QVariantList &r : tableRows) {
        QVariantList out;
        out.reserve(take.size());
        for (int c : std::as_const(take))
            out.append(r.value(c));
        r = QVariantList(); // hold the table only once
        if (plan.distinct) {
            // The mark after each value keeps "ab", "c" apart from "a", "bc", and null has its own
            // sign so it differs from empty text. The first of several equal rows stays, so the
            // sort order holds.
            QString key;
            for (const QVariant &v : std::as_const(out))
                key += (v.isNull() ? QStringLiteral("\x01") : v.toString()) + QChar(0x1F);
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        rows.append(std::move(out));
    }
    return rows;
}

} // namespace dao::detail
