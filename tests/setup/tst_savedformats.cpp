// SPDX-License-Identifier: GPL-2.0-or-later
// Saved sheet formats on the dialog's fourth page: save, replace, names as typed,
// load into the fields and the open label, delete with and without the question.

#include "support_setup.h"
#include "paperchoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Drives the setup dialog through its widgets and compares three views of a format: the list, the
// settings store and the open label's sheet. A format lives in the store twice, as an entry in
// "Formate" and as a section "Fmt_" plus its name, and the tests check both. Messages go to the
// fixture's prompts, which record them and answer from a queue. Formats a test needs beforehand
// are written to the store before the fixture is built, so that the dialog finds them when it
// opens.
QStringList listed(const frmLBLSetup &dlg)
{
    QStringList out;
    for (int i = 0; i < dlg.lstFormat()->count(); ++i)
        out.append(dlg.lstFormat()->item(i)->text());
    return out;
}

// The map drops the order of the keys, so a whole section can be compared at once. A section that
// is gone gives an empty map, which the deletion test relies on.
QMap<QString, QString> section(const QString &name)
{
    QMap<QString, QString> out;
    for (const auto &kv : SettingsStore::keys(name))
        out.insert(kv.first, kv.second);
    return out;
}

// The match is on the whole text, so blanks in a name count. A failed check leaves this helper but
// not the test that called it: the failure is recorded and the test runs on with the old
// selection.
void select(frmLBLSetup &dlg, const QString &name)
{
    const auto items = dlg.lstFormat()->findItems(name, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    dlg.lstFormat()->setCurrentItem(items.first());
}

// Saves whatever the fields, the landscape box and the paper choice hold at that moment; callers
// set those first.
void saveAs(SetupFixture &f, const QString &name)
{
    f.dlg->txtLBLName()->setText(name);
    QTest::mouseClick(f.dlg->cmdSaveLBL(), Qt::LeftButton);
}

} // namespace

class TestSavedFormats : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { setupTestEnvironment(m_dir); }
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees formats saved by another.
    void init() { clearStore(); }

    void saveAndReplace()
    {
        SetupFixture f;
        QVERIFY(f.show());
        f.dlg->regSetUp()->setCurrentIndex(3);
        // By field index: 0 to 3 are the margins, 4 and 5 the counts across and down, 8 is DifY
        // and 9 DifX. The two sixes at 6 and 7 are printer offsets and must not turn up in the
        // saved section.
        const double values[10] = {15.1, 15.1, 7.2, 7.2, 3, 7, 6, 6, 0, 2.5};
        for (int i = 0; i < 10; ++i)
            f.dlg->txtValue(i)->setValue(values[i]);
        saveAs(f, QStringLiteral("Versand"));

        // The whole section is compared, so an extra key fails too. Numbers are stored with a
        // decimal comma and no padding: 15.1 becomes "15,1" and 3 stays "3".
        const QMap<QString, QString> expected{
            {"BTop", "15,1"}, {"BBottom", "15,1"}, {"BLeft", "7,2"}, {"BRight", "7,2"},
            {"LabelsX", "3"}, {"LabelsY", "7"}, {"DifY", "0"}, {"DifX", "2,5"}, {"PaperMode", "0"}};
        QCOMPARE(section("Fmt_Versand"), expected);
        QCOMPARE(section("Formate"), (QMap<QString, QString>{{"Versand", "True"}}));
        QCOMPARE(listed(*f.dlg), QStringList{"Versand"});
        // The count is checked first because a failed comparison ends the test, which keeps the
        // index 0 below within the list.
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages[0].text, QStringLiteral("Eintrag wurde gespeichert"));
        QCOMPARE(f.prompts.messages[0].title, QStringLiteral("VELLORA"));
        QCOMPARE(f.prompts.messages[0].icon, MsgIcon::None);
        QCOMPARE(f.prompts.messages[0].buttons, MsgButtons::Ok);

        // Same name, other values, landscape: replaced without a question, listed once.
        f.dlg->chkLandscape()->setChecked(true);
        f.dlg->txtValue(9)->setValue(3);
        saveAs(f, QStringLiteral("Versand"));
        QCOMPARE(section("Fmt_Versand").value("DifX"), QStringLiteral("3"));
        QCOMPARE(section("Fmt_Versand").value("PaperMode"), QStringLiteral("1"));
        QCOMPARE(listed(*f.dlg), QStringList{"Versand"});
        // One confirmation per save: a question before replacing would make it three.
        QCOMPARE(f.prompts.messages.size(), 2);

        // The list stays sorted whatever the letter case.
        saveAs(f, QStringLiteral("adressen"));
        saveAs(f, QStringLiteral("Zettel"));
        // A plain comparison of character codes would put "adressen" last, since 'a' (97) comes
        // after 'V' (86) and 'Z' (90).
        QCOMPARE(listed(*f.dlg), (QStringList{"adressen", "Versand", "Zettel"}));
    }

    void namesAreKeptAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("told"); // refused with a message, not silently
        QTest::newRow("leading and trailing blanks") << "  Lager " << true << false;
        QTest::newRow("slash and backslash") << "A4/3x8 \\ neu" << true << false;
        QTest::newRow("umlauts") << "Bürobedarf Größe" << true << false;
        QTest::newRow("brackets inside") << "Lager [alt]" << true << false;
        QTest::newRow("blanks only") << "   " << false << false;
        QTest::newRow("empty") << "" << false << false;
        // Would read back as another key, a comment or a section of the file.
        QTest::newRow("equals sign") << "A4=3x8" << false << true;
        // The blank in front matters: the refusal has to look past leading blanks to the first
        // real character.
        QTest::newRow("leading semicolon") << " ;alt" << false << true;
        QTest::newRow("leading hash") << "#2" << false << true;
        // A bracket is refused at the start of a name, while the row "Lager [alt]" above shows
        // that one further in is accepted.
        QTest::newRow("leading bracket") << "[Fmt_X]" << false << true;
    }
    void namesAreKeptAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QFETCH(bool, told);

        SetupFixture f;
        QVERIFY(f.show());
        // A new dialog shows 3 here, so the 2 read back at the end can only come from the saved
        // format.
        f.dlg->txtValue(4)->setValue(2);
        saveAs(f, name);
        if (!kept) {
            QCOMPARE(f.prompts.messages.size(), told ? 1 : 0);
            if (told)
                QCOMPARE(f.prompts.messages[0].icon, MsgIcon::Exclamation);
            QVERIFY(SettingsStore::keys("Formate").isEmpty());
            QCOMPARE(f.dlg->lstFormat()->count(), 0);
            return;
        }
        QCOMPARE(listed(*f.dlg), QStringList{name});
        // value(0) yields an empty pair when nothing was saved, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(SettingsStore::keys("Formate").value(0).first, name);
        QCOMPARE(section("Fmt_" + name).value("LabelsX"), QStringLiteral("2"));

        // A dialog of the next start finds it again and loads it.
        SetupFixture next;
        QVERIFY(next.show());
        QCOMPARE(listed(*next.dlg), QStringList{name});
        select(*next.dlg, name);
        QTest::mouseClick(next.dlg->cmdLoadLBL(), Qt::LeftButton);
        QCOMPARE(next.dlg->txtLBLName()->text(), name);
        QCOMPARE(next.doc.sheet.LabelsX, 2);
    }

    void loadingALandscapeFormat()
    {
        // Left and right margins and DifX keep their defaults. They have to be 0 for the label
        // width expected below: 297 / 3 = 99.
        SavedFormat quer;
        quer.BTop = 5; quer.BBottom = 5; quer.LabelsX = 3; quer.LabelsY = 4; quer.DifY = 2.5;
        quer.PaperMode = 1;
        SettingsStore::saveFormat(QStringLiteral("Quer"), quer);

        SetupFixture f;
        QVERIFY(f.show());
        f.dlg->txtValue(6)->setValue(3.5); // printer offsets are no part of a format
        // Starting from portrait makes sure that it is the load that ticks the box.
        QVERIFY(!f.dlg->chkLandscape()->isChecked());
        select(*f.dlg, QStringLiteral("Quer"));
        QTest::mouseClick(f.dlg->cmdLoadLBL(), Qt::LeftButton);

        QVERIFY(f.dlg->chkLandscape()->isChecked());
        QCOMPARE(f.dlg->txtLBLName()->text(), QStringLiteral("Quer"));
        QCOMPARE(f.dlg->txtValue(0)->text(), QStringLiteral("5,0"));
        QCOMPARE(f.dlg->txtValue(5)->text(), QStringLiteral("4"));
        QCOMPARE(f.dlg->txtValue(8)->text(), QStringLiteral("2,5"));
        QCOMPARE(f.dlg->txtValue(6)->text(), QStringLiteral("3,5"));
        // Already in the open label, before "OK": (210 - 10 - 3 * 2,5) / 4
        const SheetFormat &s = f.doc.sheet;
        QCOMPARE(s.PaperMode, 1);
        // Landscape swaps the sides of the A4 sheet, so the width is 297 and the height 210.
        QCOMPARE(s.PaperWidth, 297);
        QCOMPARE(s.PaperHeight, 210);
        QCOMPARE(s.LabelsY, 4);
        QCOMPARE(s.DifY, 2.5f);
        QCOMPARE(s.LabelHeight, 48.125f);
        // The text is rounded to one decimal, while the sheet keeps the full 48.125.
        QCOMPARE(f.dlg->lblFormat()->text(), QStringLiteral("99,0 * 48,1"));

        // "OK" only confirms it.
        const SheetFormat loaded = s;
        QTest::mouseClick(f.dlg->cmdOK(), Qt::LeftButton);
        // "loaded" is a copy taken before the click. The reference s follows the live sheet and
        // would be compared with itself.
        QCOMPARE(f.doc.sheet, loaded);
    }

    // A format keeps a paper other than A4 (an A4 one writes no paper keys, and
    // saving A4 over it takes them away); loading chooses it in the list.
    void formatKeepsItsPaper()
    {
        SetupFixture f;
        QVERIFY(f.show());
        saveAs(f, QStringLiteral("Bogen"));
        QVERIFY(!section("Fmt_Bogen").contains("Paper"));

        f.dlg->paperChoice()->choose(PaperKind::Letter, {});
        saveAs(f, QStringLiteral("Brief"));
        QCOMPARE(section("Fmt_Brief").value("Paper"), QStringLiteral("Letter"));
        QCOMPARE(section("Fmt_Brief").value("PaperWidth"), QStringLiteral("215,9"));
        // A roll has no fixed size, so it is passed along; Letter above gets by with an empty one.
        f.dlg->paperChoice()->choose(PaperKind::Roll, QSizeF(100, 150));
        saveAs(f, QStringLiteral("Rolle"));

        select(*f.dlg, QStringLiteral("Brief"));
        QTest::mouseClick(f.dlg->cmdLoadLBL(), Qt::LeftButton);
        QCOMPARE(f.dlg->paperChoice()->cmbPaper()->currentText(), QStringLiteral("US-Letter"));
        QCOMPARE(f.doc.sheet.PaperHeight, 279.4f);
        select(*f.dlg, QStringLiteral("Rolle"));
        QTest::mouseClick(f.dlg->cmdLoadLBL(), Qt::LeftButton);
        QVERIFY(f.doc.sheet.Paper.isRoll());
        QCOMPARE(f.doc.sheet.LabelWidth, 100.f);
        QCOMPARE(f.doc.sheet.LabelHeight, 150.f);
        select(*f.dlg, QStringLiteral("Bogen"));
        QTest::mouseClick(f.dlg->cmdLoadLBL(), Qt::LeftButton);
        // "Bogen" has no paper keys, and loading it must still bring back A4 instead of leaving
        // the roll in place.
        QCOMPARE(f.doc.sheet.Paper, SheetPaper{});

        // The dialog is back on A4 after loading "Bogen", so this save replaces the Letter format.
        // Paper keys left behind would make it load as Letter again.
        saveAs(f, QStringLiteral("Brief"));
        QVERIFY(!section("Fmt_Brief").contains("Paper"));
        QVERIFY(!section("Fmt_Brief").contains("PaperHeight"));
    }

    // Keys written by other means: missing ones take their defaults, and a count
    // below 1 leaves the label's geometry as it was.
    void loadingAnIncompleteFormat_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("takenOver");
        // With no margins and one label each way, the label is the whole sheet.
        QTest::newRow("only PaperMode: margins 0, counts 1") << "PaperMode" << "0" << "210,0 * 297,0" << true;
        QTest::newRow("only landscape") << "PaperMode" << "1" << "297,0 * 210,0" << true;
        QTest::newRow("paper mode 2 is portrait") << "PaperMode" << "2" << "210,0 * 297,0" << true;
        QTest::newRow("count 0") << "LabelsX" << "0" << "70,0 * 36,0" << false;
        QTest::newRow("count -3") << "LabelsY" << "-3" << "70,0 * 36,0" << false;
        // Cut to 16 bits, 1000000 would become 16960, a count that looks valid. It has to be
        // refused as it stands.
        QTest::newRow("count beyond 16 bits") << "LabelsY" << "1000000" << "70,0 * 36,0" << false;
    }
    void loadingAnIncompleteFormat()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(bool, takenOver);

        // Written key by key because saveFormat would fill in the full set of keys.
        SettingsStore::write("Formate", "Alt", "True");
        SettingsStore::write("Fmt_Alt", key, value);
        SetupFixture f;
        QVERIFY(f.show());
        const SheetFormat before = f.doc.sheet;
        select(*f.dlg, QStringLiteral("Alt"));
        QTest::mouseClick(f.dlg->cmdLoadLBL(), Qt::LeftButton);

        QCOMPARE(f.dlg->lblFormat()->text(), format);
        // Holds for the refused counts too: the fields show the loaded format even when the sheet
        // keeps its old geometry.
        QCOMPARE(f.dlg->txtValue(0)->text(), QStringLiteral("0,0"));
        if (key == "PaperMode") {
            // Mode 2 expects 0: any value but 1 in these rows ends up as portrait.
            QCOMPARE(f.doc.sheet.PaperMode, value == "1" ? 1 : 0);
            QCOMPARE(f.dlg->chkLandscape()->isChecked(), value == "1");
        }
        if (takenOver) {
            QCOMPARE(f.doc.sheet.LabelsX, 1);
            QCOMPARE(f.doc.sheet.BTop, 0.0f);
        } else {
            QCOMPARE(f.doc.sheet.LabelsX, before.LabelsX);
            QCOMPARE(f.doc.sheet.BTop, before.BTop);
            QCOMPARE(f.doc.sheet.LabelWidth, before.LabelWidth);
            QCOMPARE(f.dlg->txtValue(key == "LabelsX" ? 4 : 5)->text(), value); // shown as loaded
        }
        QVERIFY(f.prompts.messages.isEmpty()); // loaded values are not range-checked
    }

    void deleting_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("answer"); // MsgAnswer
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        // The queued No must go unused here: the format is deleted although the answer would have
        // forbidden it.
        QTest::newRow("option off: no question") << 0 << int(MsgAnswer::No) << false << true;
        QTest::newRow("option on, answer No") << 1 << int(MsgAnswer::No) << true << false;
        QTest::newRow("option on, answer Yes") << 1 << int(MsgAnswer::Yes) << true << true;
    }
    void deleting()
    {
        QFETCH(int, option);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, removed);

        SavedFormat a, b;
        a.LabelsX = 2;
        SettingsStore::saveFormat(QStringLiteral("Alt"), a);
        // The second format shows that deleting takes away the selected one and nothing else.
        SettingsStore::saveFormat(QStringLiteral("Bleibt"), b);
        SetupFixture f;
        f.settings.Delete = option;
        f.prompts.answers = {MsgAnswer(answer)};
        QVERIFY(f.show());
        select(*f.dlg, QStringLiteral("Alt"));
        QTest::mouseClick(f.dlg->cmdDelLBL(), Qt::LeftButton);

        if (asked) {
            QCOMPARE(f.prompts.messages.size(), 1);
            const RecordingPrompts::Message m = f.prompts.messages.first();
            QCOMPARE(m.title, QStringLiteral("Achtung"));
            QCOMPARE(m.text, QStringLiteral("Definition löschen"));
            QCOMPARE(m.icon, MsgIcon::Question);
            QCOMPARE(m.buttons, MsgButtons::YesNo);
        } else {
            QVERIFY(f.prompts.messages.isEmpty());
        }
        const QStringList left = removed ? QStringList{"Bleibt"} : QStringList{"Alt", "Bleibt"};
        QCOMPARE(listed(*f.dlg), left);
        QCOMPARE(SettingsStore::formatNames(), left);
        QCOMPARE(section("Fmt_Alt").isEmpty(), removed);
        // Nine keys make a complete A4 format: four margins, two counts, two gaps and PaperMode.
        QCOMPARE(section("Fmt_Bleibt").size(), 9);
    }

    // A format whose section was removed by other means still leaves the list.
    void deletingWithTheSectionGone()
    {
        // Just the list entry is written, with no "Fmt_Halb" section to go with it.
        SettingsStore::write("Formate", "Halb", "True");
        SetupFixture f;
        f.settings.Delete = 0;
        QVERIFY(f.show());
        select(*f.dlg, QStringLiteral("Halb"));
        f.dlg->cmdDelLBL_clicked();
        QCOMPARE(f.dlg->lstFormat()->count(), 0);
        QVERIFY(SettingsStore::keys("Formate").isEmpty());
    }

    void noSelectionDoesNothing()
    {
        SettingsStore::saveFormat(QStringLiteral("Alt"), SavedFormat{});
        SetupFixture f;
        QVERIFY(f.show());
        QVERIFY(f.dlg->lstFormat()->selectedItems().isEmpty());
        // The slots are called directly because a disabled button would swallow a click, and the
        // handlers themselves have to cope with no selection.
        f.dlg->cmdLoadLBL_clicked();
        f.dlg->cmdDelLBL_clicked();
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.dlg->txtValue(4)->text(), QStringLiteral("3"));
        QCOMPARE(f.dlg->txtLBLName()->text(), QString());
        QCOMPARE(SettingsStore::formatNames(), QStringList{"Alt"});
    }
};

// The class is declared in this .cpp, so its moc code has to be included below, after the class.
QTEST_MAIN(TestSavedFormats)
#include "tst_savedformats.moc"
