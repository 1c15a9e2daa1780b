// SPDX-License-Identifier: GPL-2.0-or-later
// The operations every kind of element shares (bounds, move, remove, copy,
// stacking walk), one table over all kinds and over what is not there.

#include "labeldocument.h"
#include "settings.h"
#include "textmetrics.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Per kind: indices 1 and 3 (2 was removed, so a copy gets 4); element 3 has known
// geometry; a background picture with a file.
void fillDocument(LabelDocument &doc)
{
    // Index 0 is the prototype, so new elements start at 1. The gap left at 2 serves the tests as
    // an index known to be missing.
    for (ElementKind kind : kTableKinds) {
        for (int i = 0; i < 3; ++i)
            doc.NewElement(kind);
        doc.remove({kind, 2});
    }
    doc.modify<TextObject>(3, [](TextObject &t) {
        t.Caption = QStringLiteral("Muster");
        t.FontName = QStringLiteral("DejaVu Sans");
        t.Left = 10;
        t.Top = 5;
        t.Alignment = 2;
        t.AnchorX = 0; // stale on purpose: a move sets it
    });
    // The size differs from the 8 by 4 pixels of the image, so bounds taken from the pixels would
    // not match the table.
    doc.modify<PictureObject>(3, [](PictureObject &p) {
        p.FileName = QStringLiteral("/x/logo.bmp");
        p.picture = LabelPicture::fromImage(QImage(8, 4, QImage::Format_RGB32));
        p.Left = 12;
        p.Top = 6;
        p.Width = 30;
        p.Height = 15;
        p.Stretch = true;
    });
    doc.modify<LineObject>(3, [](LineObject &l) { l = LineObject{QStringLiteral(" 1"), 10, 5, 10, 25, 3, 0x0000FF}; });
    doc.modify<FrameObject>(3, [](FrameObject &f) { f = FrameObject{3, 4, 25, 12, 2, 2, 0xFF0000, 0x00FF00}; });
    doc.modify<BarcodeObject>(3, [](BarcodeObject &c) {
        c = BarcodeObject{QStringLiteral(" 1"), 20, 8, 35, 12, QStringLiteral("100"), 13, false, 0x0000FF, 1};
    });
    doc.modify<TextBlockObject>(3, [](TextBlockObject &b) {
        b.Left = 15;
        b.Top = 10;
        b.Width = 50;
        b.Height = 20;
        b.Lines = {QStringLiteral("Zeile {Name}"), QStringLiteral("Nr. {#}")};
        b.Alignment = 2;
    });
    // The background gets a file name but no decoded picture; that is enough for it to count as
    // present and to be walked.
    doc.modifyBackground([](BackgroundPicture &b) {
        b.FileName = QStringLiteral("/x/hg.bmp");
        b.Left = 2;
        b.Top = 3;
        b.Width = 40;
        b.Height = 20;
    });
}

// The fields of an element as one comparable value (pictures without their data).
QVariant fieldsOf(const LabelDocument &doc, ElementRef ref)
{
    // Pictures and the background share one list of fields, so a copied background can be compared
    // with the picture it became. Of the image itself just the presence is compared.
    const auto pictureFields = [](const PictureObject &p) {
        return QVariantList{p.FileName, p.Left, p.Top, p.Stretch, p.Width, p.Height, p.picture.isNull()};
    };
    switch (ref.kind) {
    case KindText: {
        // value() gives a default object for a missing index and adds nothing to the table. The
        // anchor is left out of the list; operations() checks it on its own after the move.
        const TextObject t = doc.lbl_Text.value(ref.index);
        return QVariantList{t.Kind, t.Caption, t.FontName, t.FontSize, t.Alignment, t.ForeColor, t.Left, t.Top};
    }
    case KindPicture: return pictureFields(doc.lbl_Bild.value(ref.index));
    case KindBackground: return pictureFields(doc.img_BPic);
    case KindLine: {
        const LineObject l = doc.lbl_Line.value(ref.index);
        return QVariantList{l.Vertical, l.X1, l.Y1, l.X2, l.Y2, l.BorderStyle, l.BorderColor};
    }
    case KindFrame: {
        const FrameObject f = doc.lbl_Rahm.value(ref.index);
        return QVariantList{f.Left, f.Top, f.Width, f.Height, f.BorderWidth, f.Shape, f.BorderColor, f.FillColor};
    }
    case KindBarcode: {
        const BarcodeObject c = doc.lbl_Code.value(ref.index);
        return QVariantList{c.Kind, c.Left, c.Top, c.Width, c.Height, c.Caption, c.Symbology, c.ShowText, c.ForeColor, c.Option};
    }
    case KindBlock: {
        const TextBlockObject b = doc.table<TextBlockObject>().value(ref.index);
        return QVariantList{b.Left, b.Top, b.Width, b.Height, b.Lines, b.Alignment, b.FontName};
    }
    default: return {};
    }
}

// The overlay a line or frame must carry by the overlay table; nothing for the others.
std::optional<HitOverlay> overlayRule(const LabelDocument &doc, ElementRef ref)
{
    // The overlay is worked out afresh from the element's present fields. Compared with the stored
    // one from overlayOf(), it shows whether a change to the element reached its overlay.
    if (ref.kind == KindLine)
        return HitOverlay::forLine(doc.lbl_Line.value(ref.index));
    if (ref.kind == KindFrame)
        return HitOverlay::forFrame(doc.lbl_Rahm.value(ref.index));
    return std::nullopt;
}

std::optional<HitOverlay> overlayOf(const LabelDocument &doc, ElementRef ref)
{
    // Kinds other than lines end up with the frame map here, so the kind is tested again below;
    // otherwise text 3 would be given the overlay of frame 3.
    const QMap<int, HitOverlay> &m = ref.kind == KindLine ? doc.lbl_Invis : doc.lbl_InvisR;
    if ((ref.kind == KindLine || ref.kind == KindFrame) && m.contains(ref.index))
        return m.value(ref.index);
    return std::nullopt;
}

} // namespace

// Each table row gets a freshly filled document, so a failure in one row does not spill over into
// the next. Within a row the operations build on one another: the copy is taken of the moved
// element, and the removal must leave that copy alone.
class TestElementOps : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        // This slot runs before the tests, so the temporary settings folder is in place before the
        // first document is made.
        SettingsStore::setFolder(m_store.path());
    }

    void operations_data()
    {
        QTest::addColumn<int>("kindCode");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QRectF>("bounds"); // for a text: its top-left; the size is measured
        // The kind of the copy has its own column because a copied background turns into a
        // picture. Rows for missing elements expect KindNone.
        QTest::addColumn<int>("copyKind");

        QTest::newRow("text") << int(KindText) << 3 << true << QRectF(10, 5, 0, 0) << int(KindText);
        QTest::newRow("picture") << int(KindPicture) << 3 << true << QRectF(12, 6, 30, 15) << int(KindPicture);
        // The line runs from (10, 5) to (10, 25), so its box is 0 wide and 20 high; an empty
        // rectangle is a valid result here.
        QTest::newRow("line") << int(KindLine) << 3 << true << QRectF(10, 5, 0, 20) << int(KindLine);
        QTest::newRow("frame") << int(KindFrame) << 3 << true << QRectF(3, 4, 25, 12) << int(KindFrame);
        QTest::newRow("barcode") << int(KindBarcode) << 3 << true << QRectF(20, 8, 35, 12) << int(KindBarcode);
        QTest::newRow("text block") << int(KindBlock) << 3 << true << QRectF(15, 10, 50, 20) << int(KindBlock);
        QTest::newRow("removed barcode") << int(KindBarcode) << 2 << false << QRectF() << int(KindNone);
        QTest::newRow("background copies to a picture")
            << int(KindBackground) << 0 << true << QRectF(2, 3, 40, 20) << int(KindPicture);
        QTest::newRow("removed text") << int(KindText) << 2 << false << QRectF() << int(KindNone);
        // The prototype has an entry in the table but is not an element: it cannot be moved,
        // copied or removed.
        QTest::newRow("line prototype") << int(KindLine) << 0 << false << QRectF() << int(KindNone);
        // Index 7 was never handed out, unlike index 2, which was used and removed.
        QTest::newRow("frame never made") << int(KindFrame) << 7 << false << QRectF() << int(KindNone);
        QTest::newRow("nothing") << int(KindNone) << 0 << false << QRectF() << int(KindNone);
    }

    void operations()
    {
        QFETCH(int, kindCode);
        QFETCH(int, index);
        QFETCH(bool, present);
        QFETCH(QRectF, bounds);
        QFETCH(int, copyKind);
        const ElementRef ref{ElementKind(kindCode), index};

        LabelDocument doc;
        fillDocument(doc);
        QCOMPARE(doc.contains(ref), present);
        // The size of a text depends on the fonts of the machine, so it is measured here instead
        // of being fixed in the table.
        QRectF expected = bounds;
        if (ref.kind == KindText && present)
            expected.setSize(measureTextMm(doc.lbl_Text[3]));
        QCOMPARE(doc.bounds(ref), expected);

        const DocumentState original = doc.state();
        // The spies are set up after the document is filled, so they see just the operations under
        // test.
        QSignalSpy added(&doc, &LabelDocument::elementAdded);
        QSignalSpy changed(&doc, &LabelDocument::elementChanged);
        QSignalSpy removed(&doc, &LabelDocument::elementRemoved);
        QSignalSpy background(&doc, &LabelDocument::backgroundChanged);
        // The background reports through a signal of its own. Adding both counts lets one check
        // serve all rows.
        const auto changeSignals = [&] { return changed.count() + background.count(); };

        // Move: the top-left goes where asked, the size stays, overlays follow.
        doc.moveTo(ref, QPointF(7.5, 9));
        if (!present) {
            QCOMPARE(doc.state(), original);
            QCOMPARE(changeSignals(), 0);
        } else {
            // The size is compared along with the position, so a move that shifted one edge alone
            // would fail.
            QCOMPARE(doc.bounds(ref), QRectF(QPointF(7.5, 9), expected.size()));
            QCOMPARE(changeSignals(), 1);
            QCOMPARE(overlayOf(doc, ref), overlayRule(doc, ref));
            // The anchor of a centred text lies half its width from the left edge: a text 20 wide
            // moved to 7.5 must have it at 17.5.
            if (ref.kind == KindText) // centred: the anchor comes along with the move
                QCOMPARE(doc.lbl_Text[3].AnchorX, 7.5f + float(expected.width()) / 2);
        }

        // Copy: same fields at the next free index, in front, counted.
        const DocumentState beforeCopy = doc.state();
        const int countBeforeCopy = doc.ObjectCount;
        const ElementRef copy = doc.copy(ref);
        // The copy gets 4, after the highest index in use; the gap at 2 is not filled. A missing
        // source gives KindNone with index 0.
        QCOMPARE(copy, (ElementRef{ElementKind(copyKind), present ? 4 : 0}));
        if (!present) {
            QCOMPARE(doc.state(), beforeCopy);
            QCOMPARE(added.count(), 0);
        } else {
            QCOMPARE(fieldsOf(doc, copy), fieldsOf(doc, ref));
            // The end of the stacking list is the front.
            QCOMPARE(doc.stacking().last(), copy);
            QCOMPARE(int(doc.ObjectCount), countBeforeCopy + 1);
            QCOMPARE(added.count(), 1);
            // The second argument of the signal is the index, the first the kind.
            QCOMPARE(added.first().at(1).toInt(), 4);
            QCOMPARE(overlayOf(doc, copy), overlayRule(doc, copy));
        }

        // Remove: gone with its overlay and out of the stacking order, one less counted.
        removed.clear();
        background.clear();
        const std::int16_t countBefore = doc.ObjectCount;
        QCOMPARE(doc.remove(ref), present);
        QVERIFY(!doc.contains(ref));
        QVERIFY(!doc.stacking().contains(ref));
        // Removing what is not there must leave the count as it was.
        QCOMPARE(int(doc.ObjectCount), countBefore - (present ? 1 : 0));
        if (present) {
            QCOMPARE(overlayOf(doc, ref), std::optional<HitOverlay>());
            QCOMPARE(removed.count() + background.count(), 1);
            if (ref.isBackground()) { // reset as ClearLabel leaves it
                QCOMPARE(doc.img_BPic.Left, 1.0f);
                QCOMPARE(doc.img_BPic.Top, 1.0f);
                QVERIFY(!doc.img_BPic.Stretch && doc.img_BPic.picture.isNull());
            }
            QVERIFY(doc.contains(copy)); // the copy is an element of its own
            QVERIFY(!doc.remove(ref));   // a second remove counts nothing
            QCOMPARE(int(doc.ObjectCount), countBefore - 1);
        }
    }

    void stackingWalk_data()
    {
        QTest::addColumn<bool>("withBackground");
        QTest::newRow("background first") << true;
        QTest::newRow("no background file") << false;
    }
    void stackingWalk()
    {
        QFETCH(bool, withBackground);
        LabelDocument doc;
        fillDocument(doc);
        // Removing the background also clears its file, so the walk has to leave it out.
        if (!withBackground)
            doc.remove(ElementRef::background());
        // Two elements are moved to the ends, so the expected order differs from the order of
        // creation.
        doc.sendToBack({KindFrame, 3});
        doc.bringToFront({KindText, 1});
        QList<ElementRef> walked;
        doc.forEachInStackingOrder([&](ElementRef r) { walked << r; });
        // stacking() does not list the background; the walk adds it in front when it has a file.
        QList<ElementRef> expected = doc.stacking();
        if (withBackground)
            expected.prepend(ElementRef::background());
        QCOMPARE(walked, expected);
        // The rearmost element comes second when the background leads the walk, and first
        // otherwise.
        QCOMPARE(walked.value(withBackground ? 1 : 0), (ElementRef{KindFrame, 3}));
        QCOMPARE(walked.last(), (ElementRef{KindText, 1}));
    }

    // The mutators tell the views themselves, once per change, and leave unknown
    // indices alone.
    void mutatorsSignalOnce()
    {
        LabelDocument doc;
        fillDocument(doc);
        QSignalSpy changed(&doc, &LabelDocument::elementChanged);
        QSignalSpy sheet(&doc, &LabelDocument::sheetChanged);
        doc.modify<TextObject>(1, [](TextObject &t) { t.Caption = QStringLiteral("neu"); });
        doc.modify<PictureObject>(3, [](PictureObject &p) { p.Stretch = false; });
        doc.modify<BarcodeObject>(2, [](BarcodeObject &c) { c.Caption = QStringLiteral("weg"); }); // removed
        doc.modify<TextObject>(0, [](TextObject &t) { t.FontSize = 14; }); // the prototype
        doc.modify<TextObject>(2, [](TextObject &t) { t.Caption = QStringLiteral("weg"); });
        doc.modifySheet([](SheetFormat &s) { s.setPaperMode(1); });
        // Of the five element changes, text 1, picture 3 and the text prototype count. Barcode 2
        // and text 2 were removed, so their calls send nothing.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(qvariant_cast<ElementKind>(changed.at(0).at(0)), KindText);
        QCOMPARE(changed.at(0).at(1).toInt(), 1);
        QCOMPARE(sheet.count(), 1);
        QCOMPARE(doc.lbl_Text[0].FontSize, 14.0f);
        // A change aimed at a missing index must not create an entry there.
        QVERIFY(!doc.lbl_Text.contains(2));
        QCOMPARE(doc.sheet.PaperWidth, std::int16_t(297));

        // The link decides LinkComplete itself; an incomplete one loses its lists.
        QSignalSpy link(&doc, &LabelDocument::linkChanged);
        doc.modifyLink([](DatabaseLink &l) { l = {QStringLiteral(";"), QStringLiteral("/x/a.mdb"), QStringLiteral("T")}; });
        doc.setFieldNames({QStringLiteral("Name")});
        QVERIFY(doc.LinkComplete);
        // Setting the link and setting the field names send one signal each.
        QCOMPARE(link.count(), 2);
        // Clearing the table name alone is enough to make the link incomplete.
        doc.modifyLink([](DatabaseLink &l) { l.DbTable.clear(); });
        QVERIFY(!doc.LinkComplete);
        // The emptied list still holds one empty string, so comparing it with an empty list would
        // fail.
        QCOMPARE(doc.FieldNames, QStringList{QString()});
    }
};

QTEST_MAIN(TestElementOps)
#include "tst_elementops.moc"
