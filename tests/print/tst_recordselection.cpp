// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing records by number ranges, and the labels per record a field gives.
#include "recordselection.h"

#include <QTest>

// Checks two things without a GUI: how a typed text of number ranges becomes a selection of
// records, and how a QVariant becomes a number of copies. Each test slot runs once per row of its
// _data partner, and the rows share no state. The selection is judged only through contains() and
// reachesBeyond(), so its inner form may change freely.
class TestRecordSelection : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chosen");  // of records 1..12, or the error's telling words
        QTest::addColumn<bool>("beyond");     // names numbers past 12

        QTest::newRow("empty: all") << "" << "1,2,3,4,5,6,7,8,9,10,11,12" << false;
        QTest::newRow("only separators: all") << " ; , " << "1,2,3,4,5,6,7,8,9,10,11,12" << false;
        QTest::newRow("ranges and single") << "1-3; 5" << "1,2,3,5" << false;
        // A missing upper number alone does not count as reaching beyond. "13-" below does,
        // because its start already lies past record 12.
        QTest::newRow("open end") << "10-" << "10,11,12" << false;
        QTest::newRow("open start") << " - 2" << "1,2" << false;
        QTest::newRow("overlapping, out of order") << "6-8; 1-2, 2-3; 7" << "1,2,3,6,7,8" << false;
        QTest::newRow("past the end") << "11-14" << "11,12" << true;
        QTest::newRow("open end past the end") << "13-" << "" << true;
        QTest::newRow("single past the end") << "2; 40" << "2" << true;
        // For the error rows parse() returns before it looks at the last column, so their false
        // carries no meaning.
        QTest::newRow("reversed") << "7-5" << "error:rückwärts" << false;
        QTest::newRow("zero") << "0-3" << "error:ab 1" << false;
        QTest::newRow("letters") << "1-3; abc" << "error:\"abc\" ist keine gültige" << false;
        QTest::newRow("two dashes") << "1-2-3" << "error:keine gültige" << false;
        QTest::newRow("dash alone") << "-" << "error:keine gültige" << false;
        QTest::newRow("blank inside") << "1 2" << "error:keine gültige" << false;
        // The leading dash could pass for an open start, but the second dash makes the text
        // invalid.
        QTest::newRow("negative") << "-3-4" << "error:keine gültige" << false;
        QTest::newRow("number too large") << "99999999999999999999" << "error:zu groß" << false;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, chosen);
        QFETCH(bool, beyond);
        QString error;
        const std::optional<RecordSelection> sel = RecordSelection::parse(text, &error);
        if (chosen.startsWith("error:")) {
            QVERIFY(!sel);
            // mid(6) cuts off the six characters of "error:"; the rest need only occur somewhere
            // in the message.
            QVERIFY2(error.contains(chosen.mid(6)), qPrintable(error));
            return;
        }
        QVERIFY2(sel, qPrintable(error));
        QStringList in;
        for (int n = 1; n <= 12; ++n)
            if (sel->contains(n))
                in << QString::number(n);
        QCOMPARE(in.join(','), chosen);
        // Records count from 1, so 0 stays out even when an empty text chooses everything.
        QVERIFY(!sel->contains(0));
        QCOMPARE(sel->reachesBeyond(12), beyond);
    }

    void copiesFromValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("copies"); // -1: refused

        QTest::newRow("Null") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("3.0 as double") << QVariant(3.0) << 3;
        QTest::newRow("text 3 with blanks") << QVariant(" 3 ") << 3;
        // A decimal comma must be understood although no default locale is set here.
        QTest::newRow("text 2,0") << QVariant("2,0") << 2;
        QTest::newRow("empty text") << QVariant("") << 0;
        QTest::newRow("fraction") << QVariant(2.5) << -1;
        QTest::newRow("negative") << QVariant(-1) << -1;
        QTest::newRow("negative text") << QVariant("-2") << -1;
        QTest::newRow("words") << QVariant("drei") << -1;
        QTest::newRow("above the limit") << QVariant(10000) << -1;
        // QVariant would convert true to 1, so booleans need a refusal of their own.
        QTest::newRow("boolean") << QVariant(true) << -1;
    }

    void copiesFromValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, copies);
        // The leading :: is needed because this slot has the same name and hides the free
        // function.
        const std::optional<qint64> c = ::copiesFromValue(value);
        // 0 is a valid result and must differ from a refusal, which is an empty optional.
        QCOMPARE(c.has_value(), copies >= 0);
        if (c)
            QCOMPARE(*c, qint64(copies));
    }
};

QTEST_GUILESS_MAIN(TestRecordSelection)
#include "tst_recordselection.moc"
