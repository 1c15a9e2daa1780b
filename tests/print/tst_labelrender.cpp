// SPDX-License-Identifier: GPL-2.0-or-later
// Rendering one label: what each text kind prints, the skip rules at the
// printable area's edges, frames, lines and pictures, and the drawing order.
#include "support_printengine.h"

#include "elementdraw.h"
#include "labeldocument.h"
#include "labelrender.h"
#include "recordingsurface.h"
#include "settings.h"
#include "userprompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Draws one label with its corner at (10, 20) and returns the failure text, empty when all went
// well. The expected positions in the tests below are element positions plus this origin. k is the
// label's running number, counted from 1.
QString render(const LabelDocument &doc, RecordingSurface &s, qint64 k = 1, const dao::Recordset *rec = nullptr,
               RecordingPrompts *prompts = nullptr, bool border = false, PrintAnswers *answers = nullptr)
{
    // Takes the questions of tests that pass no prompts of their own; what it records is dropped.
    RecordingPrompts local;
    LabelRenderInput in;
    in.X = 10;
    in.Y = 20;
    in.number = k;
    in.record = rec;
    // The surface's size becomes the limit for the skip rules, so a test must set scaleWidth and
    // scaleHeight before calling.
    in.SW = int(s.scaleWidth);
    in.SH = int(s.scaleHeight);
    in.border = border;
    in.answers = answers;
    return renderLabel(s, doc, in, prompts ? *prompts : local);
}

} // namespace

// Each test builds a small document, draws it through render() onto a recording surface and checks
// the recorded calls. Most read texts through pe::printed(); those that use callsOf("Print") must
// allow for the blank that opens each label.
class TestLabelRender : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_settings.path());
    }

    void textKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "0" << "Hallo Welt" << 3 << "Hallo Welt";
        // A number text prints the caption's number plus k - 1, without its leading zeros: 7 + 0 =
        // 7 here, 7 + 2 = 9 for the third label.
        QTest::newRow("number 007, first") << " 1" << "007" << 1 << "7";
        QTest::newRow("number 007, third") << " 1" << "007" << 3 << "9";
        // The caption does not start with a number, so counting starts at 0; the 5 after the word
        // is not looked for.
        QTest::newRow("number after a word") << " 1" << "Nr. 5" << 1 << "0";
        QTest::newRow("number after a word, third") << " 1" << "Nr. 5" << 3 << "2";
        // The fraction is kept while whole steps are added: 12.5 + 1 = 13.5.
        QTest::newRow("number 12.5, second") << " 1" << "12.5" << 2 << "13.5";
        QTest::newRow("number with leading blanks") << " 1" << "  41 Stück" << 2 << "42";
        QTest::newRow("negative number") << " 1" << "-3" << 2 << "-2";
        // 99999 + 1 must come out in full, neither rounded nor with an exponent.
        QTest::newRow("big number keeps its digits") << " 1" << "99999" << 2 << "100000";
        // Read as 0.5; 0.5 + 1 prints as 1.5.
        QTest::newRow("number without a leading digit") << " 1" << ".5" << 2 << "1.5";
        // The exponent belongs to the number: 1e2 is 100, and the first label adds nothing.
        QTest::newRow("number with an exponent") << " 1" << "1e2 Stück" << 1 << "100";
        QTest::newRow("point without digits ends the number") << " 1" << "12.x" << 1 << "12";
        // A kind that is not known prints one blank and is no failure.
        QTest::newRow("unknown kind") << " 7" << "irgendwas" << 1 << " ";
        // Only blanks before the number are skipped; one inside ends it.
        QTest::newRow("blank inside the number") << " 1" << "1 5" << 1 << "1";
        // Reading stops at the inner blank, so the caption counts as 1 and the second label prints
        // 2.
        QTest::newRow("thousands with a blank") << " 1" << "1 000 Stück" << 2 << "2";
        // The fraction of the kind is ignored: 1.4 works as kind 1, and 5 + 1 = 6.
        QTest::newRow("kind with a fraction") << " 1.4" << "5" << 2 << "6";
    }

    void textKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(int, k);
        QFETCH(QString, expected);
        LabelDocument doc;
        TextObject t = pe::text(0, caption, 2, 3);
        // Set directly, because the rows need kinds with blanks, fractions and unknown numbers
        // that the helper's number does not give.
        t.Kind = kind;
        doc.add(t);
        RecordingSurface s;
        QVERIFY(render(doc, s, k).isEmpty());
        QCOMPARE(pe::printed(s), QStringList{expected});
        // The counted number goes to the surface alone. Were it written back, the next label would
        // count on from it and add k - 1 again.
        QCOMPARE(doc.lbl_Text[1].Caption, caption);
    }

    void printDateWithFourDigitYear()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LabelDocument doc;
        doc.add(pe::text(TextDate, "Datum"));
        RecordingSurface s;
        render(doc, s);
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the German locale to the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(pe::printed(s), QStringList{QDate::currentDate().toString("dd.MM.yyyy")});
    }

    // Field values as a German desktop shows them.
    void fieldValueForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // In binary 0.1 + 0.2 is slightly more than 0.3; rounding to 15 significant digits takes
        // the error away.
        QTest::newRow("sum of tenths") << QVariant(0.1 + 0.2) << "0,3";
        // Nine digits before the comma and six after make 15, so none may be lost.
        QTest::newRow("15 digits") << QVariant(123456789.012345) << "123456789,012345";
        QTest::newRow("no group separator") << QVariant(1234567.5) << "1234567,5";
        QTest::newRow("large") << QVariant(1e20) << "1E+20";
        // The exponent has a sign and at least two digits: E-07, not E-7.
        QTest::newRow("small") << QVariant(-1.5e-7) << "-1,5E-07";
        // Widened to double, 0.1f is about 0.100000001; the text must go by the digits a float can
        // hold.
        QTest::newRow("single precision") << QVariant(0.1f) << "0,1";
        QTest::newRow("date") << QVariant(QDate(2026, 12, 20)) << "20.12.2026";
        // A time of exactly midnight is left out, as if the value were a date alone.
        QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0))) << "02.01.2026";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(14, 5))) << "02.01.2026 14:05";
    }
    void fieldValueForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = fieldValueText(value);
        // Reset before the comparison, which leaves the function when it fails.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, expected);
    }

    void variableTextAskedEveryLabel_data()
    {
        QTest::addColumn<bool>("code");
        QTest::newRow("text") << false;
        QTest::newRow("code") << true;
    }
    void variableTextAskedEveryLabel()
    {
        QFETCH(bool, code);
        LabelDocument doc;
        if (code) {
            // A code asks as a text does, whatever the running number starts at.
            BarcodeObject c;
            c.Kind = QString::number(TextVariable);
            c.Caption = QStringLiteral("Vorgabe");
            doc.add(c);
            RecordingPrompts prompts;
            // The scripted answers are handed out in order, one for each question.
            prompts.inputAnswers = {QStringLiteral("4711"), QStringLiteral("4712")};
            RecordingSurface s;
            // Carries the answers from one label to the next: what was answered last becomes the
            // preset of the next question. It must therefore outlive the single render() call.
            PrintAnswers job;
            // The run starts at number 5, so the question cannot depend on this being label 1.
            render(doc, s, 5, nullptr, &prompts, false, &job);
            QCOMPARE(job.codes.value(1), QStringLiteral("4711"));
            render(doc, s, 6, nullptr, &prompts, false, &job);
            QCOMPARE(prompts.inputs.size(), 2);
            QCOMPARE(prompts.inputs[1].preset, QStringLiteral("4711"));
            QCOMPARE(job.codes.value(1), QStringLiteral("4712"));
            QCOMPARE(doc.lbl_Code[1].Caption, QStringLiteral("Vorgabe")); // the label is only read
            return;
        }
        doc.add(pe::text(TextVariable, "Vorgabe"));
        RecordingPrompts prompts;
        // The empty optional stands for a cancelled question, which is not the same as an answer
        // without text.
        prompts.inputAnswers = {QStringLiteral("Erste"), std::nullopt};
        RecordingSurface s;
        PrintAnswers job;
        render(doc, s, 1, nullptr, &prompts, false, &job);
        QCOMPARE(job.texts.value(1), QStringLiteral("Erste"));
        render(doc, s, 2, nullptr, &prompts, false, &job); // cancelled: prints nothing, empties the caption
        // The fallback "?" tells the two cases apart: an emptied answer was stored, and not merely
        // no answer.
        QCOMPARE(job.texts.value(1, QStringLiteral("?")), QString());
        render(doc, s, 3, nullptr, &prompts, false, &job); // no answer scripted: the preset, as OK would
        QCOMPARE(prompts.inputs.size(), 3);
        QCOMPARE(prompts.inputs[0].title, QStringLiteral("Druck-Text eingeben"));
        QCOMPARE(prompts.inputs[0].prompt,
                 QStringLiteral("geben Sie einen neuen Text für\r\nden untenstehenden Begriff ein."));
        QCOMPARE(prompts.inputs[0].preset, QStringLiteral("Vorgabe"));
        QCOMPARE(prompts.inputs[1].preset, QStringLiteral("Erste"));
        // All three labels went onto one surface. The third prints what the cancelled second one
        // left as its preset, which is an empty text.
        QCOMPARE(pe::printed(s), (QStringList{"Erste", "", ""}));
        QCOMPARE(doc.lbl_Text[1].Caption, QStringLiteral("Vorgabe"));
        // Drawing leaves the document alone; the answers reach it here, in a step of its own after
        // the run.
        applyPrintAnswers(doc, job); // what the label keeps: the last answer
        QCOMPARE(doc.lbl_Text[1].Caption, QString());
    }

    void databaseFields()
    {
        // One record with a text, a number and a null. It has to be the current record before its
        // fields are read.
        dao::Recordset rs({"Name", "Betrag", "Leer"}, {{"Anna", 12.5, QVariant()}});
        rs.MoveFirst();
        LabelDocument doc;
        // Field names are found whatever their case: "NAME" gives the value of "Name".
        doc.add(pe::text(TextDatabase, "NAME"));
        doc.add(pe::text(TextDatabase, "Betrag", 0, 5));
        doc.add(pe::text(TextDatabase, "Leer", 0, 10));
        RecordingSurface s;
        QVERIFY(render(doc, s, 1, &rs).isEmpty());
        // The null value prints as one blank and is no failure, unlike a missing field.
        QCOMPARE(pe::printed(s), (QStringList{"Anna", QLocale().toString(12.5), " "}));

        // No such field, or no record at all: a blank and a failure.
        doc.add(pe::text(TextDatabase, "Fehlt", 0, 15));
        RecordingSurface s2;
        // The failure names the missing field, while the blank in its place is still printed.
        QVERIFY(render(doc, s2, 1, &rs).contains("Fehlt"));
        QCOMPARE(pe::printed(s2).last(), QStringLiteral(" "));
        RecordingSurface s3;
        QVERIFY(!render(doc, s3, 1, nullptr).isEmpty());
        // Without a record each of the four texts prints a blank, so the label keeps going after
        // the first failure.
        QCOMPARE(pe::printed(s3), (QStringList{" ", " ", " ", " "}));
    }

    // Surface 100 x 50 mm, origin (10, 20); characters 2 mm wide, lines 4 mm high.
    void textSkipRules_data()
    {
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<float>("anchor");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("x");
        QTest::newRow("inside") << 5.f << 5.f << 0 << 0.f << true << 15.0;
        // 20 + 26 + 4 for the line's height = 50, exactly the area's height, which still fits.
        QTest::newRow("bottom exactly on the edge") << 5.f << 26.f << 0 << 0.f << true << 15.0;
        // Half a millimetre more gives 50.5 and the text is left out altogether, not cut off.
        QTest::newRow("bottom below the edge") << 5.f << 26.5f << 0 << 0.f << false << 0.0;
        // 10 + 90 = 100 is the area's width; a text must start before it.
        QTest::newRow("starts on the right edge") << 90.f << 5.f << 0 << 0.f << false << 0.0;
        // 10 + 89.5 = 99.5 is still inside, and the text's own width plays no part.
        QTest::newRow("starts inside, runs over") << 89.5f << 5.f << 0 << 0.f << true << 99.5;
        // There is no such rule at the left: 10 - 15 = -5 is drawn as it stands.
        QTest::newRow("starts left of the area") << -15.f << 5.f << 0 << 0.f << true << -5.0;
        // "abc" is 3 x 2 = 6 wide, so its left end is at 10 + 20 - 6 = 24.
        QTest::newRow("right-aligned ends at the anchor") << 0.f << 5.f << 1 << 20.f << true << 24.0;
        // Half the width to the left of the anchor: 10 + 20 - 3 = 27.
        QTest::newRow("centred on the anchor") << 0.f << 5.f << 2 << 20.f << true << 27.0;
        // The rule goes by where the text begins after aligning: 10 + 96 - 6 = 100, on the edge.
        QTest::newRow("right-aligned beyond the edge") << 0.f << 5.f << 1 << 96.f << false << 0.0;
    }

    void textSkipRules()
    {
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(int, alignment);
        QFETCH(float, anchor);
        QFETCH(bool, drawn);
        QFETCH(double, x);
        LabelDocument doc;
        TextObject t = pe::text(0, "abc", left, top);
        t.Alignment = std::int16_t(alignment);
        t.AnchorX = alignment ? anchor : left;
        doc.add(t);
        RecordingSurface s;
        s.scaleWidth = 100;
        s.scaleHeight = 50;
        s.charWidth = 2;
        s.lineHeight = 4;
        render(doc, s);
        const auto prints = s.callsOf("Print");
        // The count tells whether the text was drawn: the blank alone, or the blank and the text
        // at index 1.
        QCOMPARE(prints.size(), drawn ? 2 : 1); // the label's opening blank line always
        if (drawn) {
            QCOMPARE(prints[1].args[0], x);
            QCOMPARE(prints[1].args[1], 20.0 + top);
        }
    }

    void shapesAtTheEdges()
    {
        // Corners on the right or bottom edge are skipped, corners inside drawn even when running over.
        LabelDocument doc;
        FrameObject f;
        // Starts at 10 + 89 = 99, inside the 100, though it reaches far beyond.
        f.Left = 89; f.Top = 0; f.Width = 50; f.Height = 5;
        doc.add(f);
        f.Left = 90;
        doc.add(f);
        // Starts at 20 + 30 = 50, on the bottom edge.
        f.Left = 0; f.Top = 30;
        doc.add(f);
        LineObject l;
        // At 20 + 29.9 = 49.9 the line is just inside; the next one, at 50, is not.
        l.X1 = 0; l.Y1 = 29.9f; l.X2 = 80; l.Y2 = 29.9f;
        doc.add(l);
        l.Y1 = l.Y2 = 30;
        doc.add(l);
        RecordingSurface s;
        s.scaleWidth = 100;
        s.scaleHeight = 50;
        render(doc, s);
        QCOMPARE(s.callsOf("Box").size(), 1);
        QCOMPARE(s.callsOf("Box")[0].args[0], 99.0);
        QCOMPARE(s.callsOf("Line").size(), 1);
    }

    void frames_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QList<double>>("args");
        QTest::addColumn<int>("fillStyle");
        // Box takes two corners: (10 + 5, 20 + 5) and, with 30 x 10 added, (45, 35).
        QTest::newRow("rectangle filled") << 0 << 30.f << 10.f << 0xFF << "Box" << QList<double>{15, 25, 45, 35} << 0;
        QTest::newRow("white prints unfilled") << 0 << 30.f << 10.f << 0xFFFFFF << "Box"
                                               << QList<double>{15, 25, 45, 35} << 1;
        // Circle takes centre, radius and the ratio of height to width. The centre is (15 + 15, 25
        // + 5), the radius half the longer side, 15, and the ratio 10 / 30.
        QTest::newRow("wide ellipse") << 2 << 30.f << 10.f << 0xFFFFFF << "Circle"
                                      << QList<double>{30, 30, 15, 10.0 / 30.0} << 1;
        // Here the height is the longer side: radius 15 again, but a ratio of 30 / 10 = 3.
        QTest::newRow("tall ellipse") << 2 << 10.f << 30.f << 0xFF00 << "Circle" << QList<double>{20, 40, 15, 3} << 0;
        QTest::newRow("round") << 2 << 10.f << 10.f << 0xFFFFFF << "Circle" << QList<double>{20, 30, 5, 1} << 1;
    }

    void frames()
    {
        QFETCH(int, shape);
        QFETCH(float, w);
        QFETCH(float, h);
        QFETCH(int, fill);
        QFETCH(QString, op);
        QFETCH(QList<double>, args);
        QFETCH(int, fillStyle);
        LabelDocument doc;
        FrameObject f;
        f.Left = 5; f.Top = 5; f.Width = w; f.Height = h;
        f.Shape = std::int16_t(shape);
        f.FillColor = fill;
        f.BorderColor = 0x123456;
        doc.add(f);
        RecordingSurface s;
        render(doc, s);
        const auto calls = s.callsOf(op);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].args.size(), args.size());
        // A small tolerance, because ratios such as 10 / 30 have no exact binary value.
        for (int i = 0; i < args.size(); ++i)
            QVERIFY2(qAbs(calls[0].args[i] - args[i]) < 1e-5, qPrintable(RecordingSurface::format(calls[0])));
        QCOMPARE(calls[0].fillStyle, fillStyle);
        // An unfilled shape does not use the fill colour, so it is left unchecked there.
        if (fillStyle == 0)
            QCOMPARE(calls[0].fillColor, fill);
        QCOMPARE(calls[0].color, 0x123456);
        // Fill style and line width must be back at their usual values, or the next element would
        // be drawn with this frame's.
        QCOMPARE(s.FillStyle, 1);
        QCOMPARE(s.DrawWidth, 1);
    }

    void frameBorderWidth_data()
    {
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<double>("printerTwips");
        QTest::addColumn<int>("drawWidth");
        // Widths are given in screen pixels and must look as wide on paper, so they are multiplied
        // by screen twips over printer twips per pixel, with 1 as the least.
        const double screen = screenTwipsPerPixel();
        QTest::newRow("zero prints 1") << 0 << screen / 4 << 1;
        QTest::newRow("same resolution") << 3 << screen << 3;
        // 2 x 4 = 8 printer pixels.
        QTest::newRow("four times finer") << 2 << screen / 4 << 8;
        // 1 / 3 rounds to 0, which is raised to 1.
        QTest::newRow("coarser printer, below 1") << 1 << screen * 3 << 1;
        // 5 / 2 = 2.5 becomes 2; ordinary rounding would give 3.
        QTest::newRow("half rounds to even") << 5 << screen * 2 << 2;
    }

    void frameBorderWidth()
    {
        QFETCH(int, borderWidth);
        QFETCH(double, printerTwips);
        QFETCH(int, drawWidth);
        LabelDocument doc;
        FrameObject f;
        f.BorderWidth = std::int16_t(borderWidth);
        doc.add(f);
        RecordingSurface s;
        s.twipsPerPixel = printerTwips;
        render(doc, s);
        QCOMPARE(s.callsOf("Box").at(0).drawWidth, drawWidth);
    }

    void unknownShapeDrawsNothing()
    {
        LabelDocument doc;
        FrameObject f;
        // The shapes that draw are 0 and 2; a value between them must pass without a failure.
        f.Shape = 1;
        doc.add(f);
        RecordingSurface s;
        QVERIFY(render(doc, s).isEmpty());
        QVERIFY(s.callsOf("Box").isEmpty() && s.callsOf("Circle").isEmpty());
    }

    void lineStyles()
    {
        LabelDocument doc;
        for (int style = 1; style <= 5; ++style) {
            LineObject l;
            l.X1 = 1; l.Y1 = style; l.X2 = 30; l.Y2 = style;
            l.BorderStyle = std::int16_t(style);
            l.BorderColor = 0xFF;
            doc.add(l);
        }
        RecordingSurface s;
        render(doc, s);
        const auto lines = s.callsOf("Line");
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // Styles 1 to 5 on the label are 0 to 4 on the surface.
            QCOMPARE(lines[i].drawStyle, i);
            QCOMPARE(lines[i].drawWidth, 1);
            QCOMPARE(lines[i].args, (QList<double>{11, 21.0 + i, 40, 21.0 + i}));
        }
        // The last line had draw style 4, so a 0 here shows that the style is put back.
        QCOMPARE(s.DrawStyle, 0);
    }

    void drawingOrderAndBorder()
    {
        LabelDocument doc;
        doc.sheet.LabelWidth = 70;
        doc.sheet.LabelHeight = 37;
        doc.modifyBackground([&](BackgroundPicture &e) {
            e.FileName = QStringLiteral("hinten.png");
            e.picture = LabelPicture::fromImage(QImage(4, 4, QImage::Format_RGB32));
        });
        // The kinds are added in nearly the reverse of the order expected below, so the result
        // cannot come from the order of adding.
        doc.add(LineObject{});
        PictureObject p;
        p.FileName = QStringLiteral("bild.png");
        p.picture = doc.img_BPic.picture;
        // A stretched picture is drawn with its width and height too, which gives the four
        // arguments checked at the end.
        p.Stretch = true;
        p.Left = 1; p.Top = 2; p.Width = 30; p.Height = 20;
        doc.add(p);
        doc.add(pe::text(0, "eins"));
        doc.add(pe::text(0, "zwei"));
        doc.bringToFront({KindText, 1}); // printed by index, not by the stacking order
        doc.add(FrameObject{});
        RecordingSurface s;
        QVERIFY(render(doc, s, 1, nullptr, nullptr, true).isEmpty());
        QStringList ops;
        for (const auto &c : s.calls)
            ops << (c.op == "Print" ? c.text : c.op);
        // Opening blank, label border, background, then frames, texts, pictures and lines.
        QCOMPARE(ops, (QStringList{" ", "Box", "PaintPicture", "Box", "eins", "zwei", "PaintPicture", "Line"}));
        // The border runs around the sheet: (10, 20) to (10 + 70, 20 + 37).
        QCOMPARE(s.calls[1].args, (QList<double>{10, 20, 80, 57}));
        QCOMPARE(s.calls[1].fillStyle, 1);
        QCOMPARE(s.calls[2].args.size(), 2); // background at its own size
        QCOMPARE(s.calls[6].args, (QList<double>{11, 22, 30, 20}));
    }

    void pictureThatCannotBeDrawn()
    {
        LabelDocument doc;
        PictureObject p;
        p.FileName = QStringLiteral("kaputt.bmp"); // never decoded
        doc.add(p);
        doc.add(pe::text(0, "weiter"));
        RecordingSurface s;
        const QString failure = render(doc, s);
        // The file name in the failure tells the user which picture is missing from the print.
        QVERIFY(failure.contains("kaputt.bmp"));
        QCOMPARE(pe::printed(s), QStringList{"weiter"}); // the rest still printed
    }

    void smallFontSetFirst()
    {
        LabelDocument doc;
        TextObject t = pe::text(0, "klein");
        t.FontName = QStringLiteral("Courier New");
        t.FontSize = 6;
        t.FontBold = true;
        t.FontUnderline = true;
        t.ForeColor = 0xFF;
        doc.add(t);
        RecordingSurface s;
        render(doc, s);
        // Index 0 is the opening blank, so the text is at 1.
        const auto c = s.callsOf("Print").at(1);
        QCOMPARE(c.fontName, QStringLiteral("Courier New"));
        QCOMPARE(c.fontSize, 6.f);
        // Italic and strike were not set on the text and must stay off, so the four flags are not
        // mixed up.
        QVERIFY(c.bold && c.underline && !c.italic && !c.strike);
        QCOMPARE(c.foreColor, 0xFF);
    }
};

QTEST_MAIN(TestLabelRender)
#include "tst_labelrender.moc"
