// SPDX-License-Identifier: GPL-2.0-or-later
// Editing with the mouse on the label: selecting, marking, dragging and
// dropping, the feedback while the pointer moves, and undoing a drag.
#include "support_window.h"

#include "documenthistory.h"
#include "pointerconfinement.h"
#include "settings.h"
#include "userprompts.h"

#include <QCursor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// Drives a designer window with simulated presses, moves and releases, mostly given in label
// millimetres, and checks what they leave in the document, panels, status bar, view and undo
// history. A typical slot calls start(), adds elements straight to the document and then plays a
// gesture: the press fixes the grab offset, moves write the new position at once, and the release
// ends the drag and fills the panel. The helpers read through m_win, so start() has to run before
// text() or panelShown(). Slots with a _data partner run once per row of its table.
class TestEditing : public DesignerTestCase {
    Q_OBJECT

    // A shown, empty label of the given size.
    TestWindow &start(float w = 70, float h = 37, QSize size = QSize(600, 500))
    {
        // A label file is written and opened only to get a label of the wanted size; the elements
        // it brings are dropped on the next line.
        m_win = startDesigner(m_prompts, m_pickers, writeSampleLabel(m_files.filePath("l.LBL"), w, h), size);
        m_win->document().ClearLabel();
        // Comes after ClearLabel() so that the history holds nothing from the setup when the test
        // begins.
        m_win->history().clear();
        return *m_win;
    }

    // Returns a copy, so a value read before a move goes stale; the tests call it again after each
    // step.
    TextObject text(int i) const { return m_win->document().lbl_Text.value(i); }
    // isVisible() is also false when a parent widget is hidden, so this needs a shown window to
    // say anything about the panel itself.
    bool panelShown(int kind) const { return m_win->objectPanel(kind)->isVisible(); }

private slots:
    void grabOffsetAndDrop()
    {
        TestWindow &w = start();
        const int t = addText(w.document(), QPointF(3, 4));
        // Empties the history once more after the text is added, so the drag is the first step in
        // it and the canUndo() check at the end can be exact.
        w.history().clear();
        // 5 mm right of and 2 mm below the text's corner.
        labelPress(w, QPointF(8, 6));
        // Pointer minus corner: 8 - 3 = 5 and 6 - 4 = 2. Later moves subtract this offset, so the
        // text keeps its place under the pointer instead of jumping to it.
        QCOMPARE(w.editState().GrabOffset(), QPointF(5, 2));
        QCOMPARE(w.drag().mode(), DragController::Mode::Dragging);
        QCOMPARE(w.currentKind(), int(KindText)); // current from the press on
        QVERIFY(!panelShown(KindText));          // its panel only after the drop
        labelMove(w, QPointF(20, 8));
        labelMove(w, QPointF(30.2, 10.6));
        // 30.2 - 5 = 25.2 and 10.6 - 2 = 8.6 land on the whole millimetres 25 and 9, already
        // during the move and not only at the drop.
        QCOMPARE(QPointF(text(t).Left, text(t).Top), QPointF(25, 9));
        labelRelease(w, QPointF(30.2, 10.6));
        QCOMPARE(QPointF(text(t).Left, text(t).Top), QPointF(25, 9));
        // For this text the anchor is the left edge, so both must carry the same value after the
        // drop.
        QCOMPARE(text(t).AnchorX, 25.0f);
        QVERIFY(panelShown(KindText));
        QVERIFY(w.view().selectionMark().has_value());
        {
            // The mark shows red on the label, in front of the text.
            QImage img(w.view().picLbl()->size(), QImage::Format_RGB32);
            QPainter p(&img);
            w.view().paintLabel(p);
            p.end();
            // Counts pixels of exactly pure red. A lower limit rather than a fixed number keeps
            // the check independent of how long or thick the mark is drawn.
            int red = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    red += img.pixel(x, y) == qRgb(255, 0, 0);
            QVERIFY2(red > 20, qPrintable(QString::number(red)));
        }
        // The pointer was held for the drag and must be free again after the drop.
        QVERIFY(!w.confinement().isActive());

        // The whole drag, moves, drop and the panel's rounding, is one step.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QPointF(text(t).Left, text(t).Top), QPointF(3, 4));
        // One undo went from (25, 9) straight back to (3, 4) and left nothing to undo, so neither
        // the moves nor the panel fill were recorded as steps of their own.
        QVERIFY(!w.history().canUndo());
    }

    void pixelOffsetsBecomeMillimetres()
    {
        // A real press reports pixels; the offset is the same distance in mm.
        TestWindow &w = start();
        addText(w.document(), QPointF(3, 4));
        const double ppm = LabelView::ppm();
        // Rounding to whole pixels shifts the press by up to half a pixel, so the exact
        // expectation below is worked back from this point and not from 8 and 6.
        const QPoint at(qRound(8 * ppm), qRound(6 * ppm));
        QTest::mousePress(w.view().picLbl(), Qt::LeftButton, Qt::NoModifier, at);
        const QPointF g = w.editState().GrabOffset();
        QVERIFY(qAbs(g.x() - (at.x() / ppm - 3)) < 1e-6);
        QVERIFY(qAbs(g.y() - (at.y() / ppm - 4)) < 1e-6);
        // The offset must also be close to the intended 5 and 2 mm; one pixel, 1 / ppm, is the
        // tolerance because of the rounding above.
        QVERIFY(qAbs(g.x() - 5) < 1 / ppm && qAbs(g.y() - 2) < 1 / ppm);
        QTest::mouseRelease(w.view().picLbl(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(!w.drag().isDragging());
    }

    void centredTextShowsItsAnchor()
    {
        TestWindow &w = start();
        // With the last argument 2 the anchor lies half a text width to the right of Left, which
        // the checks below rely on.
        const int t = addText(w.document(), QPointF(3, 4), QStringLiteral("Mitte"), 2);
        // The width depends on the font, so it is measured and not written as a number.
        const float width = float(w.document().textExtent(t).width());
        labelPress(w, QPointF(4, 5)); // grabbed 1 mm in
        labelMove(w, QPointF(26, 15));
        QCOMPARE(text(t).Left, 25.0f);
        QCOMPARE(text(t).AnchorX, 25 + width / 2);
        // The panel shows the anchor and not the left edge: x is 25 plus half the width, y is 15 -
        // 1 = 14.
        QCOMPARE(w.statusPanel("Position")->text(), positionPanelText(QPointF(25 + width / 2, 14)));
        labelRelease(w, QPointF(26, 15));
        // The drop's panel fill makes the anchor whole and places the text from it.
        QCOMPARE(text(t).AnchorX, float(roundHalfEvenInt(25 + width / 2)));
    }

    void markedTextsMoveTogether()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        // One text for each alignment value 0, 1 and 2, as each has its anchor in a different
        // place relative to Left.
        const QList<int> marked{addText(d, QPointF(2, 2)), addText(d, QPointF(2, 10), "Rechts", 1),
                                addText(d, QPointF(2, 20), "Mitte", 2)};
        const int dragged = addText(d, QPointF(40, 5), QStringLiteral("Zieh"));
        for (int i : marked) {
            // Aims 1 mm inside the corner and reads the position afresh, so the press hits the
            // text wherever it stands by then.
            labelPress(w, QPointF(text(i).Left + 1, text(i).Top + 1), Qt::LeftButton, Qt::ControlModifier);
            QVERIFY(!w.drag().isDragging()); // Ctrl shows the panel and starts no drag
            QCOMPARE(w.currentObject(), i);
            QVERIFY(panelShown(KindText));
        }
        QCOMPARE(w.editState().markedTexts(), marked);
        {
            // A marked text shows a single-line border.
            QImage img(w.view().picLbl()->size(), QImage::Format_RGB32);
            QPainter p(&img);
            w.view().paintLabel(p);
            p.end();
            const QRectF b = w.document().bounds({KindText, marked[0]});
            // Millimetres become pixels by cutting off the fraction, which can miss the border by
            // one pixel; the loop therefore looks at the 3 by 3 pixels around the corner.
            const QPoint corner(int(b.left() * LabelView::ppm()), int(b.top() * LabelView::ppm()));
            bool ink = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    ink = ink || img.pixel(corner + QPoint(dx, dy)) == qRgb(0, 0, 0);
            QVERIFY(ink);
        }
        // Ctrl with Shift does not toggle.
        labelPress(w, QPointF(3, 3), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.editState().isMarked(marked[0]));

        // Taken after the marking, because showing a text in the panel can already shift it when
        // it is placed from its anchor.
        QList<QPointF> before;
        for (int i : marked)
            before.append(QPointF(text(i).Left, text(i).Top));
        labelDrag(w, QPointF(41, 6), QPointF(48, 9)); // 7 right, 3 down
        // The dragged text is not marked itself, yet the marked ones follow it. It goes from (40,
        // 5) by (7, 3) to (47, 8).
        QCOMPARE(QPointF(text(dragged).Left, text(dragged).Top), QPointF(47, 8));
        for (int k = 0; k < marked.size(); ++k) {
            const TextObject &o = text(marked[k]);
            // Whole millimetres: a text the panel placed from its anchor snaps as it moves.
            QCOMPARE(QPointF(o.Left, o.Top),
                     QPointF(roundHalfEven(before[k].x() + 7), roundHalfEven(before[k].y() + 3)));
            // The anchor has to follow Left for each alignment; a stale one would put the text
            // back at its old place at the next panel fill.
            QCOMPARE(o.AnchorX, o.anchorAtLeft());
        }

        // Ctrl on a marked text unmarks it.
        labelPress(w, QPointF(text(marked[1]).Left + 1, text(marked[1]).Top + 1), Qt::LeftButton,
                   Qt::ControlModifier);
        // The marks outlast the drag, so there is still one to take away, and the toggle touches
        // only the text pressed.
        QVERIFY(!w.editState().isMarked(marked[1]));
        QVERIFY(w.editState().isMarked(marked[0]));
    }

    void dropOnAnotherElementLeavesItWhereItStood()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(40, 20, 20, 10));
        const int a = addText(d, QPointF(2, 2), QStringLiteral("A"));
        const int b = addText(d, QPointF(20, 2), QStringLiteral("Bbbbbbb"));
        // Brings up the frame's panel first, so that the end of the test can tell an untouched
        // panel from a refilled one.
        labelPress(w, QPointF(45, 21)); // the frame's band
        labelRelease(w, QPointF(45, 21));
        QVERIFY(panelShown(KindFrame));

        labelPress(w, QPointF(3, 3));
        labelMove(w, QPointF(11, 3));
        // Grabbed 1 mm in, so the pointer at 11 puts the left edge at 10.
        QCOMPARE(text(a).Left, 10.0f);
        const QPointF overB(text(b).Left + 1, text(b).Top + 1);
        labelMove(w, overB);
        QCOMPARE(w.view().picLbl()->cursor().shape(), Qt::ForbiddenCursor);
        // Following the pointer would have put it at 21 - 1 = 20; the last position over free
        // label is kept instead.
        QCOMPARE(text(a).Left, 10.0f); // stands still over another element
        labelRelease(w, overB);
        QVERIFY(!w.drag().isDragging());
        QCOMPARE(text(a).Left, 10.0f);
        // The panel was not refreshed: it still shows the frame.
        QVERIFY(panelShown(KindFrame));
        QVERIFY(!panelShown(KindText));
        QVERIFY(!w.view().selectionMark().has_value());
        Q_UNUSED(f);
    }

    void frameGrabbedByItsBand()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 30, 15));
        const int t = addText(d, QPointF(20, 16), QStringLiteral("innen"));
        // Inside the frame, below its band, the text underneath is reached.
        labelPress(w, QPointF(text(t).Left + 1, text(t).Top + 1), Qt::RightButton);
        // A right press makes an element current without dragging it, which makes it handy for
        // asking what lies at a point.
        QCOMPARE(w.currentKind(), int(KindText));
        // Elsewhere inside the frame the label takes the press.
        labelPress(w, QPointF(12, 22), Qt::RightButton);
        QVERIFY(w.editState().current().isBackground());

        // The frame's top is at 10 and its band is 2 mm high, so y = 11 hits the band. The pointer
        // goes 5 right and 2 down.
        labelDrag(w, QPointF(20, 11), QPointF(25, 13));
        const FrameObject &o = d.lbl_Rahm[f];
        QCOMPARE(QRectF(o.Left, o.Top, o.Width, o.Height), QRectF(15, 12, 30, 15));
        // The overlay that catches presses, as wide as the frame and 2 mm high, must move along
        // with it, or the frame could only be grabbed at its old place.
        QCOMPARE(d.lbl_InvisR[f], (HitOverlay{15, 12, 30, 2}));
        QCOMPARE(w.currentKind(), int(KindFrame));
        QVERIFY(panelShown(KindFrame));
    }

    void stackingAfterDrop()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int t = addText(d, QPointF(2, 2));
        const int f = addFrame(d, QRectF(30, 20, 20, 10));
        // Added after t, so that t standing last once it is dropped is a change and not just the
        // order of adding.
        const int t2 = addText(d, QPointF(2, 12));
        labelDrag(w, QPointF(3, 3), QPointF(4, 4));
        QCOMPARE(d.stacking().last(), (ElementRef{KindText, t}));
        labelDrag(w, QPointF(31, 21), QPointF(33, 22));
        // A dropped frame goes to the opposite end from a dropped text, and t keeps the last place
        // it got from its own drop.
        QCOMPARE(d.stacking().first(), (ElementRef{KindFrame, f}));
        QCOMPARE(d.stacking().last(), (ElementRef{KindText, t}));
        Q_UNUSED(t2);
    }

    void rightPresses()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int p = addPicture(d, QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp"), QPointF(30, 5));
        const int t = addText(d, QPointF(2, 2));
        labelPress(w, QPointF(3, 3), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(w.editState().hasMarks());
        labelPress(w, QPointF(32, 7), Qt::RightButton);
        // A right press on an element clears the marks as well as making that element current.
        QVERIFY(!w.editState().hasMarks());
        QCOMPARE(w.currentKind(), int(KindPicture));
        QCOMPARE(w.currentObject(), p);
        QVERIFY(panelShown(KindPicture));
        QCOMPARE(w.findChild<QLabel *>("lblTBBildInfo")->text(), QStringLiteral("Grafikdatei"));

        labelPress(w, QPointF(60, 30), Qt::RightButton);
        QVERIFY(w.editState().current().isBackground());
        // The background counts as a picture too, so the kind alone cannot tell it from a picture
        // element; isBackground() and the panel's caption do.
        QCOMPARE(w.currentKind(), int(KindPicture));
        QCOMPARE(w.findChild<QLabel *>("lblTBBildInfo")->text(), QStringLiteral("Grafik Hintergrundbild"));
        QVERIFY(!w.view().selectionMark().has_value()); // never a mark on the background

        // A left press on the label only takes away marks and the selection mark.
        labelPress(w, QPointF(3, 3), Qt::RightButton);
        QVERIFY(w.view().selectionMark().has_value());
        labelPress(w, QPointF(60, 30));
        // Unlike the right press on empty label above, the left one keeps the current element and
        // its panel.
        QCOMPARE(w.currentObject(), t);
        QVERIFY(panelShown(KindText));
        QVERIFY(!w.view().selectionMark().has_value());
    }

    void pointerFeedback_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("kind");
        // Half a millimetre below the line still counts as on it.
        QTest::newRow("line") << QPointF(15, 20.5) << "- Linie -";
        QTest::newRow("frame band") << QPointF(45, 5.5) << "- Rahmen -";
        QTest::newRow("inside frame") << QPointF(45, 10) << "";
        QTest::newRow("text") << QPointF(3, 3) << "- Text -";
        QTest::newRow("empty label") << QPointF(60, 33) << "";
    }
    void pointerFeedback()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, kind);
        TestWindow &w = start();
        LabelDocument &d = w.document();
        addLine(d, QLineF(10, 20, 30, 20));
        addFrame(d, QRectF(40, 5, 20, 10));
        addText(d, QPointF(2, 2));
        // A stale text set beforehand, so the rows expecting an empty string prove that the move
        // clears the panel.
        w.statusPanel("Art")->setText(QStringLiteral("alt"));
        labelMove(w, at, Qt::NoButton);
        QCOMPARE(w.statusPanel("Art")->text(), kind);
        QCOMPARE(w.statusPanel("Position")->text(), positionPanelText(at));
        // The rulers mark the pointer in whole millimetres.
        QCOMPARE(w.view().picHLine()->pointerMark(), roundHalfEvenInt(at.x()));
        // Halves go to the even number: 20.5 marks 20 and 5.5 marks 6.
        QCOMPARE(w.view().picVLine()->pointerMark(), roundHalfEvenInt(at.y()));
        const QImage &ruler = w.view().picHLine()->buffer();
        const int x = int(std::floor(roundHalfEvenInt(at.x()) * LabelView::ppm()));
        QCOMPARE(ruler.pixel(x, ruler.height() - 1), qRgb(255, 255, 0));
    }

    void newElementIsPlacedByTheNextClick()
    {
        TestWindow &w = start();
        // The command asks for the text while it runs, so the answer has to be queued before it.
        m_prompts.inputAnswers = {QStringLiteral("Neu")};
        w.runCommand("Text");
        const int t = w.document().indices(KindText).last();
        QCOMPARE(w.drag().mode(), DragController::Mode::Placing);
        // No press has set this offset; it is read back and used in the expectation instead of
        // being assumed.
        const QPointF g = w.editState().GrabOffset();
        // It follows the pointer without a button held, until the click.
        labelMove(w, QPointF(30, 20), Qt::NoButton);
        QCOMPARE(QPointF(text(t).Left, text(t).Top), QPointF(roundHalfEven(30 - g.x()), roundHalfEven(20 - g.y())));
        // While it is being placed the new element is not yet current; the click makes it so.
        QCOMPARE(w.currentKind(), int(KindNone));
        labelPress(w, QPointF(35, 22));
        labelRelease(w, QPointF(35, 22));
        QCOMPARE(w.currentObject(), t);
        QVERIFY(panelShown(KindText));
        // Making it and placing it is one step.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!w.document().contains({KindText, t}));
        QCOMPARE(w.document().ObjectCount, std::int16_t(0));
        // Undo removes the element that was current, so the selection and the panel must let go of
        // it too.
        QCOMPARE(w.currentKind(), int(KindNone));
        QVERIFY(!panelShown(KindText));
    }

    void newPictureMovesUnseen()
    {
        TestWindow &w = start();
        m_pickers.fileAnswers = {QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp")};
        w.runCommand("Picture");
        const ElementRef p{KindPicture, w.document().indices(KindPicture).last()};
        // Hidden from its creation, through the moves, until the drop shows it.
        QVERIFY(w.view().isElementHidden(p));
        labelMove(w, QPointF(30, 20), Qt::NoButton);
        QVERIFY(w.view().isElementHidden(p));
        dropPlaced(w, QPointF(30, 20));
        QVERIFY(!w.view().isElementHidden(p));
        QCOMPARE(w.currentKind(), int(KindPicture));
    }

    void everyWayOutOfADragReleasesThePointer_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("toolbar command") << "command";
        QTest::newRow("window closed") << "close";
        QTest::newRow("focus lost") << "focus";
    }
    void everyWayOutOfADragReleasesThePointer()
    {
        QFETCH(QString, way);
        TestWindow &w = start();
        const int t = addText(w.document(), QPointF(3, 4));
        w.activateWindow();
        // Losing the focus ends a drag, so the window must be active before the press for the
        // later checks to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        labelPress(w, QPointF(4, 5));
        labelMove(w, QPointF(20, 10));
        QVERIFY(w.confinement().isActive());
        // 20 minus the grab offset of 1.
        QCOMPARE(text(t).Left, 19.0f);
        if (way == "escape")
            pressKey(w, Qt::Key_Escape);
        else if (way == "command")
            w.runCommand("Settings");
        else if (way == "close")
            w.close();
        else {
            QWidget other;
            other.show();
            other.activateWindow();
            // Waits until the other window really is active, so that the designer has lost the
            // focus before the checks run.
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QVERIFY(!w.drag().isDragging());
        QVERIFY(!w.confinement().isActive());
        // Leaving this way is neither a drop nor an undo: the text does not return to 3.
        QCOMPARE(text(t).Left, 19.0f); // where its last move put it
        QVERIFY(!panelShown(KindText));
    }

    void pointerStaysOnTheVisibleLabel_data()
    {
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QRect>("paper");
        QTest::addColumn<QRect>("visible");
        QTest::newRow("inside") << QRect(10, 10, 100, 50) << QRect(0, 0, 300, 200) << QRect(10, 10, 100, 50);
        // QRect corners are inclusive, so paper 300 by 200 from (0, 0) ends at (299, 199).
        QTest::newRow("beyond right and bottom")
            << QRect(10, 10, 500, 400) << QRect(0, 0, 300, 200) << QRect(QPoint(10, 10), QPoint(299, 199));
        // Right and bottom come from the label: -40 + 200 - 1 = 159 and -30 + 100 - 1 = 69. Left
        // and top are cut at 1, not 0.
        QTest::newRow("scrolled past left and top")
            << QRect(-40, -30, 200, 100) << QRect(0, 0, 300, 200) << QRect(QPoint(1, 1), QPoint(159, 69));
    }
    void pointerStaysOnTheVisibleLabel()
    {
        QFETCH(QRect, label);
        QFETCH(QRect, paper);
        QFETCH(QRect, visible);
        QCOMPARE(PointerConfinement::visibleRect(label, paper), visible);
    }

    void dragKeepsTheElementInTheVisiblePart()
    {
        // A label larger than the view: the pointer cannot take the text past what is shown.
        TestWindow &w = start(300, 250, QSize(400, 300));
        const int t = addText(w.document(), QPointF(3, 4));
        labelPress(w, QPointF(4, 5));
        // In screen coordinates, and read after the press because the press sets up the
        // confinement.
        const QRect visible = w.confinement().VisibleLabelRect();
        QVERIFY(visible.isValid());
        labelMove(w, QPointF(250, 200));
        QWidget *lbl = w.view().picLbl();
        const QPointF lastInside = QPointF(lbl->mapFromGlobal(visible.bottomRight())) / LabelView::ppm();
        // The text was grabbed 1 mm in, so its corner can reach the last visible point less 1; the
        // 0.5 leaves room for rounding to whole millimetres.
        QVERIFY(text(t).Left <= roundHalfEven(lastInside.x() - 1) + 0.5);
        QVERIFY(text(t).Top <= roundHalfEven(lastInside.y() - 1) + 0.5);
        // Without a lower limit a text that never left x = 3 would pass as well.
        QVERIFY(text(t).Left > 20);
        labelRelease(w, QPointF(250, 200));
        QVERIFY(!w.confinement().isActive());
    }

    void x11HoldsThePointerOnTheLabel()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs X11 (run with -platform xcb under Xvfb)");
        TestWindow &w = start(300, 250, QSize(400, 300));
        const int t = addText(w.document(), QPointF(3, 4));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        labelPress(w, QPointF(4, 5));
        QVERIFY(w.confinement().isHeldBySystem());
        const QRect visible = w.confinement().VisibleLabelRect();
        QCursor::setPos(visible.bottomRight() + QPoint(150, 150));
        // The X server moves the pointer in its own time, so this polls until it is back inside.
        QTRY_VERIFY(visible.contains(QCursor::pos()));
        QTest::qWait(50);
        // The label still gets the pointer's moves through the hold: this one, with
        // no button down, ends the drag where it points.
        const QPoint inside = w.view().picLbl()->mapToGlobal(QPoint(LabelView::px(30), LabelView::px(20)));
        QCursor::setPos(inside);
        QTRY_VERIFY(!w.drag().isDragging());
        QVERIFY(!w.confinement().isHeldBySystem());
        // Dropped where the pointer was last seen on the label (the X server may report the
        // warped-back spot or the new one first), in whole millimetres.
        QCOMPARE(text(t).Left, std::round(text(t).Left));
        QVERIFY(text(t).Left >= 0 && text(t).Left <= 300);
        const QPoint outside = visible.bottomRight() + QPoint(50, 50);
        QCursor::setPos(outside);
        // With the hold gone, the pointer can leave the label and stay outside.
        QTRY_COMPARE(QCursor::pos(), outside);
    }

    void pressesWhileABandIsInForce()
    {
        TestWindow &w = start();
        const int t = addText(w.document(), QPointF(3, 4));
        w.editState().setBandMode(true);
        // This rectangle also covers the text at (3, 4), so the next press lies in both and shows
        // that the element wins.
        w.view().setSelectionMark(QRectF(1, 1, 20, 20), 1);
        // A press on an element drags it, the band's rectangle goes, band mode stays.
        labelPress(w, QPointF(4, 5));
        QVERIFY(w.drag().isDragging());
        QVERIFY(!w.view().selectionMark());
        QVERIFY(w.editState().BandMode());
        // Ends the drag without a drop, so the next press starts with no drag under way.
        w.drag().cancel();
        // A press on the empty label ends it.
        labelPress(w, QPointF(40, 30));
        QVERIFY(!w.editState().BandMode());
        // Neither press moved the text.
        QCOMPARE(text(t).Left, 3.0f);
    }
};

// Supplies main(), which creates the application and runs the private slots. The class is declared
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
