// SPDX-License-Identifier: GPL-2.0-or-later
// The text block's placeholders and its layout: lines that close up, join,
// wrap and shrink, and lines left out whole when nothing else helps.
#include "placeholders.h"
#include "textblock.h"

#include <QLocale>
#include <QTest>

namespace {

// 2 mm per character and 4 mm per line at 10 pt, in proportion to the size.
TextBlockMeasure fixedMeasure()
{
    TextBlockMeasure m;
    // Widths depend on the character count alone, not on installed fonts, so the expected layouts
    // can be worked out by hand.
    m.width = [](const QString &s, float pt) { return s.size() * 0.2 * pt; };
    m.lineHeight = [](float pt) { return 0.4 * pt; };
    return m;
}

// The bar shows where one line ends, so a test can tell a wrapped line from a joined one. No lines
// and a single empty line both give an empty string.
QString joined(const TextBlockLayout &l)
{
    QStringList out;
    for (const TextBlockLine &line : l.lines)
        out << line.text;
    return out.join(u'|');
}

} // namespace

// Tests the two steps of a text block apart from each other: fillLines() puts values into the
// placeholders, and layoutTextBlock() places finished lines in a box. Neither step needs a printer
// or a real font here, since values come from lambdas and sizes from fixedMeasure().
class TestTextBlock : public QObject {
    Q_OBJECT

private slots:
    // The expected dates in fill(), such as 03.01.2027, are in the German form and depend on this
    // default.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void fill_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // "<weg>": the line is dropped
        QTest::newRow("joined") << "{Vorname} {Name}" << "Anna Muster";
        QTest::newRow("no first name") << "{Leer} {Name}" << "Muster";
        QTest::newRow("empty field") << "{Leer}" << "<weg>";
        QTest::newRow("blank field") << "{Blank}" << "<weg>";
        // Once the fields are empty only brackets, a comma and a dash remain, which is not enough
        // to keep the line.
        QTest::newRow("only punctuation") << "({Leer}), {Blank} -" << "<weg>";
        QTest::newRow("text beside empty field") << "Firma: {Leer}" << "Firma:";
        // A line typed empty is a wanted gap and stays, unlike a line that became empty through
        // its fields.
        QTest::newRow("typed empty") << "" << "";
        QTest::newRow("number padded") << "Nr. {#0000}" << "Nr. 0042";
        QTest::newRow("number") << "{#}" << "42";
        QTest::newRow("braces") << "{{Name}} }}x" << "{Name} }x";
        QTest::newRow("unknown kept") << "{!Foo} {#x} {}" << "{!Foo} {#x} {}";
        QTest::newRow("unclosed") << "a {Name" << "a {Name";
        QTest::newRow("date") << "{!Datum}" << "03.01.2027";
        // The name is matched whatever its case, and the offset counts days: 3 January plus 30 is
        // 2 February.
        QTest::newRow("date later") << "{!datum+30}" << "02.02.2027";
        QTest::newRow("date earlier") << "{!Datum-3}" << "31.12.2026";
        QTest::newRow("asked") << "Los {?Losnummer}" << "Los A-7";
        // QMap::value() gives an empty string for a missing key, so this field acts like an empty
        // one and is not kept as typed.
        QTest::newRow("unknown field") << "{Fehlt}" << "<weg>";
    }
    void fill()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const QMap<QString, QString> record{{"Vorname", "Anna"}, {"Name", "Muster"}, {"Leer", ""}, {"Blank", "  "}};
        placeholders::Values v;
        v.field = [&](const QString &f) { return record.value(f); };
        v.ask = [](const QString &prompt) { return prompt == u"Losnummer" ? QStringLiteral("A-7") : QString(); };
        v.number = 42;
        v.today = QDate(2027, 1, 3);
        const QStringList out = placeholders::fillLines({line}, v);
        // An empty list means the line was dropped, while a list with one empty line joins to "",
        // so the two cases stay apart.
        QCOMPARE(out.isEmpty() ? QStringLiteral("<weg>") : out.join(u'|'), expected);
    }

    void unknownPlaceholdersReportedOnce()
    {
        // The result follows the order of first appearance. Plain fields such as {Name} and
        // doubled braces are not reported, but a brace left open is.
        QCOMPARE(placeholders::unknownIn({"{!Foo} {Name} {#x}", "{?} {!Foo}", "{{ok}} {"}),
                 QStringList({"{!Foo}", "{#x}", "{?}", "{"}));
    }

    void askedOncePerPlaceholder()
    {
        int asked = 0;
        placeholders::Values v;
        // The answer is the counter itself, so "1 2" shows both the order of the questions and
        // that none was repeated. No field function is set, and {Leer} must still drop its line.
        v.ask = [&](const QString &) { return QString::number(++asked); };
        QCOMPARE(placeholders::fillLines({"{?A} {?B}", "{Leer}"}, v), QStringList{"1 2"});
        QCOMPARE(asked, 2);
    }

    void layout_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<float>("size");
        QTest::addColumn<int>("leftOut");
        const QStringList address{"Anna Muster", "Hauptstr. 1", "12345 Ort"};
        QTest::newRow("fits") << address << 50.f << 20.f << true << true << "Anna Muster|Hauptstr. 1|12345 Ort"
                              << 10.f << 0;
        // At 10 pt "aaaa bbbb" takes 9 x 2 = 18 mm and fits into 20; all 14 characters would take
        // 28.
        QTest::newRow("wraps between words")
            << QStringList{"aaaa bbbb cccc"} << 20.f << 20.f << true << false << "aaaa bbbb|cccc" << 10.f << 0;
        // 30 characters take 60 mm at 10 pt and 48 at 8 pt. The exact limit would be 8.33 pt, but
        // the size expected is 8.
        QTest::newRow("shrinks into the width")
            << QStringList{QString(30, u'x')} << 50.f << 20.f << false << true << QString(30, u'x') << 8.f << 0;
        // Three lines at 8 pt are 3 x 3.2 = 9.6 mm high, just under the 10 allowed.
        QTest::newRow("shrinks into the height")
            << address << 50.f << 10.f << true << true << "Anna Muster|Hauptstr. 1|12345 Ort" << 8.f << 0;
        // Even at 7 pt the 40 characters need 56 mm. The other lines stay at 7 pt, although they
        // would fit at 10 once the long one is gone.
        QTest::newRow("too wide at the minimum: left out whole")
            << QStringList{"kurz", QString(40, u'x'), "auch"} << 50.f << 20.f << true << true << "kurz|auch"
            << 7.f << 1;
        QTest::newRow("too many lines: the bottom ones left out")
            << QStringList{"a", "b", "c", "d", "e", "f"} << 50.f << 12.f << true << false << "a|b|c" << 10.f << 3;
        // The second line would wrap into two, making 12 mm in a box of 8. It counts as one line
        // left out, because the count is of lines given and not of wrapped pieces.
        QTest::newRow("a wrapped line that does not fit goes whole")
            << QStringList{"eins", "zwei drei vier"} << 20.f << 8.f << true << false << "eins" << 10.f << 1;
        QTest::newRow("no wrap: too wide")
            << QStringList{"aaaa bbbb cccc"} << 20.f << 20.f << false << false << "" << 10.f << 1;
    }
    void layout()
    {
        QFETCH(QStringList, lines);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(bool, wrap);
        QFETCH(bool, shrink);
        TextBlockObject b;
        b.Width = width;
        b.Height = height;
        b.Wrap = wrap;
        b.Shrink = shrink;
        b.MinSize = 7;
        const TextBlockLayout l = layoutTextBlock(b, lines, fixedMeasure());
        QTEST(joined(l), "expected");
        QTEST(l.fontSize, "size");
        QTEST(l.linesLeftOut, "leftOut");
        for (const TextBlockLine &line : l.lines) {
            // The small tolerance absorbs rounding, as sizes are float and positions are compared
            // as double.
            QVERIFY(line.x >= 0 && line.x + line.width <= width + 1e-9);
            QVERIFY(line.y >= 0 && line.y + 0.4 * l.fontSize <= height + 1e-9);
        }
    }

    void alignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("valign");
        QTest::addColumn<double>("x");  // of the line "ab" (4 mm) in a 20 mm box
        QTest::addColumn<double>("y");  // of the first of two lines (8 mm) in a 20 mm box
        QTest::newRow("left top") << 0 << 0 << 0.0 << 0.0;
        // The two codes differ in meaning: 1 is right but middle, 2 is centred but bottom. Here x
        // = 20 - 4 = 16 and y = (20 - 8) / 2 = 6.
        QTest::newRow("right middle") << 1 << 1 << 16.0 << 6.0;
        QTest::newRow("centred bottom") << 2 << 2 << 8.0 << 12.0;
    }
    void alignment()
    {
        TextBlockObject b;
        b.Width = 20;
        b.Height = 20;
        QFETCH(int, align);
        QFETCH(int, valign);
        b.Alignment = std::int16_t(align);
        b.VAlign = std::int16_t(valign);
        const TextBlockLayout l = layoutTextBlock(b, {"ab", "abcdef"}, fixedMeasure());
        QCOMPARE(l.lines.size(), 2);
        QTEST(l.lines[0].x, "x");
        QTEST(l.lines[0].y, "y");
        // The block moves as a whole, so the distance between its lines is the same for every
        // vertical alignment.
        QCOMPARE(l.lines[1].y - l.lines[0].y, 4.0);
    }

    void lineSpacingCountsInTheHeight()
    {
        TextBlockObject b;
        b.Height = 10;
        // With shrinking on, a smaller size could be tried before the third line is given up.
        b.Shrink = false;
        b.LineSpacing = 1.5;
        // 4 + 6 = 10 mm: two lines fit, a third would need 16.
        const TextBlockLayout l = layoutTextBlock(b, {"a", "b", "c"}, fixedMeasure());
        QCOMPARE(joined(l), QStringLiteral("a|b"));
        // The spacing factor applies to the step between lines, 1.5 x 4 mm, and not to the first
        // line's top.
        QCOMPARE(l.lines[1].y, 6.0);
    }
};

QTEST_GUILESS_MAIN(TestTextBlock)
#include "tst_textblock.moc"
