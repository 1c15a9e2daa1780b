// SPDX-License-Identifier: GPL-2.0-or-later
// Text blocks printed to PDF and read back with pdftotext -bbox: addresses whose
// empty lines close up, fields joined on a line, a street that wraps, a name that
// shrinks and one that cannot fit, both alignments, and the placeholders that
// change from label to label.
#include "labeldocument.h"
#include "labelfile.h"
#include "labelrender.h"
#include "printerdocument.h"
#include "printertarget.h"
#include "printjob.h"
#include "settings.h"
#include "support_printengine.h"
#include "userprompts.h"

#include <QDate>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;

struct Word {
    QRectF box; // mm on the page
    QString text;
};

QList<Word> words(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> out;
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt);
        const QPointF b(m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt);
        out.append({QRectF(a, b), m.captured(5)});
    }
    return out;
}

// The words inside a rectangle of the page, as lines top down, words joined by a blank.
QStringList linesIn(const QList<Word> &all, const QRectF &area)
{
    QList<Word> in;
    for (const Word &w : all)
        if (area.contains(w.box.center()))
            in.append(w);
    std::sort(in.begin(), in.end(), [](const Word &a, const Word &b) {
        return qAbs(a.box.top() - b.box.top()) > 0.5 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    QStringList lines;
    double top = -1e9;
    for (const Word &w : in) {
        if (qAbs(w.box.top() - top) > 0.5) {
            lines.append(w.text);
            top = w.box.top();
        } else {
            lines.last() += u' ' + w.text;
        }
    }
    return lines;
}

TextBlockObject block(const QStringList &lines)
{
    TextBlockObject b;
    b.Left = 5;
    b.Top = 5;
    b.Width = 60;
    b.Height = 26;
    b.FontName = QStringLiteral("DejaVu Sans");
    b.FontSize = 10;
    b.MinSize = 7;
    b.Lines = lines;
    return b;
}

} // namespace

class TestTextBlockPrint : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // One column of labels of 80 x 36 mm from the page's top-left corner.
    void sheet(LabelDocument &doc) { pe::setSheet(doc, 1, 7, 80, 36); }

    QRectF labelArea(int label) const { return QRectF(0, label * 36.0, 80, 36); }
    QRectF blockArea(const TextBlockObject &b, int label) const
    {
        return QRectF(b.Left, label * 36.0 + b.Top, b.Width, b.Height);
    }

    QList<Word> print(LabelDocument &doc, int count, RecordingPrompts &prompts, PrintJobResult *result = nullptr)
    {
        PrintTarget target;
        target.pdfPath = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentTestFunction()));
        QFile::remove(target.pdfPath);
        PrinterDocument printer(target, &prompts);
        PrintJobInput in;
        in.count = count;
        in.borderLeft = in.borderTop = 0;
        const PrintJobResult r = runPrintJob(doc, printer, in, prompts);
        if (result)
            *result = r;
        return words(target.pdfPath);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath(QStringLiteral("settings")));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils missing");
    }

    // Three addresses: one without a company moves up, names and places are
    // joined with one blank, a long street wraps, a long name shrinks, and a
    // name that cannot fit is left out and told once, naming its record.
    void addresses()
    {
        pe::FakeTable table(QStringLiteral("kunden"), {"Firma", "Vorname", "Name", "Strasse", "PLZ", "Ort"},
                            {{"Muster GmbH", "Anna", "Beispiel", "Hauptstr. 1", "12345", "Berlin"},
                             {QVariant(), "Bernd", "Test", "Am sehr langen Weg hinter dem alten Bahnhof 12", "54321",
                              QString::fromUtf8("Köln")},
                             {"Firma", QVariant(), "Wolkenkratzerbewohnerin-Hochhausen", "Ring 2", "99999", "Ulm"},
                             {"Firma", "X", QString(60, u'W'), "Gasse 3", "11111", "Hof"}});
        LabelDocument doc;
        sheet(doc);
        pe::linkToFake(doc, QStringLiteral("kunden"));
        const TextBlockObject b = block({"{Firma}", "{Vorname} {Name}", "{Strasse}", "{PLZ} {Ort}"});
        doc.modify<TextBlockObject>(doc.NewElement(KindBlock), [&](TextBlockObject &x) { x = b; });
        RecordingPrompts prompts;
        PrintJobResult result;
        const QList<Word> ws = print(doc, 0, prompts, &result);

        QCOMPARE(linesIn(ws, labelArea(0)), QStringList({"Muster GmbH", "Anna Beispiel", "Hauptstr. 1", "12345 Berlin"}));
        const QStringList second = linesIn(ws, labelArea(1));
        QCOMPARE(second.first(), QStringLiteral("Bernd Test"));
        QCOMPARE(second.size(), 4); // the street on two lines
        QCOMPARE(second.join(u' '), QString::fromUtf8("Bernd Test Am sehr langen Weg hinter dem alten Bahnhof 12 54321 Köln"));
        // A name too long for the box in one word: the whole block shrinks until it fits.
        QCOMPARE(linesIn(ws, labelArea(2)).value(1), QStringLiteral("Wolkenkratzerbewohnerin-Hochhausen"));
        const auto height = [&](const QString &text) {
            for (const Word &w : ws)
                if (w.text == text)
                    return w.box.height();
            return 0.0;
        };
        QVERIFY(height(QStringLiteral("Wolkenkratzerbewohnerin-Hochhausen")) < height(QStringLiteral("Beispiel")) - 0.2);
        // The name that cannot fit is left out whole; the rest stays.
        QCOMPARE(linesIn(ws, labelArea(3)), QStringList({"Firma", "Gasse 3", "11111 Hof"}));

        // The first line of the second label stands where the company stands on the first.
        const auto top = [&](int label) {
            double t = 1e9;
            for (const Word &w : ws)
                if (labelArea(label).contains(w.box.center()))
                    t = std::min(t, w.box.top() - label * 36.0);
            return t;
        };
        QVERIFY(qAbs(top(0) - top(1)) < 0.3);
        // Joined with one blank: the gap between postcode and place is one blank wide.
        for (int i = 0; i + 1 < ws.size(); ++i)
            if (ws[i].text == u"12345") {
                QCOMPARE(ws[i + 1].text, QStringLiteral("Berlin"));
                const double gap = ws[i + 1].box.left() - ws[i].box.right();
                QVERIFY2(gap > 0.5 && gap < 2.0, qPrintable(QString::number(gap)));
            }
        // Nothing is printed outside its box.
        for (const Word &w : ws) {
            const int label = int(w.box.center().y() / 36);
            QVERIFY2(blockArea(b, label).adjusted(-0.3, -0.3, 0.3, 0.3).contains(w.box), qPrintable(w.text));
        }
        // One message for the job, naming the record whose block was cut.
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Fehler beim Druck"));
        QVERIFY2(prompts.messages[0].text.endsWith(u": 4"), qPrintable(prompts.messages[0].text));
        QCOMPARE(result.labelsWithCutBlock, 1);
    }

    void alignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("valign");
        QTest::newRow("right, middle") << 1 << 1;
        QTest::newRow("centred, bottom") << 2 << 2;
    }
    void alignment()
    {
        QFETCH(int, align);
        QFETCH(int, valign);
        LabelDocument doc;
        sheet(doc);
        TextBlockObject b = block({"Oben", "Unten lang"});
        b.Alignment = std::int16_t(align);
        b.VAlign = std::int16_t(valign);
        doc.modify<TextBlockObject>(doc.NewElement(KindBlock), [&](TextBlockObject &x) { x = b; });
        RecordingPrompts prompts;
        const QList<Word> ws = print(doc, 1, prompts);
        QCOMPARE(linesIn(ws, labelArea(0)), QStringList({"Oben", "Unten lang"}));
        const Word &first = ws.first(), &last = ws.last();
        const double right = b.Left + b.Width, centre = b.Left + b.Width / 2;
        if (align == 1)
            QVERIFY2(qAbs(first.box.right() - right) < 0.8 && qAbs(last.box.right() - right) < 0.8,
                     qPrintable(QString::number(first.box.right())));
        else
            QVERIFY2(qAbs(first.box.center().x() - centre) < 0.8, qPrintable(QString::number(first.box.center().x())));
        const double textTop = first.box.top(), textBottom = last.box.bottom();
        if (valign == 1)
            QVERIFY(qAbs((textTop + textBottom) / 2 - (b.Top + b.Height / 2)) < 1.0);
        else
            QVERIFY2(textBottom < b.Top + b.Height + 0.3 && textBottom > b.Top + b.Height - 2.5,
                     qPrintable(QString::number(textBottom)));
    }

    // The running number padded, the date thirty days on and a question
    // answered on every label, the last answer the next preset.
    void perLabelPlaceholders()
    {
        LabelDocument doc;
        sheet(doc);
        doc.modify<TextBlockObject>(doc.NewElement(KindBlock), [&](TextBlockObject &x) {
            x = block({"Nr. {#0000}", "bis {!Datum+30}", "Farbe {?Welche Farbe?}"});
            x.StartNumber = 7;
        });
        RecordingPrompts prompts;
        prompts.inputAnswers = {QStringLiteral("rot"), QStringLiteral("blau"), QStringLiteral("gelb")};
        const QList<Word> ws = print(doc, 3, prompts);
        const QString date = shortDateText(QDate::currentDate().addDays(30), QLocale());
        const QStringList colours{"rot", "blau", "gelb"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(linesIn(ws, labelArea(i)),
                     QStringList({QStringLiteral("Nr. %1").arg(7 + i, 4, 10, QChar(u'0')), "bis " + date,
                                  "Farbe " + colours[i]}));
        QCOMPARE(prompts.inputs.size(), 3);
        QCOMPARE(prompts.inputs[0].prompt, QStringLiteral("Welche Farbe?"));
        QCOMPARE(prompts.inputs[1].preset, QStringLiteral("rot"));
        QCOMPARE(prompts.inputs[2].preset, QStringLiteral("blau"));
    }
};

QTEST_MAIN(TestTextBlockPrint)
#include "tst_textblockprint.moc"
