// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog: sheet geometry, range checks, printer offsets, default font,
// options and what "OK" writes.

#include "support_setup.h"
#include "support/recordingpickers.h"

#include "paperchoice.h"
#include "printertarget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

class TestFrmLblSetup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The model value each field index feeds.
    static double modelValue(const SetupFixture &f, int index)
    {
        // Fields 0 to 5, 8 and 9 belong to the sheet of the open document, while 6 and 7 are
        // printer offsets and live in the application settings. The two gaps run against the order
        // of the counts: 4 is across and 5 down, but 8 is the vertical gap and 9 the horizontal
        // one.
        const SheetFormat &s = f.doc.sheet;
        switch (index) {
        case 0: return s.BTop;
        case 1: return s.BBottom;
        case 2: return s.BLeft;
        case 3: return s.BRight;
        case 4: return s.LabelsX;
        case 5: return s.LabelsY;
        case 6: return f.settings.BorderTop;
        case 7: return f.settings.BorderLeft;
        case 8: return s.DifY;
        case 9: return s.DifX;
        }
        // Reached only for an index outside 0 to 9.
        return -1;
    }

private slots:
    void initTestCase() { setupTestEnvironment(m_dir); }
    // QtTest calls this before every test function and every data row, so nothing saved by one row
    // is read by the next.
    void init() { clearStore(); }

    void untouchedFieldsGiveThreeByEight()
    {
        // As the designer's "Settings" command runs it: modal, until "OK".
        SetupFixture f;
        // The timer has to be set before exec(), which blocks until the dialog closes. It fires
        // inside the dialog's own event loop, reads the label size while the form is still open
        // and then presses "OK"; without that click exec() would not return.
        QString shown;
        QTimer::singleShot(0, [&] {
            shown = f.dlg->lblFormat()->text();
            QTest::mouseClick(f.dlg->cmdOK(), Qt::LeftButton);
        });
        QCOMPARE(f.dlg->exec(), int(QDialog::Accepted));
        // The size is what the margins and gaps leave of the paper, divided by the counts: 210 / 3
        // = 70 across and (297 - 4,5 - 4,5) / 8 = 36 down.
        QCOMPARE(shown, QStringLiteral("70,0 * 36,0"));
        QVERIFY(!f.dlg->isVisible());
        const SheetFormat &s = f.doc.sheet;
        QCOMPARE(s.LabelsX, 3);
        QCOMPARE(s.LabelsY, 8);
        QCOMPARE(s.BTop, 4.5f);
        QCOMPARE(s.BBottom, 4.5f);
        QCOMPARE(s.BLeft, 0.0f);
        QCOMPARE(s.BRight, 0.0f);
        QCOMPARE(s.DifX, 0.0f);
        QCOMPARE(s.DifY, 0.0f);
        QCOMPARE(s.PaperMode, 0);
        QCOMPARE(s.LabelWidth, 70.0f);
        QCOMPARE(s.LabelHeight, 36.0f);

        // All ten keys, with the values of an empty store.
        QCOMPARE(SettingsStore::read("Printer", "BorderTop"), QStringLiteral("6"));
        QCOMPARE(SettingsStore::read("Printer", "BorderLeft"), QStringLiteral("6"));
        QCOMPARE(SettingsStore::read("Printer", "Font"), QStringLiteral("Arial"));
        QCOMPARE(SettingsStore::read("Printer", "FontSize"), QStringLiteral("10"));
        // The font flags are stored as the words "True" or "False", the four options below as 0 or
        // 1. Code that reads the store must keep the two forms apart.
        QCOMPARE(SettingsStore::read("Printer", "FontBold"), QStringLiteral("False"));
        QCOMPARE(SettingsStore::read("Printer", "FontItalic"), QStringLiteral("False"));
        QCOMPARE(SettingsStore::read("General", "Autosave"), QStringLiteral("0"));
        QCOMPARE(SettingsStore::read("General", "Statusbar"), QStringLiteral("1"));
        QCOMPARE(SettingsStore::read("General", "Overwrite"), QStringLiteral("1"));
        QCOMPARE(SettingsStore::read("General", "Delete"), QStringLiteral("1"));
    }

    void landscapeBoxSetsPaper()
    {
        SetupFixture f;
        QVERIFY(f.show());
        QCheckBox *box = f.dlg->chkLandscape();
        // A check box reacts only to clicks on its indicator or caption. In a stretched widget the
        // default click position, the centre, could miss both, so the click is aimed at the
        // indicator.
        const QPoint onBox(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
        QCOMPARE(f.doc.sheet.PaperMode, 1);
        QCOMPARE(f.doc.sheet.PaperWidth, 297);
        QCOMPARE(f.doc.sheet.PaperHeight, 210);
        // Turning swaps the paper's sides and leaves margins and counts alone: (210 - 4,5 - 4,5) /
        // 8 = 25,125 down and 297 / 3 = 99 across. The model keeps the full value, only the label
        // text is rounded to one decimal.
        QCOMPARE(f.doc.sheet.LabelHeight, 25.125f);
        QCOMPARE(f.dlg->lblFormat()->text(), QStringLiteral("99,0 * 25,1"));

        QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
        QCOMPARE(f.doc.sheet.PaperWidth, 210);
        QCOMPARE(f.dlg->lblFormat()->text(), QStringLiteral("70,0 * 36,0"));
    }

    // The paper list beside the box: the label size follows the paper, the box turns
    // it, the margins reach as far as the paper; a roll is one label of the typed size.
    void paperChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSizeF>("typed");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<double>("marginMax"); // the top margin's
        // A4 allows a top margin of 300, a little more than its own 297 mm. The other cut sheets
        // below end at the paper's height, so Letter stops at 279,4 and the turned A5 at 148.
        QTest::newRow("A4 keeps its ranges") << int(PaperKind::A4) << QSizeF() << false << "70,0 * 36,0"
                                             << QSizeF(210, 297) << 300.0;
        // 215,9 / 3 = 71,97 is shown as 72,0, and (279,4 - 9) / 8 gives 33,8.
        QTest::newRow("Letter") << int(PaperKind::Letter) << QSizeF() << false << "72,0 * 33,8"
                                << QSizeF(215.9, 279.4) << 279.4;
        QTest::newRow("A5 turned") << int(PaperKind::A5) << QSizeF() << true << "70,0 * 17,4"
                                   << QSizeF(210, 148) << 148.0;
        QTest::newRow("custom") << int(PaperKind::Custom) << QSizeF(120, 300) << false << "40,0 * 36,4"
                                << QSizeF(120, 300) << 300.0;
        // On a roll the calculation runs the other way: the typed 100 x 50 is the label, and the
        // paper length follows from it plus both margins, 50 + 4,5 + 4,5 = 59.
        QTest::newRow("roll") << int(PaperKind::Roll) << QSizeF(100, 50) << false << "100,0 * 50,0"
                              << QSizeF(100, 59) << 1000.0;
    }
    void paperChoice()
    {
        QFETCH(int, kind);
        QFETCH(QSizeF, typed);
        QFETCH(bool, landscape);
        QFETCH(QString, format);
        QFETCH(QSizeF, paper);
        QFETCH(double, marginMax);
        SetupFixture f;
        QVERIFY(f.show());
        PaperChoice *choice = f.dlg->paperChoice();
        QCOMPARE(choice->cmbPaper()->accessibleName(), QStringLiteral("Papier"));
        // Rows without a typed size pass 1 x 1 on purpose. The fixed formats must ignore it, which
        // the paper size checks below would reveal.
        choice->choose(PaperKind(kind), typed.isEmpty() ? QSizeF(1, 1) : typed);
        if (landscape)
            f.dlg->chkLandscape()->setChecked(true);
        QCOMPARE(f.dlg->lblFormat()->text(), format);
        QCOMPARE(int(f.doc.sheet.Paper.kind), kind);
        // Sizes such as 215,9 have no exact binary form, so the paper is compared with a tolerance
        // instead of for equality.
        QVERIFY(qAbs(f.doc.sheet.PaperWidth - paper.width()) < 0.01);
        QVERIFY(qAbs(f.doc.sheet.PaperHeight - paper.height()) < 0.01);
        QCOMPARE(f.dlg->txtValue(frmLBLSetup::FBTop)->maximum(), marginMax);
        // A roll carries a single label across and along, therefore the count fields and the
        // landscape box are locked. The paper size can be typed only for a roll or a custom sheet.
        const bool roll = PaperKind(kind) == PaperKind::Roll;
        QCOMPARE(f.dlg->txtValue(frmLBLSetup::FLabelsX)->isEnabled(), !roll);
        QCOMPARE(f.dlg->chkLandscape()->isEnabled(), !roll);
        QCOMPARE(choice->txtPaperWidth()->isEnabled(), roll || PaperKind(kind) == PaperKind::Custom);
        if (roll) {
            QCOMPARE(f.doc.sheet.LabelsX, 1);
            QCOMPARE(f.doc.sheet.LabelsY, 1);
        }

        // Back on A4 the sheet is as before.
        choice->choose(PaperKind::A4, {});
        // The box has to be cleared as well, because the turned row leaves it ticked. Only then
        // can the paper equal a default SheetPaper.
        f.dlg->chkLandscape()->setChecked(false);
        QCOMPARE(f.doc.sheet.Paper, SheetPaper{});
        QCOMPARE(f.dlg->txtValue(frmLBLSetup::FBTop)->maximum(), 300.0);
    }

    // Leaving a field takes it into the model at once (no "OK" needed); values
    // out of range are reported and replaced by 1, whatever the field's range.
    void leavingAField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("format");

        // The replacement 1 enters the calculation at once: (297 - 1 - 4,5) / 8 = 36,44, shown as
        // 36,4.
        QTest::newRow("top margin 301") << 0 << "301" << true << "1,0" << "70,0 * 36,4";
        QTest::newRow("count across 0") << 4 << "0" << true << "1" << "210,0 * 36,0";
        QTest::newRow("count down 101") << 5 << "101" << true << "1" << "70,0 * 288,0";
        // Eight rows have seven gaps between them, so the replaced gap of 1 costs 7 mm: (288 - 7)
        // / 8 = 35,125. Unlike the margins, a gap may not be negative.
        QTest::newRow("vertical gap -1") << 8 << "-1" << true << "1,0" << "70,0 * 35,1";
        QTest::newRow("right margin -100,1") << 3 << "-100,1" << true << "1,0" << "69,7 * 36,0";
        // Printer offsets shift the print and take no part in the label size, which stays 70,0 *
        // 36,0 here and in the last row.
        QTest::newRow("printer offset 301") << 6 << "301" << true << "1,0" << "70,0 * 36,0";
        // The limits themselves are valid: -100 is taken, while -100,1 above is refused. A
        // negative margin widens the labels, (210 + 100) / 3 = 103,3.
        QTest::newRow("left margin -100 accepted") << 2 << "-100" << false << "-100,0" << "103,3 * 36,0";
        // Each field is checked against its own range only. A margin larger than the paper can
        // hold passes and yields a negative height, (297 - 4,5 - 300) / 8 = -0,94, without a
        // message.
        QTest::newRow("bottom margin 300 accepted") << 1 << "300" << false << "300,0" << "70,0 * -0,9";
        // Three columns have two gaps: (210 - 2 * 3) / 3 = 68.
        QTest::newRow("horizontal gap is index 9") << 9 << "3" << false << "3,0" << "68,0 * 36,0";
        QTest::newRow("vertical gap is index 8") << 8 << "1,5" << false << "1,5" << "70,0 * 34,7";
        QTest::newRow("point typed as comma") << 0 << "5.5" << false << "5,5" << "70,0 * 35,9";
        QTest::newRow("left offset 2,25 shown rounded") << 7 << "2,25" << false << "2,3" << "70,0 * 36,0";
    }
    void leavingAField()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(QString, format);

        SetupFixture f;
        QVERIFY(f.show());
        f.typeAndLeave(index, typed);

        QCOMPARE(f.dlg->txtValue(index)->text(), shown);
        QCOMPARE(f.dlg->lblFormat()->text(), format);
        // The model is compared with the text shown, not the text typed. For 2,25 this means the
        // rounded 2,3 is what gets stored, so leaving a field gives up digits beyond the first
        // decimal.
        QCOMPARE(modelValue(f, index), NumberField::parse(shown));
        if (refused) {
            // Exactly one message is expected; a second one would mean that the replacement value
            // had been checked and reported again.
            QCOMPARE(f.prompts.messages.size(), 1);
            const RecordingPrompts::Message m = f.prompts.messages.first();
            QCOMPARE(m.title, QString());
            QCOMPARE(m.text, QStringLiteral("Eingabe außerhalb des gültigen Bereichs !"));
            QCOMPARE(m.icon, MsgIcon::None);
            QCOMPARE(m.buttons, MsgButtons::Ok);
        } else {
            QVERIFY(f.prompts.messages.isEmpty());
        }
        QVERIFY(f.dlg->isVisible());
    }

    void fieldsKeepOutWhatIsNoNumber()
    {
        SetupFixture f;
        QVERIFY(f.show());
        // The letter and the second comma are dropped while typing, so what remains is a valid
        // number and no range message appears.
        f.typeAndLeave(0, QStringLiteral("1a,2,3"));
        QCOMPARE(f.dlg->txtValue(0)->text(), QStringLiteral("1,2"));
        // A count takes whole numbers, so its comma is dropped too and 2,5 turns into 25, which is
        // within the range for counts.
        f.typeAndLeave(4, QStringLiteral("2,5"));
        QCOMPARE(f.dlg->txtValue(4)->text(), QStringLiteral("25"));
        QCOMPARE(f.prompts.messages.size(), 0);
    }

    // Enter presses "OK" while the cursor is still in the field: the typed value
    // is checked as if the field were left, then the dialog closes.
    void enterInAFieldChecksTheTypedValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("top");
        QTest::addColumn<int>("messages");
        QTest::newRow("in range") << "12" << 12.0f << 0;
        QTest::newRow("out of range") << "301" << 1.0f << 1;
    }
    void enterInAFieldChecksTheTypedValue()
    {
        QFETCH(QString, typed);
        QFETCH(float, top);
        QFETCH(int, messages);
        SetupFixture f;
        QVERIFY(f.show());
        NumberField *field = f.dlg->txtValue(0);
        // typeAndLeave() is not used here because it would take the value over by moving the focus
        // away. The cursor must still be in the field when Return arrives.
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        // A refused value does not keep the dialog open: 301 is reported once, replaced by 1, and
        // the dialog closes with that value in the model.
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(f.prompts.messages.size(), messages);
        QCOMPARE(f.doc.sheet.BTop, top);
        // With 12 typed this is (297 - 12 - 4,5) / 8 = 35,0625; with 301 the replacement gives
        // (297 - 1 - 4,5) / 8 = 36,4375.
        QCOMPARE(f.doc.sheet.LabelHeight, (297.0f - top - 4.5f) / 8.0f);
    }

    void showingFillsFromTheOpenLabelOnly()
    {
        SetupFixture f;
        f.settings.BorderTop = 8; // changed after creation: the field keeps 6,0
        SheetFormat &s = f.doc.sheet;
        // These values differ from the ones the dialog is created with, so the texts below tell
        // whether a field was filled from the sheet or kept its first contents.
        s.BTop = 10; s.BBottom = 10; s.BLeft = 5; s.BRight = 5;
        s.LabelsX = 2; s.LabelsY = 5; s.DifX = 2.5f; s.DifY = 1;
        s.setPaperMode(1);
        f.settings.Autosave = 1;
        f.settings.Delete = 0;

        // No label shown: the creation contents stay, the paper mode still follows the model.
        f.show();
        QCOMPARE(f.dlg->txtValue(0)->text(), QStringLiteral("4,5"));
        QVERIFY(f.dlg->chkLandscape()->isChecked());
        // The landscape paper of the model is combined with the margins and counts of the fields,
        // 3 x 8 with 4,5 at top and bottom, not with the 2 x 5 set above.
        QCOMPARE(f.dlg->lblFormat()->text(), QStringLiteral("99,0 * 25,1"));
        QVERIFY(f.dlg->chkAutosave()->isChecked());
        QVERIFY(!f.dlg->chkDelete()->isChecked());
        f.dlg->hide();

        // The showing without a label took the fields over; the label brings its own.
        s.BTop = 10; s.BBottom = 10; s.BLeft = 5; s.BRight = 5;
        s.LabelsX = 2; s.LabelsY = 5; s.DifX = 2.5f; s.DifY = 1;
        f.labelShown = true;
        f.show();
        QCOMPARE(f.dlg->txtValue(0)->text(), QStringLiteral("10,0"));
        QCOMPARE(f.dlg->txtValue(2)->text(), QStringLiteral("5,0"));
        QCOMPARE(f.dlg->txtValue(4)->text(), QStringLiteral("2"));
        QCOMPARE(f.dlg->txtValue(5)->text(), QStringLiteral("5"));
        QCOMPARE(f.dlg->txtValue(9)->text(), QStringLiteral("2,5"));
        QCOMPARE(f.dlg->txtValue(8)->text(), QStringLiteral("1,0"));
        // Showing a label refills the sheet fields only. The printer offset keeps its text from
        // creation even now.
        QCOMPARE(f.dlg->txtValue(6)->text(), QStringLiteral("6,0"));
        // (297 - 5 - 5 - 2,5) / 2 by (210 - 10 - 10 - 4) / 5
        QCOMPARE(f.dlg->lblFormat()->text(), QStringLiteral("142,3 * 37,2"));
        QCOMPARE(s.LabelWidth, 142.25f);
    }

    // "Testblatt drucken" prints on the chosen printer; the offsets follow from
    // where the user measured the 10 mm marks.
    void calibrationSheetAndMeasuredOffsets()
    {
        SetupFixture f;
        QVERIFY(f.show());
        f.dlg->regSetUp()->setCurrentWidget(f.dlg->picReg(2));
        QCOMPARE(f.dlg->cmdTestPage()->text(), QStringLiteral("Testblatt drucken"));
        QCOMPARE(f.dlg->cmdTestPage()->accessibleName(), QStringLiteral("Testblatt drucken"));

        QTemporaryDir out;
        // The print target is shared by the whole process. It is copied before the PDF path goes
        // in and put back right after the click, so later tests do not print into this folder.
        const PrintTarget before = currentPrintTarget();
        currentPrintTarget().pdfPath = out.filePath("testblatt.pdf");
        QTest::mouseClick(f.dlg->cmdTestPage(), Qt::LeftButton);
        currentPrintTarget() = before;
        QVERIFY(QFileInfo(out.filePath("testblatt.pdf")).size() > 0);
        QVERIFY(f.prompts.messages.isEmpty());

        // Enters text without leaving the field by hand; the following click on the button has to
        // pick up the reading as it stands.
        const auto type = [](NumberField *field, const QString &text) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            QTest::keyClicks(field, text);
        };
        type(f.dlg->txtMeasuredLeft(), QStringLiteral("14,5"));
        type(f.dlg->txtMeasuredTop(), QStringLiteral("7,2"));
        QTest::mouseClick(f.dlg->cmdComputeOffsets(), Qt::LeftButton);
        // The offset is the reading minus the 10 mm at which the mark should lie: 14,5 - 10 = 4,5
        // and 7,2 - 10 = -2,8. It replaces the former 6,0 and is not added to it.
        QCOMPARE(f.dlg->txtValue(7)->text(), QStringLiteral("4,5"));
        QCOMPARE(f.dlg->txtValue(6)->text(), QStringLiteral("-2,8"));
        QCOMPARE(f.settings.BorderLeft, 4.5);
        // 7,2 - 10 is not exactly -2,8 in binary, hence the small tolerance.
        QVERIFY(qAbs(f.settings.BorderTop - -2.8) < 1e-9);

        // A reading outside the field's range changes nothing.
        type(f.dlg->txtMeasuredLeft(), QStringLiteral("301"));
        QTest::mouseClick(f.dlg->cmdComputeOffsets(), Qt::LeftButton);
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages[0].text, QStringLiteral("Eingabe außerhalb des gültigen Bereichs !"));
        // This differs from leaving an ordinary field: the refused reading is reported but no 1
        // takes its place in the offset.
        QCOMPARE(f.dlg->txtValue(7)->text(), QStringLiteral("4,5"));
    }

    void okWritesOffsetsAndOptions()
    {
        SetupFixture f;
        QVERIFY(f.show());
        f.typeAndLeave(6, QStringLiteral("6,5"));
        f.typeAndLeave(7, QStringLiteral("-2"));
        f.dlg->chkAutosave()->setChecked(true);
        f.dlg->chkStatusbar()->setChecked(false);
        f.dlg->chkDelete()->setChecked(false);
        QTest::mouseClick(f.dlg->cmdOK(), Qt::LeftButton);

        QCOMPARE(f.settings.BorderTop, 6.5);
        QCOMPARE(f.settings.BorderLeft, -2.0);
        QCOMPARE(f.settings.Autosave, 1);
        QCOMPARE(f.settings.Statusbar, 0);
        QCOMPARE(f.settings.Overwrite, 1);
        QCOMPARE(f.settings.Delete, 0);
        // Numbers are stored with a decimal comma and without a needless decimal, so -2 stays "-2"
        // although a field would show -2,0.
        QCOMPARE(SettingsStore::read("Printer", "BorderTop"), QStringLiteral("6,5"));
        QCOMPARE(SettingsStore::read("Printer", "BorderLeft"), QStringLiteral("-2"));
        // Reads the whole store back and compares it with the settings in memory, which also
        // covers the values not checked one by one above.
        QCOMPARE(SettingsStore::loadAppSettings(), f.settings);

        // The next showing keeps the offsets as chosen.
        QVERIFY(f.show());
        QCOMPARE(f.dlg->txtValue(6)->text(), QStringLiteral("6,5"));
        QVERIFY(!f.dlg->chkStatusbar()->isChecked());
    }

    void fontChoice_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("stored");
        // Sizes are stored as whole points, and a half goes to the even neighbour: 10,5 becomes 10
        // but 11,5 becomes 12. Plain rounding up would fail this row.
        QTest::newRow("10.5 rounds down to even") << 10.5 << false << false << 10;
        QTest::newRow("11.5 rounds up to even") << 11.5 << true << false << 12;
        QTest::newRow("12.6 bold italic") << 12.6 << true << true << 13;
    }
    void fontChoice()
    {
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(int, stored);

        SetupFixture f;
        // The new text lands at index 1. Index 0 is the pattern for texts still to come, and it
        // alone takes over the chosen font.
        f.doc.NewElement(KindText); // an existing text keeps its font
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSizeF(points);
        chosen.setBold(bold);
        chosen.setItalic(italic);
        RecordingPickers pickers;
        pickers.fontAnswers << chosen;
        f.dlg->setPickers(&pickers);
        QVERIFY(f.show());
        f.dlg->regSetUp()->setCurrentIndex(2);
        QTest::mouseClick(f.dlg->txtFont(), Qt::LeftButton);

        QCOMPARE(pickers.fontRequests.size(), 1);
        // The picker must open on the font currently set, here the default Arial 10 of the empty
        // store.
        const QFont offered = pickers.fontRequests[0].initial;
        QCOMPARE(offered.family(), QStringLiteral("Arial"));
        QCOMPARE(offered.pointSize(), 10);
        QCOMPARE(pickers.fontRequests[0].title, QStringLiteral("Standard-Schriftart wählen"));
        QVERIFY(pickers.fontRequests[0].scalableOnly);
        QCOMPARE(f.settings.Font, QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.settings.FontSize, stored);
        QCOMPARE(f.settings.FontBold, bold);
        QCOMPARE(f.settings.FontItalic, italic);
        QCOMPARE(f.dlg->txtFont()->text(), QStringLiteral("DejaVu Serif"));
        const TextObject &proto = f.doc.lbl_Text[0];
        QCOMPARE(proto.FontName, QStringLiteral("DejaVu Serif"));
        // The pattern gets the rounded size, not the 10,5 or 12,6 picked, so it agrees with the
        // stored setting.
        QCOMPARE(proto.FontSize, float(stored));
        QCOMPARE(proto.FontBold, bold);
        QCOMPARE(proto.FontItalic, italic);
        QCOMPARE(f.doc.lbl_Text[1].FontName, QStringLiteral("Arial"));
        // After a choice the focus moves on to "OK" instead of staying in the font field, whose
        // keyboard entry opens the picker.
        QCOMPARE(QApplication::focusWidget(), f.dlg->cmdOK());

        QTest::mouseClick(f.dlg->cmdOK(), Qt::LeftButton);
        QCOMPARE(SettingsStore::read("Printer", "FontSize"), QString::number(stored));
        QCOMPARE(SettingsStore::read("Printer", "FontBold"), SettingsStore::boolText(bold));
    }

    // The font dialog opens once per click or keyboard entry, never by itself.
    void fontDialogOpensOncePerEntry()
    {
        SetupFixture f;
        RecordingPickers pickers; // answers "cancelled"
        f.dlg->setPickers(&pickers);
        const auto calls = [&pickers] { return int(pickers.fontRequests.size()); };
        QVERIFY(f.show());
        f.dlg->txtValue(6)->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(f.dlg->regSetUp()->tabBar(), Qt::LeftButton, {},
                          f.dlg->regSetUp()->tabBar()->tabRect(2).center());
        QCOMPARE(f.dlg->regSetUp()->currentIndex(), 2);
        // Lets an opening that was merely queued take place before the count is checked; otherwise
        // a late one would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(calls(), 0);

        QTest::mouseClick(f.dlg->txtFont(), Qt::LeftButton);
        QCOMPARE(calls(), 1);
        QVERIFY(f.dlg->txtFont()->hasFocus()); // cancelled: the focus stays
        QCOMPARE(f.settings, AppSettings{});

        // The field already has the focus, so this proves that a click alone is enough and no
        // focus change is needed.
        QTest::mouseClick(f.dlg->txtFont(), Qt::LeftButton);
        QCOMPARE(calls(), 2);

        f.dlg->chkAutosave()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f.dlg->chkAutosave(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.dlg->txtFont());
        // Entry by keyboard may open the picker a little later through the event loop, so the
        // count is awaited, not read at once.
        QTRY_COMPARE(calls(), 3);
    }

    void defaultFontDialogIsQtsOwnAndCancels()
    {
        SetupFixture f;
        QVERIFY(f.show());
        QString title;
        bool nonNative = false, scalable = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            title = d->windowTitle();
            nonNative = d->testOption(QFontDialog::DontUseNativeDialog);
            scalable = d->testOption(QFontDialog::ScalableFonts);
            d->reject();
        });
        f.dlg->chooseDefaultFont();
        QCOMPARE(title, QStringLiteral("Standard-Schriftart wählen"));
        QVERIFY(nonNative);
        QVERIFY(scalable);
        QCOMPARE(f.settings.Font, QStringLiteral("Arial"));
        QCOMPARE(f.dlg->txtFont()->text(), QStringLiteral("Arial"));
    }

    void formHasNoWayOutButOk()
    {
        SetupFixture f;
        QVERIFY(f.show());
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Einstellungen"));
        QVERIFY(!(f.dlg->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(f.dlg->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(f.dlg->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // Escape would normally reject a QDialog and close() would hide it. Both must be without
        // effect, since leaving goes through "OK", where the values are checked and saved.
        QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
        QVERIFY(!f.dlg->close());
        QVERIFY(f.dlg->isVisible());

        QVERIFY(f.dlg->cmdOK()->font().bold());
        QVERIFY(f.dlg->cmdOK()->isDefault());
        QTabWidget *tabs = f.dlg->regSetUp();
        QCOMPARE(tabs->count(), 4);
        const QStringList captions{"Label-Einstellungen", "Drucker-Einstellungen", "Generelles",
                                   "gespeicherte Label-Formate"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            // Tab positions count from 0, picReg() from 1.
            QCOMPARE(tabs->widget(i), f.dlg->picReg(i + 1));
        }
        // The names follow the field index, not the place on the page. Some occur twice, such as
        // "oberer Rand" for the sheet margin 0 and the printer offset 6, so a name alone does not
        // identify a field.
        const QStringList fieldNames{"oberer Rand", "unterer Rand", "linker Rand", "rechter Rand",
                                     "horizontal", "vertikal", "oberer Rand", "linker Rand",
                                     "vertikal", "horizontal"};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(f.dlg->txtValue(i)->accessibleName(), fieldNames[i]);
        QCOMPARE(f.dlg->txtValue(9)->parentWidget(), f.dlg->picReg(1));
        QCOMPARE(f.dlg->txtValue(6)->parentWidget(), f.dlg->picReg(2));
        // On the page the horizontal gap (9) stands above the vertical one (8).
        QCOMPARE(f.dlg->txtValue(5)->nextInFocusChain(), f.dlg->txtValue(9));
        QCOMPARE(f.dlg->txtValue(9)->nextInFocusChain(), f.dlg->txtValue(8));
        QVERIFY(f.dlg->findChild<QCheckBox *>("chkOverwrite"));
        QCOMPARE(f.dlg->chkOverwrite()->text(), QStringLiteral("Datei-Überschreibwarnung"));
    }

    void sizeStaysWhenTheTabChanges()
    {
        // The dialog keeps one size for all four pages; it does not jump when a
        // page with wrapped text comes to the front.
        SetupFixture f;
        QVERIFY(f.show());
        QTabWidget *tabs = f.dlg->regSetUp();
        QList<QSize> sizes;
        // The last two steps return to pages already seen, which catches a dialog that grew on the
        // way and did not shrink back.
        for (int i : {0, 1, 2, 3, 1, 0}) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            sizes << f.dlg->size();
        }
        for (const QSize &s : sizes)
            QCOMPARE(s, sizes.first());
        // The wrapped note is shown in full.
        QLabel *note = nullptr;
        for (QLabel *l : f.dlg->picReg(2)->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("bedingt durch")))
                note = l;
        QVERIFY(note);
        // heightForWidth() is the height the wrapped text needs at the present width; anything
        // less would cut off its last lines.
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }

    void placementIsRestoredAndStored()
    {
        const double tpp = screenTwipsPerPixel();
        // Positions are stored in twips, not pixels: at 15 twips per pixel, 120 pixels become
        // 1800. They are written before the fixture exists because the position is already
        // expected right after creation, without showing the dialog.
        SettingsStore::write("Windows", "frmLBLSetupLeft", QString::number(qRound(120 * tpp)));
        SettingsStore::write("Windows", "frmLBLSetupTop", QString::number(qRound(80 * tpp)));
        SetupFixture f;
        QCOMPARE(f.dlg->pos(), QPoint(120, 80));
        f.dlg->move(200, 150);
        f.dlg->storePlacement();
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupLeft", 0), int(std::lround(200 * tpp)));
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupTop", 0), int(std::lround(150 * tpp)));
    }
};

QTEST_MAIN(TestFrmLblSetup)
#include "tst_frmlblsetup.moc"
