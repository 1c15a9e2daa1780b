// SPDX-License-Identifier: GPL-2.0-or-later
// The rubber band: screen pixels to whole label millimetres, which elements
// it collects and in what order, and the band drawn with the mouse from the
// corner box while no other input is taken.
#include "support_editing.h"

#include "documenthistory.h"
#include "pointerconfinement.h"
#include "rubberband.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>

using Band = RubberBand::Band;
// Declares Band to Qt's meta-type system, which carries the expected band through the data column
// and QFETCH in toLabelMm. The declaration has to stand at file scope, ahead of that use.
Q_DECLARE_METATYPE(Band)

class TestRubberBand : public EditingTestCase {
    Q_OBJECT

    QColor cornerColor() { return w().view().picCorner()->palette().color(QPalette::Window); }
    // Sends the press and the release straight to the corner widget, both at its middle. sendEvent
    // runs the handlers before it returns, so callers can check the tracking state on the next
    // line. The release names the left button as its cause but reports no button as still held.
    void clickCorner()
    {
        QWidget *corner = w().view().picCorner();
        const QPointF at(corner->width() / 2.0, corner->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, corner->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(corner, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, corner->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(corner, &release);
    }

private slots:
    void toLabelMm_data()
    {
        // A twip is 1/1440 inch, so a millimetre has about 56.69 of them. At 15 twips per pixel,
        // 113 pixels are 1695 twips or 29.9 mm, whole 30, and 76 pixels are 1140 twips or 20.1 mm,
        // whole 20. At 12 twips the same pixels give 23.9 and 16.1 mm, whole 24 and 16.
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<double>("hValue");
        QTest::addColumn<Band>("band");
        // The visible label starts at (100, 200) on the screen.
        QTest::newRow("113 pixels at 96 dpi") << QPoint(100, 200) << QPoint(213, 276) << 15.0 << 0.0
                                              << Band{0, 0, 30, 20};
        QTest::newRow("scrolled 20 mm") << QPoint(100, 200) << QPoint(213, 276) << 15.0 << 20.0
                                        << Band{20, 0, 50, 20};
        // The corners arrive swapped, yet the band must come out with its smaller coordinates
        // first, because collecting compares against a lower and an upper bound.
        QTest::newRow("drawn backwards") << QPoint(213, 276) << QPoint(100, 200) << 15.0 << 0.0
                                         << Band{0, 0, 30, 20};
        QTest::newRow("120 dpi") << QPoint(100, 200) << QPoint(213, 276) << 12.0 << 0.0 << Band{0, 0, 24, 16};
        // 11 px is 2.9 mm, whole 3, then the scroll position: 23.4, whole 23.
        QTest::newRow("rounded before and after the scroll") << QPoint(111, 200) << QPoint(213, 276) << 15.0
                                                             << 20.4 << Band{23, 0, 50, 20};
    }
    void toLabelMm()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(double, twipsPerPixel);
        QFETCH(double, hValue);
        QFETCH(Band, band);
        // Both axes get the same scale and the last argument stays 0, so the rows vary the
        // horizontal scroll only.
        const Band got = RubberBand::toLabelMm(a, b, QPoint(100, 200), twipsPerPixel, twipsPerPixel, hValue, 0);
        // The two QRects merely hold a pair of corners, so that one check covers all four
        // coordinates. That QRect counts its width one larger than x2 - x1 does not matter here.
        QCOMPARE(QRect(QPoint(got.x1, got.y1), QPoint(got.x2, got.y2)),
                 QRect(QPoint(band.x1, band.y1), QPoint(band.x2, band.y2)));
    }

    void collectsByReferencePoint()
    {
        LabelDocument d;
        auto text = [&](float left, float top, const QString &caption = QStringLiteral("T")) {
            return ElementRef{KindText, addText(d, QPointF(left, top), caption)};
        };
        // Lines first in the tables, frames last: the order does not follow the indices.
        const ElementRef line{KindLine, addLine(d, QLineF(20, 20, 20 + 60, 20))}; // reaches far beyond: collected
        // Runs through the band from x = 5 to 35 but starts left of it. The starting point
        // decides, so it must be missing from the result.
        const ElementRef lineOutside{KindLine, addLine(d, QLineF(5, 20, 5 + 30, 20))};
        // A point exactly on the far corner of the band still counts. The next text, half a
        // millimetre further right, does not, so its position must be compared without rounding
        // 40.5 down to 40 first.
        const ElementRef onCorner = text(40, 30);
        text(40.5f, 30);
        text(5, 15, QStringLiteral("ein langer Text bis weit in den Rahmen")); // starts outside
        const ElementRef picture{KindPicture, addPicture(d, QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp"), QPointF(10, 10))};
        const ElementRef frame{KindFrame, addFrame(d, QRectF(15, 12, 100, 100))};
        addFrame(d, QRectF(50, 12, 20, 10));
        const ElementRef frame2{KindFrame, addFrame(d, QRectF(10, 30, 20, 10))};
        // The background picture lies at (20, 20), inside the band, and still must not turn up in
        // the collected list.
        d.modifyBackground([&](BackgroundPicture &e) {
            e.FileName = QStringLiteral("hinten.bmp");
            e.Left = 20;
            e.Top = 20;
        });
        Q_UNUSED(lineOutside);

        // The order goes by kind: frames, texts, pictures, lines. Within a kind the elements keep
        // the order in which they were added, as the two frames show.
        QCOMPARE(RubberBand::collect(d, {10, 10, 40, 30}), (QList<ElementRef>{frame, frame2, onCorner, picture, line}));
        QVERIFY(RubberBand::collect(d, {0, 0, 4, 4}).isEmpty());
    }

    void moreThanAHundredAreAllTaken()
    {
        // Remembers the index of the first text, since the check after the move works out each
        // text's row from its distance to that index.
        int first = 0;
        start([&](LabelDocument &d) {
            for (int k = 0; k < 130; ++k) {
                // Thirteen texts to a row and ten rows put the positions at 10 to 22 mm across and
                // 10 to 19 mm down, all inside the band selected below.
                const int i = addText(d, QPointF(10 + k % 13, 10 + k / 13), QStringLiteral("x"));
                if (k == 0)
                    first = i;
            }
        });
        w().rubberBand().select({10, 10, 40, 30});
        QCOMPARE(w().editState().BandSelection().size(), 130);
        // A group move leaves none of them behind.
        pressKey(w(), Qt::Key_Down);
        // The Down key moves by 1 mm. The text 27 places after the first sits in row 27 / 13 = 2,
        // so it started at 12 mm and must now be at 13.
        for (int i : doc().indices(KindText))
            QCOMPARE(doc().lbl_Text[i].Top, float(11 + (i - first) / 13));
        QCOMPARE(int(doc().ObjectCount), 130);
    }

    void autosaveWaitsForTheBand()
    {
        start([](LabelDocument &d) { addText(d, QPointF(20, 15), QStringLiteral("Eins")); });
        // A copy left from earlier would make the first check fail for the wrong reason, so it
        // goes before the band starts.
        QFile::remove(MainWindow::autosavePath());
        clickCorner();
        w().autosaveTick();
        QVERIFY(!QFile::exists(MainWindow::autosavePath()));
        // Escape is the only thing that changes between the two ticks. That the second one writes
        // shows the document had something to save all along and the band alone held it back.
        QTest::keyClick(&w(), Qt::Key_Escape);
        w().autosaveTick();
        QVERIFY(QFile::exists(MainWindow::autosavePath()));
    }

    void bandDrawnWithTheMouse()
    {
        int current = 0, text = 0, frame = 0, line = 0;
        start([&](LabelDocument &d) {
            text = addText(d, QPointF(20, 15), QStringLiteral("Innen"));
            frame = addFrame(d, QRectF(30, 20, 20, 10));
            line = addLine(d, QLineF(12, 25, 12 + 18, 25));
            current = addText(d, QPointF(70, 45), QStringLiteral("Außen"));
        });
        rightClick(w(), {KindText, current});
        QVERIFY(w().objectPanel(KindText)->isVisible());
        // Taken before the band starts, so the later comparison shows that F2 added no element in
        // between.
        const int count = doc().ObjectCount;

        clickCorner();
        QVERIFY(w().rubberBand().isTracking());
        QCOMPARE(cornerColor(), QColor(255, 0, 0));
        // Nothing else is taken meanwhile: no copy, no drag, no second press.
        QTest::keyClick(&w(), Qt::Key_F2);
        labelPress(w(), QPointF(9.6, 9.8));
        QVERIFY(!w().drag().isDragging());
        labelMove(w(), QPointF(9.6, 9.8));
        labelMove(w(), QPointF(25, 20));
        labelPress(w(), QPointF(25, 20), Qt::RightButton);
        labelMove(w(), QPointF(40.2, 30.3));
        // The band ends at the last move, not where the button is let go.
        labelRelease(w(), QPointF(60, 50));
        QVERIFY(!w().rubberBand().isTracking());
        QCOMPARE(int(doc().ObjectCount), count);
        QVERIFY(!w().drag().isDragging());

        // The frame at (30, 20), the text at (20, 15) and the start of the line at (12, 25) lie
        // inside the band. The text that was current, at (70, 45), does not, and it also stops
        // being the current object.
        QCOMPARE(w().editState().BandSelection(),
                 (QList<ElementRef>{{KindFrame, frame}, {KindText, text}, {KindLine, line}}));
        QVERIFY(w().editState().BandMode());
        // The pointer went from (9.6, 9.8) to (40.2, 30.3), which rounds to 10, 10 and 40, 30.
        // Taking the release point (60, 50) instead would give a mark 50 wide and 40 high.
        QCOMPARE(w().view().selectionMark(), std::optional<QRectF>(QRectF(10, 10, 30, 20)));
        QCOMPARE(w().view().selectionMarkWidth(), 1);
        QCOMPARE(w().currentKind(), int(KindNone));
        QVERIFY(!w().objectPanel(KindText)->isVisible());
        QCOMPARE(cornerColor(), QColor(0x80, 0x80, 0x80));
        QVERIFY(!w().confinement().isActive());

        // A press on the empty label ends the band.
        labelPress(w(), QPointF(90, 55));
        labelRelease(w(), QPointF(90, 55));
        QVERIFY(!w().editState().BandMode());
        QVERIFY(!w().view().selectionMark());
    }

    void bandWithoutSelection_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("empty band") << false;
        QTest::newRow("given up with Escape") << true;
    }
    void bandWithoutSelection()
    {
        QFETCH(bool, escape);
        int text = 0;
        start([&](LabelDocument &d) { text = addText(d, QPointF(50, 40), QStringLiteral("Eins")); });
        rightClick(w(), {KindText, text});
        clickCorner();
        // The band from (5, 5) to (20, 20) stays clear of the text at (50, 40), so both rows end
        // with nothing collected: one by letting go, the other by Escape with the button still
        // down.
        labelPress(w(), QPointF(5, 5));
        labelMove(w(), QPointF(5, 5));
        labelMove(w(), QPointF(20, 20));
        if (escape)
            QTest::keyClick(&w(), Qt::Key_Escape);
        else
            labelRelease(w(), QPointF(20, 20));
        QVERIFY(!w().rubberBand().isTracking());
        QCOMPARE(cornerColor(), QColor(0x80, 0x80, 0x80));
        // Nothing collected: the panel stays as it was, no band mode, no mark.
        QVERIFY(!w().editState().BandMode());
        QVERIFY(w().editState().BandSelection().isEmpty());
        QVERIFY(!w().view().selectionMark());
        QCOMPARE(w().currentObject(), text);
        QVERIFY(w().objectPanel(KindText)->isVisible());
        // Input is handled again.
        labelDrag(w(), QPointF(52, 41), QPointF(30, 20));
        // The drag goes 22 mm to the left, from 52 to 30, which takes the text from 50 to 28.
        QCOMPARE(doc().lbl_Text[text].Left, 28.0f);
    }

    void undoEndsTheBand()
    {
        int text = 0;
        start([&](LabelDocument &d) { text = addText(d, QPointF(12, 12), QStringLiteral("Eins")); });
        w().rubberBand().select({10, 10, 40, 30});
        // With Ctrl the arrow key moves the selection by 10 mm at once, from 12 to 22.
        pressKey(w(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(doc().lbl_Text[text].Left, 22.0f);
        w().undo();
        QCOMPARE(doc().lbl_Text[text].Left, 12.0f);
        // The rectangle would no longer frame the elements.
        QVERIFY(!w().editState().BandMode());
        QVERIFY(!w().view().selectionMark());
    }
};

// Supplies main() with the application object the widgets need. The include below it brings in the
// moc output, which a Q_OBJECT class defined in a .cpp file depends on.
QTEST_MAIN(TestRubberBand)
#include "tst_rubberband.moc"
