// SPDX-License-Identifier: GPL-2.0-or-later
// The property panels: fills that make positions whole and in range, the
// change actions of every slider, line and frame geometry, picture zoom,
// colours, delete, undo of panel changes and reaching every control by keyboard,
// for every kind that has a panel.
#include "support_window.h"

#include "documenthistory.h"
#include "kindregistry.h"
#include "objectpanel.h"
#include "panelarea.h"
#include "picturefile.h"
#include "settings.h"
#include "sharedcontrols.h"
#include "userprompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

// Each test calls start() for a fresh window, adds elements straight to the document, opens a
// panel with show() and works the controls by object name. Results are then read from the
// document, the selection mark, the value boxes and the undo history. Tests that count undo steps
// clear the history after adding their element, since adding may be a step too.
class TestPanels : public DesignerTestCase {
    Q_OBJECT

    static constexpr int kPanelKinds[] = {KindText, KindPicture, KindLine, KindFrame, KindBarcode};

    // The sample label gives the size, 70 by 37 mm, on which the slider ranges rest. Its elements
    // are cleared so that a test meets just those it adds, and the history is cleared so that undo
    // cannot bring them back.
    TestWindow &start()
    {
        m_win = startDesigner(m_prompts, m_pickers, writeSampleLabel(m_files.filePath("l.LBL"), 70, 37));
        m_win->document().ClearLabel();
        m_win->history().clear();
        return *m_win;
    }

    // Makes an element current and shows its panel, as a right click does.
    void show(ElementRef ref)
    {
        // The current element comes first, as the panel is chosen and filled from it. Calling
        // show() again for the same element fills the panel anew, which pictureZoom() relies on.
        m_win->editState().setCurrent(ref);
        m_win->ShowObjectPanel();
    }

    // The search goes through the whole window by object name and gives null for an unknown one.
    // Most callers use the result at once, so a renamed control shows up as a crash of the test
    // rather than a failed check.
    QSlider *slider(const char *name) const { return m_win->findChild<QSlider *>(name); }
    QLineEdit *valueBox(const char *name) const { return m_win->findChild<QLineEdit *>(name); }
    // The controls named "lbl..." are line edits, so this reads the editable text and not a
    // QLabel.
    QString label(const char *name) const { return valueBox(name)->text(); }

    // Types into a value box as the user does: the old text replaced, then Enter.
    void typeInto(const char *name, const QString &text)
    {
        // Backspace is needed for the empty row: keyClicks() with an empty text sends nothing, and
        // the old value would still be in the box when Enter is pressed.
        QLineEdit *box = valueBox(name);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Positions count from 1: the kind's own choice (font or picture file), colour, fill colour,
    // delete. The buttons are shared by the panels, so the element a trigger acts on is the
    // current one.
    QAction *objButton(int pos) const { return m_win->panels().shared().button(pos); }

    // Single-precision fields against double expectations.
    static bool closeTo(QSizeF a, QSizeF b)
    {
        // A position of 7.4 comes back from a float field as about 7.4000001, which an exact
        // comparison with the double 7.4 would reject.
        return qAbs(a.width() - b.width()) < 1e-4 && qAbs(a.height() - b.height()) < 1e-4;
    }
    static bool closeTo(QPointF a, QPointF b) { return closeTo(QSizeF(a.x(), a.y()), QSizeF(b.x(), b.y())); }

    // One element of a kind with its corner at (2, 2).
    static int addOfKind(LabelDocument &d, int kind)
    {
        // Returns the new element's index in its kind's own list. Any kind not named here becomes
        // a frame, so callers must not pass the background.
        switch (kind) {
        case KindText: return addText(d, QPointF(2, 2));
        case KindPicture: return addPicture(d, picturePath(), QPointF(2, 2));
        case KindLine: return addLine(d, QLineF(2, 2, 20, 2));
        case KindBarcode: return addBarcode(d, QRectF(2, 2, 40, 15));
        default: return addFrame(d, QRectF(2, 2, 20, 10));
        }
    }

    static const QString &picturePath()
    {
        static const QString p = QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp");
        return p;
    }

private slots:
    void sliderRangesFollowTheLabel()
    {
        TestWindow &w = start();
        // Positions and sizes run from 0, while line length, border and zoom start at 1, so these
        // cannot be set to nothing. Zoom counts in tenths: 1 to 50 stands for 0.1 to 5.0.
        const struct { const char *name; int min, max, tick; } want[] = {
            {"sliObjX", 0, 70, 8},        {"sliObjY", 0, 37, 4},     {"sliObjLineLen", 1, 70, 8},
            {"sliObjRahmW", 0, 70, 8},    {"sliObjRahmH", 0, 37, 4}, {"sliObjRahmBw", 1, 30, 4},
            {"sliObjBildZoom", 1, 50, 2},
        };
        for (const auto &s : want) {
            QSlider *sl = slider(s.name);
            QVERIFY2(sl, s.name);
            // Comparing lists checks three numbers in one go, and a failure names the first index
            // that differs: 0 for minimum, 1 for maximum, 2 for tick distance.
            QCOMPARE(QList<int>({sl->minimum(), sl->maximum(), sl->tickInterval()}), QList<int>({s.min, s.max, s.tick}));
        }
        QCOMPARE(slider("sliObjY")->orientation(), Qt::Vertical);
        QCOMPARE(slider("sliObjRahmH")->orientation(), Qt::Vertical);
        Q_UNUSED(w);
    }

    // A kind the designer's registry misses would have no panel, no command and no icon.
    void everyKindHasPanelCommandAndIcon()
    {
        TestWindow &w = start();
        // The command key does double duty: it is the object name of the QAction and, in lower
        // case, the file name of the icon in the resources. Changing a key therefore means
        // renaming the icon as well.
        for (ElementKind kind : kTableKinds) {
            const DesignerKind *k = designerKind(kind);
            QVERIFY2(k, qPrintable(QString::number(kind)));
            QVERIFY(w.objectPanel(kind));
            const QString key = QString::fromLatin1(k->commandKey);
            QVERIFY2(w.findChild<QAction *>(key), qPrintable(key));
            QVERIFY2(QFile::exists(QStringLiteral(":/vellora/icons/%1.svg").arg(key.toLower())), qPrintable(key));
        }
    }

    // The four flags are the visibility of buttons 1 to 4. Only the frame shows the fill button,
    // and an empty firstTip means that the first button's tip is not compared because the button
    // is hidden.
    void toolbarForEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<QString>("firstTip");
        QTest::newRow("text") << int(KindText) << QList<bool>{true, true, false, true} << "Schriftart wählen";
        QTest::newRow("picture") << int(KindPicture) << QList<bool>{true, false, false, true} << "Grafikdatei wählen";
        QTest::newRow("line") << int(KindLine) << QList<bool>{false, true, false, true} << "";
        QTest::newRow("frame") << int(KindFrame) << QList<bool>{false, true, true, true} << "";
        QTest::newRow("barcode") << int(KindBarcode) << QList<bool>{false, true, false, true} << "";
    }
    void toolbarForEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<bool>, visible);
        QFETCH(QString, firstTip);
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int i = addOfKind(d, kind);
        show({ElementKind(kind), i});
        // Comparing with k == kind checks both sides: the wanted panel is visible and the other
        // four are not.
        for (int k : kPanelKinds)
            QVERIFY(w.objectPanel(k)->isVisible() == (k == kind));
        // The list is indexed by the kind's number, so the titles must stand in the order of the
        // kind values; the empty entry keeps "Code" at index 5.
        QCOMPARE(w.objectPanel(kind)->title(), (QStringList{"Text", "Bild", "Linie", "Rahmen", "", "Code"}[kind]));
        // The shared controls sit in the panel shown.
        QVERIFY(w.objectPanel(kind)->isAncestorOf(slider("sliObjX")));
        // Button positions start at 1 and the list at 0, hence b - 1.
        for (int b = 1; b <= 4; ++b)
            QCOMPARE(objButton(b)->isVisible(), visible[b - 1]);
        if (!firstTip.isEmpty())
            QCOMPARE(objButton(1)->toolTip(), firstTip);
        // These three tips are the same for each kind and are compared even where the button is
        // hidden.
        QCOMPARE(objButton(2)->toolTip(), QStringLiteral("Farbe wählen"));
        QCOMPARE(objButton(3)->toolTip(), QStringLiteral("Füllfarbe wählen"));
        QCOMPARE(objButton(4)->toolTip(), QStringLiteral("Objekt löschen"));
    }

    // Each row puts an element at a fractional or outlying place. On the 70 by 37 label (90, 7.4)
    // becomes (70, 7): x is clamped and y rounded. 12.5 goes down to 12 and 3.5 up to 4, which
    // tells rounding halves to even from rounding them up.
    void fillMakesPositionsWholeAndInRange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QPointF>("expected");
        for (int kind : kPanelKinds) {
            const QByteArray k = QByteArray::number(kind);
            // The kind's number is part of the row name, because the same three cases repeat for
            // each kind and must stay distinguishable in the results.
            QTest::newRow("beyond the right edge, " + k) << kind << QPointF(90, 7.4) << QPointF(70, 7);
            QTest::newRow("halves to even, " + k) << kind << QPointF(12.5, 40) << QPointF(12, 37);
            QTest::newRow("fractions, " + k) << kind << QPointF(12.6, 3.5) << QPointF(13, 4);
        }
    }
    void fillMakesPositionsWholeAndInRange()
    {
        QFETCH(int, kind);
        QFETCH(QPointF, at);
        QFETCH(QPointF, expected);
        TestWindow &w = start();
        LabelDocument &d = w.document();
        int i = 0;
        // Captures by reference, so each call reads the document anew with the index set further
        // down. A text is measured by AnchorX and not by Left, and a line by its first end.
        auto position = [&]() -> QPointF {
            switch (kind) {
            case KindText: return QPointF(d.lbl_Text[i].AnchorX, d.lbl_Text[i].Top);
            case KindPicture: return QPointF(d.lbl_Bild[i].Left, d.lbl_Bild[i].Top);
            case KindLine: return QPointF(d.lbl_Line[i].X1, d.lbl_Line[i].Y1);
            case KindBarcode: return QPointF(d.lbl_Code[i].Left, d.lbl_Code[i].Top);
            default: return QPointF(d.lbl_Rahm[i].Left, d.lbl_Rahm[i].Top);
            }
        };
        // The elements go straight into the document, past the sliders, so values outside the
        // range survive until the panel is filled.
        switch (kind) {
        case KindText: i = addText(d, at); break;
        case KindPicture: i = addPicture(d, picturePath(), at); break;
        case KindLine: i = addLine(d, QLineF(at, at + QPointF(10, 0))); break;
        case KindBarcode: i = addBarcode(d, QRectF(at, QSizeF(30, 10))); break;
        default: i = addFrame(d, QRectF(at, QSizeF(10, 5))); break;
        }
        // With the history emptied here, the first undo step after show() is the one the fill
        // makes.
        w.history().clear();
        show({ElementKind(kind), i});
        QCOMPARE(position(), expected);
        QCOMPARE(slider("sliObjX")->value(), int(expected.x()));
        QCOMPARE(label("lblObjX"), QString::number(int(expected.x())));
        QCOMPARE(label("lblObjY"), QString::number(int(expected.y())));
        if (kind == KindText)
            QCOMPARE(d.lbl_Text[i].Left, float(expected.x())); // placed from its anchor
        // The line is 10 long and its hit area 11 by 1, one more than the length. The size is the
        // same in the row clamped to x 70, so the line is moved as a whole and not shortened at
        // the label's edge.
        if (kind == KindLine)
            QCOMPARE(d.lbl_Invis[i], (HitOverlay{float(expected.x()), float(expected.y()), 11, 1}));
        // The fill's rounding is a step of its own.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        // Compared with a tolerance because the fields are floats; the undo must bring back the
        // fractions, not the rounded place.
        QVERIFY(closeTo(position(), at));
    }

    void positionSlidersMoveTheElement()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 20, 10));
        show({KindFrame, f});
        slider("sliObjX")->setValue(30);
        slider("sliObjY")->setValue(5);
        // Moving leaves the size alone. The hit area is just a band 2 mm high along the top edge,
        // while the selection mark covers the full 20 by 10.
        QCOMPARE(QPointF(d.lbl_Rahm[f].Left, d.lbl_Rahm[f].Top), QPointF(30, 5));
        QCOMPARE(d.lbl_InvisR[f], (HitOverlay{30, 5, 20, 2}));
        QCOMPARE(*w.view().selectionMark(), QRectF(30, 5, 20, 10));
        QCOMPARE(label("lblObjX"), QStringLiteral("30"));
    }

    // A line is edited as a start point, a direction and a length, though the document stores two
    // end points. Each step here checks that the ends are worked out again from the start point at
    // (10, 5).
    void lineGeometry()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int l = addLine(d, QLineF(10, 5, 30, 5));
        show({KindLine, l});
        // Length 20 gives a hit area 21 wide and 1 high, so even a flat line can be hit, whereas
        // the mark keeps the exact size with height 0.
        QCOMPARE(d.lbl_Invis[l], (HitOverlay{10, 5, 21, 1}));
        QCOMPARE(*w.view().selectionMark(), QRectF(10, 5, 20, 0));
        QCOMPARE(w.editState().PanelLineLength(), 20.0f);
        QCOMPARE(slider("sliObjLineLen")->value(), 20);

        auto *vertical = w.findChild<QCheckBox *>("chkObjLineArt");
        // Ticking the box turns the line about its first end: the length 20 now runs downwards, so
        // Y2 is 5 + 20 = 25 and X2 falls back to 10.
        vertical->click();
        const LineObject &o = d.lbl_Line[l];
        QCOMPARE(QLineF(o.X1, o.Y1, o.X2, o.Y2), QLineF(10, 5, 10, 25));
        // The flag is stored as text with a leading blank, and the comparison includes that blank.
        QCOMPARE(o.Vertical, QStringLiteral(" 1"));
        QCOMPARE(d.lbl_Invis[l], (HitOverlay{10, 5, 1, 21}));

        // On a vertical line the length changes Y2: 5 + 12 = 17.
        slider("sliObjLineLen")->setValue(12);
        QCOMPARE(d.lbl_Line[l].Y2, 17.0f);
        QCOMPARE(label("lblObjLineLen"), QStringLiteral("12"));

        auto *style = w.findChild<QComboBox *>("cmbObjLineStyle");
        QCOMPARE(style->count(), 5);
        QCOMPARE(style->itemText(2), QStringLiteral("gepunktet"));
        style->setFocus();
        // Two presses go from entry 0 to entry 2. The stored style counts from 1, so entry 2 is
        // BorderStyle 3.
        QTest::keyClick(style, Qt::Key_Down);
        QTest::keyClick(style, Qt::Key_Down);
        QCOMPARE(style->currentText(), QStringLiteral("gepunktet"));
        QCOMPARE(d.lbl_Line[l].BorderStyle, std::int16_t(3));

        // Each change was one step.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        // The two undos take back the two key presses, style 3 to 2 to 1. The length set before
        // them stays, so Y2 is still 17.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.lbl_Line[l].Y2, 17.0f);
        QCOMPARE(d.lbl_Line[l].BorderStyle, std::int16_t(1));
    }

    // The zoom slider holds tenths, and the size is worked out from the picture's natural size in
    // millimetres, never from the size before. That is why 25 gives 2.5 times the natural width
    // and a later 10 gives exactly the natural width again.
    void pictureZoom()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int p = addPicture(d, picturePath(), QPointF(5, 5));
        const QSizeF n = d.lbl_Bild[p].picture.naturalSizeMm();
        show({KindPicture, p});
        QCOMPARE(slider("sliObjBildZoom")->value(), 10);
        QCOMPARE(label("lblObjBildZoom"), QStringLiteral("1.0"));
        QCOMPARE(w.findChild<QLineEdit *>("txtObjBildText")->text(), picturePath());

        slider("sliObjBildZoom")->setValue(25);
        const PictureObject &b = d.lbl_Bild[p];
        QVERIFY(b.Stretch);
        QCOMPARE(b.Width, float(n.width() * 2.5));
        QCOMPARE(b.Height, float(n.height() * 2.5));
        QCOMPARE(label("lblObjBildZoom"), QStringLiteral("2.5"));
        QCOMPARE(w.view().selectionMark()->size(), QSizeF(b.Width, b.Height));

        // Zoom 1.0 is the special case: Stretch is switched off again instead of staying on with a
        // factor of one.
        slider("sliObjBildZoom")->setValue(10);
        QVERIFY(!d.lbl_Bild[p].Stretch);
        QCOMPARE(d.lbl_Bild[p].Width, float(n.width()));
        QVERIFY(closeTo(w.editState().NaturalSize(), n));

        // Stored stretched out of its shape: the height follows the width's ratio again.
        d.modify<PictureObject>(p, [&](PictureObject &x) {
            x.Stretch = true;
            x.Width = float(n.width() * 2);
            x.Height = float(n.height() / 2);
        });
        // The fill takes the zoom from the width alone. Width is twice the natural one, so the
        // zoom is 2.0, and the height, stored at half the natural one, is set to twice as well.
        show({KindPicture, p});
        QCOMPARE(label("lblObjBildZoom"), QStringLiteral("2.0"));
        QCOMPARE(slider("sliObjBildZoom")->value(), 20);
        QVERIFY(closeTo(QSizeF(d.lbl_Bild[p].Width, d.lbl_Bild[p].Height), n * 2));

        // The box formats its number with the default locale at the moment of the change, so an
        // open window follows the switch. setDefault() holds for the whole process, so it comes
        // after the checks that expect a decimal point.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        slider("sliObjBildZoom")->setValue(15);
        QCOMPARE(label("lblObjBildZoom"), QStringLiteral("1,5"));
    }

    // Whole-number boxes refuse any decimal mark, even "12.0", while surrounding blanks are
    // accepted. The zoom box takes one decimal place and turns 2.5 into slider value 25.
    // "99999999999" does not fit a 32-bit int, so it must be refused and not wrap into the range.
    void typedValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("slider"); // -1: refused
        QTest::addColumn<QString>("range"); // what the refusal names
        // The two texts follow from the label's 70 by 37 mm; a different sample size in start()
        // would change them along with the slider ranges.
        const QString mm70 = QStringLiteral("von 0 bis 70 mm"), mm37 = QStringLiteral("von 0 bis 37 mm");
        QTest::newRow("in range") << int(KindFrame) << "lblObjX" << "25" << 25 << mm70;
        QTest::newRow("upper end, blanks") << int(KindFrame) << "lblObjY" << " 37 " << 37 << mm37;
        QTest::newRow("size") << int(KindFrame) << "lblObjRahmW" << "0" << 0 << mm70;
        QTest::newRow("out of range") << int(KindFrame) << "lblObjX" << "71" << -1 << mm70;
        QTest::newRow("below the range") << int(KindFrame) << "lblObjY" << "-1" << -1 << mm37;
        QTest::newRow("beyond any number") << int(KindFrame) << "lblObjX" << "99999999999" << -1 << mm70;
        QTest::newRow("non-number") << int(KindFrame) << "lblObjX" << "zehn" << -1 << mm70;
        QTest::newRow("decimal comma") << int(KindFrame) << "lblObjX" << "12,5" << -1 << mm70;
        QTest::newRow("decimal point") << int(KindFrame) << "lblObjRahmH" << "12.0" << -1 << mm37;
        QTest::newRow("empty") << int(KindFrame) << "lblObjX" << "" << -1 << mm70;
        QTest::newRow("border in pixels") << int(KindFrame) << "lblObjRahmBw" << "31" << -1 << "von 1 bis 30 Pixel";
        QTest::newRow("line length") << int(KindLine) << "lblObjLineLen" << "33" << 33 << "von 1 bis 70 mm";
        QTest::newRow("code height") << int(KindBarcode) << "lblObjCodeH" << "0" << -1 << "von 1 bis 37 mm";
        QTest::newRow("zoom in tenths") << int(KindPicture) << "lblObjBildZoom" << "2.5" << 25 << "von 0.1 bis 5.0";
        QTest::newRow("zoom, two places") << int(KindPicture) << "lblObjBildZoom" << "2.55" << -1 << "von 0.1 bis 5.0";
    }
    // Types one value and follows either way out: refused with a message and nothing changed, or
    // taken as exactly one undo step.
    void typedValues()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, slider);
        QFETCH(QString, range);
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int i = addOfKind(d, kind);
        show({ElementKind(kind), i});
        w.history().clear();
        const QByteArray name = box.toLatin1();
        // A box and its slider differ only in the prefix, so "lblObjX" leads to "sliObjX". The
        // replacement works on a copy, as name is still needed for the box. this-> is required
        // because the fetched column slider hides the member function.
        QSlider *s = this->slider(QByteArray(name).replace("lbl", "sli").constData());
        QVERIFY(s);
        // Taken after show(), so that a change made by the fill is not counted as one made by
        // typing.
        const DocumentState before = d.state();
        const int was = s->value();
        const QString wasShown = label(name.constData());
        typeInto(name.constData(), typed);
        if (slider < 0) {
            // Refused: a message naming the range, nothing changed, the box back at the value.
            QCOMPARE(m_prompts.messages.size(), 1);
            QVERIFY2(m_prompts.messages.at(0).text.contains(range), qPrintable(m_prompts.messages.at(0).text));
            QCOMPARE(m_prompts.messages.at(0).icon, MsgIcon::Exclamation);
            QCOMPARE(s->value(), was);
            QCOMPARE(label(name.constData()), wasShown);
            QVERIFY(d.state() == before);
            QVERIFY(!w.history().canUndo());
            return;
        }
        // Taken as the slider would have it: the element changes, one step takes it back.
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(s->value(), slider);
        // Accepted rows must type a value other than the one addOfKind() leaves, or there would be
        // no change to find: X goes from 2 to 25, a line from length 18 to 33.
        QVERIFY(!(d.state() == before));
        if (kind == KindFrame && box == QLatin1String("lblObjX"))
            QCOMPARE(d.lbl_Rahm[i].Left, float(slider));
        if (kind == KindLine)
            QCOMPARE(w.editState().PanelLineLength(), float(slider));
        // Undo is called directly here and not by key, since a QLineEdit with the focus treats
        // Ctrl+Z as undo of its own text.
        w.undo();
        QVERIFY(d.state() == before);
        QVERIFY(!w.history().canUndo());
    }

    // Left goes 10, 11, 12 by keys, 40 by typing and 39 by one more key. That is five changes but
    // three steps, so the undos give 40, 12 and 10.
    void typedValueIsAStepOfItsOwn()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 20, 10));
        show({KindFrame, f});
        w.history().clear();
        // Slider keys merge into one step; the typed value after them does not join it.
        slider("sliObjX")->setFocus();
        QTest::keyClick(slider("sliObjX"), Qt::Key_Right);
        QTest::keyClick(slider("sliObjX"), Qt::Key_Right);
        QCOMPARE(d.lbl_Rahm[f].Left, 12.0f);
        typeInto("lblObjX", QStringLiteral("40"));
        QCOMPARE(d.lbl_Rahm[f].Left, 40.0f);
        QCOMPARE(*w.view().selectionMark(), QRectF(40, 10, 20, 10));
        // Nor does a slider move after it.
        slider("sliObjX")->setFocus();
        // One press takes 40 to 39. Had it merged with the typed value, the first undo would land
        // on 12 and not on 40.
        QTest::keyClick(slider("sliObjX"), Qt::Key_Left);
        QCOMPARE(d.lbl_Rahm[f].Left, 39.0f);
        w.undo();
        QCOMPARE(d.lbl_Rahm[f].Left, 40.0f);
        w.undo();
        QCOMPARE(d.lbl_Rahm[f].Left, 12.0f);
        QCOMPARE(label("lblObjX"), QStringLiteral("12"));
        w.undo();
        QCOMPARE(d.lbl_Rahm[f].Left, 10.0f);
        // Typed and left without Enter: nothing taken, the value shown again.
        QLineEdit *x = valueBox("lblObjX");
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("50"));
        // Moving the focus away is what ends the typing here. The text must return to the
        // element's value, "10", instead of being taken over.
        slider("sliObjY")->setFocus();
        QCOMPARE(x->text(), QStringLiteral("10"));
        // Escape too.
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("50"));
        QTest::keyClick(x, Qt::Key_Escape);
        QCOMPARE(x->text(), QStringLiteral("10"));
        QCOMPARE(d.lbl_Rahm[f].Left, 10.0f);
        // Leaving the box or pressing Escape gives no message either; a refusal is shown only for
        // text confirmed with Enter.
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // The zoom is set to 2.0 first, so that the test can tell whether it survives the change to a
    // different picture.
    void pictureFileButton()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int p = addPicture(d, picturePath(), QPointF(5, 5));
        show({KindPicture, p});
        slider("sliObjBildZoom")->setValue(20);

        // No answer is queued yet, so the picker reports a cancel. The request is still recorded,
        // and the file name must stay.
        objButton(1)->trigger(); // cancelled
        QCOMPARE(m_pickers.fileRequests.size(), 1);
        QCOMPARE(d.lbl_Bild[p].FileName, picturePath());

        const QString other = QStringLiteral(FIXTURES_DIR "/pictures/pal8rle.bmp");
        m_pickers.fileAnswers = {other};
        objButton(1)->trigger();
        const FileDialogRequest &r = m_pickers.fileRequests.last();
        QCOMPARE(r.title, QStringLiteral("Bild laden"));
        // Every kind the program reads in the first entry, the one the dialog starts with.
        QVERIFY(r.filter.startsWith(QStringLiteral(
            "Alle Bilder|*.bmp;*.ico;*.wmf;*.rle;*.png;*.jpg;*.jpeg;*.gif;*.svg;*.cur|"
            "Bilder(*.bmp;*.ico;*.wmf;*.rle)|*.bmp;*.ico;*.wmf;*.rle|Bitmaps (*.BMP) |*.BMP|Icons (*.ICO) |*.ICO|"
            "Metafile (*.WMF) |*.WMF|RLE-Format (*.RLE) |*.RLE|")));
        // Opening needs neither a suffix nor a suggested name; those belong to a save dialog.
        QVERIFY(r.defaultSuffix.isEmpty() && r.presetName.isEmpty() && !r.save);
        const PictureObject &b = d.lbl_Bild[p];
        QCOMPARE(b.FileName, other);
        const QSizeF n = b.picture.naturalSizeMm();
        QVERIFY(closeTo(w.editState().NaturalSize(), n));
        // The zoom still set is applied to the new picture.
        QVERIFY(b.Stretch);
        // The slider still stands at 20, so the width is twice the natural width of the new
        // picture, not of the old one.
        QCOMPARE(b.Width, float(n.width() * 2));
        QCOMPARE(w.findChild<QLineEdit *>("txtObjBildText")->text(), other);
        // The folder of the chosen file is remembered, without the file name.
        QCOMPARE(w.editState().PictureFolder(), QStringLiteral(FIXTURES_DIR "/pictures"));
    }

    // Works through shape, size, border and colours on one frame, each change building on the ones
    // before it.
    void frameControls()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 20, 10));
        show({KindFrame, f});
        QVERIFY(w.findChild<QRadioButton *>("optObjRahmArt0")->isChecked());
        // The number at the end of the option's name is the Shape value it stores: option 2 gives
        // Shape 2.
        w.findChild<QRadioButton *>("optObjRahmArt2")->click();
        QCOMPARE(d.lbl_Rahm[f].Shape, std::int16_t(2));

        slider("sliObjRahmW")->setValue(40);
        slider("sliObjRahmH")->setValue(25);
        slider("sliObjRahmBw")->setValue(3);
        QCOMPARE(QSizeF(d.lbl_Rahm[f].Width, d.lbl_Rahm[f].Height), QSizeF(40, 25));
        QCOMPARE(d.lbl_Rahm[f].BorderWidth, std::int16_t(3));
        QCOMPARE(d.lbl_InvisR[f], (HitOverlay{10, 10, 40, 2})); // the band keeps its 2 mm
        QCOMPARE(*w.view().selectionMark(), QRectF(10, 10, 40, 25));

        // Fill colour: any colour fills it, white leaves it empty; the dialog starts at the colour.
        m_pickers.colorAnswers = {QColor(255, 0, 0), QColor(255, 255, 255), std::nullopt};
        // The queued answers are used up in order: red for this click, white for the next, and the
        // empty one as a cancel. An unfilled frame offers white as the starting colour.
        objButton(3)->trigger();
        QCOMPARE(m_pickers.colorRequests.last().title, QStringLiteral("Farbe wählen"));
        QCOMPARE(m_pickers.colorRequests.last().initial, QColor(255, 255, 255));
        QVERIFY(d.lbl_Rahm[f].isFilled());
        // OleColor keeps red in the lowest byte, so QColor(255, 0, 0) is stored as 0x0000FF.
        QCOMPARE(d.lbl_Rahm[f].FillColor, OleColor(0x0000FF));
        // The dialog now starts at the red just stored. Choosing white empties the frame, so a
        // white filling cannot be set this way.
        objButton(3)->trigger();
        QCOMPARE(m_pickers.colorRequests.last().initial, QColor(255, 0, 0));
        QVERIFY(!d.lbl_Rahm[f].isFilled());
        const int steps = w.history().canUndo();
        objButton(2)->trigger(); // cancelled: the outline keeps its colour
        QCOMPARE(d.lbl_Rahm[f].BorderColor, ColorBlack);
        QCOMPARE(int(w.history().canUndo()), steps);
    }

    // Blue sits in the third byte of the stored colour, so QColor(0, 0, 255) becomes 0xFF0000.
    // Together with the red fill in frameControls() this catches swapped channels.
    void lineColour()
    {
        TestWindow &w = start();
        const int l = addLine(w.document(), QLineF(10, 5, 30, 5));
        show({KindLine, l});
        m_pickers.colorAnswers = {QColor(0, 0, 255)};
        objButton(2)->trigger();
        QCOMPARE(w.document().lbl_Line[l].BorderColor, OleColor(0xFF0000));
    }

    // Setting 1 makes the program ask before deleting, 0 deletes at once. An answer of -1 also
    // means that no message may appear.
    void deleteCurrent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("deleteSetting");
        QTest::addColumn<int>("answer"); // -1: not asked
        QTest::addColumn<bool>("deleted");
        QTest::newRow("text, asked, yes") << int(KindText) << 1 << int(MsgAnswer::Yes) << true;
        QTest::newRow("text, asked, no") << int(KindText) << 1 << int(MsgAnswer::No) << false;
        QTest::newRow("line, not asked") << int(KindLine) << 0 << -1 << true;
        QTest::newRow("frame, not asked") << int(KindFrame) << 0 << -1 << true;
        QTest::newRow("picture, not asked") << int(KindPicture) << 0 << -1 << true;
        QTest::newRow("barcode, asked, yes") << int(KindBarcode) << 1 << int(MsgAnswer::Yes) << true;
        QTest::newRow("background, not asked") << int(KindBackground) << 0 << -1 << true;
    }
    // Checks the question, the state after a delete or a refusal, and that one undo brings the
    // element back.
    void deleteCurrent()
    {
        QFETCH(int, kind);
        QFETCH(int, deleteSetting);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        // Written before start(), so the setting is in place when the window is made.
        SettingsStore::write("General", "Delete", QString::number(deleteSetting));
        TestWindow &w = start();
        LabelDocument &d = w.document();
        ElementRef ref;
        switch (kind) {
        case KindText: ref = {KindText, addText(d, QPointF(2, 2))}; break;
        case KindLine: ref = {KindLine, addLine(d, QLineF(2, 2, 20, 2))}; break;
        case KindFrame: ref = {KindFrame, addFrame(d, QRectF(2, 2, 20, 10))}; break;
        case KindPicture: ref = {KindPicture, addPicture(d, picturePath(), QPointF(2, 2))}; break;
        case KindBarcode: ref = {KindBarcode, addBarcode(d, QRectF(2, 2, 40, 15))}; break;
        default:
            // The place (4, 3) differs from the (1, 1) that a reset background has, so the check
            // after deleting can tell that the reset took place.
            d.modifyBackground([](BackgroundPicture &b) {
                b.FileName = picturePath();
                b.picture = loadPictureFile(picturePath(), nullptr);
                b.Left = 4;
                b.Top = 3;
            });
            ref = ElementRef::background();
            break;
        }
        // A Ctrl click at (3, 3) hits the text whose corner is at (2, 2). The element is then
        // marked as well as current, which gives the later hasMarks() check something to prove.
        if (ref.kind == KindText)
            labelPress(w, QPointF(3, 3), Qt::LeftButton, Qt::ControlModifier); // marked, current
        else
            show(ref);
        w.history().clear();
        const std::int16_t count = d.ObjectCount;
        if (answer >= 0)
            m_prompts.answers = {MsgAnswer(answer)};
        objButton(4)->trigger();
        if (answer >= 0) {
            QCOMPARE(m_prompts.messages.size(), 1);
            QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Achtung"));
            QCOMPARE(m_prompts.messages[0].text, QStringLiteral("Objekt löschen"));
            QCOMPARE(m_prompts.messages[0].icon, MsgIcon::Question);
            QCOMPARE(m_prompts.messages[0].buttons, MsgButtons::YesNo);
        } else {
            QVERIFY(m_prompts.messages.isEmpty());
        }
        // The background counts as an object too, so its row also expects one less.
        QCOMPARE(d.ObjectCount, std::int16_t(deleted ? count - 1 : count));
        QCOMPARE(d.contains(ref), !deleted);
        if (!deleted) {
            // Only a text row answers No, so it is the text panel that must still be open.
            QVERIFY(w.objectPanel(KindText)->isVisible());
            return;
        }
        // With its element gone, the panel must not stay open on an index that no longer exists:
        // no current kind, no panel, no mark.
        QCOMPARE(w.currentKind(), int(KindNone));
        for (int k : kPanelKinds)
            QVERIFY(!w.objectPanel(k)->isVisible());
        QVERIFY(!w.view().selectionMark().has_value());
        QVERIFY(!w.editState().hasMarks());
        if (ref.isBackground()) {
            // Emptied where it was reset to, not taken away.
            QCOMPARE(QPointF(d.img_BPic.Left, d.img_BPic.Top), QPointF(1, 1));
            QVERIFY(d.img_BPic.picture.isNull() && !d.img_BPic.Stretch);
        }
        // A single undo restores both the element under its old reference and the object count.
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d.contains(ref));
        QCOMPARE(d.ObjectCount, count);
    }

    // Three key presses in one go are one step, and taking the focus away ends it. Left goes from
    // 10 to 13, then to 14 as a second step, so the undos give 13 and then 10.
    void sliderMovesMergeIntoOneStep()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 20, 10));
        show({KindFrame, f});
        w.history().clear();
        QSlider *x = slider("sliObjX");
        x->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(x, Qt::Key_Right);
        QCOMPARE(d.lbl_Rahm[f].Left, 13.0f);
        QCOMPARE(label("lblObjX"), QStringLiteral("13"));
        w.findChild<QRadioButton *>("optObjRahmArt0")->setFocus(); // let go: the next move is a new step
        x->setFocus();
        QTest::keyClick(x, Qt::Key_Right);
        QCOMPARE(d.lbl_Rahm[f].Left, 14.0f);
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.lbl_Rahm[f].Left, 13.0f);
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.lbl_Rahm[f].Left, 10.0f);
        // The panel shows the element as undo left it.
        QCOMPARE(x->value(), 10);
        QCOMPARE(*w.view().selectionMark(), QRectF(10, 10, 20, 10));
    }

    void everyControlHasANameAndIsReachedByTab_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("text") << int(KindText);
        QTest::newRow("picture") << int(KindPicture);
        QTest::newRow("line") << int(KindLine);
        QTest::newRow("frame") << int(KindFrame);
        QTest::newRow("barcode") << int(KindBarcode);
    }
    // Collects the panel's controls that take Tab, walks the Tab chain and compares, then changes
    // the element by keys alone.
    void everyControlHasANameAndIsReachedByTab()
    {
        QFETCH(int, kind);
        TestWindow &w = start();
        LabelDocument &d = w.document();
        const int i = addOfKind(d, kind);
        show({ElementKind(kind), i});
        // Keyboard focus exists only in the active window; without waiting for it, focusWidget()
        // could be null or belong elsewhere.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QGroupBox *panel = w.objectPanel(kind);
        QSet<QWidget *> controls;
        QList<QRadioButton *> options;
        for (QWidget *c : panel->findChildren<QWidget *>()) {
            // Left out are controls hidden within the panel, those that do not take Tab, and those
            // with a focus proxy, as their focus goes to another widget.
            if (!c->isVisibleTo(panel) || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
                continue;
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
            // Tab goes to the chosen option of a group; the arrows move between them.
            if (auto *r = qobject_cast<QRadioButton *>(c)) {
                options.append(r);
                // Unchosen options still need a name, which was checked above, but are not
                // expected in the Tab chain. They are kept in options for the arrow key test.
                if (!r->isChecked())
                    continue;
            }
            controls.insert(c);
        }
        QVERIFY(controls.size() >= 3); // toolbar buttons and both position sliders at least
        slider("sliObjX")->setFocus();
        QSet<QWidget *> reached;
        // Controls outside the panel may lie on the way and are passed without being counted. The
        // limit of 60 presses ends the loop when a control cannot be reached, so the check below
        // names it instead of the test hanging.
        for (int n = 0; n < 60 && reached.size() < controls.size(); ++n) {
            if (QWidget *f = QApplication::focusWidget(); f && controls.contains(f))
                reached.insert(f);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget *c : controls)
            QVERIFY2(reached.contains(c), qPrintable(c->objectName()));

        // Panels without radio buttons skip this part. Down must move to the second option and
        // choose it, and the choice must reach the document: Shape 2 for a frame, the text " 1"
        // for a barcode or a text.
        if (!options.isEmpty()) {
            options.first()->setFocus();
            QTest::keyClick(options.first(), Qt::Key_Down);
            QVERIFY(options.at(1)->isChecked());
            if (kind == KindFrame)
                QCOMPARE(d.lbl_Rahm[i].Shape, std::int16_t(2));
            else if (kind == KindBarcode)
                QCOMPARE(d.lbl_Code[i].Kind, QStringLiteral(" 1"));
            else
                QCOMPARE(d.lbl_Text[i].Kind, QStringLiteral(" 1"));
        }

        // And changed from the keyboard.
        QSlider *y = slider("sliObjY");
        y->setFocus();
        // The element starts at 2, and Down must take it to 3, towards the label's lower edge. A
        // plain vertical QSlider lowers its value on Down, so this also checks that the keys
        // follow the label's direction.
        QTest::keyClick(y, Qt::Key_Down);
        QCOMPARE(d.bounds({ElementKind(kind), i}).top(), 3.0);
    }
};

// QTEST_MAIN creates the QApplication that widgets and focus need. A single row can be run by
// naming it after the function on the command line, as in typedValues:empty.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
