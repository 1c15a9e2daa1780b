// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard editing: F2 copies the current element onto the mouse; with a
// rubber-band selection the arrow keys move it and Delete removes it; each
// is one undo step, a held arrow key included.
#include "support_editing.h"

#include "documenthistory.h"
#include "keyboard.h"
#include "panelarea.h"
#include "rubberband.h"
#include "settings.h"
#include "units.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QKeyEvent>
#include <QTest>

// Sends key presses to the designer window and checks positions, selection and document state
// afterwards. Most tests build a label with start(), select a band or right-click an element, keep
// a copy of doc().state() and press keys. Undoing back to that copy shows how many undo steps the
// keys made. Keys go to the widget that has the focus, so the focus at the moment of the press is
// part of a test's set-up. The band tests share startWithBand(), whose result holds the indices
// needed to look the elements up later.
class TestKeyboard : public EditingTestCase {
    Q_OBJECT

    // A key where the user's key goes: to the focused control, else the window.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w(), k, mods);
    }
    // Sends the press without a release and can mark it as auto-repeat, which is how a held key
    // arrives; keyClick() would add a release after each press. sendEvent() delivers at once, so
    // the document can be read straight after.
    void heldKey(Qt::Key k, bool repeat)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }

    // A text, a frame and a line inside the band (10, 10)-(40, 30), at
    // positions that are not whole millimetres, and a text outside it.
    struct Band {
        // Indices into the document's element tables, filled in while the label is being built.
        int text = 0, frame = 0, line = 0, outside = 0;
    };
    Band startWithBand()
    {
        Band b;
        start([&](LabelDocument &d) {
            b.text = addText(d, QPointF(10.4f, 10.6f), QStringLiteral("Eins"));
            b.frame = addFrame(d, QRectF(12.3f, 14.7f, 20, 10));
            b.line = addLine(d, QLineF(15.5f, 20.2f, 15.5f + 10, 20.2f));
            b.outside = addText(d, QPointF(60, 40), QStringLiteral("Draußen"));
        });
        // The numbers are two corners, not a corner and a size: the mark is 30 by 20 mm. The frame
        // reaches (32.3, 24.7) and the line ends at x = 25.5, so both lie within it.
        w().rubberBand().select({10, 10, 40, 30});
        return b;
    }

private slots:
    void duplicate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("centred text") << int(KindText);
        QTest::newRow("ellipse frame") << int(KindFrame);
        QTest::newRow("line") << int(KindLine);
        QTest::newRow("background picture") << int(KindBackground);
    }
    void duplicate()
    {
        QFETCH(int, kind);
        ElementRef source;
        // A large label, scrolled: the copy comes 5 mm inside the visible corner.
        start([&](LabelDocument &d) {
            const int t = addText(d, QPointF(20, 14), QStringLiteral("Mitte"));
            // Styled in several properties, because whole objects are compared below and a
            // property lost in copying has to show.
            d.modify<TextObject>(t, [&](TextObject &e) {
                e.Alignment = 2;
                e.AnchorX = 30;
                e.FontName = QStringLiteral("DejaVu Serif");
                e.FontSize = 12;
                e.FontBold = true;
                e.ForeColor = 0x00FF00;
            });
            const int r = addFrame(d, QRectF(30, 40, 24, 12));
            d.modify<FrameObject>(r, [&](FrameObject &e) {
                e.Shape = 2;
                e.FillColor = 0x0000FF;
                e.BorderWidth = 3;
            });
            const int l = addLine(d, QLineF(60, 20, 60 + 30, 20));
            d.modify<LineObject>(l, [&](LineObject &e) { e.BorderStyle = 3; });
            d.modifyBackground([&](BackgroundPicture &e) {
                e.FileName = QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp");
                e.Stretch = true;
                e.Width = 30;
                e.Height = 20;
            });
            // The label holds the text, frame, line and background in every row; only the one that
            // is picked changes.
            source = kind == KindText ? ElementRef{KindText, t}
                   : kind == KindFrame ? ElementRef{KindFrame, r}
                   : kind == KindLine  ? ElementRef{KindLine, l}
                                       : ElementRef::background();
        }, 300, 250);
        // For the background the click goes to a spot clear of the other elements: the frame ends
        // at x = 54 and the line at x = 90.
        if (source.isBackground())
            labelPress(w(), QPointF(100, 30), Qt::RightButton);
        else
            rightClick(w(), source);
        QCOMPARE(w().editState().current(), source);
        // Scrolling decides the expected corner: 12 + 5 = 17 mm across and 7 + 5 = 12 mm down.
        w().view().cspPaper()->setHValue(12);
        w().view().cspPaper()->setVValue(7);
        // Read before F2, which replaces the offset; the line case below still needs the old one.
        const QPointF grabbed = w().editState().GrabOffset();
        const DocumentState before = doc().state();
        const int count = doc().ObjectCount;
        // A copy of the background becomes an ordinary picture, so its index is looked for in the
        // picture table.
        const ElementKind tableKind = source.isBackground() ? KindPicture : source.kind;
        const QList<int> had = doc().indices(tableKind);
        // One past the last index in use, or 1 if the table is empty: a list ending in 1 gives 2.
        const int firstFree = had.isEmpty() ? 1 : had.last() + 1;

        key(Qt::Key_F2);
        QCOMPARE(int(doc().ObjectCount), count + 1);
        QCOMPARE(w().drag().mode(), DragController::Mode::Placing);
        const ElementRef copy = w().drag().source();
        // The next free index, in front.
        QCOMPARE(copy, (ElementRef{tableKind, firstFree}));
        QCOMPARE(doc().stacking().last(), copy);
        QSizeF held;
        switch (copy.kind) {
        case KindText: {
            // Starts from the source and changes only the position, so any other difference
            // between copy and source fails the comparison.
            TextObject want = doc().lbl_Text[source.index];
            want.Left = 17;
            want.Top = 12;
            // The text is centred, so its anchor is the middle: with an extent 20 mm wide it would
            // be 17 + 10 = 27.
            want.AnchorX = 17 + float(doc().textExtent(copy.index).width()) / 2;
            QCOMPARE(doc().lbl_Text[copy.index], want);
            held = doc().textExtent(copy.index);
            break;
        }
        case KindFrame: {
            FrameObject want = doc().lbl_Rahm[source.index];
            want.Left = 17;
            want.Top = 12;
            QCOMPARE(doc().lbl_Rahm[copy.index], want);
            // The overlay is as wide as the frame but only 2 mm high, not the frame's 12 mm.
            QCOMPARE(doc().lbl_InvisR[copy.index], (HitOverlay{17, 12, 24, 2}));
            // The frame is held by that strip, which puts the expected grab offset at (12, 1).
            held = QSizeF(24, 2);
            break;
        }
        case KindLine: {
            // Placed for the corner through its overlay, at the offset of the last grab.
            const float x = float(roundHalfEven(17 - grabbed.x())), y = float(roundHalfEven(12 - grabbed.y()));
            LineObject want = doc().lbl_Line[source.index];
            want.X1 = x;
            want.X2 = x + 30;
            // Both ends share one y and lie 30 mm apart in x, as in the source line.
            want.Y1 = want.Y2 = y;
            QCOMPARE(doc().lbl_Line[copy.index], want);
            held = QSizeF(31, 1);
            break;
        }
        default: {
            // An ordinary picture with the background's picture, size and stretching, unseen until dropped.
            PictureObject want = doc().img_BPic;
            want.Left = 17;
            want.Top = 12;
            QCOMPARE(doc().lbl_Bild[copy.index], want);
            QVERIFY(!doc().lbl_Bild[copy.index].picture.isNull());
            QVERIFY(w().view().isElementHidden(copy));
            held = QSizeF(want.Width, want.Height);
            break;
        }
        }
        // Held at its middle; the source stays current until the drop.
        QCOMPARE(w().editState().GrabOffset(),
                 QPointF(roundHalfEvenInt(held.width()) / 2, roundHalfEvenInt(held.height()) / 2));
        QCOMPARE(w().editState().current(), source);

        dropPlaced(w(), QPointF(120, 45));
        QCOMPARE(w().editState().current(), copy);
        QVERIFY(!w().view().isElementHidden(copy));
        // Copy and placing are one step.
        w().undo();
        QVERIFY(doc().state() == before);
    }

    // The text exists but was never clicked, so nothing is current; F2 must then neither change
    // the document nor start a drag.
    void duplicateNeedsACurrentElement()
    {
        start([](LabelDocument &d) { addText(d, QPointF(10, 10), QStringLiteral("Eins")); });
        const DocumentState before = doc().state();
        key(Qt::Key_F2);
        QVERIFY(doc().state() == before);
        QVERIFY(!w().drag().isDragging());
    }

    void arrowsMoveTheBand_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 1 << 0;
        // Ctrl, Shift and Alt are tried with different arrows, and each is expected to turn the 1
        // mm step into 10 mm.
        QTest::newRow("Right with Ctrl") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 10 << 0;
        QTest::newRow("Down with Shift") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 0 << 10;
        QTest::newRow("Left with Alt") << int(Qt::Key_Left) << int(Qt::AltModifier) << -10 << 0;
        QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 0 << -1;
    }
    void arrowsMoveTheBand()
    {
        QFETCH(int, keyCode);
        QFETCH(int, mods);
        QFETCH(int, dx);
        QFETCH(int, dy);
        const Band b = startWithBand();
        QVERIFY(w().editState().BandMode());
        const DocumentState before = doc().state();

        key(Qt::Key(keyCode), Qt::KeyboardModifiers(mods));
        // Every element by the step, in whole millimetres.
        auto whole = [](double v) { return float(roundHalfEven(v)); };
        const TextObject &t = doc().lbl_Text[b.text];
        // The axis that does not move is rounded as well: Right takes the text from (10.4, 10.6)
        // to (11, 11).
        QCOMPARE(QPointF(t.Left, t.Top), QPointF(whole(10.4 + dx), whole(10.6 + dy)));
        // The anchor has to follow the left edge, rounding included.
        QCOMPARE(t.AnchorX, t.Left);
        const FrameObject &r = doc().lbl_Rahm[b.frame];
        QCOMPARE(QPointF(r.Left, r.Top), QPointF(whole(12.3 + dx), whole(14.7 + dy)));
        // The overlay is the frame's click target and must not be left behind at the old place.
        QCOMPARE(doc().lbl_InvisR[b.frame].Left, r.Left);
        const LineObject &l = doc().lbl_Line[b.line];
        // The expected end is the rounded start plus 10, so the line keeps its length. Right gives
        // 15.5 + 1 = 16.5, which goes to the even 16, with the end at 26.
        QCOMPARE(QLineF(l.X1, l.Y1, l.X2, l.Y2),
                 QLineF(whole(15.5 + dx), whole(20.2 + dy), whole(15.5 + dx) + 10, whole(20.2 + dy)));
        QCOMPARE(doc().lbl_Text[b.outside].Left, 60.0f);
        // The band's mark travels with its elements, from (10, 10) to (11, 10) for Right, and
        // keeps its size.
        QCOMPARE(w().view().selectionMark(), std::optional<QRectF>(QRectF(10 + dx, 10 + dy, 30, 20)));
        // Moving a band makes none of its elements current, and the band stays selected for the
        // next key.
        QCOMPARE(w().currentKind(), int(KindNone));
        QVERIFY(w().editState().BandMode());

        w().undo();
        QVERIFY(doc().state() == before);
    }

    void heldArrowIsOneStep()
    {
        const Band b = startWithBand();
        const DocumentState before = doc().state();
        // One real press followed by two auto-repeats, as a held key delivers them.
        heldKey(Qt::Key_Right, false);
        heldKey(Qt::Key_Right, true);
        heldKey(Qt::Key_Right, true);
        // 10.4 + 1 rounds to 11, and the repeats add 1 each: 12, then 13.
        QCOMPARE(doc().lbl_Text[b.text].Left, 13.0f);
        const DocumentState held = doc().state();
        // A new press is a step of its own.
        heldKey(Qt::Key_Right, false);
        QCOMPARE(doc().lbl_Text[b.text].Left, 14.0f);
        // The first undo takes back only the later press, from 14 to 13; the second takes back the
        // held press with both repeats.
        w().undo();
        QVERIFY(doc().state() == held);
        w().undo();
        QVERIFY(doc().state() == before);
    }

    void deleteTheBand_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("asked, yes") << "1" << int(MsgAnswer::Yes) << true;
        QTest::newRow("asked, no") << "1" << int(MsgAnswer::No) << false;
        // The prepared answer is No on purpose: if a question were asked after all, the band would
        // stay and this row would fail.
        QTest::newRow("not asked") << "0" << int(MsgAnswer::No) << true;
    }
    void deleteTheBand()
    {
        QFETCH(QString, option);
        QFETCH(int, answer);
        QFETCH(bool, removed);
        // "1" makes Delete ask first, "0" makes it remove the band at once.
        SettingsStore::write("General", "Delete", option);
        m_prompts.answers = {MsgAnswer(answer)};
        const Band b = startWithBand();
        const DocumentState before = doc().state();
        const int count = doc().ObjectCount;

        key(Qt::Key_Delete);
        QCOMPARE(m_prompts.messages.size(), option == "1" ? 1 : 0);
        if (option == "1") {
            QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Achtung"));
            QCOMPARE(m_prompts.messages[0].text, QStringLiteral("alle markierten Objekte löschen"));
            QCOMPARE(m_prompts.messages[0].icon, MsgIcon::Question);
            QCOMPARE(m_prompts.messages[0].buttons, MsgButtons::YesNo);
        }
        // A refused question must leave the elements and the band selection as they were.
        if (!removed) {
            QVERIFY(doc().state() == before);
            QVERIFY(w().editState().BandMode());
            return;
        }
        QVERIFY(!doc().lbl_Text.contains(b.text));
        // Frames and lines have an overlay in a table of its own, which must lose its entry
        // together with the element.
        QVERIFY(!doc().lbl_Rahm.contains(b.frame) && !doc().lbl_InvisR.contains(b.frame));
        QVERIFY(!doc().lbl_Line.contains(b.line) && !doc().lbl_Invis.contains(b.line));
        QVERIFY(doc().lbl_Text.contains(b.outside));
        // Three elements are gone from the count; the overlays were not counted as objects.
        QCOMPARE(int(doc().ObjectCount), count - 3);
        QVERIFY(!w().editState().BandMode());
        QVERIFY(!w().view().selectionMark());
        QCOMPARE(w().currentKind(), int(KindNone));
        w().undo();
        QVERIFY(doc().state() == before);
    }

    // A dialog closing while the control that had the focus sits in a hidden
    // panel: the band's keys still reach the designer, sent as the system does,
    // to the window's focus.
    void keysAfterADialog_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::newRow("Right") << int(Qt::Key_Right);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }
    void keysAfterADialog()
    {
        QFETCH(int, keyCode);
        SettingsStore::write("General", "Delete", "0");
        const Band b = startWithBand();
        // Real window activation is needed here, since the test is about where the focus ends up.
        w().show();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        rightClick(w(), {KindText, b.outside});
        auto *caption = w().findChild<QWidget *>(QStringLiteral("cmbObjTextSize"));
        QVERIFY(caption && caption->isVisible());
        caption->setFocus();
        // The starting point that matters: the focus sits in a control of the object panel, which
        // is about to be hidden.
        QVERIFY(caption->hasFocus());

        {
            QDialog box(&w());
            // Fires inside box.exec(), so the panel disappears while the dialog is up and the
            // focus cannot go back to the combo box afterwards.
            QTimer::singleShot(0, &box, [&] {
                // The open command hides the panels as its dialog shows.
                w().editState().clearCurrent();
                // With nothing current, this call has to hide the panel that holds the combo box.
                w().panels().ShowObjectPanel();
                box.reject();
            });
            box.exec();
        }
        QVERIFY(!caption->isVisible());
        w().activateWindow(); // as the window manager does once the dialog is gone
        QTRY_COMPARE(QApplication::activeWindow(), &w());
        w().rubberBand().select({10, 10, 40, 30});
        QVERIFY(w().editState().BandMode());

        // Sent to the window handle, so that Qt itself chooses the receiving widget. key() picks a
        // target on its own and would bypass the routing being tested.
        QTest::keyClick(w().windowHandle(), Qt::Key(keyCode));
        if (keyCode == Qt::Key_Right)
            QCOMPARE(doc().lbl_Text[b.text].Left, 11.0f);
        else
            QVERIFY(!doc().lbl_Text.contains(b.text));
        QVERIFY2(QApplication::focusWidget() == w().view().picLbl(), "the label has the focus again");
    }

    void keysWithoutABand()
    {
        SettingsStore::write("General", "Delete", "0");
        const Band b = startWithBand();
        // Escape drops the band together with its mark; the elements stay.
        key(Qt::Key_Escape);
        QVERIFY(!w().editState().BandMode());
        QVERIFY(!w().view().selectionMark());
        // Delete takes only a band; the arrows move the current element of the focused view.
        rightClick(w(), {KindText, b.outside});
        // Taken after the right click, so that the comparisons cover only what the keys do.
        const DocumentState before = doc().state();
        const QPointF was(doc().lbl_Text[b.outside].Left, doc().lbl_Text[b.outside].Top);
        QWidget *label = w().view().picLbl();
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Delete);
        QVERIFY(doc().state() == before);
        QTest::keyClick(label, Qt::Key_Right);
        QTest::keyClick(label, Qt::Key_Down, Qt::ShiftModifier);
        // Right adds 1 mm and Shift+Down 10 mm. The text starts at the whole position (60, 40), so
        // rounding adds nothing and it ends at (61, 50).
        QCOMPARE(QPointF(doc().lbl_Text[b.outside].Left, doc().lbl_Text[b.outside].Top), was + QPointF(1, 10));
        QCOMPARE(w().editState().current(), (ElementRef{KindText, b.outside}));
        // One step per press.
        w().undo();
        // The first undo takes back only the 10 mm down; the 1 mm to the right is still there.
        QCOMPARE(QPointF(doc().lbl_Text[b.outside].Left, doc().lbl_Text[b.outside].Top), was + QPointF(1, 0));
        w().undo();
        QVERIFY(doc().state() == before);
        // With the focus elsewhere the arrows are the controls' own.
        w().setFocus();
        pressKey(w(), Qt::Key_Right);
        QVERIFY(doc().state() == before);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
