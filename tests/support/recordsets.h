// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading a recordset back in tests: its values as text, and the check that the
// printing read (forward only) gives what the snapshot gives.
#include "dataaccess.h"

#include <QStringList>
#include <QVariant>
#include <QtTest>

namespace support {

inline QString valueText(const QVariant &v) { return v.isNull() ? QStringLiteral("<Null>") : v.toString(); }

// Every value of every record, in order, as one text.
inline QStringList walk(dao::Recordset &rs)
{
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.fieldNames().size(); ++i)
            row.append(valueText(rs.value(i)));
        out.append(row.join(QLatin1Char('|')));
    }
    return out;
}

// The printing read gives what the snapshot gives, and its count before any record is read.
inline void compareForwardOnly(dao::Database &db, const QString &table)
{
    QString error;
    auto snap = db.OpenRecordset(table, &error);
    QVERIFY2(snap, qPrintable(error));
    auto fwd = db.OpenForwardOnly(table, &error);
    QVERIFY2(fwd, qPrintable(error));
    QCOMPARE(fwd->fieldNames(), snap->fieldNames());
    QCOMPARE(fwd->RecordCount(), snap->RecordCount());
    QCOMPARE(fwd->Bof(), snap->Bof());
    const QStringList rows = walk(*snap);
    QCOMPARE(walk(*fwd), rows);
    QVERIFY(fwd->failure().isEmpty());
    // Walked again from the first, and the last is the last.
    fwd->MoveFirst();
    QCOMPARE(walk(*fwd), rows);
    fwd->MoveLast();
    if (!rows.isEmpty()) {
        QVERIFY(!fwd->Eof());
        QCOMPARE(fwd->position(), rows.size() - 1);
        QCOMPARE(valueText(fwd->value(0)), rows.last().section(QLatin1Char('|'), 0, 0));
    }
}

} // namespace support
