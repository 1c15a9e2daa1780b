// SPDX-License-Identifier: GPL-2.0-or-later
// The sheet catalogue: its converter on a sample of both sources, reading the
// data file, searching it, and the fields a product gives or why it cannot.
#include "sheetcatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns a pointer into the list passed in, so that list must outlive it and stay unchanged.
// Brand and part are compared exactly: "Avery" does not find "Avery Zweckform". Without a match
// the result is null.
const SheetProduct *find(const QList<SheetProduct> &all, const QString &brand, const QString &part)
{
    for (const SheetProduct &p : all)
        if (p.brand == brand && p.part == part)
            return &p;
    return nullptr;
}

// Keeps the order of the list, which the search case relies on when it compares the leading hits.
QStringList names(const QList<SheetProduct> &list)
{
    QStringList out;
    for (const SheetProduct &p : list)
        out << p.brand + QLatin1Char(' ') + p.part;
    return out;
}

// The macro must expand to a string literal, as it is joined to the path at compile time.
QString committedCatalogue() { return QStringLiteral(VELLORA_SOURCE_DIR "/data/sheets/labelsheets.tsv"); }

} // namespace

// Works on two catalogues: a small one the converter makes from fixtures, with values known
// exactly, and the full one in the source tree, used for searching and for rules that every
// product must keep. The cases do not depend on each other's results; they share only the
// temporary folder.
class TestSheetCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void converterTakesBothSourcesAndPrefersMillimetres()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        // Only this case needs Python, so the others still run without it.
        if (python.isEmpty())
            QSKIP("python3 missing");
        const QString out = m_dir.filePath("sample.tsv");
        QProcess p;
        p.start(python, {VELLORA_SOURCE_DIR "/scripts/make_sheet_catalogue.py", "--glabels",
                         FIXTURES_DIR "/sheets/glabels", "--libreoffice", FIXTURES_DIR "/sheets/labels.xml", "--out",
                         out});
        // Checked before the exit code, which means something only once the process has started
        // and ended.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QString error;
        const QList<SheetProduct> all = readSheetCatalogue(out, &error);

        // Round labels, two layouts on one sheet, continuous forms and overlapping labels are left out.
        QStringList got = names(all);
        // Sorted so that the order in the file does not matter. The comparison is with the
        // complete list, so a product that should have been left out fails it as well.
        got.sort();
        QCOMPARE(got, QStringList({"A-one 28191", "Avery 5160", "Avery 7160", "Avery J8160", "Avery L7160",
                                   "Avery Zweckform 3477", "Herma 4453"}));

        // Listed by both: LibreOffice's hundredths of a mm, not gLabels' points.
        const SheetProduct *l7160 = find(all, "Avery", "L7160");
        QVERIFY(l7160);
        // 63.5 mm is 6350 hundredths, so the value comes through without the rounding that points
        // bring.
        QCOMPARE(l7160->width, 63.5);
        QCOMPARE(l7160->left, 7.2);
        QCOMPARE(l7160->pitchX, 66.04);
        // An equivalent takes its base template's geometry.
        const SheetProduct *j8160 = find(all, "Avery", "J8160");
        const SheetProduct *a7160 = find(all, "Avery", "7160");
        QVERIFY(j8160 && a7160);
        QCOMPARE(j8160->width, a7160->width);
        // 181.4 pt * 25.4 / 72 is 63.9939, kept to two decimals as 63.99.
        QCOMPARE(a7160->width, 63.99); // 181.4 pt
        // Inches, Letter paper; mm as given; the Zweckform spelling of both lists.
        const SheetProduct *a5160 = find(all, "Avery", "5160");
        QVERIFY(a5160);
        QCOMPARE(a5160->paper, QStringLiteral("Letter"));
        // 66.675 mm is 2.625 inches; the tolerance allows for rounding to hundredths of a
        // millimetre.
        QVERIFY(std::abs(a5160->width - 66.675) < 0.01);
        QCOMPARE(find(all, "Avery Zweckform", "3477")->top, 4.93);
        // A sheet wider than high is landscape.
        QVERIFY(find(all, "A-one", "28191")->landscape());
        QVERIFY(!l7160->landscape());
    }

    void unreadableCatalogueSaysSo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Empty content stands for no file at all: the test body then writes none.
        QTest::newRow("missing") << QByteArray() << "kann nicht gelesen werden";
        QTest::newRow("no header") << QByteArray("Herma\t4453\n") << "ist kein Katalog";
        // The header is right, but the width "siebzig" is no number. The line is dropped, and a
        // catalogue left without products gets a message of its own.
        QTest::newRow("only damaged lines") << QByteArray("brand\tpart\tdescription\tpaper\tpaper_width\tpaper_height\t"
                                                          "width\theight\tacross\tdown\tleft\ttop\tpitch_x\tpitch_y\n"
                                                          "Herma\t4453\tx\tA4\t210\t297\tsiebzig\t36\t3\t8\t0\t4.5\t70\t36\n")
                                           << "enthält keine Bogen";
    }
    void unreadableCatalogueSaysSo()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // Each row uses its tag as the file name, so the "missing" row cannot pick up a file
        // written by another row in the shared folder.
        const QString path = m_dir.filePath(QTest::currentDataTag());
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QString error;
        QVERIFY(readSheetCatalogue(path, &error).isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void searchFindsNumbersBrandsAndEquivalents()
    {
        QString error;
        const QList<SheetProduct> all = readSheetCatalogue(committedCatalogue(), &error);
        // The size is checked first because an empty list would let the loop over "hErMa" hits
        // below pass without testing anything.
        QVERIFY2(all.size() > 1000, qPrintable(error));

        // Part of a number is enough, so 7160 finds L7160 too. J8160 does not contain it and
        // appears only when equivalents are asked for.
        const QStringList direct = names(findSheets(all, "7160"));
        QVERIFY(direct.contains("Avery Zweckform L7160"));
        QVERIFY(direct.contains("Avery 7160"));
        QVERIFY(!direct.contains("Avery J8160"));
        // The same sheet under another number comes with the equivalents.
        const QStringList withEquivalents = names(findSheets(all, "7160", true));
        // Equivalents come after the direct hits, whose own order stays as it was.
        QCOMPARE(withEquivalents.mid(0, direct.size()), direct);
        QVERIFY(withEquivalents.contains("Avery J8160"));

        for (const SheetProduct &p : findSheets(all, "hErMa"))
            QVERIFY(p.brand.contains("Herma", Qt::CaseInsensitive) || p.part.contains("herma", Qt::CaseInsensitive)
                    || p.description.contains("herma", Qt::CaseInsensitive));
        QVERIFY(names(findSheets(all, "SuperPrint")).contains("Herma 4453")); // description
        // An empty search filters nothing out.
        QCOMPARE(findSheets(all, "").size(), all.size());
        QVERIFY(findSheets(all, "kein solcher Bogen").isEmpty());
    }

    // Every product of the catalogue lies on its own paper: the grid within the
    // paper, the label size the dialog derives the product's, a roll one label a page.
    void everyProductFitsItsPaper()
    {
        const QList<SheetProduct> all = readSheetCatalogue(committedCatalogue());
        int rolls = 0, letters = 0, refused = 0;
        for (const SheetProduct &p : all) {
            const QString name = p.brand + ' ' + p.part + " (" + p.paper + ')';
            const auto kind = paperKindFromName(p.paper);
            QVERIFY2(kind, qPrintable(name));
            // The far edge is the first label's offset, plus the pitch for each further label,
            // plus one label. For three columns 70 mm wide from 0 that is 0 + 2 * 70 + 70 = 210,
            // just the width of A4. One millimetre over is tolerated.
            QVERIFY2(p.left + (p.across - 1) * p.pitchX + p.width <= p.paperWidth + 1
                         && p.top + (p.down - 1) * p.pitchY + p.height <= p.paperHeight + 1,
                     qPrintable(name));
            QString why;
            const std::optional<SheetFields> f = sheetFieldsFor(p, &why);
            if (!f) {
                // A refusal is allowed as long as it gives a reason; the limit after the loop
                // keeps refusals rare.
                ++refused; // a gap or count the dialog's fields cannot hold, said why
                QVERIFY2(!why.isEmpty(), qPrintable(name));
                continue;
            }
            // Goes from the fields back to a sheet, so the checks below compare the derived paper
            // and label sizes with the catalogue's own.
            const SheetFormat s = sheetFormatFor(*f);
            QCOMPARE(s.Paper.kind, *kind);
            QVERIFY2(qAbs(s.PaperWidth - p.paperWidth) < 0.05 && qAbs(s.PaperHeight - p.paperHeight) < 0.05,
                     qPrintable(name));
            QVERIFY2(qAbs(s.LabelWidth - p.width) < 0.06 && qAbs(s.LabelHeight - p.height) < 0.06, qPrintable(name));
            rolls += s.Paper.isRoll();
            letters += s.Paper.kind == PaperKind::Letter;
            if (s.Paper.isRoll())
                QVERIFY(s.LabelsX == 1 && s.LabelsY == 1 && s.BTop == 0 && s.BLeft == 0);
        }
        // These lower bounds make sure the loop really met rolls and Letter sheets; without any,
        // the roll check would pass untested.
        QVERIFY(rolls > 10);
        QVERIFY(letters > 400);
        QVERIFY2(refused < 10, qPrintable(QString::number(refused)));
    }

    void fieldsRefuseWhatTheyCannotHold()
    {
        SheetProduct wide; // two CD box spines, 130 mm apart
        wide.brand = "Rayfilm";
        wide.part = "CD04 (box)";
        wide.width = 25;
        wide.height = 80;
        wide.across = 2;
        wide.down = 1;
        wide.left = 15;
        wide.top = 108.5;
        // The gap is pitch less width, 155 - 25 = 130 mm, and that is what the message has to
        // name.
        wide.pitchX = 155;
        wide.pitchY = 80;
        QString why;
        QVERIFY(!sheetFieldsFor(wide, &why));
        QVERIFY2(why.contains("Rayfilm CD04 (box)") && why.contains("horizontale Abstand"), qPrintable(why));

        SheetProduct many = wide; // more labels down than the field takes
        // With a single column no horizontal gap is left to refuse, so the count alone must be the
        // reason. The 120 rows of 2 mm from 20 mm down end at 260 mm.
        many.across = 1;
        many.down = 120;
        many.height = 2;
        many.pitchY = 2;
        many.top = 20;
        QVERIFY(!sheetFieldsFor(many, &why));
        QVERIFY2(why.contains("Anzahl vertikal"), qPrintable(why));
    }

    void lbltoolListsProducts()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the tool run without a display. The environment stays with p and so applies to the
        // later starts as well.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // Found in the build tree as installed: share/vellora/sheets beside the programs.
        p.start(BIN_DIR "/cli/lbltool", {"sheets", "--json", "superprint weiß"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray list = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QJsonObject herma;
        // If the product is not among the hits, herma stays an empty object and the description
        // check fails.
        for (const QJsonValue &v : list)
            if (v["brand"] == "Herma" && v["part"] == "4453")
                herma = v.toObject();
        QCOMPARE(herma["description"].toString(), QStringLiteral("SuperPrint weiß"));
        const QJsonObject sheet = herma["sheet"].toObject();
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
        QCOMPARE(sheet.keys(), QStringList({"BBottom", "BLeft", "BRight", "BTop", "DifX", "DifY", "LabelHeight",
                                            "LabelWidth", "LabelsX", "LabelsY", "Paper", "PaperHeight",
                                            "PaperMode", "PaperWidth"}));
        QCOMPARE(sheet["LabelWidth"].toDouble(), 70.0);
        QCOMPARE(sheet["LabelsY"].toInt(), 8);
        QCOMPARE(herma["paper"].toString(), QStringLiteral("A4"));

        // A Letter sheet on Letter, a label printer's roll one label a page.
        for (const auto &[search, paper, width] : {std::tuple{"5160", "Letter", 215.9}, std::tuple{"DK-1202", "Roll", 62.09}}) {
            // The same QProcess is started again, which is possible only because the previous run
            // has been waited for.
            p.start(BIN_DIR "/cli/lbltool", {"sheets", "--json", search});
            QVERIFY(p.waitForFinished(60000));
            const QJsonObject first = QJsonDocument::fromJson(p.readAllStandardOutput()).array().first().toObject();
            QCOMPARE(first["paper"].toString(), QString::fromLatin1(paper));
            QCOMPARE(first["sheet"]["Paper"].toString(), QString::fromLatin1(paper));
            // Letter is 8.5 inches wide, 215.9 mm; for the roll the paper is as wide as its label.
            QVERIFY2(qAbs(first["sheet"]["PaperWidth"].toDouble() - width) < 0.01,
                     qPrintable(QString::number(first["sheet"]["PaperWidth"].toDouble())));
        }

        p.start(BIN_DIR "/cli/lbltool", {"sheets", "kein solcher Bogen"});
        QVERIFY(p.waitForFinished(60000));
        // A search without hits ends with exit code 2 and prints nothing to standard output, not
        // even an empty list.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(TestSheetCatalogue)
#include "tst_sheetcatalogue.moc"
