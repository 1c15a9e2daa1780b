// SPDX-License-Identifier: GPL-2.0-or-later
// Barcodes in the designer: the toolbar command, the panel "Code" with its
// controls each one undo step, the data kinds as texts have them, the reason
// for data a symbology cannot take, and dragging, copying, the band and
// deleting as for every element.
#include "support_editing.h"

#include "barcodeencoder.h"
#include "documenthistory.h"
#include "labelrender.h"
#include "panelarea.h"
#include "rubberband.h"
#include "settings.h"
#include "sharedcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>

// Drives barcodes through commands, panel controls, keys and mouse events, then compares the
// element in the document with an expected one built field by field. Each test gets its window
// from start or startWithCode; the second also makes the code current by a right click, which
// shows the panel, and then empties the history. Tests of undo keep a DocumentState from before
// the action and require undo to lead back to exactly that state, so it has to be taken after the
// window is set up.
class TestBarcodePanel : public EditingTestCase {
    Q_OBJECT

    template <class T> T *find(const QString &name) { return w().findChild<T *>(name); }
    QComboBox *combo(const char *name) { return find<QComboBox>(QLatin1String(name)); }
    // n is the number that Kind holds as text: option 1 gives " 1", and option 4 is the database
    // field.
    QRadioButton *kindOption(int n) { return find<QRadioButton>(QStringLiteral("optObjCodeArt%1").arg(n)); }
    // Returns a copy, so a test can keep it as the value from before a change.
    BarcodeObject code(int i) { return doc().lbl_Code.value(i); }
    QString statusMessage() { return w().statusBar()->currentMessage(); }

    // Chooses the entry whose data is value, as a click in the list does.
    static void choose(QComboBox *box, int value)
    {
        // A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller
        // runs on.
        const int row = box->findData(value);
        QVERIFY(row >= 0);
        // Setting the index from code does not emit activated, which a user's click does, so the
        // signal is sent by hand.
        box->setCurrentIndex(row);
        emit box->activated(row);
    }

    // One code made current with its panel shown, and a fresh history.
    int startWithCode(const QString &kind, const QString &data, int symbology = 20, int option = 0,
                      bool linked = false)
    {
        int i = 0;
        start([&](LabelDocument &d) {
            // The builder runs inside start, so i holds the index by the time start returns.
            i = addBarcode(d, QRectF(10, 10, 30, 12), data, symbology);
            d.modify<BarcodeObject>(i, [&](BarcodeObject &e) {
                e.Kind = kind;
                e.Option = std::int16_t(option);
            });
        });
        // The link is put into the open document, so no database is needed. The empty name among
        // the fields is there on purpose: fill() expects the list without it.
        if (linked) {
            doc().LinkComplete = true;
            doc().FieldNames = {QStringLiteral("Ort"), QString(), QStringLiteral("Artikel"), QStringLiteral("EAN")};
        }
        rightClick(w(), {KindBarcode, i});
        // The code may have been adjusted by now, as fill() shows with "12A" becoming "12".
        // Clearing here makes the adjusted code the state that undo ends at.
        w().history().clear();
        return i;
    }

private slots:
    void toolbarButtonAddsACode()
    {
        start([](LabelDocument &) {});
        const QStringList keys = MainWindow::commandKeys();
        // Barcode has to follow Border directly. If both were missing, indexOf would give -1
        // against 0, and the check would still fail.
        QCOMPARE(keys.indexOf("Barcode"), keys.indexOf("Border") + 1);
        QAction *a = w().commandAction("Barcode");
        QCOMPARE(a->toolTip(), QStringLiteral("Barcode hinzufügen"));
        QVERIFY(!a->icon().isNull());
        const DocumentState before = doc().state();
        const int count = doc().ObjectCount;

        w().runCommand("Barcode");
        QCOMPARE(doc().indices(KindBarcode).size(), 1);
        const int i = doc().indices(KindBarcode).first();
        // Starts from a default object, so the comparison also requires every field not set here
        // to have its default value.
        BarcodeObject want;
        want.Kind = QStringLiteral("0");
        want.Caption = QStringLiteral("12345678");
        want.Symbology = 20;
        want.Left = want.Top = 5;
        want.Width = 40;
        want.Height = 15;
        QCOMPARE(code(i), want);
        QVERIFY(barcodeProblem(code(i), code(i).Caption).isEmpty());
        // Held at its middle until the next click drops it.
        QCOMPARE(w().drag().source(), (ElementRef{KindBarcode, i}));
        // Half of 40 is 20, but half of 15 is 7.5 and 7 is expected: the grab point is in whole
        // millimetres.
        QCOMPARE(w().editState().GrabOffset(), QPointF(20, 7));
        dropPlaced(w(), QPointF(40, 30));
        // The drop point less the grab offset: 40 - 20 = 20 and 30 - 7 = 23.
        QCOMPARE(QPointF(code(i).Left, code(i).Top), QPointF(20, 23));
        QCOMPARE(w().currentKind(), int(KindBarcode));
        QVERIFY(w().objectPanel(KindBarcode)->isVisible());
        QCOMPARE(int(doc().ObjectCount), count + 1);
        // Made, placed and filled: one step.
        w().undo();
        QVERIFY(doc().state() == before);
    }

    // The column holds object names; the test branches on them and, for the check box and the
    // sliders, also finds the control by them.
    void controlsChangeTheCodeInOneStep_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("symbology") << "cmbObjCodeSymbology";
        QTest::newRow("data typed") << "cmbObjCodeText";
        QTest::newRow("show text") << "chkObjCodeShowText";
        QTest::newRow("check digit") << "cmbObjCodeOption";
        QTest::newRow("width") << "sliObjCodeW";
        QTest::newRow("height") << "sliObjCodeH";
        QTest::newRow("colour") << "ToolbarObj2";
        QTest::newRow("running number") << "optObjCodeArt1";
        QTest::newRow("print date") << "optObjCodeArt2";
    }
    void controlsChangeTheCodeInOneStep()
    {
        QFETCH(QString, control);
        // Code 39 with its check digit on.
        const int i = startWithCode(QStringLiteral("0"), QStringLiteral("12A"), 8, 1);
        const DocumentState before = doc().state();
        // Starts as a copy of the code, and each branch changes just the fields that may differ,
        // so an unwanted change to another field fails the comparison too.
        BarcodeObject want = code(i);
        if (control == "cmbObjCodeSymbology") {
            choose(combo("cmbObjCodeSymbology"), 58);
            want.Symbology = 58;
            want.Option = 0; // the option meant something else for Code 39
        } else if (control == "cmbObjCodeText") {
            // Two key presses, yet the single undo below has to take both back.
            QTest::keyClicks(combo("cmbObjCodeText")->lineEdit(), QStringLiteral("45"));
            want.Caption = QStringLiteral("12A45");
        } else if (control == "chkObjCodeShowText") {
            find<QCheckBox>(control)->click();
            want.ShowText = false;
        } else if (control == "cmbObjCodeOption") {
            choose(combo("cmbObjCodeOption"), 0);
            want.Option = 0;
        } else if (control == "sliObjCodeW") {
            // The sliders count in millimetres, so 50 becomes a width of 50 mm.
            find<QSlider>(control)->setValue(50);
            want.Width = 50;
        } else if (control == "sliObjCodeH") {
            find<QSlider>(control)->setValue(20);
            want.Height = 20;
        } else if (control == "ToolbarObj2") {
            // The answer has to be queued before the button is triggered, because the picker
            // replies from this list without waiting for a user.
            m_pickers.colorAnswers = {QColor(0x11, 0x22, 0x33)};
            w().panels().shared().button(2)->trigger();
            // The colour is stored with blue in the high byte and red in the low one: red 0x11,
            // green 0x22, blue 0x33 give 0x332211.
            want.ForeColor = 0x332211;
        } else if (control == "optObjCodeArt1") {
            kindOption(1)->click();
            want.Kind = QStringLiteral(" 1");
            // Of "12A" only the leading digits remain.
            want.Caption = QStringLiteral("12"); // the first number of the run
        } else {
            kindOption(2)->click();
            want.Kind = QStringLiteral(" 2");
            want.Caption = printDateText();
        }
        QCOMPARE(code(i), want);
        // The panel shows what the code now is.
        QCOMPARE(combo("cmbObjCodeText")->currentText(), want.Caption);
        // The mark has to follow the element: after the width slider it covers 50 by 12 mm at (10,
        // 10). It is dereferenced unchecked, so the code must still be selected.
        QCOMPARE(*w().view().selectionMark(), QRectF(want.Left, want.Top, want.Width, want.Height));
        w().undo();
        QVERIFY(doc().state() == before);
        // With the state restored and nothing left to undo, the change was exactly one step.
        QVERIFY(!w().history().canUndo());
        QCOMPARE(combo("cmbObjCodeText")->currentText(), QStringLiteral("12A"));
    }

    void typingAndSliderMovesMerge()
    {
        const int i = startWithCode(QStringLiteral("0"), QStringLiteral("1"));
        const DocumentState before = doc().state();
        // Three characters typed in a row form one step, and the three slider moves below form a
        // second one.
        QTest::keyClicks(combo("cmbObjCodeText")->lineEdit(), QStringLiteral("234"));
        QSlider *width = find<QSlider>("sliObjCodeW");
        width->setFocus();
        for (int n = 0; n < 3; ++n)
            QTest::keyClick(width, Qt::Key_Right);
        QCOMPARE(code(i).Caption, QStringLiteral("1234"));
        // Each press of the right arrow adds 1 mm: 30 + 3 = 33.
        QCOMPARE(code(i).Width, 33.0f);
        w().undo();
        // The first undo takes back the width alone, so changes from different controls are not
        // merged with each other.
        QCOMPARE(code(i).Width, 30.0f);
        QCOMPARE(code(i).Caption, QStringLiteral("1234"));
        w().undo();
        QVERIFY(doc().state() == before);
    }

    void optionListFollowsTheSymbology_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("caption"); // empty: no option list
        QTest::addColumn<QString>("first");
        QTest::newRow("Code 128: always its check digit") << 20 << "" << "";
        QTest::newRow("QR Code") << 58 << "Fehlerkorrektur" << "Standard";
        QTest::newRow("Code 39") << 8 << "Prüfziffer" << "ohne";
        QTest::newRow("DataMatrix") << 71 << "Symbolgröße" << "automatisch";
    }
    void optionListFollowsTheSymbology()
    {
        QFETCH(int, symbology);
        QFETCH(QString, caption);
        QFETCH(QString, first);
        // Starts with symbology 13, which no row uses, so choosing the row's own is a real change
        // each time.
        startWithCode(QStringLiteral("0"), QStringLiteral("12345678"), 13);
        choose(combo("cmbObjCodeSymbology"), symbology);
        QComboBox *option = combo("cmbObjCodeOption");
        QGroupBox *panel = w().objectPanel(KindBarcode);
        // isVisibleTo asks whether the list would show within its panel, whether or not the panel
        // itself is on screen.
        QCOMPARE(option->isVisibleTo(panel), !caption.isEmpty());
        if (caption.isEmpty())
            return;
        QCOMPARE(find<QLabel>("lblObjCodeOption")->text(), caption);
        QCOMPARE(option->accessibleName(), caption);
        QCOMPARE(option->itemText(0), first);
        // Option goes back to 0 when the symbology changes, so the first entry must carry 0 to
        // match it.
        QCOMPARE(option->itemData(0).toInt(), 0);
        QVERIFY(option->count() > 1);
    }

    void fill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("wantKind");
        QTest::addColumn<QString>("wantData");
        QTest::newRow("running number 12A") << " 1" << "12A" << false << " 1" << "12";
        // The stored date is not kept: the data becomes the text for today.
        QTest::newRow("print date is today") << " 2" << "01.01.1999" << false << " 2" << printDateText();
        // Without a link the code falls back to plain data, and the field name stays as its text.
        QTest::newRow("database field without a link") << " 4" << "EAN" << false << " 0" << "EAN";
        QTest::newRow("database field, linked") << " 4" << "EAN" << true << " 4" << "EAN";
    }
    void fill()
    {
        QFETCH(QString, kind);
        QFETCH(QString, data);
        QFETCH(bool, linked);
        QFETCH(QString, wantKind);
        QFETCH(QString, wantData);
        const int i = startWithCode(kind, data, 20, 0, linked);
        if (linked) // the link came after the first fill
            rightClick(w(), {KindBarcode, i});
        QCOMPARE(code(i).Kind, wantKind);
        QCOMPARE(code(i).Caption, wantData);
        QCOMPARE(combo("cmbObjCodeText")->currentText(), wantData);
        // Kind has a leading blank, so " 4" is trimmed to 4 to find its option button.
        QCOMPARE(kindOption(wantKind.trimmed().toInt())->isChecked(), true);
        QCOMPARE(kindOption(4)->isEnabled(), linked);
        QComboBox *box = combo("cmbObjCodeText");
        QStringList items;
        for (int n = 0; n < box->count(); ++n)
            items.append(box->itemText(n));
        // The names come sorted and without the empty one: Ort, "", Artikel, EAN become Artikel,
        // EAN, Ort. Without a link the list is empty.
        QCOMPARE(items, linked ? QStringList({"Artikel", "EAN", "Ort"}) : QStringList());
    }

    void databaseFieldIsChosenNotTyped()
    {
        const int i = startWithCode(QStringLiteral(" 4"), QStringLiteral("EAN"), 20, 0, true);
        rightClick(w(), {KindBarcode, i});
        QComboBox *box = combo("cmbObjCodeText");
        QTest::keyClick(box->lineEdit(), Qt::Key_X);
        // The key press must leave the field name alone and bring up exactly one message.
        QCOMPARE(code(i).Caption, QStringLiteral("EAN"));
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Datenbank-Feld"));
        QCOMPARE(m_prompts.messages[0].text, QStringLiteral("wählen Sie einen Eintrag aus der Liste"));
        // Here the change of index alone has to reach the document; no activated signal is sent as
        // in choose().
        box->setCurrentIndex(box->findText(QStringLiteral("Artikel")));
        QCOMPARE(code(i).Caption, QStringLiteral("Artikel"));
    }

    void dataTheCodeCannotTakeIsNamed_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("fine");
        QTest::newRow("letters in an EAN") << 13 << "40063A" << false;
        QTest::newRow("wrong check digit") << 13 << "4006381333932" << false;
        // The first twelve digits, weighted 1 and 3 in turn, add up to 20 + 3 × 23 = 89. The check
        // digit fills this up to 90, so 1 is right and the 2 in the row above is wrong.
        QTest::newRow("right check digit") << 13 << "4006381333931" << true;
        QTest::newRow("umlauts in a QR Code") << 58 << "Grüße – 5 €" << true;
    }
    void dataTheCodeCannotTakeIsNamed()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(bool, fine);
        int bad = 0, other = 0;
        start([&](LabelDocument &d) {
            bad = addBarcode(d, QRectF(10, 10, 30, 12), data, symbology);
            // A second code with valid default data, far enough right not to overlap the first,
            // which ends at 40 mm.
            other = addBarcode(d, QRectF(50, 10, 30, 12));
        });
        // The reason is empty for good data, so the same comparison with the status bar serves
        // both kinds of row.
        const QString reason = barcodeProblem(code(bad), data);
        QCOMPARE(reason.isEmpty(), fine);
        // Becoming current names it; a code that is fine clears it.
        rightClick(w(), {KindBarcode, bad});
        QCOMPARE(statusMessage(), reason);
        rightClick(w(), {KindBarcode, other});
        QCOMPARE(statusMessage(), QString());
        // The view crosses the code out in red.
        QImage img(w().view().picLbl()->size(), QImage::Format_RGB32);
        QPainter p(&img);
        w().view().paintLabel(p);
        p.end();
        const double ppm = LabelView::ppm();
        // The code's 30 by 12 mm at (10, 10), converted to pixels of the painted image.
        const QRect box = QRectF(10 * ppm, 10 * ppm, 30 * ppm, 12 * ppm).toRect();
        int red = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                red += img.pixel(x, y) == qRgb(255, 0, 0);
        // Counts pixels of pure red only. A cross over the code gives far more than 20, while a
        // fine code must stay at or below that.
        QCOMPARE(red > 20, !fine);
        // So does changing the data, and taking the change back.
        combo("cmbObjCodeText")->lineEdit()->insert(QStringLiteral("€"));
        // The current code is now the valid one, so in every row the message appears with the
        // added character and goes again with undo.
        QVERIFY(!statusMessage().isEmpty());
        w().undo();
        QCOMPARE(statusMessage(), QString());
    }

    void editedLikeEveryElement_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("drag") << "drag";
        QTest::newRow("F2 copy") << "F2";
        QTest::newRow("band, arrow keys") << "band arrows";
        QTest::newRow("band, Delete asked") << "band delete";
    }
    void editedLikeEveryElement()
    {
        QFETCH(QString, operation);
        // Setting and answer are in place before the window starts. Only the delete row expects
        // the question that the queued Yes answers.
        SettingsStore::write("General", "Delete", "1");
        m_prompts.answers = {MsgAnswer::Yes};
        int i = 0;
        start([&](LabelDocument &d) { i = addBarcode(d, QRectF(10, 10, 30, 12)); });
        const DocumentState before = doc().state();
        const int count = doc().ObjectCount;
        // The focus is looked up at each press, since the key before may have moved it; with no
        // focus the window gets the key.
        auto key = [this](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w(), k, mods);
        };

        if (operation == "drag") {
            // Grabbed 5 mm right of and 2 mm below its corner.
            QCOMPARE(w().view().hitTest(QPointF(15, 12)), (ElementRef{KindBarcode, i}));
            labelDrag(w(), QPointF(15, 12), QPointF(35, 22));
            // The grab offset of (5, 2) is kept: 35 - 5 = 30 and 22 - 2 = 20.
            QCOMPARE(QPointF(code(i).Left, code(i).Top), QPointF(30, 20));
            QCOMPARE(w().currentKind(), int(KindBarcode));
            QVERIFY(w().objectPanel(KindBarcode)->isVisible());
        } else if (operation == "F2") {
            rightClick(w(), {KindBarcode, i});
            const BarcodeObject source = code(i);
            key(Qt::Key_F2);
            // F2 leaves the copy hanging on the mouse, so the drag's source is the new element and
            // not the one copied.
            const ElementRef copy = w().drag().source();
            QCOMPARE(copy, (ElementRef{KindBarcode, i + 1}));
            QCOMPARE(w().editState().GrabOffset(), QPointF(15, 6));
            dropPlaced(w(), QPointF(60, 40));
            BarcodeObject want = source;
            // The copy is held at its middle, (15, 6) for 30 by 12 mm, so a drop at (60, 40) puts
            // its corner at (45, 34).
            want.Left = 45;
            want.Top = 34;
            QCOMPARE(code(copy.index), want);
            QCOMPARE(code(i), source);
            QCOMPARE(int(doc().ObjectCount), count + 1);
            QCOMPARE(w().editState().current(), copy);
        } else if (operation == "band arrows") {
            w().rubberBand().select({5, 5, 20, 20});
            // The code reaches to 40 mm, well past the band, so touching an element is enough to
            // select it.
            QCOMPARE(w().editState().BandSelection(), (QList<ElementRef>{{KindBarcode, i}}));
            key(Qt::Key_Right, Qt::ControlModifier);
            key(Qt::Key_Down);
            // Ctrl with an arrow moves by 10 mm and a plain arrow by 1 mm: 10 + 10 = 20 across, 10
            // + 1 = 11 down.
            QCOMPARE(QPointF(code(i).Left, code(i).Top), QPointF(20, 11));
        } else {
            w().rubberBand().select({5, 5, 20, 20});
            key(Qt::Key_Delete);
            QCOMPARE(m_prompts.messages.size(), 1);
            QCOMPARE(m_prompts.messages[0].text, QStringLiteral("alle markierten Objekte löschen"));
            QVERIFY(!doc().contains({KindBarcode, i}));
            QCOMPARE(int(doc().ObjectCount), count - 1);
        }
        // Undoes everything rather than once, since the number of steps differs by operation; what
        // counts is that the start is reached again.
        while (w().history().canUndo())
            w().undo();
        QVERIFY(doc().state() == before);
    }
};

QTEST_MAIN(TestBarcodePanel)
#include "tst_barcodepanel.moc"
