// SPDX-License-Identifier: GPL-2.0-or-later
#include "labeldocument.h"
#include "settings.h"
#include "textmetrics.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Tests LabelDocument without reading label files. Each test builds its own document, changes it
// through the mutators (NewElement, modify, moveTo, remove, ClearLabel) and then looks at the
// public tables. Index 0 of a table holds the prototype of its kind; real elements count from 1.
class TestLabelDocument : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

    // Creates perKind elements of each kind in kTableKinds, kind after kind. In an empty document
    // they get the indices 1 to perKind.
    static void fill(LabelDocument &doc, int perKind)
    {
        for (ElementKind kind : kTableKinds)
            for (int i = 0; i < perKind; ++i)
                doc.NewElement(kind);
    }

private slots:
    // Puts the settings into a temporary folder before the first document is created, so the tests
    // do not depend on those of the user.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        SettingsStore::setFolder(m_store.path());
    }

    // The kind travels as an int and is cast back to ElementKind in the test.
    void indices_data()
    {
        QTest::addColumn<int>("kindCode");
        QTest::newRow("text") << int(KindText);
        QTest::newRow("picture") << int(KindPicture);
        QTest::newRow("line") << int(KindLine);
        QTest::newRow("frame") << int(KindFrame);
    }
    // A new element gets the highest index in use plus one; gaps are not filled. Of 1, 2, 3
    // without 2 the next is 4, but of 1, 2, 3 without 3 the next is 3 again. Whoever keeps an
    // index beyond a removal may therefore find another element under it.
    void indices()
    {
        QFETCH(int, kindCode);
        const auto kind = ElementKind(kindCode);
        LabelDocument doc;
        fill(doc, 3);
        QCOMPARE(doc.indices(kind), (QList<int>{1, 2, 3}));
        doc.remove({kind, 2}); // a gap stays
        QCOMPARE(doc.NewElement(kind), 4);
        QCOMPARE(doc.indices(kind), (QList<int>{1, 3, 4}));

        LabelDocument other;
        fill(other, 3);
        other.remove({kind, 3}); // the highest goes: its index is free again
        QCOMPARE(other.NewElement(kind), 3);

        // Clearing starts the count at 1 again, because nothing but the prototype is left in the
        // table.
        doc.ClearLabel();
        QCOMPARE(doc.indices(kind), QList<int>{});
        QCOMPARE(doc.NewElement(kind), 1);
        QVERIFY(!doc.contains({kind, 0})); // the prototype is no element, but survives everything
        // contains() answers for elements and denies index 0, so the prototype has to be looked up
        // in the table itself. QVERIFY inside the lambda leaves just the lambda on failure, yet
        // the test is still recorded as failed.
        forEachElementType([&]<class T>(std::type_identity<T>) { QVERIFY(doc.table<T>().contains(0)); });
    }

    // Changes made to index 0 with modify() must show in elements created later. The width of 20
    // was not changed here and shows that untouched fields come from the prototype as well.
    void newElementCopiesPrototype()
    {
        LabelDocument doc;
        doc.modify<TextObject>(0, [&](TextObject &e) {
            e.FontName = QStringLiteral("Liberation Serif");
            e.FontSize = 14;
        });
        doc.modify<FrameObject>(0, [&](FrameObject &e) { e.FillColor = 0x00FF00; });
        const int t = doc.NewElement(KindText);
        QCOMPARE(doc.lbl_Text[t].FontName, QStringLiteral("Liberation Serif"));
        QCOMPARE(doc.lbl_Text[t].Kind, QStringLiteral("0"));
        const int f = doc.NewElement(KindFrame);
        QCOMPARE(doc.lbl_Rahm[f].FillColor, 0x00FF00);
        QCOMPARE(doc.lbl_Rahm[f].Width, 20.0f);

        // Background and none have no table for new elements: the call returns 0, sends no signal
        // and adds nothing to the stacking, which keeps the text and the frame from above.
        QSignalSpy added(&doc, &LabelDocument::elementAdded);
        QCOMPARE(doc.NewElement(KindBackground), 0);
        QCOMPARE(doc.NewElement(KindNone), 0);
        QCOMPARE(added.count(), 0);
        QCOMPARE(doc.stacking().size(), 2);
    }

    // Lines and frames carry a second entry, the overlay, in lbl_Invis and lbl_InvisR under the
    // same index. The test follows it from creation through each kind of change to removal.
    void overlays()
    {
        LabelDocument doc;
        const int l = doc.NewElement(KindLine);
        const int f = doc.NewElement(KindFrame);
        QVERIFY(doc.lbl_Invis.contains(l) && doc.lbl_InvisR.contains(f)); // created together

        // Every change through the mutators lays the overlay again and tells the views once.
        QSignalSpy changed(&doc, &LabelDocument::elementChanged);
        // A level line from x 10 to 30 gets an overlay of 21 x 1 at its start: the length of 20
        // plus one.
        doc.modify<LineObject>(l, [](LineObject &x) { x = LineObject{QStringLiteral("0"), 10, 5, 30, 5, 1, 0}; });
        QCOMPARE(doc.lbl_Invis[l], (HitOverlay{10, 5, 21, 1}));
        QCOMPARE(changed.count(), 1);
        // The same for an upright line from y 2 to 12: one wide and 10 + 1 = 11 high. The overlay
        // is one longer than length(), which stays 10.
        doc.modify<LineObject>(l, [](LineObject &x) { x = LineObject{QStringLiteral(" 1"), 4, 2, 4, 12, 1, 0}; });
        QCOMPARE(doc.lbl_Invis[l], (HitOverlay{4, 2, 1, 11}));
        QCOMPARE(doc.lbl_Line[l].length(), 10.0f);

        // A frame's overlay is a strip at its position, as wide as the frame but 2 high, not the
        // full height of 12.
        doc.modify<FrameObject>(f, [](FrameObject &x) { x = FrameObject{3, 4, 25, 12, 1, 0, 0, ColorWhite}; });
        QCOMPARE(doc.lbl_InvisR[f], (HitOverlay{3, 4, 25, 2}));

        // A stand-in overlay lasts until the next change.
        doc.setProvisionalOverlay({KindLine, l}, HitOverlay{4, 2, 20, 1});
        QCOMPARE(doc.lbl_Invis[l], (HitOverlay{4, 2, 20, 1}));
        doc.moveTo({KindLine, l}, QPointF(6, 3));
        QCOMPARE(doc.lbl_Invis[l], (HitOverlay{6, 3, 1, 11}));

        // Prototypes have no overlay; unknown indices change nothing.
        changed.clear();
        doc.modify<LineObject>(0, [](LineObject &x) { x.X2 = 50; });
        QVERIFY(!doc.lbl_Invis.contains(0));
        // Changing an unknown index must not create an entry for it. Of this call and the one
        // before, just the change to the prototype sends a signal, hence the count of 1.
        doc.modify<FrameObject>(9, [](FrameObject &x) { x.Width = 1; });
        QVERIFY(!doc.lbl_Rahm.contains(9) && !doc.lbl_InvisR.contains(9));
        QCOMPARE(changed.count(), 1);

        doc.remove({KindLine, l});
        doc.remove({KindFrame, f});
        QVERIFY(doc.lbl_Invis.isEmpty() && doc.lbl_InvisR.isEmpty()); // and removed together
    }

    // The field is kept as text and read as a number; anything other than zero means upright. The
    // value is not rounded, so .5 counts as upright, and -0 equals zero. Text without a number is
    // read as 0.
    void orientation_data()
    {
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<bool>("isVertical");
        QTest::newRow("created") << "0" << false;
        QTest::newRow("blank 0") << " 0" << false;
        QTest::newRow("blank 1") << " 1" << true;
        QTest::newRow("other value") << "-1" << true;
        QTest::newRow("no number") << "" << false;
        QTest::newRow("fraction is not 0") << " .5" << true;
        QTest::newRow("negative zero") << "-0" << false;
    }
    void orientation()
    {
        QFETCH(QString, vertical);
        QFETCH(bool, isVertical);
        LineObject l;
        l.Vertical = vertical;
        QCOMPARE(l.isVertical(), isVertical);
    }

    // White, 0xFFFFFF, stands for no fill. The neighbouring values are tested because the
    // comparison has to be exact: 0xFFFFFE is a fill, and so is black, though its value is 0.
    void fillRule()
    {
        FrameObject f;
        QVERIFY(!f.isFilled()); // new frames are transparent
        f.FillColor = 0xFFFFFE;
        QVERIFY(f.isFilled());
        f.FillColor = 0;
        QVERIFY(f.isFilled());
        f.FillColor = 0xFFFFFF;
        QVERIFY(!f.isFilled());
    }

    // A caption about 20 mm wide: the font size is scaled until it measures so.
    void applyAnchor_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("expectedLeft"); // for a width of exactly 20 mm
        QTest::newRow("right") << 1 << 30.0;
        QTest::newRow("centred") << 2 << 40.0;
        QTest::newRow("left") << 0 << 50.0;
        QTest::newRow("unknown alignment acts as left") << 5 << 50.0;
    }
    // Left follows from the anchor and the measured width. For a width of 20 and an anchor at 50,
    // right alignment gives 50 - 20 = 30, centred 50 - 10 = 40 and left 50.
    void applyAnchor()
    {
        QFETCH(int, alignment);
        QFETCH(double, expectedLeft);
        LabelDocument doc;
        const int i = doc.NewElement(KindText);
        TextObject t = doc.lbl_Text.value(i);
        t.Caption = QStringLiteral("Etikett 20 mm");
        t.FontName = QStringLiteral("DejaVu Sans");
        t.FontSize = 10;
        const double w10 = measureTextMm(t).width();
        QVERIFY(w10 > 1);
        // Scales by proportion: if the caption measures 25 mm at size 10, size 10 * 20 / 25 = 8
        // brings it to about 20 mm. The result is measured again, because text widths need not
        // grow exactly with the font size.
        t.FontSize = float(10 * 20 / w10);
        const double w = measureTextMm(t).width();
        QVERIFY2(qAbs(w - 20) < 1, qPrintable(QString::number(w)));
        t.Alignment = std::int16_t(alignment);
        t.AnchorX = 50;
        // A value no alignment gives here, so it shows if ApplyAnchor() leaves Left untouched.
        t.Left = -7;
        doc.modify<TextObject>(i, [&](TextObject &e) { e = t; });
        doc.ApplyAnchor(i);
        // The exact expectation uses the width the document itself measures, converted to float as
        // Left is stored; the table's value for 20 mm serves as a rough check on top.
        const float wf = float(doc.textExtent(i).width());
        const float exact = alignment == 1 ? 50 - wf : alignment == 2 ? 50 - wf / 2 : 50.0f;
        QCOMPARE(doc.lbl_Text[i].Left, exact);
        QVERIFY(qAbs(doc.lbl_Text[i].Left - expectedLeft) < 1);
    }

    // ClearLabel() empties the contents but keeps the setup. Elements, overlays, stacking,
    // background picture and database link go; the sheet format and the prototypes stay. One
    // cleared signal covers all of it.
    void clearLabel()
    {
        LabelDocument doc;
        // Unusual values throughout, so that a sheet reset to its defaults could not be mistaken
        // for one that was kept.
        doc.sheet = SheetFormat{5, 6, 7, 8, 3, 10, 2.5f, 1.5f, 63.5f, 27.9f, 0, 210, 297, SheetPaper{}};
        doc.sheet.setPaperMode(1);
        const SheetFormat sheet = doc.sheet;
        fill(doc, 2);
        doc.modify<TextObject>(0, [&](TextObject &e) { e.FontName = QStringLiteral("Courier"); });
        doc.modifyBackground([&](BackgroundPicture &e) {
            e = PictureObject{QStringLiteral("/x/hg.bmp"), 5, 6, true, 44, 33, {}};
            e.picture = LabelPicture::fromImage(QImage(4, 4, QImage::Format_RGB32));
        });
        doc.link = {QStringLiteral(";"), QStringLiteral("/x/a.mdb"), QStringLiteral("T")};
        // All three parts of the link are set, so this makes it complete. Otherwise the check for
        // an incomplete link after clearing would prove nothing.
        doc.CheckDbLink();
        doc.TableNames = {QStringLiteral("T"), QStringLiteral("U")};

        QSignalSpy cleared(&doc, &LabelDocument::cleared);
        doc.ClearLabel();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(doc.sheet, sheet);
        QCOMPARE(int(doc.ObjectCount), 0);
        for (ElementKind kind : kTableKinds)
            QCOMPARE(doc.elementCount(kind), 0);
        QVERIFY(doc.lbl_Invis.isEmpty() && doc.lbl_InvisR.isEmpty() && doc.stacking().isEmpty());
        QCOMPARE(doc.lbl_Text[0].FontName, QStringLiteral("Courier")); // prototypes stay
        QCOMPARE(doc.img_BPic.FileName, QString());
        QCOMPARE(doc.img_BPic.Left, 1.0f);
        QCOMPARE(doc.img_BPic.Top, 1.0f);
        QVERIFY(!doc.img_BPic.Stretch);
        QCOMPARE(doc.img_BPic.Width, 44.0f); // left as it was
        QVERIFY(doc.img_BPic.picture.isNull());
        QCOMPARE(doc.link, DatabaseLink{});
        QVERIFY(!doc.LinkComplete);
        // An empty list of names is one empty string, not a list without entries. CheckDbLink()
        // leaves the same state for an incomplete link.
        QCOMPARE(doc.TableNames, QStringList{QString()});
        QCOMPARE(doc.FieldNames, QStringList{QString()});
    }

    void checkDbLink_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all three") << ";" << "/d/a.mdb" << "Kunden" << true;
        QTest::newRow("no type") << "" << "/d/a.mdb" << "Kunden" << false;
        QTest::newRow("no name") << "dBASE III;" << "" << "KUNDEN" << false;
        QTest::newRow("no table") << "dBASE III;" << "/d" << "" << false;
    }
    // The link is complete if type, name and table are all filled in; whether the file exists
    // plays no part, as these paths are made up. Both lists are filled beforehand, so the test
    // sees them kept for a complete link and reset for an incomplete one.
    void checkDbLink()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(bool, complete);
        LabelDocument doc;
        doc.TableNames = {QStringLiteral("Kunden"), QStringLiteral("Orte")};
        doc.FieldNames = {QStringLiteral("Name")};
        doc.link = {type, name, table};
        doc.CheckDbLink();
        QCOMPARE(doc.LinkComplete, complete);
        const QStringList tables = complete ? QStringList{"Kunden", "Orte"} : QStringList{QString()};
        QCOMPARE(doc.TableNames, tables);
        QCOMPARE(doc.FieldNames, complete ? QStringList{"Name"} : QStringList{QString()});
    }

    // The list runs from back to front and new elements join at the front. Created as text,
    // picture, frame, the order becomes frame, text, picture after sendToBack() and frame,
    // picture, text after bringToFront().
    void stacking()
    {
        LabelDocument doc;
        const int t = doc.NewElement(KindText);
        const int p = doc.NewElement(KindPicture);
        const int f = doc.NewElement(KindFrame);
        doc.sendToBack({KindFrame, f});
        doc.bringToFront({KindText, t});
        const QList<ElementRef> order{{KindFrame, f}, {KindPicture, p}, {KindText, t}};
        QCOMPARE(doc.stacking(), order);
        QSignalSpy changed(&doc, &LabelDocument::stackingChanged);
        doc.bringToFront({KindLine, 7}); // not there: nothing moves
        QCOMPARE(changed.count(), 0);
        // Removing an element takes it out of the stacking too and leaves the order of the others.
        doc.remove({KindPicture, p});
        QCOMPARE(doc.stacking(), (QList<ElementRef>{{KindFrame, f}, {KindText, t}}));
    }

    // The number at the start of the text counts and what follows it is ignored, so 3abc is 3.
    // Unlike the orientation of a line, the value is rounded to a whole number. 40000 is above
    // 32767, the largest signed 16-bit value, and gives -1.
    void textKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        QTest::newRow("created") << "0" << 0;
        QTest::newRow("chosen") << " 4" << 4;
        QTest::newRow("as read") << "3abc" << 3;
        QTest::newRow("empty") << "" << 0;
        // Rounded as a 16-bit field of the file, halves to even.
        QTest::newRow("fraction rounds") << " 1.6" << 2;
        QTest::newRow("half to even, down") << " 2.5" << 2;
        QTest::newRow("half to even, up") << " 1.5" << 2;
        QTest::newRow("just below a half") << " 3.49" << 3;
        QTest::newRow("beyond 16 bits is no kind") << " 40000" << -1;
        QTest::newRow("sign and blanks") << "  +2" << 2;
    }
    void textKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        TextObject t;
        t.Kind = kind;
        QCOMPARE(t.textKind(), value);
    }

    // Relative names are joined to baseFolder and cleaned, so bilder/../logo.bmp loses its detour.
    // Absolute paths pass unchanged. An empty name has to stay empty: joined to the folder it
    // would look like a file name that is set.
    void resolvePath()
    {
        LabelDocument doc;
        QCOMPARE(doc.resolvePath(QStringLiteral("bild.bmp")), QStringLiteral("bild.bmp")); // no folder yet
        doc.baseFolder = QStringLiteral("/home/anna/Etiketten");
        QCOMPARE(doc.resolvePath(QStringLiteral("bilder/../logo.bmp")), QStringLiteral("/home/anna/Etiketten/logo.bmp"));
        QCOMPARE(doc.resolvePath(QStringLiteral("/opt/logo.bmp")), QStringLiteral("/opt/logo.bmp"));
        QCOMPARE(doc.resolvePath(QString()), QString());
    }
};

QTEST_MAIN(TestLabelDocument)
#include "tst_labeldocument.moc"
