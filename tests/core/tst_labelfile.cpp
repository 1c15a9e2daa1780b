// SPDX-License-Identifier: GPL-2.0-or-later
#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"
#include "textmetrics.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks reading and writing of label files by driving readLabelFile and writeLabelFile on real
// files in a temporary folder. The record helpers build one record each as a list of lines, crlf
// turns such lists into bytes, and ReadRun reads the result into a fresh document while recording
// prompts, progress and link calls. Tests then compare the document, the message titles or the
// written bytes. Functions ending in _data supply rows to the test of the same name. The test
// class holds one shared folder, so file names chosen by one test remain visible to the others
// until the run ends.
const QString kPictures = QStringLiteral(FIXTURES_DIR "/pictures/");

// Progress that keeps every value it was given.
struct TraceProgress : RecordingProgress {
    // Values in call order, so the progress test can check the first, the last and that none goes
    // backwards.
    QList<int> trace;
    void setValue(int v) override
    {
        // The base call keeps the base recorder working; the trace is only added to it.
        RecordingProgress::setValue(v);
        trace.append(v);
    }
};

// Every line gets CR LF, the last one too, so an empty string becomes a blank line and an empty
// list gives no bytes. Characters go out as Latin-1, where "ü" is the byte 0xFC, the same as in
// Windows-1252.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

// The 15 header lines of a label 70 by 30 mm.
QStringList header(const QString &width = QStringLiteral(" 70"), const QString &height = QStringLiteral(" 30"))
{
    // Tests replace lines by index: 2 is BTop, 5 is BRight, 6 and 7 are LabelsX and LabelsY, 8 and
    // 9 the label size, 10 is DifX, and 12 to 14 hold the database link. Numbers carry a leading
    // blank where a minus sign would stand. The three empty strings are part of the header, so
    // dropping them would shift the first record into it.
    return {"vellora", "2.0", " 10", " 11", " 5", " 6", " 3", " 9", width, height, " 2.5", " 0",
            "", "", ""};
}

// Gives 17 lines: 14 with values and three blank ones. Tests rely on the positions: 5 is bold, 6
// italic, 8 the font size, 11 the colour, 12 the alignment and 13 the anchor. A tag in other
// letter case or with extra characters can be passed to see whether the reader still recognises
// the record.
QStringList textRecord(const QString &left, const QString &caption, const QString &align = " 0",
                       const QString &anchor = " 0", const QString &top = " 5", const QString &tag = "lbl_Text")
{
    return {tag, " 1", left, top, caption, "0", "-1", "Arial", " 12", "0", "0", " 255 ", align, anchor, "", "", ""};
}

// Gives 12 lines and serves for the background as well, since "img_BPic" has the same layout as
// "lbl_Bild". The stored size of 20 by 10 at positions 5 and 6 counts only when stretch is "-1";
// otherwise the reader takes the picture's own size.
QStringList pictureRecord(const QString &file, const QString &left = " 1", const QString &top = " 1",
                          const QString &stretch = "0", const QString &tag = "lbl_Bild")
{
    return {tag, file, left, top, stretch, " 20", " 10", "", "", "", "", ""};
}

// The file order is X1, X2, Y1, Y2, while LineObject is initialised as X1, Y1, X2, Y2. Passing y1
// twice makes a horizontal line that ends at X = 30. The border style stands at position 6.
QStringList lineRecord(const QString &x1, const QString &y1)
{
    return {"lbl_Line", " 0", x1, " 30", y1, y1, " 2", " 0 ", "", "", "", "", ""};
}

// Position 3 is the width, 5 the border width and 6 the shape; tests overwrite these to provoke
// refusals. The width is the one line that reads exactly " 20" with the arguments used here, which
// is what lets a regular expression find it.
QStringList frameRecord(const QString &left, const QString &top, const QString &fill = " 16777215 ")
{
    return {"lbl_Rahm", left, top, " 20", " 10", " 2", " 2", " 0 ", fill, "", "", "", ""};
}

// Gives 15 lines. The symbology stands at position 7, after the caption, so a record cut to its
// first five lines ends with the width and never reaches it.
QStringList codeRecord(const QString &left, const QString &top, const QString &symbology = " 20",
                       const QString &width = " 40", const QString &tag = "lbl_Code")
{
    return {tag, " 4", left, top, width, " 15", "Artikel", symbology, "-1", " 255 ", " 2", "", "", "", ""};
}

// One read with everything it touched. The recorders are not cleared between calls, so a second
// read on the same object adds its messages to those of the first; most tests use a new object for
// each read.
struct ReadRun {
    LabelDocument doc;
    RecordingPrompts prompts;
    TraceProgress progress;
    ReadResult result = ReadResult::CannotOpen;
    int linkCalls = 0;
    QString baseAtLink;

    // Wires the recorders into a context that lives just for this call, then keeps the outcome in
    // result.
    void read(const QString &path)
    {
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        ctx.progress = &progress;
        // Replaces opening a database. It notes the base folder at the moment of the call, which
        // shows whether the reader had set it before asking for the link, and fills in a table
        // name that the test can recognise afterwards.
        ctx.openLink = [this](LabelDocument &d, UserPrompts &) {
            ++linkCalls;
            baseAtLink = d.baseFolder;
            d.TableNames = {QStringLiteral("Adressen")};
        };
        result = readLabelFile(path, doc, ctx);
    }
    // Titles in the order the messages appeared. An empty list therefore means that the user was
    // told nothing.
    QStringList titles() const
    {
        QStringList t;
        for (const auto &m : prompts.messages)
            t << m.title;
        return t;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, on one instance. Both temporary
// folders are members, so they outlive every test and are removed with the object.
class TestLabelFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;
    // Shared by the tests. Fixed names such as "papier.LBL" must stay distinct between tests
    // unless overwriting is intended.
    QTemporaryDir m_dir;
    // Numbers the unnamed files, f1.LBL, f2.LBL and so on, so that one fixture does not overwrite
    // another.
    int m_files = 0;

    // Returns the full path of the file written below m_dir; a given name replaces a file already
    // there. QVERIFY returns without a value and so cannot be used in a function that returns a
    // string, which is why a failed open ends the run through qFatal. The QFile is closed on
    // return, so the bytes are on disk when the caller reads the path.
    QString write(const QByteArray &bytes, const QString &name = {})
    {
        const QString path = m_dir.filePath(name.isEmpty() ? QStringLiteral("f%1.LBL").arg(++m_files) : name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }
    QString write(const QStringList &lines) { return write(crlf(lines)); }
    // Takes a full path, for files in subfolders or in another temporary folder. It reports false
    // when the open fails or nothing was written, so an empty list counts as failure too.
    static bool writeLines(const QString &path, const QStringList &lines)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(crlf(lines)) > 0;
    }

    // Latin-1 maps each byte to one character, so comparing two of these strings compares the
    // bytes. A file that cannot be opened gives an empty string.
    static QString readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private slots:
    // Runs once before the other tests; a failure here keeps them from running.
    void initTestCase()
    {
        // Sends the standard locations to Qt's test folders, which keeps a test run away from the
        // user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid() && m_dir.isValid());
        SettingsStore::setFolder(m_store.path());
    }

    // One record of each kind read from a hand-written file.
    void readsEveryRecord()
    {
        // The frame stands last here but is expected at the back, and the text is left-aligned
        // with an anchor of 99 that must have no effect. The EXTEND block is 11 lines long; its "
        // 1" turns the paper to landscape, so A4 becomes 297 by 210.
        const QString path = write(header() + QStringList{"EXTEND", " 1", "", "", "", "", "", "", "", "", ""}
                                   + pictureRecord(kPictures + "rgb24.bmp", " 1", " 1", "0", "img_BPic")
                                   + textRecord(" 12.5", "Müller", " 0", " 99")
                                   + pictureRecord(kPictures + "pal8rle.bmp", " 2", " 3", "-1")
                                   + lineRecord(" 10", " 5") + frameRecord(" 4", " 2", " 255 "));
        ReadRun r;
        r.read(path);
        QCOMPARE(r.result, ReadResult::Read);
        QVERIFY2(r.prompts.messages.isEmpty(), qPrintable(r.titles().join(',')));

        const SheetFormat &s = r.doc.sheet;
        QCOMPARE(s.BTop, 10.0f);
        QCOMPARE(s.BRight, 6.0f);
        QCOMPARE(int(s.LabelsX), 3);
        QCOMPARE(int(s.LabelsY), 9);
        QCOMPARE(s.LabelWidth, 70.0f);
        QCOMPARE(s.DifX, 2.5f);
        QCOMPARE(int(s.PaperMode), 1);
        QCOMPARE(int(s.PaperWidth), 297);
        QCOMPARE(int(s.PaperHeight), 210);
        QCOMPARE(r.doc.ObjectCount, std::int16_t(5)); // four elements and the background

        // Elements count from 1. Checking the index first matters because operator[] on the map
        // would insert a default element if the text were missing, and the field checks would then
        // look at that one.
        QCOMPARE(r.doc.indices(KindText), QList<int>{1});
        const TextObject &t = r.doc.lbl_Text[1];
        QCOMPARE(t.Kind, QStringLiteral(" 1"));
        QCOMPARE(t.Caption, QString::fromUtf8("Müller")); // Windows-1252 "\xFC"
        QCOMPARE(t.Left, 12.5f);
        QCOMPARE(t.AnchorX, 12.5f); // left-aligned: the anchor line is ignored
        // Flags are "0" and "-1" in the record: position 5 is off, position 6 is on.
        QVERIFY(t.FontItalic && !t.FontBold);
        QCOMPARE(t.FontSize, 12.0f);
        QCOMPARE(t.ForeColor, 255);

        const PictureObject &p = r.doc.lbl_Bild[1];
        QVERIFY(p.Stretch);
        QCOMPARE(p.Width, 20.0f); // stretched: the stored size
        QCOMPARE(p.picture.pixelSize(), QSize(127, 64));

        const PictureObject &b = r.doc.img_BPic;
        QVERIFY(!b.picture.isNull());
        // The record says 20, but stretch is "0", so the stored size gives way to the picture's
        // own.
        QCOMPARE(b.Width, float(r.doc.img_BPic.picture.naturalSizeMm().width())); // own size

        const LineObject &l = r.doc.lbl_Line[1];
        QCOMPARE(l.X1, 10.0f);
        QCOMPARE(l.X2, 30.0f);
        QCOMPARE(int(l.BorderStyle), 2);
        // The line runs from 10 to 30 at height 5. The overlay spans one more in each direction:
        // 30 - 10 + 1 = 21 and 5 - 5 + 1 = 1.
        QCOMPARE(r.doc.lbl_Invis[1], (HitOverlay{10, 5, 21, 1}));

        const FrameObject &f = r.doc.lbl_Rahm[1];
        QCOMPARE(int(f.Shape), 2);
        QCOMPARE(int(f.BorderWidth), 2);
        QVERIFY(f.isFilled());
        // The overlay takes the frame's position and width of 20, but its last value is 2, not the
        // stored height of 10.
        QCOMPARE(r.doc.lbl_InvisR[1], (HitOverlay{4, 2, 20, 2}));

        // Frames go to the back; texts, pictures and lines come forward in file order.
        const QList<ElementRef> order{{KindFrame, 1}, {KindText, 1}, {KindPicture, 1}, {KindLine, 1}};
        QCOMPARE(r.doc.stacking(), order);
    }

    // A view that copies the tables whenever it is told of a change must not upset
    // the reader (no reference into a table may be held across a signal).
    void viewsCopyingTablesDuringRead()
    {
        ReadRun r;
        QList<QMap<int, TextObject>> seenTexts;
        QList<QMap<int, FrameObject>> seenFrames;
        // Copying a QMap shares its data until one side writes. With a copy alive, the reader's
        // next write detaches the document's map, and a reference taken before the signal would
        // still point into the copy's data. Fields set through it would be missing from the
        // document, which the comparisons below would show.
        const auto copy = [&](int, int) {
            seenTexts.append(r.doc.lbl_Text);
            seenFrames.append(r.doc.lbl_Rahm);
        };
        connect(&r.doc, &LabelDocument::elementAdded, this, copy);
        connect(&r.doc, &LabelDocument::elementChanged, this, copy);
        // The frame between the two texts makes the reader move between tables while copies of
        // both are held. The first text is right-aligned, so its anchor of 40 has to come from the
        // record.
        r.read(write(header() + textRecord(" 1", "A", " 1", " 40") + frameRecord(" 2", " 3")
                     + textRecord(" 4", "B")));
        QVERIFY(!seenTexts.isEmpty());
        QCOMPARE(r.doc.elementCount(KindText), 2);
        QCOMPARE(r.doc.lbl_Text[1].AnchorX, 40.0f);
        QCOMPARE(r.doc.lbl_Text[2].Caption, QStringLiteral("B"));
        QCOMPARE(r.doc.lbl_Rahm[1].Left, 2.0f);
    }

    // Records kept or dropped, counted, and what the user is told.
    void recordHandling_data()
    {
        // The label is 70 by 30 in each row. The counts column lists texts, pictures, lines and
        // frames; objectCount also includes a background, so the two may differ.
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QList<int>>("counts"); // texts, pictures, lines, frames
        QTest::addColumn<int>("objectCount");
        QTest::addColumn<QStringList>("titles");
        // Never created, so each use of it is a file that cannot be found.
        const QString missing = m_dir.filePath("fehlt.bmp");
        // A metafile cut off in the middle of a record.
        const QString damaged = m_dir.filePath("kaputt.wmf");
        {
            // Only the first 300 bytes are copied. The enclosing braces close both files, so the
            // shortened copy is complete on disk before a row uses it.
            QFile in(kPictures + "pillow_drawing.wmf"), out(damaged);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            out.write(in.read(300));
        }

        // Only the position is tested against the label, not the far edge: Left = 70 on a label 70
        // wide is kept, 70.5 is dropped.
        QTest::newRow("text at the label width stays") << textRecord(" 70", "A") << QList<int>{1, 0, 0, 0} << 1 << QStringList{};
        QTest::newRow("text beyond the width dropped silently") << textRecord(" 70.5", "A") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("text below the height dropped") << textRecord(" 1", "A", " 0", " 0", " 30.5") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("negative position accepted") << textRecord("-5", "A", " 0", " 0", "-2") << QList<int>{1, 0, 0, 0} << 1 << QStringList{};
        QTest::newRow("empty caption dropped") << textRecord(" 1", "") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("tag in other case accepted") << textRecord(" 1", "A", " 0", " 0", " 5", "LBL_TEXT") << QList<int>{1, 0, 0, 0} << 1 << QStringList{};
        // The tag must match in full apart from letter case. Once it is not recognised, the
        // record's remaining lines are passed over as unknown lines.
        QTest::newRow("tag with trailing blank skipped") << textRecord(" 1", "A", " 0", " 0", " 5", "lbl_Text ") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("unknown and blank lines skipped") << (QStringList{"", "Kommentar", "lbl_Text2"} + lineRecord(" 1", " 1")) << QList<int>{0, 0, 1, 0} << 1 << QStringList{};
        QTest::newRow("line start beyond the label dropped") << lineRecord(" 71", " 1") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("frame at exactly the height stays") << frameRecord(" 0", " 30") << QList<int>{0, 0, 0, 1} << 1 << QStringList{};
        QTest::newRow("frame beyond the height dropped") << frameRecord(" 0", " 30.01") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("missing picture reported at once") << pictureRecord(missing) << QList<int>{0, 0, 0, 0} << 0 << QStringList{"Label-Fehler"};
        // The bounds are tested before the file is looked for, so a picture that would be dropped
        // anyway causes no message.
        QTest::newRow("missing picture outside the label: no message") << pictureRecord(missing, " 80") << QList<int>{0, 0, 0, 0} << 0 << QStringList{};
        QTest::newRow("metafile picture loads") << pictureRecord(kPictures + "pillow_drawing.wmf") << QList<int>{0, 1, 0, 0} << 1 << QStringList{};
        // The file exists, so this is a load failure with its own title and not the "Label-Fehler"
        // of a missing file.
        QTest::newRow("damaged metafile cannot be loaded") << pictureRecord(damaged) << QList<int>{0, 0, 0, 0} << 0 << QStringList{"Fehler beim Laden"};
        QTest::newRow("missing background keeps counting out") << pictureRecord(missing, " 1", " 1", "0", "img_BPic") << QList<int>{0, 0, 0, 0} << 0 << QStringList{"Label-Fehler"};
        // A background whose file is found counts as an object even if loading fails, unlike the
        // missing one in the row before.
        QTest::newRow("background that fails to load is counted") << pictureRecord(damaged, " 1", " 1", "0", "IMG_BPIC") << QList<int>{0, 0, 0, 0} << 1 << QStringList{"Fehler beim Laden"};
        QTest::newRow("background outside the label: no bounds test") << pictureRecord(kPictures + "pal1.bmp", " 500", " 500", "0", "img_BPic") << QList<int>{0, 0, 0, 0} << 1 << QStringList{};
        QTest::newRow("refused alignment remembered") << textRecord(" 1", "A", " 7") << QList<int>{1, 0, 0, 0} << 1 << QStringList{"Fehler beim Laden"};
        // The pattern matches only the width line " 20" and makes it negative. With the refused
        // alignment that gives two failures in one read, but still one message.
        QTest::newRow("two failures, one box") << (textRecord(" 1", "A", " 7") + frameRecord(" 1", " 1") .replaceInStrings(QRegularExpression("^ 20$"), "-20")) << QList<int>{1, 0, 0, 1} << 2 << QStringList{"Fehler beim Laden"};
        // The refused alignment would normally be reported at the end. A later picture that loads
        // clears the remembered failure, so no message is expected.
        QTest::newRow("picture load forgets earlier failures") << (textRecord(" 1", "A", " 7") + pictureRecord(kPictures + "pal1.bmp")) << QList<int>{1, 1, 0, 0} << 2 << QStringList{};
    }
    void recordHandling()
    {
        QFETCH(QStringList, records);
        QFETCH(QList<int>, counts);
        QFETCH(int, objectCount);
        QFETCH(QStringList, titles);
        ReadRun r;
        // The header comes first in each row, so the records alone decide the outcome.
        r.read(write(header() + records));
        QCOMPARE(r.result, ReadResult::Read);
        const QList<int> got{int(r.doc.elementCount(KindText)), int(r.doc.elementCount(KindPicture)),
                             int(r.doc.elementCount(KindLine)), int(r.doc.elementCount(KindFrame))};
        QCOMPARE(got, counts);
        QCOMPARE(int(r.doc.ObjectCount), objectCount);
        QCOMPARE(r.titles(), titles);
        // Load failures come without an icon, a missing picture file with the stop icon.
        for (const auto &m : r.prompts.messages) {
            if (m.title == u"Fehler beim Laden")
                QCOMPARE(m.icon, MsgIcon::None);
            else
                QCOMPARE(m.icon, MsgIcon::Stop);
        }
        // Overlays exist exactly as long as their elements.
        QCOMPARE(r.doc.lbl_Invis.keys(), r.doc.indices(KindLine));
        // Lines and frames have separate overlay tables, and each must hold the same keys as its
        // elements, with nothing left over from a dropped record.
        QCOMPARE(r.doc.lbl_InvisR.keys(), r.doc.indices(KindFrame));
    }

    // A value the element cannot take is remembered; the field keeps its old value.
    void refusedValueKeepsOld_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("kept");
        // The list is changed and reused from row to row. It is rebuilt before the colour row so
        // that the font size is valid again and the colour is the one value refused.
        QStringList t = textRecord(" 1", "A");
        t[8] = " 0";
        // The size of 10 is what a new text starts with; the record's usual 12 never reached the
        // element.
        QTest::newRow("font size 0") << t << "FontSize" << 10.0;
        t[8] = " 1E+39";
        // A float ends near 3.4E+38, so 1E+39 is a readable number that does not fit.
        QTest::newRow("font size beyond float") << t << "FontSize" << 10.0;
        t = textRecord(" 1", "A");
        t[11] = " 1E+10 ";
        // 1E+10 exceeds the 4294967295 that 32 bits can hold.
        QTest::newRow("colour beyond 32 bits") << t << "ForeColor" << 0.0;
        QStringList l = lineRecord(" 1", " 1");
        l[6] = " 9";
        QTest::newRow("border style 9") << l << "BorderStyle" << 1.0;
        QStringList f = frameRecord(" 1", " 1");
        f[5] = " 0";
        QTest::newRow("border width 0") << f << "BorderWidth" << 1.0;
        // Stretch has to be "-1" here. Without it the picture's own size would replace the width
        // and the refused value would not show.
        QStringList p = pictureRecord(kPictures + "pal1.bmp", " 1", " 1", "-1");
        p[5] = "-20";
        QTest::newRow("negative picture width") << p << "PictureWidth" << 0.0;
    }
    void refusedValueKeepsOld()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, field);
        QFETCH(double, kept);
        ReadRun r;
        r.read(write(header() + records));
        QCOMPARE(r.titles(), QStringList{"Fehler beim Laden"});
        // value(1) returns a default element when none exists and, unlike operator[], leaves the
        // table unchanged.
        const QMap<QString, double> values{
            {"FontSize", r.doc.lbl_Text.value(1).FontSize},
            {"ForeColor", r.doc.lbl_Text.value(1).ForeColor},
            {"BorderStyle", r.doc.lbl_Line.value(1).BorderStyle},
            {"BorderWidth", r.doc.lbl_Rahm.value(1).BorderWidth},
            {"Shape", r.doc.lbl_Rahm.value(1).Shape},
            {"PictureWidth", r.doc.lbl_Bild.value(1).Width},
        };
        // A field name that is not in the map yields -1, which no row expects, so a misspelt row
        // fails.
        QCOMPARE(values.value(field, -1), kept);
        QCOMPARE(int(r.doc.ObjectCount), 1); // the element itself stays
    }

    // A shape other than 0 and 2 draws nothing, but the file keeps it.
    void otherShapeKept_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("value");
        QTest::newRow("1") << " 1" << 1;
        QTest::newRow("7") << " 7" << 7;
        QTest::newRow("negative") << "-3" << -3;
        // The field is an integer, so 2.5 is stored as 2 and also written back as 2.
        QTest::newRow("fraction") << " 2.5" << 2;
    }
    void otherShapeKept()
    {
        QFETCH(QString, shape);
        QFETCH(int, value);
        QStringList f = frameRecord(" 1", " 1");
        f[6] = shape;
        ReadRun r;
        r.read(write(header() + f));
        QCOMPARE(r.titles(), QStringList{});
        QCOMPARE(r.doc.elementCount(KindFrame), 1);
        QCOMPARE(int(r.doc.lbl_Rahm.value(1).Shape), value);
        const QString again = m_dir.filePath("form.LBL");
        QVERIFY(writeLabelFile(r.doc, again, nullptr));
        const QString written = QString::number(value);
        // The shape is searched for between its neighbours, the border width " 2" before it and
        // the colour " 0 " after it, so an equal number elsewhere in the file cannot match. A
        // negative value has its sign where others have the blank: "-3" against " 7".
        QVERIFY(readAll(again).contains("\r\n 2\r\n" + (value < 0 ? written : " " + written) + "\r\n 0 \r\n"));
    }

    void missingPictureMessage()
    {
        const QString missing = m_dir.filePath("weg.bmp");
        ReadRun r;
        r.read(write(header() + pictureRecord(missing)));
        QCOMPARE(r.prompts.messages.size(), 1);
        // The message carries the path as given, after a CR LF.
        QCOMPARE(r.prompts.messages[0].text, QStringLiteral("Grafikdatei nicht gefunden:\r\n") + missing);
    }

    void failureReportsLastOne()
    {
        ReadRun r;
        // The alignment is refused first and the frame's width second, so the message has to name
        // the width: the later failure replaces the earlier one.
        r.read(write(header() + textRecord(" 1", "A", " 7")
                     + frameRecord(" 1", " 1").replaceInStrings(QRegularExpression("^ 20$"), "-20")));
        QCOMPARE(r.prompts.messages.size(), 1);
        QVERIFY2(r.prompts.messages[0].text.contains("Width"), qPrintable(r.prompts.messages[0].text));
        QCOMPARE(int(r.doc.lbl_Text[1].Alignment), 0); // refused: the prototype's value
        // The file's width line now reads "-20", so the 20 can only be the value a new frame
        // starts with.
        QCOMPARE(r.doc.lbl_Rahm[1].Width, 20.0f);
    }

    void anchors_data()
    {
        QTest::addColumn<QString>("align");
        // With the anchor at 50 and a text w wide, right alignment puts Left at 50 - w and
        // centring at 50 - w / 2.
        QTest::addColumn<double>("widthFactor"); // Left = anchor - factor * width
        QTest::newRow("right") << " 1" << 1.0;
        QTest::newRow("centred") << " 2" << 0.5;
    }
    void anchors()
    {
        QFETCH(QString, align);
        QFETCH(double, widthFactor);
        ReadRun r;
        // The stored Left (3) is ignored: the text is placed from its anchor.
        r.read(write(header() + textRecord(" 3", "Anker", align, " 50")));
        QCOMPARE(r.doc.elementCount(KindText), 1);
        const TextObject &t = r.doc.lbl_Text[1];
        // Measured here with the text's own font, so the expected position does not depend on
        // which fonts are installed.
        const double w = measureTextMm(t).width();
        // A width near zero would give Left = 50 for both factors, and the comparison would prove
        // nothing.
        QVERIFY(w > 1);
        QCOMPARE(t.AnchorX, 50.0f);
        QCOMPARE(t.Left, 50.0f - float(w) * float(widthFactor));
    }

    void firstLineDecides_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The first line is compared exactly. Tags ignore letter case, the signature does not.
        QTest::newRow("upper case") << crlf(QStringList{"VELLORA"} + header().mid(1));
        QTest::newRow("trailing blank") << crlf(QStringList{"vellora "} + header().mid(1));
        QTest::newRow("empty file") << QByteArray();
        // The length is given explicitly, so the array holds exactly these eight bytes.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void firstLineDecides()
    {
        QFETCH(QByteArray, bytes);
        const QString path = write(bytes);
        ReadRun r;
        // Values that no fixture contains, set before the read. Finding them afterwards shows that
        // a refused file changed neither the sheet nor the base folder.
        r.doc.sheet.LabelWidth = 42;
        r.doc.baseFolder = QStringLiteral("/anderswo");
        r.read(path);
        QCOMPARE(r.result, ReadResult::Refused);
        QCOMPARE(r.prompts.messages.size(), 1);
        const auto &m = r.prompts.messages[0];
        QCOMPARE(m.title, QStringLiteral("Achtung"));
        QCOMPARE(m.icon, MsgIcon::Stop);
        QCOMPARE(m.text, QStringLiteral("die Datei ") + path + QString::fromUtf8("\r\nist keine gültige Labeldatei !"));
        QCOMPARE(r.doc.sheet.LabelWidth, 42.0f);
        QCOMPARE(r.doc.baseFolder, QStringLiteral("/anderswo"));
        QCOMPARE(r.progress.starts, 0); // the window is shown only for an accepted file
    }

    void cannotOpen()
    {
        // The second path is the folder itself: it exists but cannot be read as a file, and must
        // end in the same way as a missing one.
        for (const QString &path : {m_dir.filePath("gibtsnicht.LBL"), m_dir.path()}) {
            ReadRun r;
            r.read(path);
            QCOMPARE(r.result, ReadResult::CannotOpen);
            QCOMPARE(r.prompts.messages.size(), 1);
            QVERIFY(r.prompts.messages[0].text.contains(path));
        }
    }

    void paperModeAndBackground()
    {
        // No EXTEND: portrait, whatever the document was before.
        ReadRun a;
        // Starts from landscape, because on a new document the return to portrait could not be
        // seen.
        a.doc.sheet.setPaperMode(1);
        a.read(write(header()));
        QCOMPARE(int(a.doc.sheet.PaperMode), 0);
        QCOMPARE(int(a.doc.sheet.PaperWidth), 210);

        // Two backgrounds: the second one's values win; a missing file keeps its name.
        const QString missing = m_dir.filePath("hintergrund.bmp");
        ReadRun b;
        // The first background loads, the second cannot be found. The second must also clear the
        // first one's picture, or the document would show an image that does not belong to its
        // file name.
        b.read(write(header() + pictureRecord(kPictures + "pal1.bmp", " 1", " 1", "0", "img_BPic")
                     + pictureRecord(missing, " 4", " 5", "-1", "img_BPic")));
        QCOMPARE(b.doc.img_BPic.FileName, missing);
        QCOMPARE(b.doc.img_BPic.Left, 4.0f);
        QVERIFY(b.doc.img_BPic.Stretch);
        QVERIFY(b.doc.img_BPic.picture.isNull());
        QCOMPARE(b.titles(), QStringList{"Label-Fehler"});

        const QString out = m_dir.filePath("hintergrund.LBL");
        QString error;
        QVERIFY(writeLabelFile(b.doc, out, &error));
        // Saving keeps the name of the missing file along with its position and stretch flag, so
        // the background can return once the file is there again.
        QVERIFY(readAll(out).contains("img_BPic\r\n" + missing + "\r\n 4\r\n 5\r\n-1\r\n"));
    }

    void valueForms()
    {
        // A colour " 255 ", a number " .5", a flag " 1".
        ReadRun r;
        // The record stops after its 14 values; the blank lines at the end are not needed to read
        // it. Here bold is " 1" instead of "-1", and either counts as set.
        r.read(write(header() + QStringList{"lbl_Text", "0", " .5", " 1", "X", " 1", "0", "Arial", " 10", "0", "0",
                                            " 255 ", " 0", " 0"}));
        const TextObject &t = r.doc.lbl_Text.value(1);
        QCOMPARE(t.Left, 0.5f);
        QVERIFY(t.FontBold);
        QCOMPARE(t.ForeColor, 255);
        QCOMPARE(t.Kind, QStringLiteral("0"));
    }

    void absurdValues_data()
    {
        // Counted from 1, so the test subtracts one before indexing: 3 is BTop, 7 is LabelsX and 8
        // is LabelsY.
        QTest::addColumn<int>("line"); // header line replaced (1-based)
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("failure");
        QTest::newRow("huge position is a float") << 3 << " 1E+30" << false;
        QTest::newRow("position beyond float") << 3 << " 1E+39" << true;
        QTest::newRow("label count beyond 16 bits") << 7 << " 40000" << true;
        // Taken as it stands it is above 32767, and rounding gives 32768, which a signed 16-bit
        // number cannot hold.
        QTest::newRow("label count rounds out of 16 bits") << 8 << " 32767.5" << true;
        // Halves go to the even neighbour, so 2.5 becomes 2 and not 3.
        QTest::newRow("label count rounds to even") << 7 << " 2.5" << false;
    }
    void absurdValues()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(bool, failure);
        QStringList h = header();
        h[line - 1] = value;
        ReadRun r;
        r.read(write(h + textRecord(" 1", "A")));
        QCOMPARE(r.result, ReadResult::Read);
        QCOMPARE(r.titles(), failure ? QStringList{"Fehler beim Laden"} : QStringList{});
        QCOMPARE(r.doc.elementCount(KindText), 1); // reading went on
        // After a refusal the count is still the 0 of a new document; otherwise it is the rounded
        // 2.
        if (line == 7)
            QCOMPARE(int(r.doc.sheet.LabelsX), failure ? 0 : 2);
        if (line == 3)
            QCOMPARE(r.doc.sheet.BTop, failure ? 0.0f : 1e30f);
    }

    void truncated_data()
    {
        // The header has 15 lines and the text record 17. Stopping exactly after the header is a
        // complete file without elements; stopping inside the header or among a record's values is
        // not.
        QTest::addColumn<int>("keep"); // lines kept of the file
        QTest::addColumn<bool>("cut");
        QTest::newRow("after the first line") << 1 << true;
        QTest::newRow("inside the header") << 7 << true;
        QTest::newRow("after the header") << 15 << false;
        // The five lines are tag, kind, left, top and caption, so the font and everything after it
        // keep the values of a new text.
        QTest::newRow("inside a text record") << 15 + 5 << true;
        QTest::newRow("text record without its blank lines") << 15 + 14 << false;
    }
    void truncated()
    {
        QFETCH(int, keep);
        QFETCH(bool, cut);
        const QStringList all = header() + textRecord(" 1", "Rest");
        ReadRun r;
        r.read(write(all.mid(0, keep)));
        QCOMPARE(r.result, ReadResult::Read);
        // The progress display must be closed once even if the file ends early, or it would stay
        // open.
        QCOMPARE(r.progress.finishes, 1);
        if (cut) {
            QCOMPARE(r.titles(), QStringList{"Fehler beim Laden"});
            QVERIFY2(r.prompts.messages[0].text.contains(QString::fromUtf8("unvollständig")),
                     qPrintable(r.prompts.messages[0].text));
        } else {
            QCOMPARE(r.titles(), QStringList{});
        }
        if (keep == 7) // what was read stays
            QCOMPARE(r.doc.sheet.BRight, 6.0f);
        if (keep == 20) { // a record cut short keeps the fields it got
            QCOMPARE(r.doc.elementCount(KindText), 1);
            QCOMPARE(r.doc.lbl_Text[1].Caption, QStringLiteral("Rest"));
        }
    }

    void progress_data()
    {
        QTest::addColumn<bool>("lastLineEnded");
        QTest::newRow("every line ends with CR LF") << true;
        QTest::newRow("last line without CR LF") << false;
    }
    void progress()
    {
        QFETCH(bool, lastLineEnded);
        // The record without its blank lines, so the last line holds a value.
        QByteArray bytes = crlf(header() + textRecord(" 1", "A").mid(0, 14));
        // Takes away the final CR LF. The last line still holds a value and has to be read and
        // counted.
        if (!lastLineEnded)
            bytes.chop(2);
        ReadRun r;
        r.read(write(bytes));
        QCOMPARE(r.progress.starts, 1);
        QCOMPARE(r.progress.finishes, 1);
        // The range is the file size in bytes, so each step is a byte position and not a line
        // number.
        QCOMPARE(r.progress.maximum, int(bytes.size()));
        QVERIFY(!r.progress.trace.isEmpty());
        QCOMPARE(r.progress.trace.first(), int(QByteArray("vellora\r\n").size())); // line 1 counted
        // The end must be reached exactly in both rows: with the final line break counted, and
        // without counting one that is not there.
        QCOMPARE(r.progress.trace.last(), int(bytes.size()));
        for (int i = 1; i < r.progress.trace.size(); ++i)
            QVERIFY(r.progress.trace[i] >= r.progress.trace[i - 1] && r.progress.trace[i] <= bytes.size());
        // 15 header lines and 14 record lines make 29 steps. This would catch progress that is
        // reported once per record.
        QCOMPARE(r.progress.trace.size(), 15 + 14); // one step per line
    }

    void databaseLink()
    {
        QStringList h = header();
        // Positions 12 to 14 are the link: the type, the database and the table. The table is
        // still empty, so no attempt to open is expected.
        h[12] = ";";
        h[13] = "daten/adressen.mdb"; // relative: taken against the label's folder
        ReadRun r;
        r.read(write(h));
        QCOMPARE(r.linkCalls, 0); // no table: incomplete
        // One empty name, not an empty list.
        QCOMPARE(r.doc.TableNames, QStringList{QString()});

        h[14] = "Kunden";
        ReadRun c;
        const QString path = write(h);
        c.read(path);
        QCOMPARE(c.linkCalls, 1);
        // The base folder must be set before the link is opened, since a relative database name is
        // resolved against it.
        QCOMPARE(c.baseAtLink, QFileInfo(path).absolutePath());
        // The stored name stays relative; resolvePath gives the full path without changing it.
        QCOMPARE(c.doc.link.DbName, QStringLiteral("daten/adressen.mdb"));
        QCOMPARE(c.doc.resolvePath(c.doc.link.DbName), m_dir.filePath("daten/adressen.mdb"));
        QCOMPARE(c.doc.TableNames, QStringList{"Adressen"});
    }

    void relativePicturePath()
    {
        QDir(m_dir.path()).mkpath("bilder");
        QVERIFY(QFile::copy(kPictures + "pal1.bmp", m_dir.filePath("bilder/pal1.bmp")));
        ReadRun r;
        r.read(write(header() + pictureRecord("bilder/pal1.bmp")));
        QCOMPARE(r.doc.elementCount(KindPicture), 1);
        QCOMPARE(r.doc.lbl_Bild[1].FileName, QStringLiteral("bilder/pal1.bmp")); // kept as written
        // The relative name was resolved against the label's folder, since the picture exists only
        // there and its pixels were loaded.
        QCOMPARE(r.doc.lbl_Bild[1].picture.pixelSize(), QSize(127, 64));
    }

    // The exact bytes of a small document.
    void writerLayout()
    {
        LabelDocument doc;
        doc.sheet.BTop = 12.5f;
        // The writer leaves out the zero before the point: 0.5 becomes " .5", while -3.25 has its
        // sign in place of the blank.
        doc.sheet.BLeft = 0.5f;
        doc.sheet.BRight = -3.25f;
        doc.sheet.LabelsX = 3;
        doc.sheet.LabelsY = 8;
        doc.sheet.LabelWidth = 70;
        doc.sheet.LabelHeight = 37.125f;
        doc.sheet.setPaperMode(1);
        doc.link = {QStringLiteral("dBASE III;"), QStringLiteral("/daten"), QStringLiteral("KUNDEN")};
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [&](TextObject &e) {
            // The euro sign tells Windows-1252 from Latin-1: it is the byte 0x80 in the first and
            // does not exist in the second.
            e.Caption = QString::fromUtf8("Größe 5 €");
            e.Kind = QStringLiteral(" 1");
            e.Left = 1;
            e.Alignment = 2;
            e.AnchorX = 35;
            e.FontBold = true;
        });
        const int l = doc.NewElement(KindLine);
        // Start and end points are given as pairs, (10, 5) and (10, 25), but the file has both X
        // values first: 10, 10, 5, 25.
        doc.modify<LineObject>(l, [&](LineObject &e) { e = LineObject{QStringLiteral(" 1"), 10, 5, 10, 25, 3, 0xFF}; });
        const int f = doc.NewElement(KindFrame);
        doc.modify<FrameObject>(f, [&](FrameObject &e) { e.FillColor = 0xFFFFFE; });
        const QString path = m_dir.filePath("layout.LBL");
        // Filled beforehand so that the check below shows a successful save clearing it.
        QString error = QStringLiteral("alt");
        QVERIFY(writeLabelFile(doc, path, &error));
        QVERIFY(error.isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The order is header, link, EXTEND, background, then texts, lines and frames. The
        // background is written even when there is none. Flags have no leading blank, and colours
        // have a blank on both sides: 0xFFFFFE becomes " 16777214 ". The caption is split after
        // \xDF because the following "e" would otherwise be read as another hex digit.
        const QByteArray expected =
            "vellora\r\n2.0\r\n 12.5\r\n 0\r\n .5\r\n-3.25\r\n 3\r\n 8\r\n 70\r\n 37.125\r\n 0\r\n 0\r\n"
            "dBASE III;\r\n/daten\r\nKUNDEN\r\n"
            "EXTEND\r\n 1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
            "img_BPic\r\n\r\n 1\r\n 1\r\n0\r\n 0\r\n 0\r\n\r\n\r\n\r\n\r\n\r\n"
            "lbl_Text\r\n 1\r\n 1\r\n 0\r\nGr\xF6\xDF" "e 5 \x80\r\n-1\r\n0\r\nArial\r\n 10\r\n0\r\n0\r\n 0 \r\n 2\r\n 35\r\n\r\n\r\n\r\n"
            "lbl_Line\r\n 1\r\n 10\r\n 10\r\n 5\r\n 25\r\n 3\r\n 255 \r\n\r\n\r\n\r\n\r\n\r\n"
            "lbl_Rahm\r\n 0\r\n 0\r\n 20\r\n 10\r\n 1\r\n 0\r\n 0 \r\n 16777214 \r\n\r\n\r\n\r\n\r\n";
        QCOMPARE(file.readAll(), expected);
    }

    // The print choice goes last, in keyed lines, and only when one is made; no line
    // of it reads as a tag to a reader that does not know the record.
    void printChoiceRecord()
    {
        LabelDocument doc;
        doc.link = {QStringLiteral("Text;"), QStringLiteral("/daten"), QStringLiteral("lager")};
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [&](TextObject &e) { e.Caption = QStringLiteral("Name"); });
        const QString plain = m_dir.filePath("ohne-wahl.LBL");
        QVERIFY(writeLabelFile(doc, plain, nullptr));
        // Without a choice the file holds no trace of the record.
        QVERIFY(!readAll(plain).contains("lbl_Print"));

        doc.setPrintChoice({QStringLiteral("17-23; 30-"), QStringLiteral("lbl_Text")});
        const QString path = m_dir.filePath("wahl.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));
        const QString bytes = readAll(path);
        QVERIFY(bytes.endsWith("lbl_Print\r\nRecords=17-23; 30-\r\nCopiesField=lbl_Text\r\n\r\n\r\n\r\n"));
        // The name of the text's tag also appears as the value of CopiesField. Only one line may
        // consist of the tag alone, or a reader that skips the print record would start a second
        // text there.
        QCOMPARE(bytes.count("\r\nlbl_Text\r\n", Qt::CaseInsensitive), 1);

        ReadRun r;
        r.read(path);
        QCOMPARE(r.result, ReadResult::Read);
        QCOMPARE(r.doc.printChoice(), doc.printChoice());
        QCOMPARE(r.doc.elementCount(KindText), 1);
        QVERIFY(r.prompts.messages.isEmpty());
        // The choice belongs to the label and must not survive into the next one.
        r.doc.ClearLabel();
        QVERIFY(r.doc.printChoice().isEmpty());
    }

    // The paper goes last in keyed lines, only off A4; read back it turns with EXTEND
    // wherever the records stand, and a reader that does not know it reads A4.
    void paperRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("lines");
        QTest::newRow("Letter") << int(PaperKind::Letter) << 215.9f << 279.4f << 0
                                << "lbl_Paper\r\nName=Letter\r\nWidth=215.9\r\nHeight=279.4\r\n\r\n\r\n\r\n";
        // The record holds the upright size, 148 by 210. The turn comes from EXTEND, so PaperWidth
        // is 210 after reading.
        QTest::newRow("A5 landscape") << int(PaperKind::A5) << 148.f << 210.f << 1
                                      << "lbl_Paper\r\nName=A5\r\nWidth=148\r\nHeight=210\r\n\r\n\r\n\r\n";
        QTest::newRow("custom") << int(PaperKind::Custom) << 100.5f << 1000.f << 0
                                << "lbl_Paper\r\nName=Custom\r\nWidth=100.5\r\nHeight=1000\r\n\r\n\r\n\r\n";
        // Matches the roll set up in the test: a label of 100 by 148 with margins of 2 at the top
        // and left gives 102 by 150.
        QTest::newRow("roll") << int(PaperKind::Roll) << 102.f << 150.f << 0
                              << "lbl_Paper\r\nName=Roll\r\nWidth=102\r\nHeight=150\r\n\r\n\r\n\r\n";
    }
    void paperRecord()
    {
        QFETCH(int, kind);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(int, mode);
        QFETCH(QString, lines);
        LabelDocument doc;
        // The margins are set before the roll label, as the expected roll size includes them.
        doc.sheet.BTop = doc.sheet.BLeft = 2;
        doc.sheet.setPaperMode(mode);
        if (PaperKind(kind) == PaperKind::Roll)
            doc.sheet.setRollLabel(100, 148);
        else
            doc.sheet.setPaper(standardPaper(PaperKind(kind), width, height));
        doc.setPrintChoice({QStringLiteral("1-3"), QString()});
        const int t = doc.NewElement(KindText);
        // This caption looks like a line of the paper record. It must be read as a caption and
        // must not change the paper.
        doc.modify<TextObject>(t, [](TextObject &x) { x.Caption = QStringLiteral("Name=Letter"); x.Top = 3; });
        const QString path = m_dir.filePath("papier.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));
        const QString bytes = readAll(path);
        // A print choice is set too, so ending with these lines shows that the paper record comes
        // after it.
        QVERIFY2(bytes.endsWith(lines), qPrintable(bytes.right(80)));

        ReadRun r;
        r.read(path);
        QVERIFY(r.prompts.messages.isEmpty());
        QCOMPARE(r.doc.sheet, doc.sheet);
        QCOMPARE(r.doc.sheet.PaperWidth, mode == 1 ? height : width);
        QCOMPARE(r.doc.elementCount(KindText), 1);

        // A reader without the record: everything else as before, on A4.
        QString old = bytes;
        // Renaming the tag makes it unknown to the current reader, which then behaves like one
        // without the record and passes over the key lines as well.
        old.replace("\r\nlbl_Paper\r\n", "\r\nlbl_Spaeter\r\n");
        ReadRun o;
        o.read(write(old.toLatin1()));
        QVERIFY(o.prompts.messages.isEmpty());
        QCOMPARE(o.doc.sheet.Paper, SheetPaper{});
        QCOMPARE(int(o.doc.sheet.PaperMode), mode);
        QCOMPARE(o.doc.sheet.PaperWidth, mode == 1 ? 297.f : 210.f);
        // The print record stands before the renamed one and must not suffer from it.
        QCOMPARE(o.doc.printChoice(), doc.printChoice());
        QCOMPARE(o.doc.elementCount(KindText), 1);

        // A4 writes no record, and the next read of a file without one is on A4 again.
        doc.sheet.setPaper(SheetPaper{});
        // Writes over the same path, so the next read sees a file without the record.
        QVERIFY(writeLabelFile(doc, path, nullptr));
        QVERIFY(!readAll(path).contains("lbl_Paper"));
        // The earlier read left another paper in this document; after clearing and reading again
        // it must be back on the default.
        r.doc.ClearLabel();
        r.read(path);
        QCOMPARE(r.doc.sheet.Paper, SheetPaper{});
    }

    // A paper before EXTEND still turns; names and sizes it cannot use leave A4 and say why.
    void paperRecordHandling_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("paperWidth");
        QTest::addColumn<QStringList>("titles");
        const QStringList extend{"EXTEND", " 1", "", "", "", "", "", "", "", "", ""};
        const auto paper = [](const QString &name, const QString &w, const QString &h) {
            return QStringList{"LBL_PAPER", "Name=" + name, "Width=" + w, "Height=" + h, "", "", ""};
        };
        // For a named paper the size comes from the name, and the stored 1 by 1 is ignored. EXTEND
        // follows and turns it, so the width is Letter's height of 279.4.
        QTest::newRow("before EXTEND, other case") << paper("letter", "1", "1") + extend << int(PaperKind::Letter)
                                                   << 279.4f << QStringList{};
        QTest::newRow("custom in keys of any order")
            << QStringList{"lbl_Paper", "Height=50", "Name=Custom", "Width= 80.5", "", "", ""}
            << int(PaperKind::Custom) << 80.5f << QStringList{};
        QTest::newRow("unknown name") << paper("B5", "176", "250") << int(PaperKind::A4) << 210.f
                                      << QStringList{"Fehler beim Laden"};
        // The limit lies between 1000, which the custom row of the previous test accepts, and the
        // 1000.5 refused here.
        QTest::newRow("custom too large") << paper("Custom", "1000.5", "50") << int(PaperKind::A4) << 210.f
                                          << QStringList{"Fehler beim Laden"};
        QTest::newRow("roll without size") << paper("Roll", "", "") << int(PaperKind::A4) << 210.f
                                           << QStringList{"Fehler beim Laden"};
        // The name alone sets the size, A6 being 105 wide. The missing lines are still reported.
        QTest::newRow("cut short keeps what it got") << QStringList{"lbl_Paper", "Name=A6"} << int(PaperKind::A6)
                                                     << 105.f << QStringList{"Fehler beim Laden"};
    }
    void paperRecordHandling()
    {
        QFETCH(QStringList, records);
        QFETCH(int, kind);
        QFETCH(float, paperWidth);
        QFETCH(QStringList, titles);
        ReadRun r;
        r.read(write(header() + records));
        QCOMPARE(int(r.doc.sheet.Paper.kind), kind);
        QCOMPARE(r.doc.sheet.PaperWidth, paperWidth);
        QCOMPARE(r.titles(), titles);
    }

    // A code record: 15 lines after the frames, read back in front of them.
    void codeRecordLayout()
    {
        LabelDocument doc;
        // The frame is created first, which makes its index 1; the stacking check below uses that
        // index for the document read back.
        const int f = doc.NewElement(KindFrame);
        const int c = doc.NewElement(KindBarcode);
        doc.modify<BarcodeObject>(c, [](BarcodeObject &x) {
            x = BarcodeObject{QStringLiteral(" 1"), 5, 2.5f, 40, 15, QStringLiteral("007"), 13, false, 0xFF, 0};
        });
        const QString path = m_dir.filePath("code.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));
        // The caption "007" is written as text, without a leading blank and with its zeros. The
        // symbology next to it is a number and has the blank.
        QVERIFY(readAll(path).endsWith(QStringLiteral("lbl_Rahm\r\n 0\r\n 0\r\n 20\r\n 10\r\n 1\r\n 0\r\n 0 \r\n 16777215 \r\n\r\n\r\n\r\n\r\n"
                                                      "lbl_Code\r\n 1\r\n 5\r\n 2.5\r\n 40\r\n 15\r\n007\r\n 13\r\n0\r\n 255 \r\n 0\r\n\r\n\r\n\r\n\r\n")));
        ReadRun r;
        r.read(path);
        QCOMPARE(r.doc.lbl_Code.value(1), doc.lbl_Code.value(c));
        QCOMPARE(r.doc.stacking(), (QList<ElementRef>{{KindFrame, f}, {KindBarcode, 1}}));
    }

    // Bounds and failures as for the other kinds; a symbology this build does not
    // know is remembered and leaves the prototype's.
    void codeRecordHandling_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("codes");
        // Checked only when a code was kept; rows that drop it hold 0 as a filler.
        QTest::addColumn<int>("symbology"); // of the first code
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("QR code") << codeRecord(" 1", " 1", " 58") << 1 << 58 << QStringList{};
        QTest::newRow("at the label's corner stays") << codeRecord(" 70", " 30") << 1 << 20 << QStringList{};
        QTest::newRow("beyond the width dropped silently") << codeRecord(" 70.5", " 1") << 0 << 0 << QStringList{};
        QTest::newRow("tag in other case") << codeRecord(" 1", " 1", " 71", " 40", "LBL_CODE") << 1 << 71 << QStringList{};
        // 20 is what a new code starts with. The row's own 999 is refused, but the code itself
        // stays.
        QTest::newRow("unknown symbology") << codeRecord(" 1", " 1", " 999") << 1 << 20 << QStringList{"Fehler beim Laden"};
        QTest::newRow("composite symbology not offered") << codeRecord(" 1", " 1", " 130") << 1 << 20 << QStringList{"Fehler beim Laden"};
        // The width comes before the symbology in the record. Refusing it must not stop the
        // reading, so the 58 is still taken.
        QTest::newRow("negative width") << codeRecord(" 1", " 1", " 58", "-4") << 1 << 58 << QStringList{"Fehler beim Laden"};
        // Five lines end at the width, so the symbology of 58 is never read and the starting value
        // remains.
        QTest::newRow("cut short") << codeRecord(" 1", " 1", " 58").mid(0, 5) << 1 << 20 << QStringList{"Fehler beim Laden"};
    }
    void codeRecordHandling()
    {
        QFETCH(QStringList, records);
        QFETCH(int, codes);
        QFETCH(int, symbology);
        QFETCH(QStringList, titles);
        ReadRun r;
        r.read(write(header() + records));
        QCOMPARE(r.doc.elementCount(KindBarcode), codes);
        QCOMPARE(int(r.doc.ObjectCount), codes);
        QCOMPARE(r.titles(), titles);
        if (codes)
            QCOMPARE(int(r.doc.lbl_Code.value(1).Symbology), symbology);
    }

    // A reader that knows no code record skips its lines: everything else of the
    // label is read as if the codes were not there.
    void readerWithoutCodesKeepsTheRest()
    {
        LabelDocument doc;
        // The elements have to lie within this label, or the reader would drop them for their
        // position and the comparison would lose its meaning.
        doc.sheet.LabelWidth = 70;
        doc.sheet.LabelHeight = 30;
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [](TextObject &x) { x.Caption = QStringLiteral("Name"); x.Top = 3; });
        const int c = doc.NewElement(KindBarcode);
        doc.modify<BarcodeObject>(c, [](BarcodeObject &x) { x.Caption = QStringLiteral("4006381333931"); x.Symbology = 13; });
        doc.NewElement(KindFrame);
        doc.modify<LineObject>(doc.NewElement(KindLine), [](LineObject &x) { x.X2 = 30; });
        const QString path = m_dir.filePath("mitcode.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        QCOMPARE(bytes.count("\r\nlbl_Code\r\n"), 1);
        // With its tag renamed, the whole code record consists of unknown lines, and none of them
        // may be taken for the start of another record.
        bytes.replace("\r\nlbl_Code\r\n", "\r\nlbl_Spaeter\r\n"); // a tag this reader does not know
        ReadRun old;
        old.read(write(bytes));
        QVERIFY2(old.prompts.messages.isEmpty(), qPrintable(old.titles().join(',')));

        ReadRun now;
        now.read(path);
        QCOMPARE(now.doc.elementCount(KindBarcode), 1);
        // Taking the code out of the full read leaves what the other reader should have found,
        // including the object count.
        now.doc.remove({KindBarcode, 1});
        DocumentState expected = now.doc.state();
        DocumentState got = old.doc.state();
        QCOMPARE(old.doc.lbl_Text, now.doc.lbl_Text);
        QCOMPARE(old.doc.lbl_Line, now.doc.lbl_Line);
        QCOMPARE(old.doc.lbl_Rahm, now.doc.lbl_Rahm);
        QCOMPARE(got.sheet, expected.sheet);
        QVERIFY(old.doc.lbl_Code.size() == 1); // the prototype only
        QCOMPARE(got.objectCount, expected.objectCount);
    }

    // Write then read gives the same document, with indices renumbered from 1.
    void roundTrip()
    {
        LabelDocument doc;
        doc.sheet = SheetFormat{1.5f, 2, 3, 4, 2, 7, 2.5f, 0, 70.5f, 37.125f, 0, 210, 297, SheetPaper{}};
        doc.sheet.setPaperMode(1);
        doc.link = {QStringLiteral(";"), QStringLiteral("/nirgends/adr.mdb"), QStringLiteral("Adressen")};
        // i % 3 gives the alignments 0, 1, 2 and 0, so each occurs, while kind, underline and
        // strikethrough vary as well.
        for (int i = 0; i < 4; ++i) {
            const int idx = doc.NewElement(KindText);
            TextObject t = doc.lbl_Text.value(idx);
            t.Caption = QStringLiteral("Text %1").arg(idx);
            t.Kind = i == 0 ? QStringLiteral("0") : QStringLiteral(" %1").arg(i);
            t.Left = 2.5f * idx;
            t.Top = 1.25f * idx;
            t.Alignment = std::int16_t(i % 3);
            t.AnchorX = 40;
            t.FontName = QStringLiteral("DejaVu Sans");
            t.FontSize = 9.5f;
            t.FontUnderline = i == 1;
            t.FontStrikethru = i == 2;
            t.ForeColor = 0x00FF8040;
            // The reader sets the anchor of a left-aligned text to its Left and ignores the stored
            // one. The original must hold the same value to compare equal.
            if (t.Alignment == 0)
                t.AnchorX = t.Left;
            doc.modify<TextObject>(idx, [&](TextObject &e) { e = t; });
            // Has to follow the change above: Left is worked out from anchor, alignment and font,
            // as the reader will do, so an unadjusted Left would differ after reading.
            doc.ApplyAnchor(idx);
        }
        // Indices 1, 3 and 4 remain and must come back as 1, 2 and 3.
        doc.remove({KindText, 2}); // a gap
        const int p1 = doc.NewElement(KindPicture);
        doc.modify<PictureObject>(p1, [&](PictureObject &e) { e = PictureObject{kPictures + "rgb24.bmp", 3, 4, true, 30, 15, {}}; });
        const int p2 = doc.NewElement(KindPicture);
        // This picture is not stretched, so the reader will give it its own size. It is loaded
        // first so that the size can be asked for and stored below; any other size would not
        // compare equal.
        doc.modify<PictureObject>(p2, [&](PictureObject &e) {
            e.FileName = kPictures + "pal8os2.bmp";
            e.picture = loadPictureFile(kPictures + "pal8os2.bmp", nullptr);
        });
        const QSizeF own = doc.lbl_Bild[p2].picture.naturalSizeMm();
        doc.modify<PictureObject>(p2, [&](PictureObject &e) {
            e.Width = float(own.width());
            e.Height = float(own.height());
        });
        const int l = doc.NewElement(KindLine);
        doc.modify<LineObject>(l, [](LineObject &x) { x = LineObject{QStringLiteral(" 1"), 5, 2, 5, 20, 4, 0x123456}; });
        for (int i = 0; i < 2; ++i) {
            const int f = doc.NewElement(KindFrame);
            doc.modify<FrameObject>(f, [i](FrameObject &x) {
                x = FrameObject{1.0f + i, 2, 30, 12.5f, std::int16_t(3 + i), std::int16_t(2 * i), 0xFF, 0xFFFFFF - i};
            });
        }
        // Leaves the frame with index 2, which is read back as 1. Its overlay has to move with it.
        doc.remove({KindFrame, 1});
        for (int i = 0; i < 3; ++i) {
            const int c = doc.NewElement(KindBarcode);
            doc.modify<BarcodeObject>(c, [i](BarcodeObject &x) {
                x = BarcodeObject{i == 0 ? QStringLiteral("0") : QStringLiteral(" 1"), 2.5f * i, 10, 37.5f, 12.25f,
                                  QString::fromUtf8("Grüße %1").arg(i), std::int16_t(i == 2 ? 58 : 20), i != 1,
                                  0x00FF8040, std::int16_t(i)};
            });
        }
        doc.remove({KindBarcode, 2});
        doc.modifyBackground([&](BackgroundPicture &e) { e = PictureObject{kPictures + "pal4rle.bmp", -2, 3.5f, true, 70, 30, {}}; });

        const QString path = m_dir.filePath("rund.LBL");
        QString error;
        QVERIFY2(writeLabelFile(doc, path, &error), qPrintable(error));

        ReadRun r;
        r.read(path);
        QCOMPARE(r.result, ReadResult::Read);
        QVERIFY2(r.prompts.messages.isEmpty(), qPrintable(r.titles().join(',')));
        QCOMPARE(r.doc.sheet, doc.sheet);
        QCOMPARE(r.doc.link, doc.link);
        QCOMPARE(r.doc.img_BPic, doc.img_BPic);

        // Pairs the elements by rank: the one read at i + 1 must equal the original at the i-th
        // remaining index. A failed check returns from the lambda only, so the kinds after it are
        // still compared.
        const auto compareKind = [&](ElementKind kind, auto table, auto readTable) {
            const QList<int> before = doc.indices(kind);
            QList<int> renumbered;
            for (int i = 1; i <= before.size(); ++i)
                renumbered << i;
            QCOMPARE(r.doc.indices(kind), renumbered);
            for (int i = 0; i < before.size(); ++i)
                QCOMPARE(readTable.value(i + 1), table.value(before[i]));
        };
        compareKind(KindText, doc.lbl_Text, r.doc.lbl_Text);
        compareKind(KindPicture, doc.lbl_Bild, r.doc.lbl_Bild);
        compareKind(KindLine, doc.lbl_Line, r.doc.lbl_Line);
        compareKind(KindFrame, doc.lbl_Rahm, r.doc.lbl_Rahm);
        compareKind(KindBarcode, doc.lbl_Code, r.doc.lbl_Code);
        QCOMPARE(r.doc.lbl_InvisR.value(1), doc.lbl_InvisR.value(2));
        // Three texts, two pictures, one line, one frame, two codes and the background make 10.
        QCOMPARE(int(r.doc.ObjectCount), 3 + 2 + 1 + 1 + 2 + 1);

        // Saving the read document again gives the same bytes.
        const QString again = m_dir.filePath("rund2.LBL");
        QVERIFY(writeLabelFile(r.doc, again, &error));
        // Comparing bytes also catches differences in number format or record order that equal
        // objects would hide.
        QCOMPARE(readAll(again), readAll(path));
    }

    void writerLineBreaksAndCodePage()
    {
        LabelDocument doc;
        const int t = doc.NewElement(KindText);
        // CR and LF each become a blank, hence two of them in the result, and a character outside
        // the code page becomes "?". A line break left in the caption would shift the fields after
        // it by one line.
        doc.modify<TextObject>(t, [&](TextObject &e) { e.Caption = QString::fromUtf8("zwei\r\nZeilen \u4E2D"); });
        const QString path = m_dir.filePath("umbruch.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));
        ReadRun r;
        r.read(path);
        QCOMPARE(r.doc.elementCount(KindText), 1);
        QCOMPARE(r.doc.lbl_Text[1].Caption, QStringLiteral("zwei  Zeilen ?"));
        QCOMPARE(r.doc.lbl_Text[1].FontName, QStringLiteral("Arial")); // the fields after it are in place
    }

    // A save that fails leaves the old file as it was and says why.
    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        // The %1 is filled with the temporary folder when the test runs.
        QTest::newRow("missing folder") << "fehlt/tiefer" << false << QString::fromUtf8("Ordner %1/fehlt/tiefer ist nicht vorhanden");
        QTest::newRow("folder is a file") << "datei.txt" << false << QString::fromUtf8("%1/datei.txt ist kein Ordner");
        QTest::newRow("read-only folder") << "schreibgeschuetzt" << true << QString::fromUtf8("Berechtigung");
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(QString, folder);
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        reason = reason.arg(m_dir.path());
        LabelDocument doc;
        doc.NewElement(KindText);
        QString error;
        if (folder == u"datei.txt") {
            write(QByteArray("kein Ordner"), folder);
        } else if (readOnly) {
            // File permissions do not hold root back, so the save would succeed and the row would
            // fail for the wrong reason.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QDir(m_dir.path()).mkpath(folder));
            const QString old = m_dir.filePath(folder + "/alt.LBL");
            QVERIFY(writeLabelFile(doc, old, &error));
            const QString before = readAll(old);
            // Takes away write access to the folder, not to the file, so that nothing can be
            // created or renamed in it.
            QVERIFY(QFile::setPermissions(m_dir.filePath(folder), QFile::ReadOwner | QFile::ExeOwner));
            doc.modify<TextObject>(1, [&](TextObject &e) { e.Caption = QStringLiteral("neu"); });
            const bool ok = writeLabelFile(doc, old, &error);
            // Restored before the result is checked. A failed QVERIFY returns at once, and the
            // folder would stay read-only and could not be cleaned up.
            QFile::setPermissions(m_dir.filePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(!ok);
            QCOMPARE(readAll(old), before);
            QVERIFY(error.startsWith(QStringLiteral("Die Datei ") + old + " konnte nicht gespeichert werden: "));
            QVERIFY2(error.contains(reason), qPrintable(error));
            return;
        }
        const QString path = m_dir.filePath(folder + "/neu.LBL");
        QVERIFY(!writeLabelFile(doc, path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Die Datei ") + path + " konnte nicht gespeichert werden: "),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error)); // in German, not the system's English
        // No partly written file may be left under the new name.
        QVERIFY(!QFile::exists(path));
    }

    // A save onto a pipe or folder is refused; renaming over it would replace it.
    void saveOntoNonFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << true << QString::fromUtf8("keine gewöhnliche Datei");
        QTest::newRow("folder") << false << QString::fromUtf8("Ordner");
    }
    void saveOntoNonFile()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        // The row's value is part of the name, so the pipe and the folder do not collide.
        const QString path = m_dir.filePath(QStringLiteral("kein_ziel_%1.LBL").arg(pipe));
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir(m_dir.path()).mkdir(QFileInfo(path).fileName()));
        LabelDocument doc;
        QString error;
        // For the pipe the refusal must come before it is opened: opening a pipe for writing waits
        // until someone reads from it, and the test would hang.
        QVERIFY(!writeLabelFile(doc, path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        struct stat st {};
        // lstat looks at the entry itself without following a link. The type must be the one
        // created above, which shows that nothing was renamed over it.
        QCOMPARE(lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    }

    // Relative picture and database names belong to the folder of the file read; a
    // copy saved elsewhere names them in full, one saved in place keeps them as written.
    void relativeNamesSavedElsewhere()
    {
        QDir(m_dir.path()).mkpath("quelle/bilder");
        QDir(m_dir.path()).mkpath("quelle/daten");
        QDir(m_dir.path()).mkpath("ziel");
        QVERIFY(QFile::copy(kPictures + "pal1.bmp", m_dir.filePath("quelle/bilder/pal1.bmp")));
        QStringList lines = header();
        lines[12] = "dBASE III;";
        lines[13] = "daten";
        lines[14] = "ADR";
        lines += pictureRecord("bilder/pal1.bmp");
        // Missing files must be carried along as well, so the copy has to name the place where
        // this one was expected.
        lines += pictureRecord("bilder/fehlt.bmp", " 1", " 1", "0", "img_BPic"); // missing for now
        const QString path = m_dir.filePath("quelle/rel.LBL");
        QVERIFY(writeLines(path, lines));
        ReadRun r;
        r.read(path);
        QCOMPARE(r.doc.elementCount(KindPicture), 1);

        const QString elsewhere = m_dir.filePath("ziel/kopie.LBL");
        // The target lies in another folder than the file read, so relative names would point to
        // the wrong place and are written in full.
        QVERIFY(writeLabelFile(r.doc, elsewhere, nullptr));
        ReadRun copy;
        copy.read(elsewhere);
        QCOMPARE(copy.titles(), QStringList{"Label-Fehler"}); // the background, looked for where it was
        QVERIFY(copy.prompts.messages[0].text.endsWith(m_dir.filePath("quelle/bilder/fehlt.bmp")));
        QCOMPARE(copy.doc.elementCount(KindPicture), 1);
        QCOMPARE(copy.doc.lbl_Bild[1].FileName, m_dir.filePath("quelle/bilder/pal1.bmp"));
        QCOMPARE(copy.doc.img_BPic.FileName, m_dir.filePath("quelle/bilder/fehlt.bmp"));
        QCOMPARE(copy.doc.link.DbName, m_dir.filePath("quelle/daten"));

        const QString inPlace = m_dir.filePath("quelle/gleich.LBL");
        // A new name in the same folder: the relative names still hold and stay as they were.
        QVERIFY(writeLabelFile(r.doc, inPlace, nullptr));
        QVERIFY(readAll(inPlace).contains("\r\nbilder/pal1.bmp\r\n"));
        QVERIFY(readAll(inPlace).contains("\r\nbilder/fehlt.bmp\r\n"));
        QVERIFY(readAll(inPlace).contains("\r\ndaten\r\n"));
    }

    // Names written on Windows: backslashes, a drive, other letter case. Found below
    // the label's folder, then by file name alone there; the file keeps them as written.
    void windowsPictureNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("found"); // below the label's folder; empty: missing
        QTest::newRow("relative, backslashes") << "bilder\\pal1.bmp" << "Bilder/Pal1.BMP";
        QTest::newRow("drive and capitals") << "C:\\BILDER\\PAL1.BMP" << "Bilder/Pal1.BMP";
        QTest::newRow("other folder: name alone") << "D:\\Firma\\Logos\\pal1.bmp" << "Pal1.BMP";
        QTest::newRow("forward slashes, capitals") << "BILDER/PAL1.BMP" << "Bilder/Pal1.BMP";
        QTest::newRow("missing") << "C:\\BILDER\\FEHLT.BMP" << "";
    }
    void windowsPictureNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, found);
        // A folder of its own for each row. The shared one may contain a pal1.bmp from other
        // tests, which the search could find.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("Bilder");
        if (!found.isEmpty())
            QVERIFY(QFile::copy(kPictures + "pal1.bmp", dir.filePath(found)));
        QStringList lines = header() + pictureRecord(stored) + pictureRecord(stored, " 1", " 1", "0", "img_BPic");
        const QString path = dir.filePath("win.LBL");
        QVERIFY(writeLines(path, lines));
        ReadRun r;
        r.read(path);
        if (found.isEmpty()) {
            // One message for the picture and one for the background, which use the same name.
            QCOMPARE(r.prompts.messages.size(), 2);
            QCOMPARE(r.prompts.messages[0].text, QStringLiteral("Grafikdatei nicht gefunden:\r\n") + stored);
            // Saved elsewhere, the background still names the file as written.
            QVERIFY(writeLabelFile(r.doc, m_dir.filePath("woanders.LBL"), nullptr));
            // No base folder is put in front of the name, unlike a relative one: it already starts
            // with a drive.
            QVERIFY(readAll(m_dir.filePath("woanders.LBL")).contains("\r\n" + stored + "\r\n"));
            return;
        }
        QCOMPARE(r.titles(), QStringList{});
        QCOMPARE(r.doc.elementCount(KindPicture), 1);
        QCOMPARE(r.doc.lbl_Bild[1].FileName, stored);
        QCOMPARE(r.doc.img_BPic.FileName, stored);
        QVERIFY(!r.doc.img_BPic.picture.isNull());
        QVERIFY(writeLabelFile(r.doc, path, nullptr));
        // Finding the file under another spelling must not change what is stored, neither for the
        // picture nor for the background.
        QCOMPARE(readAll(path).count("\r\n" + stored + "\r\n"), 2);
    }

    // A write that fails midway (here: the file size limit) keeps the old file whole.
    void failedWriteKeepsOldFile()
    {
        LabelDocument doc;
        const QString path = m_dir.filePath("voll.LBL");
        QVERIFY(writeLabelFile(doc, path, nullptr));
        const QString before = readAll(path);
        // 200 texts of 17 lines need at least 200 * 17 * 2 = 6800 bytes for line breaks alone, far
        // above the limit of 2000 set below.
        for (int i = 0; i < 200; ++i)
            doc.modify<TextObject>(doc.NewElement(KindText), [&](TextObject &e) { e.Caption = QStringLiteral("Zeile %1").arg(i); });

        // Passing the size limit raises this signal, which ends the process by default. Once it is
        // ignored, the write fails with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 2000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool ok = writeLabelFile(doc, path, &error);
        // Put back before the first check, because a failing check returns at once and later tests
        // would write under the limit.
        setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("konnte nicht gespeichert werden")), qPrintable(error));
        QCOMPARE(readAll(path), before);
        // The pattern would also match a temporary file named after the target, so the old file
        // must be the only entry.
        QCOMPARE(QDir(m_dir.path()).entryList({"voll*"}), QStringList{"voll.LBL"}); // no leftovers
    }
};

// Supplies main and runs the test class. The include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file, and its generated code has to be compiled together with it.
QTEST_MAIN(TestLabelFile)
#include "tst_labelfile.moc"
