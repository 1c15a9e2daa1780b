// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which records of a linked table a print job prints, and how many labels each.
// The choice is typed as ranges of record numbers ("1-20; 25; 30-"), counted
// from 1 in table order; the labels per record may come from a field.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace dao { class Recordset; }

class RecordSelection {
public:
    RecordSelection() = default; // every record

    // Empty text: every record. Ranges are separated by ";" or ","; "a-b",
    // "a", "a-" (to the end) and "-b" (from the first). nullopt with a German
    // reason in *error for a reversed or malformed range or a number below 1.
    static std::optional<RecordSelection> parse(const QString &text, QString *error = nullptr);

    bool isAll() const { return m_ranges.isEmpty(); }
    bool contains(qint64 record) const;
    // Whether a number beyond the last of `records` is named.
    bool reachesBeyond(qint64 records) const;

private:
    struct Range { qint64 first, last; };
    QList<Range> m_ranges; // sorted, merged; an open end is the largest number
};

// Labels for one record from the "Anzahl aus Feld" value: 0 or Null give none;
// nullopt for a negative value, one that is no whole number, or above kMaxCopiesPerRecord.
constexpr qint64 kMaxCopiesPerRecord = 9999;
std::optional<qint64> copiesFromValue(const QVariant &value);

// What a job over a linked table will print.
struct RecordPlan {
    // A run of records in a row with the same labels each: a table of any size
    // printed whole takes one.
    struct Entry {
        qint64 record; // the first, from 1, in table order
        qint64 copies; // at least 1
        qint64 records = 1;
    };
    QList<Entry> entries;
    qint64 records = 0;     // records in the table
    qint64 chosen = 0;      // records the selection takes from the table
    qint64 labels = 0;      // labels in all
    bool beyondEnd = false; // the selection names numbers past the last record
    qint64 refusedCount = 0;
    QStringList refused;    // the first refused records, "Datensatz 4 (abc)"
};

// Walks the records once when it needs the copies field's values and leaves
// them at the first record. copiesField empty:
// one label per chosen record; the field must exist (see hasField).
RecordPlan planRecords(dao::Recordset &rs, const RecordSelection &selection, const QString &copiesField);
bool hasField(const dao::Recordset &rs, const QString &field);

// The one message of a job about records skipped for their quantity; empty when none.
QString refusedCopiesMessage(const RecordPlan &plan, const QString &copiesField);
// The note after a job whose selection went past the table's end.
QString beyondEndNote(const RecordPlan &plan, qint64 labelsPrinted);
// The print dialog's line: how many labels the choice prints.
QString recordPlanLine(const RecordPlan &plan);
