// SPDX-License-Identifier: GPL-2.0-or-later
// The text panel: the text fill, kinds, caption typing, fonts, sizes, style,
// colour and alignment, marked texts, and each change as one undo step.
#include "support_editing.h"

#include "documenthistory.h"
#include "labelrender.h"
#include "settings.h"
#include "textpanel.h"

#include <QSlider>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// Drives the text panel through its real controls and checks the document, the widgets and the
// selection mark against each other. A test usually builds its label in start(), opens the panel
// with a right click on a text, works a control and reads the element back. Filling the panel can
// itself change the element, so the state to which undo must return is taken after the right
// click, not before. Answers for the font and colour dialogs have to be queued in m_pickers before
// the action that asks for them, and messages gather in m_prompts. Database links are set on the
// document before the right click, because the fill depends on them.
class TestTextPanel : public EditingTestCase {
    Q_OBJECT

    QComboBox *combo(const char *name) { return w().findChild<QComboBox *>(QLatin1String(name)); }
    // The lookups go by object name, and findChild gives null for a name it does not know. A
    // control renamed in the panel must therefore be renamed in these tests too.
    QAction *action(const char *name) { return w().findChild<QAction *>(QLatin1String(name)); }
    // The number in the object name equals the number in the element's Kind: the button for kind "
    // 4" is option(4).
    QRadioButton *option(int n)
    {
        return w().findChild<QRadioButton *>(QStringLiteral("optObjTextArt%1").arg(n));
    }
    QWidget *widget(const char *name) { return w().findChild<QWidget *>(QLatin1String(name)); }
    // Returns a copy, so a value fetched earlier does not follow later changes. The tests call it
    // again after each step they want to check.
    TextObject text(int i) { return doc().lbl_Text.value(i); }
    TextPanel *panel() { return qobject_cast<TextPanel *>(w().objectPanel(KindText)); }
    // Reads the bounds afresh for each click, since an earlier Ctrl click can change the fonts of
    // marked texts and with them their size.
    void ctrlClick(int i)
    {
        const QPointF at = doc().bounds({KindText, i}).center();
        labelPress(w(), at, Qt::LeftButton, Qt::ControlModifier);
        labelRelease(w(), at);
    }

private slots:
    void fill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<float>("anchor");
        QTest::addColumn<float>("top");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("wantKind");
        QTest::addColumn<QString>("wantCaption");
        QTest::addColumn<float>("wantAnchor");
        QTest::addColumn<float>("wantTop");

        // The fill rounds the anchor and the top to whole millimetres, 12.6 to 13 and 7.4 to 7,
        // and brings the kind "0" into the form with a leading blank that the other rows use.
        QTest::newRow("whole millimetres, placed from the anchor")
            << "0" << "Hallo" << 12.6f << 7.4f << 2 << false << " 0" << "Hallo" << 13.0f << 7.0f;
        QTest::newRow("print date is today") << " 2" << "01.01.1999" << 10.0f << 5.0f << 0 << false << " 2"
                                             << printDateText() << 10.0f << 5.0f;
        // A running number keeps only the digits its caption starts with: "12A" becomes 12, while
        // "A12" starts with a letter and becomes 0.
        QTest::newRow("running number 12A") << " 1" << "12A" << 10.0f << 5.0f << 0 << false << " 1" << "12"
                                            << 10.0f << 5.0f;
        QTest::newRow("running number A12") << " 1" << "A12" << 10.0f << 5.0f << 0 << false << " 1" << "0"
                                            << 10.0f << 5.0f;
        // Without a complete link there is no field to choose from, so the element falls back to
        // plain text and keeps the field name as its caption.
        QTest::newRow("database field without a link") << " 4" << "Name" << 10.0f << 5.0f << 0 << false << " 0"
                                                        << "Name" << 10.0f << 5.0f;
        QTest::newRow("database field") << " 4" << "Name" << 10.0f << 5.0f << 0 << true << " 4" << "Name" << 10.0f
                                        << 5.0f;
    }
    void fill()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(float, anchor);
        QFETCH(float, top);
        QFETCH(int, alignment);
        QFETCH(bool, linked);
        QFETCH(QString, wantKind);
        QFETCH(QString, wantCaption);
        QFETCH(float, wantAnchor);
        QFETCH(float, wantTop);
        int i = 0;
        start([&](LabelDocument &d) {
            i = addText(d, QPointF(anchor, top), caption);
            d.modify<TextObject>(i, [&](TextObject &e) {
                e.Kind = kind;
                e.Alignment = std::int16_t(alignment);
            });
        });
        if (linked) {
            doc().LinkComplete = true;
            // The names are out of order and include an empty one on purpose: the list in the
            // panel must be sorted and leave the blank entry out.
            doc().FieldNames = {QStringLiteral("Ort"), QString(), QStringLiteral("Anschrift"), QStringLiteral("Name")};
        }
        rightClick(w(), {KindText, i});
        QVERIFY(w().objectPanel(KindText)->isVisible());

        const TextObject &t = text(i);
        QCOMPARE(t.Kind, wantKind);
        QCOMPARE(t.Caption, wantCaption);
        QCOMPARE(t.AnchorX, wantAnchor);
        QCOMPARE(t.Top, wantTop);
        const float width = float(doc().textExtent(i).width());
        // The left edge is derived from the rounded anchor, not rounded by itself. For a centred
        // text 10 mm wide with its anchor at 13, it would be 8.
        QCOMPARE(t.Left, alignment == 2 ? wantAnchor - width / 2 : wantAnchor);
        QCOMPARE(combo("cmbObjTextText")->currentText(), wantCaption);
        QVERIFY(option(wantKind.trimmed().toInt())->isChecked());
        // The database option can be chosen only while a link exists, whatever kind the element
        // has.
        QCOMPARE(option(TextDatabase)->isEnabled(), linked);
        QStringList list;
        for (int k = 0; k < combo("cmbObjTextText")->count(); ++k)
            list.append(combo("cmbObjTextText")->itemText(k));
        QCOMPARE(list, linked ? QStringList({"Anschrift", "Name", "Ort"}) : QStringList());
        // Ready for typing the caption.
        QCOMPARE(w().focusWidget(), combo("cmbObjTextText"));
        QCOMPARE(w().view().selectionMark(), std::optional<QRectF>(doc().bounds({KindText, i})));
    }

    // The caption is reduced to its leading number as typed: an exponent is no part of it.
    void optionChosenByUser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("7 Zwerge") << "7 Zwerge" << "7";
        QTest::newRow("1e3") << "1e3" << "1";
        // The sign and the decimal part belong to the number, but reading stops at the E. Taken as
        // an exponent, it would turn the caption into -250.
        QTest::newRow("-2.5E2 Stück") << "-2.5E2 Stück" << "-2.5";
    }
    void optionChosenByUser()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        int i = 0;
        start([&](LabelDocument &d) { i = addText(d, QPointF(10, 5), typed); });
        rightClick(w(), {KindText, i});
        const DocumentState shown = doc().state();
        // The click changes the kind and cuts the caption in one go. Both have to land in the same
        // undo step, because a single undo must bring back the typed text as well.
        option(TextNumber)->click();
        QCOMPARE(text(i).Kind, QStringLiteral(" 1"));
        QCOMPARE(text(i).Caption, number);
        QCOMPARE(combo("cmbObjTextText")->currentText(), number);
        w().undo();
        QVERIFY(doc().state() == shown);
        QCOMPARE(combo("cmbObjTextText")->currentText(), typed);
    }

    void captionFollowsEveryKeystroke()
    {
        int i = 0;
        start([&](LabelDocument &d) {
            i = addText(d, QPointF(30, 5), QStringLiteral("Ab"));
            // Centring makes the check on the left edge meaningful: were the text placed from its
            // anchor again after each key, its left edge would move by half of every added width.
            d.modify<TextObject>(i, [&](TextObject &e) { e.Alignment = 2; });
        });
        rightClick(w(), {KindText, i});
        const DocumentState shown = doc().state();
        const float left = text(i).Left;
        QLineEdit *edit = combo("cmbObjTextText")->lineEdit();
        // Puts the caret behind "Ab" and drops any selection, so the next key adds to the caption
        // instead of replacing it.
        QTest::keyClick(edit, Qt::Key_End);
        for (const QString &want : {QStringLiteral("Abc"), QStringLiteral("Abcd")}) {
            // Each wanted caption is one letter longer than the one before, so its last character
            // is the key to press: c, then d.
            QTest::keyClick(edit, want.back().toLatin1());
            QCOMPARE(text(i).Caption, want);
            // The text grows from its left edge; the mark follows it.
            QCOMPARE(text(i).Left, left);
            QCOMPARE(w().view().selectionMark(), std::optional<QRectF>(doc().bounds({KindText, i})));
        }
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(text(i).Caption, QStringLiteral("Abc"));
        // The burst of typing is one step.
        w().undo();
        // One undo takes back all three keys, the two letters and the Backspace.
        QVERIFY(doc().state() == shown);
        QCOMPARE(edit->text(), QStringLiteral("Ab"));
    }

    void databaseFieldIsChosenNotTyped()
    {
        int i = 0;
        start([&](LabelDocument &d) {
            i = addText(d, QPointF(10, 5), QStringLiteral("Name"));
            d.modify<TextObject>(i, [&](TextObject &e) { e.Kind = QStringLiteral(" 4"); });
        });
        doc().LinkComplete = true;
        doc().FieldNames = {QStringLiteral("Ort"), QStringLiteral("Name")};
        rightClick(w(), {KindText, i});
        QComboBox *box = combo("cmbObjTextText");
        // Both keys are refused, the Backspace as well as the letter. Each brings its own message,
        // which makes two, and the caption stays as it was.
        QTest::keyClick(box->lineEdit(), Qt::Key_X);
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(text(i).Caption, QStringLiteral("Name"));
        QCOMPARE(m_prompts.messages.size(), 2);
        QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Datenbank-Feld"));
        QCOMPARE(m_prompts.messages[0].text, QStringLiteral("wählen Sie einen Eintrag aus der Liste"));
        QCOMPARE(m_prompts.messages[0].icon, MsgIcon::Information);
        // Choosing an entry from the list is the way allowed for a database field, so this goes
        // through without a third message.
        box->setCurrentIndex(box->findText(QStringLiteral("Ort")));
        QCOMPARE(text(i).Caption, QStringLiteral("Ort"));
        // Back to a plain text, the caption is typed again.
        option(TextPlain)->click();
        QTest::keyClick(box->lineEdit(), Qt::Key_X);
        QCOMPARE(text(i).Caption, QStringLiteral("Ortx"));
        QCOMPARE(m_prompts.messages.size(), 2);
    }

    void fontList_data()
    {
        QTest::addColumn<QString>("defaultFont");
        QTest::addColumn<QStringList>("offered");
        // The list offers the fonts used in the label plus the default font from the settings,
        // sorted by name and without repeats. A default already in use adds nothing, another one
        // adds its own entry.
        QTest::newRow("default font in use") << "DejaVu Serif" << QStringList{"DejaVu Sans", "DejaVu Serif"};
        QTest::newRow("default font not in use")
            << "Liberation Mono" << QStringList{"DejaVu Sans", "DejaVu Serif", "Liberation Mono"};
    }
    void fontList()
    {
        QFETCH(QString, defaultFont);
        QFETCH(QStringList, offered);
        // Has to be stored before the panel is filled, as the default font goes into the list
        // then.
        SettingsStore::write("Printer", "Font", defaultFont);
        int a = 0;
        start([&](LabelDocument &d) {
            // The serif text is added first, yet the sans font must head the list, which shows
            // that names and not the order of the elements decide.
            const int b = addText(d, QPointF(10, 20), QStringLiteral("zwei"));
            d.modify<TextObject>(b, [](TextObject &e) { e.FontName = QStringLiteral("DejaVu Serif"); });
            a = addText(d, QPointF(10, 5), QStringLiteral("eins"));
            d.modify<TextObject>(a, [&](TextObject &e) { e.FontName = QStringLiteral("DejaVu Sans"); });
        });
        rightClick(w(), {KindText, a});
        QComboBox *fonts = combo("cmbObjTextFont");
        QStringList names;
        for (int k = 0; k < fonts->count(); ++k)
            names.append(fonts->itemText(k));
        QCOMPARE(names, offered);
        QCOMPARE(fonts->currentText(), QStringLiteral("DejaVu Sans"));
        // Typed keys do not search the list.
        QTest::keyClick(fonts, Qt::Key_L);
        QCOMPARE(fonts->currentText(), QStringLiteral("DejaVu Sans"));
        fonts->setCurrentIndex(fonts->findText(QStringLiteral("DejaVu Serif")));
        // Qt sends textActivated only when a user picks an entry, not after setCurrentIndex, so
        // the test has to send it by hand to stand in for that choice.
        emit fonts->textActivated(fonts->currentText());
        QCOMPARE(text(a).FontName, QStringLiteral("DejaVu Serif"));
    }

    void sizeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("size");
        QTest::newRow("whole") << "14" << 14.0f;
        // Halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Plain rounding up
        // would give 13 in the first case.
        QTest::newRow("half to even, down") << "12.5" << 12.0f;
        QTest::newRow("half to even, up") << "13.5" << 14.0f;
        QTest::newRow("leading number") << "9pt" << 9.0f;
        QTest::newRow("no number is skipped") << "abc" << 10.0f;
    }
    void sizeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(float, size);
        int i = 0;
        start([&](LabelDocument &d) { i = addText(d, QPointF(10, 5), QStringLiteral("Größe")); });
        rightClick(w(), {KindText, i});
        const DocumentState shown = doc().state();
        QLineEdit *edit = combo("cmbObjTextSize")->lineEdit();
        // Selects the size on show so that the first key replaces it; otherwise the digits would
        // be added to the old ones.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(text(i).FontSize, size);
        QCOMPARE(w().view().selectionMark(), std::optional<QRectF>(doc().bounds({KindText, i})));
        // The text starts at size 10, so the row that expects 10 has no change to take back. In
        // the others one undo must cover all the keys typed.
        if (size != 10.0f) {
            w().undo();
            QVERIFY(doc().state() == shown);
        }
    }

    void fontDialog_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void fontDialog()
    {
        QFETCH(bool, chosen);
        int i = 0;
        start([&](LabelDocument &d) {
            i = addText(d, QPointF(10, 5), QStringLiteral("Schrift"));
            d.modify<TextObject>(i, [&](TextObject &e) {
                e.FontName = QStringLiteral("DejaVu Sans");
                e.FontSize = 11;
                e.FontItalic = true;
            });
        });
        rightClick(w(), {KindText, i});
        const DocumentState shown = doc().state();
        if (chosen) {
            QFont font(QStringLiteral("DejaVu Serif"));
            // Half a point on purpose: the size from the dialog is rounded to the even neighbour
            // too, so 16.5 arrives as 16.
            font.setPointSizeF(16.5);
            font.setBold(true);
            font.setUnderline(true);
            font.setStrikeOut(true);
            m_pickers.fontAnswers = {font};
        }
        // In the cancelled row no answer has been queued, which the recording picker treats as a
        // dialog closed without a choice. The request is recorded either way, so the checks on
        // what the dialog was offered hold for both rows.
        action("ToolbarObj1")->trigger();
        QCOMPARE(m_pickers.fontRequests.size(), 1);
        const RecordingPickers::FontRequest &req = m_pickers.fontRequests[0];
        QCOMPARE(req.title, QStringLiteral("Schriftart wählen"));
        QVERIFY(req.scalableOnly);
        QCOMPARE(req.initial.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(req.initial.pointSize(), 11);
        QVERIFY(req.initial.italic());
        if (!chosen) {
            QVERIFY(doc().state() == shown);
            return;
        }
        const TextObject &t = text(i);
        QCOMPARE(t.FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(t.FontSize, 16.0f);
        // The chosen font replaces the whole style instead of adding to it: the text was italic,
        // the answer is not, so italic must be gone.
        QVERIFY(t.FontBold && t.FontUnderline && t.FontStrikethru && !t.FontItalic);
        QCOMPARE(combo("cmbObjTextFont")->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(combo("cmbObjTextSize")->currentText(), QStringLiteral("16"));
        QVERIFY(action("Bold")->isChecked() && action("Underline")->isChecked() && !action("Italic")->isChecked());
        // Name, size and all style flags come back with a single undo, so the dialog's result must
        // be stored as one change.
        w().undo();
        QVERIFY(doc().state() == shown);
    }

    void alignmentKeepsTheAnchor()
    {
        int i = 0;
        start([&](LabelDocument &d) { i = addText(d, QPointF(10, 5), QStringLiteral("Ausrichtung")); });
        rightClick(w(), {KindText, i});
        const DocumentState shown = doc().state();
        const float width = float(doc().textExtent(i).width());
        action("Center")->trigger();
        QCOMPARE(text(i).Alignment, std::int16_t(2));
        QCOMPARE(text(i).AnchorX, 10.0f);
        // 30 mm wide at 10 mm: from -5 to 25.
        QCOMPARE(text(i).Left, 10 - width / 2);
        QCOMPARE(w().view().selectionMark()->left(), double(text(i).Left));
        action("Right")->trigger();
        QCOMPARE(text(i).Alignment, std::int16_t(1));
        // Right aligned, the anchor is the right edge. A text 30 mm wide with its anchor at 10
        // starts at -20, and that negative position is kept, not pulled back to the edge of the
        // label.
        QCOMPARE(text(i).Left, 10 - width);
        // Two undos for two alignments. The text was left aligned at first, so the Left button
        // must be checked again afterwards.
        w().undo();
        w().undo();
        QVERIFY(doc().state() == shown);
        QVERIFY(action("Left")->isChecked());
    }

    void markedTextsTakeFontAndColour()
    {
        int a = 0, b = 0, c = 0;
        start([&](LabelDocument &d) {
            a = addText(d, QPointF(5, 5), QStringLiteral("Erster"));
            b = addText(d, QPointF(5, 20), QStringLiteral("Zweiter"));
            // The second text differs from the third in font, size, style and colour, bold
            // included, so the test can see values being taken away as well as added.
            d.modify<TextObject>(b, [&](TextObject &e) {
                e.FontName = QStringLiteral("DejaVu Serif");
                e.FontSize = 14;
                e.FontBold = true;
                e.ForeColor = 0x0000FF;
            });
            c = addText(d, QPointF(5, 35), QStringLiteral("Dritter"));
            d.modify<TextObject>(c, [&](TextObject &e) {
                e.FontName = QStringLiteral("DejaVu Sans Mono");
                e.FontSize = 9;
                e.FontItalic = true;
                e.ForeColor = 0xFF0000;
            });
        });
        // The order matters: the text clicked last becomes the current one and passes its font and
        // colour on to those marked before it. Here the third text is the source.
        for (int i : {a, b, c})
            ctrlClick(i);
        QCOMPARE(w().editState().markedTexts(), (QList<int>{a, b, c}));
        QCOMPARE(w().currentObject(), c);
        for (int i : {a, b}) {
            const TextObject &t = text(i);
            QCOMPARE(t.FontName, QStringLiteral("DejaVu Sans Mono"));
            QCOMPARE(t.FontSize, 9.0f);
            QVERIFY(t.FontItalic && !t.FontBold);
            QCOMPARE(t.ForeColor, OleColor(0xFF0000));
        }
        // One text's own controls are off; font, size, style and colour stay.
        for (int n = 0; n < 5; ++n)
            QVERIFY(!option(n)->isEnabled());
        for (const char *name : {"Left", "Center", "Right"})
            QVERIFY2(!action(name)->isEnabled(), name);
        for (const char *name : {"sliObjX", "sliObjY", "lblObjX", "lblObjY", "cmbObjTextText"})
            QVERIFY2(!widget(name)->isEnabled(), name);
        for (const char *name : {"cmbObjTextSize", "cmbObjTextFont"})
            QVERIFY2(widget(name)->isEnabled(), name);

        action("Bold")->trigger();
        for (int i : {a, b, c})
            QVERIFY(text(i).FontBold);
        m_pickers.colorAnswers = {QColor(0, 128, 255)};
        action("ToolbarObj2")->trigger();
        // The element stores red in the lowest byte, so 0xFF0000 is blue and the dialog must open
        // with QColor(0, 0, 255). By the same rule the answer (0, 128, 255) is stored as 0xFF8000.
        QCOMPARE(m_pickers.colorRequests[0].initial, QColor(0, 0, 255));
        QCOMPARE(m_pickers.colorRequests[0].title, QStringLiteral("Farbe wählen"));
        for (int i : {a, b, c})
            QCOMPARE(text(i).ForeColor, OleColor(0xFF8000));
        // Each change is a step of its own.
        w().undo();
        for (int i : {a, b, c})
            QCOMPARE(text(i).ForeColor, OleColor(0xFF0000));
        // The first undo took back the colour of all three texts, this one takes back bold. A
        // change to the group must not split into one step per text.
        w().undo();
        for (int i : {a, b, c})
            QVERIFY(!text(i).FontBold);

        // Unmarked again, a text has its controls back.
        labelPress(w(), QPointF(90, 55));
        rightClick(w(), {KindText, b});
        QVERIFY(widget("cmbObjTextText")->isEnabled());
        // The database option stays off for a reason of its own: this label has no link, so
        // dropping the marks does not enable it.
        QVERIFY(option(TextPlain)->isEnabled() && !option(TextDatabase)->isEnabled());
        QVERIFY(action("Center")->isEnabled());
    }

    void controlsHaveNames()
    {
        int i = 0;
        // Wide enough for every control of the panel to be in sight.
        start([&](LabelDocument &d) { i = addText(d, QPointF(10, 5), QStringLiteral("Name")); }, 100, 60,
              QSize(1000, 560));
        rightClick(w(), {KindText, i});
        QGroupBox *box = w().objectPanel(KindText);
        QCOMPARE(box->objectName(), QStringLiteral("borObj0"));
        QCOMPARE(box->title(), QStringLiteral("Text"));
        // The texts are compared exactly, so the blank at the end of "Variabel " counts, as does
        // the leading blank in the sizes " 8" and " 9" further down.
        const QStringList kinds = {"normaler Text", "lfd. Nummer", "Druck-Datum", "Variabel ", "aus Datenbank"};
        for (int n = 0; n < 5; ++n)
            QCOMPARE(option(n)->text(), kinds[n]);
        QStringList tips;
        for (const char *key : {"Bold", "Italic", "Underline", "Left", "Center", "Right"})
            tips.append(action(key)->toolTip());
        QCOMPARE(tips, (QStringList{"fett", "kursiv", "unterstrichen", "links ausgerichtet", "zentriert",
                                    "rechts ausgerichtet"}));
        QStringList sizes;
        for (int k = 0; k < combo("cmbObjTextSize")->count(); ++k)
            sizes.append(combo("cmbObjTextSize")->itemText(k));
        QCOMPARE(sizes, (QStringList{" 8", " 9", "10", "12", "14", "16", "18", "20", "24", "28", "32", "36", "72"}));
        QList<QWidget *> controls;
        for (QComboBox *c : box->findChildren<QComboBox *>())
            controls.append(c);
        for (QRadioButton *c : box->findChildren<QRadioButton *>())
            controls.append(c);
        for (QSlider *c : box->findChildren<QSlider *>())
            controls.append(c);
        // Only buttons that would show along with the panel are counted, as a tool bar can hold
        // hidden buttons too.
        for (QToolButton *c : widget("ToolbarText")->findChildren<QToolButton *>())
            if (c->isVisibleTo(box))
                controls.append(c);
        QStringList seen;
        for (QWidget *c : controls)
            seen.append(c->objectName());
        // Three combo boxes, five options, two sliders and six tool buttons make 16. A wrong total
        // prints the object names found, which tells the missing or extra control; an added
        // control needs the sum changed here.
        QVERIFY2(controls.size() == 3 + 5 + 2 + 6, qPrintable(seen.join(u',')));
        // Screen readers announce a control by its accessible name, so a new control in the panel
        // must be given one to pass.
        for (QWidget *c : controls)
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    }
};

QTEST_MAIN(TestTextPanel)
#include "tst_textpanel.moc"
