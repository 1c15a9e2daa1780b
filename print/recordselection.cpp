// SPDX-License-Identifier: GPL-2.0-or-later
#include "recordselection.h"

#include "dataaccess.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns a typed choice of records into sorted, separate ranges and, together with a table, into a
// plan of labels per record. RecordSelection::parse builds the ranges; contains and reachesBeyond
// depend on their order. planRecords tests each record number against them, reads the copies field
// if one is named, and gathers equal neighbours into runs. The remaining functions word the plan
// for the user. The value here stands for the missing end of a range such as "30-".
constexpr qint64 kOpenEnd = std::numeric_limits<qint64>::max();
// Record numbers past this are no table's; they keep the arithmetic safe.
constexpr qint64 kLargestNumber = 999'999'999'999;
constexpr int kMaxText = 4000;
// Refused records beyond this many are counted but not listed by number.
constexpr int kNamedRefusals = 10;

QString example() { return QStringLiteral(" (Beispiel: 1-20; 25; 30-)"); }

} // namespace

std::optional<RecordSelection> RecordSelection::parse(const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<RecordSelection> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (text.size() > kMaxText)
        return fail(QStringLiteral("Die Angabe der Datensätze ist zu lang."));

    // Either end may be missing: "-5" means 1 to 5, "30-" means 30 to the end of the table.
    static const QRegularExpression rangeRe(QStringLiteral("^(\\d*)\\s*-\\s*(\\d*)$"));
    static const QRegularExpression numberRe(QStringLiteral("^\\d+$"));
    RecordSelection sel;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[;,]")));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        // Empty parts are passed over, so "1;;2" and a trailing separator are accepted.
        if (part.isEmpty())
            continue;
        QString firstText, lastText;
        if (numberRe.match(part).hasMatch()) {
            // A single number is a range with equal ends: "25" becomes 25 to 25.
            firstText = lastText = part;
        } else if (const auto m = rangeRe.match(part); m.hasMatch() && part != u"-") {
            firstText = m.captured(1);
            lastText = m.captured(2);
        } else {
            return fail(QStringLiteral("\"%1\" ist keine gültige Angabe von Datensätzen").arg(part) + example()
                        + QLatin1Char('.'));
        }
        const auto number = [](const QString &s, qint64 missing, bool *ok) {
            if (s.isEmpty()) {
                *ok = true;
                return missing;
            }
            // toLongLong clears ok on overflow, so overlong digits and numbers above the limit end
            // in the same refusal.
            const qint64 n = s.toLongLong(ok);
            *ok = *ok && n <= kLargestNumber;
            return n;
        };
        bool ok1 = false, ok2 = false;
        const qint64 first = number(firstText, 1, &ok1);
        const qint64 last = number(lastText, kOpenEnd, &ok2);
        // Tested before the range checks, because an overflowed number comes back as 0 and would
        // otherwise be reported as below 1.
        if (!ok1 || !ok2)
            return fail(QStringLiteral("In \"%1\" ist eine Nummer zu groß.").arg(part));
        if (first < 1 || last < 1)
            return fail(QStringLiteral("Die Datensätze sind ab 1 gezählt: \"%1\" ist nicht zulässig.").arg(part));
        if (first > last)
            return fail(QStringLiteral("Der Bereich \"%1\" ist rückwärts: die erste Nummer muss kleiner oder "
                                       "gleich der zweiten sein.")
                            .arg(part));
        sel.m_ranges.append({first, last});
    }

    // Overlapping and touching ranges become one: each record prints once.
    std::sort(sel.m_ranges.begin(), sel.m_ranges.end(),
              [](const Range &a, const Range &b) { return a.first < b.first; });
    QList<Range> merged;
    for (const Range &r : sel.m_ranges) {
        // The 1 joins touching ranges: 1-20 and 21-25 become 1-25, while 22-25 would stay apart.
        // It is left out for an open end, where adding it would overflow qint64.
        if (!merged.isEmpty() && r.first <= merged.last().last + (merged.last().last == kOpenEnd ? 0 : 1))
            merged.last().last = std::max(merged.last().last, r.last);
        else
            merged.append(r);
    }
    sel.m_ranges = merged;
    return sel;
}

bool RecordSelection::contains(qint64 record) const
{
    if (isAll())
        return record >= 1;
    // The first range that ends at or after the record.
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), record,
                                     [](const Range &r, qint64 n) { return r.last < n; });
    // With 1-20 and 30-40, record 25 finds 30-40, which starts too late, so the answer is false.
    // The binary search needs the sorted, separate ranges that parse leaves.
    return it != m_ranges.end() && it->first <= record;
}

bool RecordSelection::reachesBeyond(qint64 records) const
{
    // Must come first: last() below needs at least one range.
    if (isAll())
        return false;
    const Range &last = m_ranges.last();
    // For a table of 25 records, "1-30" and "30-" reach beyond the end, "1-" does not, since an
    // open end simply stops with the table.
    return last.first > records || (last.last != kOpenEnd && last.last > records);
}

// Separates two outcomes: 0 means the record prints nothing, nullopt means the value is no valid
// number of copies and is reported.
std::optional<qint64> copiesFromValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    double d = 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return std::nullopt;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        d = value.toDouble();
        break;
    default: {
        QString s = value.toString().trimmed();
        if (s.isEmpty())
            return 0; // an empty cell is a Null
        // Text with a decimal comma is read as well: "3,0" gives 3, while "2,5" is refused below
        // as not whole.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        d = QLocale::c().toDouble(s, &ok);
        if (!ok)
            return std::nullopt;
    }
    }
    if (!std::isfinite(d) || d < 0 || d != std::floor(d) || d > double(kMaxCopiesPerRecord))
        return std::nullopt;
    return qint64(d);
}

bool hasField(const dao::Recordset &rs, const QString &field)
{
    return rs.column(field) >= 0;
}

// Reads the table from the start only if a copies field is named; the caller checks beforehand
// with hasField that it exists.
RecordPlan planRecords(dao::Recordset &rs, const RecordSelection &selection, const QString &copiesField)
{
    RecordPlan plan;
    plan.records = rs.RecordCount();
    plan.beyondEnd = selection.reachesBeyond(plan.records);
    if (plan.records == 0)
        return plan;
    // Without a copies field the plan needs no values: the records are not read.
    const bool walk = !copiesField.isEmpty();
    if (walk)
        rs.MoveFirst();
    for (qint64 n = 1; n <= plan.records; ++n) {
        // Moves for unselected records too, before the test below, so the current row stays record
        // n.
        if (walk && n > 1)
            rs.MoveNext();
        if (!selection.contains(n))
            continue;
        // Counts every selected record, including those with 0 copies or a refused value.
        ++plan.chosen;
        qint64 copies = 1;
        if (walk) {
            const QVariant v = rs.value(copiesField);
            const std::optional<qint64> c = copiesFromValue(v);
            if (!c) {
                // The counter rises for each refusal, but only the first kNamedRefusals are
                // described.
                if (++plan.refusedCount <= kNamedRefusals) {
                    QString shown = v.toString();
                    if (shown.size() > 20)
                        shown = shown.left(20) + QStringLiteral("…");
                    plan.refused << QStringLiteral("Datensatz %1 (\"%2\")").arg(n).arg(shown);
                }
                continue;
            }
            copies = *c;
        }
        if (copies > 0) {
            // Records 4, 5 and 6 with 2 copies each share one entry and add 6 labels. A gap in the
            // numbers or another count starts a new entry, so a long uniform range stays a single
            // one.
            if (!plan.entries.isEmpty() && plan.entries.last().copies == copies
                && plan.entries.last().record + plan.entries.last().records == n)
                ++plan.entries.last().records;
            else
                plan.entries.append({n, copies});
            plan.labels += copies;
        }
    }
    // Back to the first record, because runPrintJob goes on with the same recordset and only steps
    // forward.
    if (walk)
        rs.MoveFirst();
    return plan;
}

// An empty result means no record was refused; runPrintJob then shows no message.
QString refusedCopiesMessage(const RecordPlan &plan, const QString &copiesField)
{
    if (plan.refusedCount == 0)
        return {};
    QString text = QStringLiteral("Anzahl aus Feld \"%1\": %2 ohne gültige Anzahl (eine ganze Zahl von 0 bis %3) "
                                  "und nicht gedruckt:\r\n")
                       .arg(copiesField)
                       .arg(plan.refusedCount == 1 ? QStringLiteral("ein Datensatz ist")
                                                   : QStringLiteral("%1 Datensätze sind").arg(plan.refusedCount))
                       .arg(kMaxCopiesPerRecord);
    text += plan.refused.join(QStringLiteral(", "));
    // With 13 refusals, ten are listed and " und 3 weitere" is added.
    if (plan.refusedCount > plan.refused.size())
        text += QStringLiteral(" und %1 weitere").arg(plan.refusedCount - plan.refused.size());
    return text;
}

// runPrintJob passes the labels it has drawn, not plan.labels, so the note reports the finished
// job.
QString beyondEndNote(const RecordPlan &plan, qint64 labelsPrinted)
{
    return QStringLiteral("Die Tabelle hat %1 Datensätze; die Nummern darüber sind übergangen.\r\n"
                          "Gedruckt: %2 Label.")
        .arg(plan.records)
        .arg(labelsPrinted);
}

// Ten chosen records out of 50 with 3 copies each read "30 Label aus 10 von 50 Datensätzen"; the
// two additions appear only when they apply.
QString recordPlanLine(const RecordPlan &plan)
{
    QString line = QStringLiteral("%1 Label aus %2 von %3 Datensätzen").arg(plan.labels).arg(plan.chosen).arg(plan.records);
    if (plan.beyondEnd)
        line += QStringLiteral("; Nummern über %1 entfallen").arg(plan.records);
    if (plan.refusedCount > 0)
        line += QStringLiteral("; %1 ohne gültige Anzahl").arg(plan.refusedCount);
    return line;
}
