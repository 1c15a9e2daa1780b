// SPDX-License-Identifier: GPL-2.0-or-later
// The definition listing on a recording surface, and lbltool listing end to end.
#include "support_lines.h"

#include "labeldocument.h"
#include "labelfile.h"
#include "listing.h"
#include "recordingsurface.h"
#include "settings.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks the printed definition listing of a label document by running printListing against a
// RecordingSurface, which keeps the calls and text runs instead of printing. Each listing test
// fills a LabelDocument, prints it, and compares the recorded lines, pages and document ends with
// literal German text. Two data-driven tests check the number forms and the label name on their
// own, and the last test runs the lbltool program as a separate process. The tests share a
// temporary settings folder and the process-wide default locale, which cleanup resets.
class TestListing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each test function and each data row, so a German row in numberForms cannot
    // change the decimal sign expected by whatever runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void emptyLabelPrintsTitleGeometryAndHeadings();
    void everyKindInOrderWithNoEntriesLeftOut();
    void manyElementsBreakPages();
    void continuesAnOpenDocumentAndEndsIt();
    void failedEndDocIsReported();
    void numberForms_data();
    void numberForms();
    void databaseNameAsStored();
    void labelName_data();
    void labelName();
    void commandLineWritesPdf();

private:
    // Removed with its contents when the test object is destroyed. It holds the settings and also
    // serves as the base folder for the relative database name.
    QTemporaryDir m_store;
};

namespace {

// The sizes are exactly representable as float, so 12.5 and 34.375 print without stray digits.
// Mode 0 is listed as Hochformat and mode 1 as Querformat.
void setSheet(LabelDocument &doc, int mode)
{
    SheetFormat &f = doc.sheet;
    f.BTop = 10;
    f.BBottom = 12.5f;
    f.BLeft = 5;
    f.BRight = 5;
    f.LabelsX = 3;
    f.LabelsY = 8;
    f.DifX = 2.5f;
    f.DifY = 0;
    f.LabelWidth = 65;
    f.LabelHeight = 34.375f;
    f.setPaperMode(mode);
}

// Expected lines for the values in setSheet. The bar separates the runs of one printed line, here
// the label at column 15 and the value at column 30. Numbers start with a blank where a minus sign
// would stand, and a line holding one blank closes the block. Entry 1 must stay the paper format,
// because another test replaces it by index.
const QStringList geometry{
    QStringLiteral("<- Labelmaße ->"),
    QStringLiteral("Papierformat:|Hochformat"),
    QStringLiteral("Rand oben:| 10"),
    QStringLiteral("Rand unten:| 12.5"),
    QStringLiteral("Rand links:| 5"),
    QStringLiteral("Rand rechts:| 5"),
    QStringLiteral("Abstand hor.:| 2.5"),
    QStringLiteral("Abstand vert.:| 0"),
    QStringLiteral("Anzahl hor.:| 3"),
    QStringLiteral("Anzahl vert.:| 8"),
    QStringLiteral("Labelbreite:| 65"),
    QStringLiteral("Labelhöhe:| 34.375"),
    QStringLiteral(" "),
};

} // namespace

void TestListing::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A failure here makes Qt Test skip the test functions, so none of them runs against an
    // unusable folder.
    QVERIFY(m_store.isValid());
    SettingsStore::setFolder(m_store.path());
}

void TestListing::emptyLabelPrintsTitleGeometryAndHeadings()
{
    LabelDocument doc;
    setSheet(doc, 0);
    RecordingSurface s;
    QVERIFY(s.setOrientation(2)); // a landscape printer is turned back to portrait

    const ListingResult r = printListing(doc, s, QStringLiteral("/home/u/labels/Adresse.LBL"));
    QVERIFY(r.ended);

    const QList<PrintedLine> lines = printedLines(s);
    // The title stands between a line with one blank and an empty one. The four element headings
    // appear even with no elements, while the database and background sections are absent because
    // neither was set.
    QStringList expected{QStringLiteral(" "), QStringLiteral("Labeldefinition des Label: Adresse.LBL"),
                         QString()};
    expected << geometry
             << QStringLiteral("<- Text-Objekte ->") << QStringLiteral("<- Bild-Objekte ->")
             << QStringLiteral("<- Linien-Objekte ->") << QStringLiteral("<- Rahmen-Objekte ->");
    QCOMPARE(lineTexts(lines), expected);

    QCOMPARE(s.Orientation(), 1);
    // EndDoc has to be the last call and occur once. No NewPage means this short listing stays on
    // its first page.
    QCOMPARE(s.calls.last().op, QStringLiteral("EndDoc"));
    QCOMPARE(s.callsOf(QStringLiteral("EndDoc")).size(), 1);
    QCOMPARE(s.callsOf(QStringLiteral("NewPage")).size(), 0);

    // Title: Arial 10 bold and underlined at column 15; entries Arial 8 at 15 and 30.
    const PrintedLine &title = lines.at(1);
    QCOMPARE(title.font, QStringLiteral("Arial"));
    QCOMPARE(title.size, 10.0f);
    QVERIFY(title.bold && title.underline);
    // Columns count from 1, so column 15 starts after 14 character widths.
    QCOMPARE(title.xs.first(), 14 * s.charWidth);
    const PrintedLine &heading = lines.at(3);
    QVERIFY(heading.bold && !heading.underline);
    QCOMPARE(heading.size, 8.0f);
    QCOMPARE(heading.xs.first(), 14 * s.charWidth);
    const PrintedLine &entry = lines.at(4);
    // The line right after a bold heading must be regular again, which shows that the heading's
    // style does not carry over.
    QVERIFY(!entry.bold && !entry.underline);
    QCOMPARE(entry.size, 8.0f);
    QCOMPARE(entry.xs, (QList<double>{14 * s.charWidth, 29 * s.charWidth}));
}

void TestListing::everyKindInOrderWithNoEntriesLeftOut()
{
    LabelDocument doc;
    setSheet(doc, 1);
    // The parts are given as kind, database, table, but the listing prints database, table, kind.
    // CheckDbLink sets LinkComplete from them, and the check below confirms that before the
    // listing relies on the link.
    doc.link = {QStringLiteral(";"), QStringLiteral("/data/adressen.mdb"), QStringLiteral("(A)>Kunden")};
    doc.CheckDbLink();
    QVERIFY(doc.LinkComplete);
    // No image data and no stretching here, and the listing still gives a zoom factor of 1.0.
    doc.modifyBackground([&](BackgroundPicture &e) {
        e.FileName = QStringLiteral("/pics/hinten.bmp");
        e.Left = 1;
        e.Top = 1;
    });

    // Texts 1, 2 and 4 (a gap at 3): plain, a database field with every flag, a number.
    int t = doc.NewElement(KindText);
    // Rounding in both directions: 12.4 is listed as 12, and the half in 3.5 goes up to the even
    // 4.
    doc.modify<TextObject>(t, [&](TextObject &e) {
        e.Caption = QStringLiteral("Hallo");
        e.AnchorX = 12.4f;
        e.Top = 3.5f;
    });
    t = doc.NewElement(KindText);
    // Kind is a string with a leading blank; " 4" is listed as Datenbankfeld. Alignment 2 reads
    // zentriert, 1 reads rechts, and the untouched default reads links.
    doc.modify<TextObject>(t, [](TextObject &db) {
        db.Kind = QStringLiteral(" 4");
        db.Caption = QStringLiteral("Name");
        db.Alignment = 2;
        db.AnchorX = 30;
        db.Top = 10.5f; // halves go to the even neighbour: 10
        db.FontName = QStringLiteral("Times New Roman");
        db.FontSize = 12.5f;
        db.FontBold = db.FontItalic = db.FontUnderline = db.FontStrikethru = true;
    });
    doc.NewElement(KindText);
    t = doc.NewElement(KindText);
    // Removing number 3 does not renumber the rest: t was taken before the removal and still
    // reaches the last text. The listing has to step over the gap and not stop at it.
    doc.remove({KindText, 3});
    doc.modify<TextObject>(t, [&](TextObject &e) {
        e.Kind = QStringLiteral(" 1");
        e.Caption = QStringLiteral("100");
        e.Alignment = 1;
        e.AnchorX = 60;
        e.Top = 20;
    });

    // Pictures: stretched to twice its own width, at own size, stretched without data.
    const QImage img(40, 20, QImage::Format_RGB32);
    int p = doc.NewElement(KindPicture);
    doc.modify<PictureObject>(p, [&](PictureObject &e) {
        e.FileName = QStringLiteral("/pics/a.bmp");
        e.picture = LabelPicture::fromImage(img);
        e.Stretch = true;
        // The width is derived from the picture's own size in millimetres, so the factor is 2.0
        // whatever resolution the image reports.
        e.Width = float(2 * e.picture.naturalSizeMm().width());
        e.Left = 2;
        e.Top = 4;
    });
    p = doc.NewElement(KindPicture);
    doc.modify<PictureObject>(p, [&](PictureObject &e) { e.FileName = QStringLiteral("/pics/b.bmp"); });
    p = doc.NewElement(KindPicture);
    // Stretched but without image data there is no natural size to divide by, so the expected
    // entry goes from Datei straight to the closing blank line with no Zoomfaktor.
    doc.modify<PictureObject>(p, [&](PictureObject &e) {
        e.FileName = QStringLiteral("/pics/fehlt.bmp");
        e.Stretch = true;
    });

    // A horizontal line 40 long and a vertical one 25 long.
    int l = doc.NewElement(KindLine);
    // The ends are (10, 5) and (50, 5), so the length is 50 - 10 = 40. The next line runs from
    // (20, 2) to (20, 27), giving 27 - 2 = 25.
    doc.modify<LineObject>(l, [&](LineObject &e) { e = LineObject{QStringLiteral(" 0"), 10, 5, 50, 5, 2, 0}; });
    l = doc.NewElement(KindLine);
    doc.modify<LineObject>(l, [&](LineObject &e) { e = LineObject{QStringLiteral(" 1"), 20, 2, 20, 27, 1, 0}; });

    int f = doc.NewElement(KindFrame);
    // Halves go to the even neighbour again: 2.5 becomes 2 and 7.5 becomes 8. The sizes 20.4 and
    // 10.6 become 20 and 11.
    doc.modify<FrameObject>(f, [&](FrameObject &e) {
        e.Left = 2.5f;
        e.Top = 7.5f;
        e.Width = 20.4f;
        e.Height = 10.6f;
        e.BorderWidth = 3;
    });
    f = doc.NewElement(KindFrame);
    // Everything but the shape keeps its default, so the expected entry also pins the defaults of
    // a new frame: position 0, 0, width 20, height 10 and line width 1.
    doc.modify<FrameObject>(f, [&](FrameObject &e) { e.Shape = 2; });

    RecordingSurface s;
    s.scaleHeight = 1e6; // one page; breaks are tested on their own
    QVERIFY(printListing(doc, s, QString()).ended);

    // An empty path yields the name unbenannt in the title.
    QStringList expected{QStringLiteral(" "), QStringLiteral("Labeldefinition des Label: unbenannt"), QString()};
    QStringList geo = geometry;
    geo[1] = QStringLiteral("Papierformat:|Querformat");
    expected << geo;
    // Labels are compared letter for letter. Each element's entry ends with a blank line, and the
    // font style lines such as Fett appear just for the text whose flags are set.
    expected << QStringLiteral("<- Datenbankverknüpfung ->") << QStringLiteral("Datenbank:|/data/adressen.mdb")
             << QStringLiteral("Tabelle:|(A)>Kunden") << QStringLiteral("Art:|;") << QStringLiteral(" ")
             << QStringLiteral("<- Hintergrundbild ->") << QStringLiteral("Position:|x->1     y->1")
             << QStringLiteral("Datei:|/pics/hinten.bmp") << QStringLiteral("Zoomfaktor:|1.0") << QStringLiteral(" ")
             << QStringLiteral("<- Text-Objekte ->")
             << QStringLiteral("Position:|x->12     y->4") << QStringLiteral("Ausrichtung:|links")
             << QStringLiteral("Schriftart:|Arial") << QStringLiteral("Größe:| 10")
             << QStringLiteral("Textart:|normaler Text") << QStringLiteral("Text:|Hallo") << QStringLiteral(" ")
             << QStringLiteral("Position:|x->30     y->10") << QStringLiteral("Ausrichtung:|zentriert")
             << QStringLiteral("Schriftart:|Times New Roman") << QStringLiteral("Größe:| 12.5")
             << QStringLiteral("Fett:|ja") << QStringLiteral("Kursiv:|ja") << QStringLiteral("Unterstrichen:|ja")
             << QStringLiteral("Durchgestr.:|ja") << QStringLiteral("Textart:|Datenbankfeld")
             << QStringLiteral("Text:|Name") << QStringLiteral(" ")
             << QStringLiteral("Position:|x->60     y->20") << QStringLiteral("Ausrichtung:|rechts")
             << QStringLiteral("Schriftart:|Arial") << QStringLiteral("Größe:| 10")
             << QStringLiteral("Textart:|lfd. Nummer") << QStringLiteral("Text:|100") << QStringLiteral(" ")
             << QStringLiteral("<- Bild-Objekte ->")
             << QStringLiteral("Position:|x->2     y->4") << QStringLiteral("Datei:|/pics/a.bmp")
             << QStringLiteral("Zoomfaktor:|2.0") << QStringLiteral(" ")
             << QStringLiteral("Position:|x->0     y->0") << QStringLiteral("Datei:|/pics/b.bmp")
             << QStringLiteral("Zoomfaktor:|1.0") << QStringLiteral(" ")
             << QStringLiteral("Position:|x->0     y->0") << QStringLiteral("Datei:|/pics/fehlt.bmp")
             << QStringLiteral(" ")
             << QStringLiteral("<- Linien-Objekte ->")
             << QStringLiteral("Position:|x->10     y->5") << QStringLiteral("Linienart:|gestrichelt")
             << QStringLiteral("Ausrichtung:|horizontal") << QStringLiteral("Länge:|40") << QStringLiteral(" ")
             << QStringLiteral("Position:|x->20     y->2") << QStringLiteral("Linienart:|durchgegend")
             << QStringLiteral("Ausrichtung:|vertikal") << QStringLiteral("Länge:|25") << QStringLiteral(" ")
             << QStringLiteral("<- Rahmen-Objekte ->")
             << QStringLiteral("Position:|x->2     y->8") << QStringLiteral("Rahmenart|Rechteck")
             << QStringLiteral("Breite|20") << QStringLiteral("Höhe|11") << QStringLiteral("Linienstärke|3")
             << QStringLiteral(" ")
             << QStringLiteral("Position:|x->0     y->0") << QStringLiteral("Rahmenart|Kreis")
             << QStringLiteral("Breite|20") << QStringLiteral("Höhe|10") << QStringLiteral("Linienstärke|1")
             << QStringLiteral(" ");
    const QStringList got = lineTexts(printedLines(s));
    // Comparing line by line first names the earliest difference with its index. The shorter
    // length bounds the loop, so the size check after it is what catches missing or surplus lines
    // at the end.
    for (int i = 0; i < qMin(got.size(), expected.size()); ++i)
        QVERIFY2(got.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("line %1: \"%2\", expected \"%3\"").arg(i).arg(got.at(i), expected.at(i))));
    QCOMPARE(got.size(), expected.size());
}

void TestListing::manyElementsBreakPages()
{
    LabelDocument doc;
    setSheet(doc, 0);
    // A plain text takes seven lines including its closing blank, so 40 of them give 280 lines,
    // enough for several pages. Each caption carries its element number, which makes a lost,
    // repeated or swapped entry visible.
    for (int i = 0; i < 40; ++i) {
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [&](TextObject &e) { e.Caption = QStringLiteral("T%1").arg(t); });
    }
    // The same document on one very tall page serves as the reference: breaking pages may add
    // page-start lines but must not drop or reorder anything.
    RecordingSurface tall;
    tall.scaleHeight = 1e6;
    printListing(doc, tall, QString());
    const QStringList onOnePage = lineTexts(printedLines(tall));

    RecordingSurface s;
    s.scaleHeight = 287.4; // rounded to 287
    printListing(doc, s, QString());
    const QList<PrintedLine> lines = printedLines(s);

    const double b = s.lineHeight, sh = 287;
    QStringList withoutPageStarts;
    int page = 0;
    // Walks the paged listing, checks and leaves out the line that opens each new page, and
    // collects the rest for comparison with the reference.
    for (int i = 0; i < lines.size(); ++i) {
        const PrintedLine &l = lines.at(i);
        if (l.page != page) {
            // Each new page begins with a line holding one blank, at the top.
            QCOMPARE(l.page, page + 1);
            QCOMPARE(l.text, QStringLiteral(" "));
            QCOMPARE(l.y, 0.0);
            page = l.page;
            continue;
        }
        // Any line with content must leave room for two line heights above the bottom edge at 287.
        // Lines holding one blank are exempt and may sit lower.
        if (l.text != QLatin1String(" "))
            QVERIFY2(l.y + 2 * b <= sh, qPrintable(QStringLiteral("line %1 at %2").arg(l.text).arg(l.y)));
        withoutPageStarts << l.text;
    }
    // Pages count from 0, so this asks for at least three. The last page is closed by EndDoc
    // rather than by a page break, hence pagesEnded equals the last page index.
    QVERIFY(page >= 2);
    QCOMPARE(s.pagesEnded, page);
    QCOMPARE(withoutPageStarts, onOnePage);
    QCOMPARE(s.docsEnded, 1);
}

void TestListing::continuesAnOpenDocumentAndEndsIt()
{
    LabelDocument doc;
    setSheet(doc, 1);
    RecordingSurface s;
    // The turn has to come before the first Print, since an open document keeps its orientation.
    QVERIFY(s.setOrientation(2));
    s.Print(QStringLiteral("Label"), true); // a job kept its document open
    s.CurrentX = 0;
    // The listing must pick up at this height instead of starting a page of its own.
    s.CurrentY = 250;

    QVERIFY(printListing(doc, s, QString()).ended);
    const QList<PrintedLine> lines = printedLines(s);
    QCOMPARE(lines.at(1).text, QStringLiteral(" "));
    QCOMPARE(lines.at(1).y, 250.0);
    QCOMPARE(lines.at(1).page, 0);
    QCOMPARE(s.Orientation(), 2); // cannot turn an open document
    // The listing ends the document it found open, once and without discarding it, so the caller
    // must not end it again.
    QCOMPARE(s.docsEnded, 1);
    QCOMPARE(s.docsKilled, 0);
    QVERIFY(!s.documentOpen());
    // The rest of the first page is used before the break.
    QCOMPARE(lines.last().page, 1);
}

void TestListing::failedEndDocIsReported()
{
    LabelDocument doc;
    RecordingSurface s;
    // Makes the surface report failure from EndDoc. The listing has to pass that on both as ended
    // being false and as a message for the user.
    s.endDocResult = false;
    const ListingResult r = printListing(doc, s, QString());
    QVERIFY(!r.ended);
    QVERIFY(!r.error.isEmpty());
}

void TestListing::numberForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain whole") << "C" << "plain" << 10.0 << " 10";
    QTest::newRow("plain fraction") << "C" << "plain" << 12.5 << " 12.5";
    QTest::newRow("plain negative") << "C" << "plain" << -3.25 << "-3.25";
    QTest::newRow("plain zero") << "C" << "plain" << 0.0 << " 0";
    // The value is a float widened to double, about 63.3333321. Seven significant digits are
    // expected, so the digits beyond float precision stay out of the listing.
    QTest::newRow("plain single digits") << "C" << "plain" << double(190.0f / 3) << " 63.33333";
    QTest::newRow("plain German") << "de_DE" << "plain" << 12.5 << " 12,5";
    QTest::newRow("whole half down to even") << "C" << "whole" << 2.5 << "2";
    QTest::newRow("whole half up to even") << "C" << "whole" << 3.5 << "4";
    QTest::newRow("whole negative") << "C" << "whole" << -7.6 << "-8";
    // Rounding -0.4 gives negative zero, which must be listed without its sign.
    QTest::newRow("whole small negative") << "C" << "whole" << -0.4 << "0";
    QTest::newRow("one decimal") << "C" << "oneDecimal" << 1.26 << "1.3";
    QTest::newRow("one decimal German") << "de_DE" << "oneDecimal" << 2.0 << "2,0";
    // German grouping would write 1.234,5; the expected form has no thousands separator.
    QTest::newRow("one decimal no group") << "de_DE" << "oneDecimal" << 1234.5 << "1234,5";
}

void TestListing::numberForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, form);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The form functions take just the value and read the default locale, so it must be set before
    // the call.
    QLocale::setDefault(QLocale(locale));
    // Any form name other than plain or whole ends up at oneDecimal, so a mistyped name in a new
    // row would silently test that one.
    const QString got = form == QLatin1String("plain") ? listingform::plain(value)
                        : form == QLatin1String("whole") ? listingform::whole(value)
                                                         : listingform::oneDecimal(value);
    QCOMPARE(got, expected);
}

// A relative name written on Windows is listed as the label holds it.
void TestListing::databaseNameAsStored()
{
    LabelDocument doc;
    setSheet(doc, 0);
    // The stored name is relative to this folder. The test creates no such file there, so
    // completeness of the link does not depend on its existence.
    doc.baseFolder = m_store.path();
    doc.link = {QStringLiteral("Excel 5.0;"), QStringLiteral("daten\\kunden.xls"), QStringLiteral("Tabelle1$")};
    doc.CheckDbLink();
    QVERIFY(doc.LinkComplete);
    RecordingSurface s;
    QVERIFY(printListing(doc, s, QString()).ended);
    // The escaped literal holds one backslash. The name must appear without the base folder in
    // front and without a change of separator.
    QVERIFY(lineTexts(printedLines(s)).contains(QStringLiteral("Datenbank:|daten\\kunden.xls")));
}

void TestListing::labelName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("saved") << "/home/u/Etiketten/Versand.LBL" << "Versand.LBL";
    QTest::newRow("never saved") << "" << "unbenannt";
    // A bare file pattern counts as no name, just like an empty path.
    QTest::newRow("placeholder name") << "*.LBL" << "unbenannt";
}

void TestListing::labelName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(listingLabelName(path), expected);
}

void TestListing::commandLineWritesPdf()
{
    const QString tool = QStringLiteral(BIN_DIR "/cli/lbltool");
    if (!QFileInfo::exists(tool))
        QSKIP("lbltool is not built");
    // Empty when the program is not installed; the PDF's text is then left unchecked, and just its
    // existence and size are tested.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));

    QTemporaryDir dir;
    LabelDocument doc;
    setSheet(doc, 0);
    const int t = doc.NewElement(KindText);
    doc.modify<TextObject>(t, [&](TextObject &e) { e.Caption = QStringLiteral("Grüße"); });
    const QString label = dir.filePath(QStringLiteral("Muster.LBL"));
    QString error;
    QVERIFY2(writeLabelFile(doc, label, &error), qPrintable(error));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the tool's configuration into the temporary folder, so the user's own settings
    // neither affect the run nor get changed. The offscreen platform lets it run without a
    // display.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("listing"), label, QStringLiteral("--pdf"), pdf});
    // Also fails when the tool cannot be started, not just when it takes longer than a minute.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo(pdf).size() > 0);
    if (!pdftotext.isEmpty()) {
        QProcess text;
        // The dash makes pdftotext write to standard output instead of a file.
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Labeldefinition des Label: Muster.LBL")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("<- Text-Objekte ->")));
        QVERIFY(out.contains(QStringLiteral("Grüße")));
    }

    // A file that is not a label leaves no PDF behind.
    const QString bad = dir.filePath(QStringLiteral("kaputt.LBL"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kein Label\r\n");
    // Closing flushes the buffered text to disk before the other process reads the file.
    f.close();
    const QString pdf2 = dir.filePath(QStringLiteral("nicht.pdf"));
    // The process object is reused and keeps the environment set above.
    p.start(tool, {QStringLiteral("listing"), bad, QStringLiteral("--pdf"), pdf2});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(!QFileInfo::exists(pdf2));
}

// The test class is declared in a .cpp file with Q_OBJECT, so its generated meta-object code has
// to be included after this line for the program to link.
QTEST_MAIN(TestListing)
#include "tst_listing.moc"
