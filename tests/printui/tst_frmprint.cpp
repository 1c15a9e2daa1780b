// SPDX-License-Identifier: GPL-2.0-or-later
// The print dialog and the progress window, offscreen, printing onto a recording surface.
#include "support_prompts.h"
#include "support/controls.h"
#include "print/support_printengine.h"

#include "documenthistory.h"
#include "frmprint.h"
#include "frmpstatus.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "recordingsurface.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>
#include <QAccessible>

// Works the print dialog through its widgets and through printLabels, then checks what reached a
// recording surface, the fields, the prompts and the progress window. The objects are built anew
// for each test, with the dialog joined to the label, settings, surface and prompts. EventPrompts
// is the way into a running job: the job calls processEvents, which runs onEvents, where a test
// looks at the windows or presses cancel. Expected positions come from the sheet and the borders:
// the first label lies at (5 - 3, 10 - 4) = (2, 6), a further column adds 70 and a further row 37.
class TestFrmPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this before each test function and again for each data row, so no row sees the
    // fields or recorded calls of the one before.
    void init();
    void cleanup();

    void controlsCarryNamesCaptionsAndTips();
    void progressWindowShowsItsWholeCaption();
    void limitsFollowTheSheetOnEveryActivation();
    // QtTest runs a slot ending in _data to fill the table, then calls the slot without that
    // ending once for each row.
    void startFieldsOutOfRangeBecomeOne_data();
    void startFieldsOutOfRangeBecomeOne();
    void anotherWindowDoesNotTakeTheFieldsFocus();
    void fieldsPersistWhileHidden();
    void jobShowsProgressAndDisablesStart();
    void keepOpenJobLeavesNextFreePosition_data();
    void keepOpenJobLeavesNextFreePosition();
    void cancelStopsAndDiscards_data();
    void cancelStopsAndDiscards();
    void publicEntryRunsOnlyWithTrue();
    void listingHidesDialogAndEndsOpenDocument();
    void listingAfterAnEndedDocumentBeginsAtTheTop();
    void linkedLabelChoosesRecordsAndCopies();
    void queueMediaAndItsWarning_data();
    void queueMediaAndItsWarning();
    void labelPrinterSnapsCodesToItsDots();
    void printReadsTheLabelAndKeepsAnswersAsOneStep();
    void shownValuesAreRead();

private:
    // Labels drawn so far: each begins with a blank written at its origin.
    QList<QPointF> origins() const;
    // Varies the grid alone; margins and label size stay fixed, because the expected origins are
    // worked out from them.
    void setSheet(int across, int down);

    QTemporaryDir m_store;
    LabelDocument *m_doc = nullptr;
    AppSettings m_settings;
    RecordingSurface *m_surface = nullptr;
    EventPrompts *m_prompts = nullptr;
    frmPrint *m_dlg = nullptr;
};

void TestFrmPrint::initTestCase()
{
    // Test mode and the temporary folder keep stored settings apart from those of the user running
    // the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_store.isValid());
    SettingsStore::setFolder(m_store.path());
}

void TestFrmPrint::setSheet(int across, int down)
{
    SheetFormat &f = m_doc->sheet;
    f.LabelsX = std::int16_t(across);
    f.LabelsY = std::int16_t(down);
    f.BLeft = 5;
    f.BTop = 10;
    f.LabelWidth = 70;
    f.LabelHeight = 37;
}

void TestFrmPrint::init()
{
    m_doc = new LabelDocument;
    setSheet(3, 8);
    m_settings = AppSettings();
    m_settings.BorderLeft = 3;
    m_settings.BorderTop = 4;
    m_surface = new RecordingSurface;
    m_prompts = new EventPrompts;
    m_dlg = new frmPrint(*m_doc, m_settings, *m_surface, *m_prompts);
    // The windows and the listing show just the last part of this path, Muster.LBL; the tests need
    // no such file on disk.
    m_dlg->setLabelFileSource([] { return QStringLiteral("/home/u/Etiketten/Muster.LBL"); });
}

void TestFrmPrint::cleanup()
{
    // The dialog goes first, because it was handed references to the three objects deleted after
    // it.
    delete m_dlg;
    delete m_prompts;
    delete m_surface;
    delete m_doc;
}

// Counts each "Print" call as a label, which holds while the label has no text of its own and no
// listing was recorded. Tests with text objects or listings look at the calls in another way.
QList<QPointF> TestFrmPrint::origins() const
{
    QList<QPointF> out;
    for (const RecordingSurface::Call &c : m_surface->callsOf(QStringLiteral("Print")))
        out << QPointF(c.args.at(0), c.args.at(1));
    return out;
}

// "Label werden gedruckt..." in full: the window is as wide as its caption in the
// desktop's title font, bold and a little larger, beside icon and buttons.
void TestFrmPrint::progressWindowShowsItsWholeCaption()
{
    frmPStatus &st = m_dlg->statusWindow();
    st.show();
    QVERIFY(QTest::qWaitForWindowExposed(&st));
    // Qt keeps the desktop's title bar font under this class name, so the width is measured with
    // the font of the running desktop instead of a fixed one.
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    const int caption = QFontMetrics(f).horizontalAdvance(QStringLiteral("Label werden gedruckt..."));
    // Six line heights are the room for icon and buttons: with text 20 px high and a caption of
    // 200 px the window must be at least 320 px wide.
    QVERIFY2(st.width() >= caption + 6 * QFontMetrics(f).height(),
             qPrintable(QStringLiteral("%1 px for a caption of %2 px").arg(st.width()).arg(caption)));
    st.hide();
}

void TestFrmPrint::controlsCarryNamesCaptionsAndTips()
{
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Label drucken"));
    QCOMPARE(m_dlg->statusWindow().windowTitle(), QStringLiteral("Label werden gedruckt..."));
    // The mask holds four flags and the negation demands that none is set, so a single title bar
    // button is enough to fail.
    QVERIFY(!(m_dlg->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                      | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));

    const struct { const char *name, *text, *tip; } buttons[] = {
        {"cmdPrint", "&start", "Labeldruck starten"},
        {"cmdObjLst", "Objekt&liste", "Liste der Labelobjekte drucken"},
        {"cmdEnd", "&zurück", ""},
    };
    for (const auto &b : buttons) {
        auto *w = m_dlg->findChild<QPushButton *>(QLatin1String(b.name));
        QVERIFY2(w, b.name);
        QCOMPARE(w->text(), QString::fromUtf8(b.text));
        QCOMPARE(w->toolTip(), QString::fromUtf8(b.tip));
        QVERIFY(!w->icon().isNull());
        // The ampersand marks the shortcut letter and must not be read aloud: "Objekt&liste" is
        // named "Objektliste".
        QCOMPARE(w->accessibleName(), QString::fromUtf8(b.text).remove(QLatin1Char('&')));
    }
    const struct { const char *name, *caption; } fields[] = {
        {"txtSum", "Anzahl zu druckender Label"},
        {"txtXStart", "Start Druck in Spalte"},
        {"txtYStart", "Start Druck in Reihe"},
    };
    for (const auto &f : fields) {
        auto *w = m_dlg->findChild<NumberField *>(QLatin1String(f.name));
        QVERIFY2(w, f.name);
        QCOMPARE(w->value(), 1);
        QCOMPARE(w->accessibleName(), QString::fromUtf8(f.caption));
    }
    QCOMPARE(control<QCheckBox>(m_dlg, "chkPrintBorder")->text(), QStringLiteral("Label-Ränder drucken"));
    QCOMPARE(control<QCheckBox>(m_dlg, "chkNoEndDoc")->text(), QStringLiteral("Druck nicht beenden"));
    QVERIFY(!control<QCheckBox>(m_dlg, "chkPrintBorder")->isChecked() && !control<QCheckBox>(m_dlg, "chkNoEndDoc")->isChecked());
    // As the default button it is pressed by Enter anywhere in the progress window; the "Enter"
    // row of the cancel test depends on this.
    QVERIFY(control<QPushButton>(&m_dlg->statusWindow(), "cmdCancel")->isDefault());

    // The bundled button pictures are compiled in and decode.
    for (const char *file :
         {"icons/start.svg", "icons/objektliste.svg", "icons/vorschau.svg", "icons/zurueck.svg", "vellora.svg"}) {
        // A renderer is invalid both when the resource is absent and when its picture cannot be
        // parsed, so one check covers both.
        QSvgRenderer svg(QStringLiteral(":/labelui/") + QLatin1String(file));
        QVERIFY2(svg.isValid(), file);
    }
    QCOMPARE(control<QPushButton>(&m_dlg->statusWindow(), "cmdCancel")->text(), QStringLiteral("Druck abbrechen"));
}

void TestFrmPrint::limitsFollowTheSheetOnEveryActivation()
{
    // Each opening takes the limits from the sheet as it is at that moment, so a sheet changed
    // while the dialog was hidden counts from the next opening.
    m_dlg->showNonBlocking();
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->maximum(), 3);
    QCOMPARE(control<NumberField>(m_dlg, "txtYStart")->maximum(), 8);
    QCOMPARE(control<QLabel>(m_dlg, "lblPName")->text(), QStringLiteral("Recorder"));
    QCOMPARE(control<QLabel>(m_dlg, "lblPFormat")->text(), QStringLiteral("- Hochformat -"));
    control<NumberField>(m_dlg, "txtXStart")->setValue(3);
    control<QPushButton>(m_dlg, "cmdEnd")->click();
    QVERIFY(!m_dlg->isVisible());

    // Fewer labels across, landscape: the next opening lowers the limit but keeps the value.
    setSheet(2, 8);
    m_doc->sheet.setPaperMode(1);
    m_dlg->showNonBlocking();
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->maximum(), 2);
    // Lowering the maximum does not clamp: 3 stays although just 2 columns are left, and it is the
    // job that has to cope with it.
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 3);
    QCOMPARE(control<QLabel>(m_dlg, "lblPFormat")->text(), QStringLiteral("- Querformat -"));

    // Started so, the job begins at column 1 of the next row: X = 5 - 3, Y = 37 + 10 - 4.
    m_dlg->printLabels(true);
    QCOMPARE(origins(), (QList<QPointF>{{2, 43}}));
}

void TestFrmPrint::startFieldsOutOfRangeBecomeOne_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    // The limits behind these rows are the 3 columns and 8 rows set by init. A value at the limit
    // stays; 0, an empty field or one above the limit becomes 1 and not the nearest allowed
    // number.
    QTest::newRow("column 0") << "txtXStart" << "0" << 1;
    QTest::newRow("column above LabelsX") << "txtXStart" << "4" << 1;
    QTest::newRow("column at LabelsX") << "txtXStart" << "3" << 3;
    QTest::newRow("column emptied") << "txtXStart" << "" << 1;
    QTest::newRow("row 0") << "txtYStart" << "0" << 1;
    QTest::newRow("row above LabelsY") << "txtYStart" << "9" << 1;
    QTest::newRow("row at LabelsY") << "txtYStart" << "8" << 8;
    QTest::newRow("count 0") << "txtSum" << "0" << 1;
    QTest::newRow("count 9999") << "txtSum" << "9999" << 9999;
}

void TestFrmPrint::startFieldsOutOfRangeBecomeOne()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    m_dlg->showNonBlocking();
    // A widget gets the keyboard focus only in an active window, so without this wait the focus
    // check below could fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg));

    auto *w = m_dlg->findChild<NumberField *>(field);
    w->setFocus();
    QVERIFY(w->hasFocus());
    w->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
    // The extra 7 tests the length limit. After "9999" it is the fifth digit and does not arrive;
    // after a shorter entry it does and is taken back below, so "4" becomes "47" and then "4"
    // again.
    QTest::keyClicks(w, typed + QStringLiteral("7")); // the fifth digit is refused
    if (typed.size() < 4)
        QTest::keyClick(w, Qt::Key_Backspace);
    // The text is still as typed here, even "0" or nothing: the field does not correct while the
    // user is typing.
    QCOMPARE(w->text(), typed.size() < 4 ? typed : typed.left(4));
    // Moving the focus to another control of the same window triggers the correction, so the value
    // is read only after this line.
    control<QCheckBox>(m_dlg, "chkPrintBorder")->setFocus(); // leaving the field
    QCOMPARE(w->value(), expected);
}

void TestFrmPrint::anotherWindowDoesNotTakeTheFieldsFocus()
{
    m_dlg->showNonBlocking();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg));
    control<NumberField>(m_dlg, "txtXStart")->setFocus();
    // 9 is above the 3 columns, so a correction at the wrong moment would show as 1.
    control<NumberField>(m_dlg, "txtXStart")->setText(QStringLiteral("9"));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Losing the focus because another window became active must not correct the entry, or a user
    // who looks something up elsewhere would find the number changed.
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 9);

    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg));
    QVERIFY(control<NumberField>(m_dlg, "txtXStart")->hasFocus());
    // Now the focus moves inside the dialog, which does count as leaving the field, and the 9
    // becomes 1.
    control<NumberField>(m_dlg, "txtYStart")->setFocus();
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 1);
}

void TestFrmPrint::fieldsPersistWhileHidden()
{
    m_dlg->showNonBlocking();
    control<NumberField>(m_dlg, "txtSum")->setValue(12);
    // Column 2 and row 5 lie inside the 3 by 8 sheet, so reopening has no reason to correct them.
    control<NumberField>(m_dlg, "txtXStart")->setValue(2);
    control<NumberField>(m_dlg, "txtYStart")->setValue(5);
    control<QCheckBox>(m_dlg, "chkPrintBorder")->setChecked(true);
    control<QCheckBox>(m_dlg, "chkNoEndDoc")->setChecked(true);
    // The guarded pointer turns null if the dialog is destroyed, which tells hiding from closing
    // with deletion.
    QPointer<frmPrint> guard(m_dlg);
    control<QPushButton>(m_dlg, "cmdEnd")->click();
    // One turn of the event loop lets a deletion that was merely scheduled take place before the
    // guard is checked.
    QTest::qWait(0);
    QVERIFY(guard && !m_dlg->isVisible());
    m_dlg->showNonBlocking();
    QCOMPARE(control<NumberField>(m_dlg, "txtSum")->value(), 12);
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 2);
    QCOMPARE(control<NumberField>(m_dlg, "txtYStart")->value(), 5);
    QVERIFY(control<QCheckBox>(m_dlg, "chkPrintBorder")->isChecked() && control<QCheckBox>(m_dlg, "chkNoEndDoc")->isChecked());
}

void TestFrmPrint::jobShowsProgressAndDisablesStart()
{
    m_dlg->showNonBlocking();
    control<NumberField>(m_dlg, "txtSum")->setValue(3);
    control<QCheckBox>(m_dlg, "chkPrintBorder")->setChecked(true);
    frmPStatus &st = m_dlg->statusWindow();
    st.setCancelMark(QStringLiteral("alt")); // a mark left over is emptied by the start

    // Holds copies of what the windows show at each processEvents call, because the job changes or
    // empties them before the checks run.
    struct Seen { bool startEnabled, statusVisible; QString info, file, printer; int value, max; };
    QList<Seen> seen;
    // Starts as true so that the test also fails if the hook never reaches its third call.
    bool nestedPrinted = true;
    m_prompts->onEvents = [&](int n) {
        seen << Seen{control<QPushButton>(m_dlg, "cmdPrint")->isEnabled(), st.isVisible(), control<QLabel>(m_dlg, "lblInfo")->text(),
                     control<QLabel>(&st, "lblLabel")->text(), control<QLabel>(&st, "lblPrinter")->text(), control<QProgressBar>(&st, "met1")->value(), control<QProgressBar>(&st, "met1")->maximum()};
        // The third call lies between two labels, when a job is certainly running. A listing
        // started here would add "Print" calls, which the count of three origins further down
        // would reveal.
        if (n == 3) {
            // Neither a second job nor the listing may start inside a running job.
            nestedPrinted = m_dlg->printLabels(true).printed;
            control<QPushButton>(m_dlg, "cmdObjLst")->click();
        }
    };
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QVERIFY(!nestedPrinted);

    // The first entry is taken before the job, the second before label 1, the third after it; the
    // last one belongs to the end of the job.
    QVERIFY(seen.size() >= 4);
    const Seen &first = seen.at(1); // inside the job, before the first label
    // This reference points into the list and is void once the list is cleared for the second job
    // below.
    QVERIFY(!first.startEnabled);
    QVERIFY(first.statusVisible);
    QCOMPARE(first.info, QStringLiteral("drucke Label: 1 von: 3"));
    QCOMPARE(first.file, QStringLiteral("Muster.LBL"));
    QCOMPARE(first.printer, QStringLiteral("Recorder"));
    QCOMPARE(first.max, 3);
    QCOMPARE(first.value, 0);
    // The bar counts finished labels: 0 before the first label, 1 before the second and 3 of 3 at
    // the end.
    QCOMPARE(seen.at(2).value, 1);
    QCOMPARE(seen.last().info, QStringLiteral("bitte warten ..."));

    QVERIFY(control<QPushButton>(m_dlg, "cmdPrint")->isEnabled());
    QVERIFY(!st.isVisible());
    QVERIFY(control<QLabel>(m_dlg, "lblInfo")->text().isEmpty());
    QCOMPARE(control<QProgressBar>(&st, "met1")->value(), 3);
    // The mark "alt" set before the start would show here, had the start button not emptied it.
    QVERIFY(!st.cancelled());
    QCOMPARE(origins().size(), 3);
    QCOMPARE(m_surface->callsOf(QStringLiteral("Box")).size(), 3); // the outlines
    QCOMPARE(m_surface->docsEnded, 1);
    QVERIFY(m_dlg->isVisible());

    // A label never saved shows "*.LBL".
    m_dlg->setLabelFileSource({});
    // Counting from 0 again lets the hook try its nested job and listing in this run as well.
    m_prompts->events = 0;
    seen.clear();
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QCOMPARE(seen.at(1).file, QStringLiteral("*.LBL"));
}

void TestFrmPrint::keepOpenJobLeavesNextFreePosition_data()
{
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // The job fills (2,8) and (3,8), then (1,1) and (2,1) of the next sheet. Kept open, the next
    // free place is (3,1); an ended document has no sheet to go on with, so the fields return to
    // (1,1).
    QTest::newRow("kept open") << true << 3 << 1;
    QTest::newRow("ended") << false << 1 << 1;
}

void TestFrmPrint::keepOpenJobLeavesNextFreePosition()
{
    QFETCH(bool, keepOpen);
    QFETCH(int, column);
    QFETCH(int, row);
    // 3 by 8, from column 2 of row 8, four labels: two on this sheet, two on the next.
    m_dlg->showNonBlocking();
    control<NumberField>(m_dlg, "txtSum")->setValue(4);
    control<NumberField>(m_dlg, "txtXStart")->setValue(2);
    control<NumberField>(m_dlg, "txtYStart")->setValue(8);
    control<QCheckBox>(m_dlg, "chkNoEndDoc")->setChecked(keepOpen);
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    // Hiding and reopening before the fields are read shows that the position outlives the
    // dialog's closing.
    control<QPushButton>(m_dlg, "cmdEnd")->click();

    // One page change in both rows; the last page of an ended document shows up in docsEnded
    // instead.
    QCOMPARE(m_surface->pagesEnded, 1);
    QCOMPARE(m_surface->documentOpen(), keepOpen);
    QCOMPARE(m_surface->docsEnded, keepOpen ? 0 : 1);
    m_dlg->showNonBlocking();
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), column);
    QCOMPARE(control<NumberField>(m_dlg, "txtYStart")->value(), row);

    // The next job continues there.
    m_surface->calls.clear();
    control<NumberField>(m_dlg, "txtSum")->setValue(1);
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    // Kept open, column 3 gives x = 2 * 70 + 5 - 3 = 142 and y = 6; ended, column 1 gives (2, 6).
    const double x = (column - 1) * 70 + 5 - 3, y = (row - 1) * 37 + 10 - 4;
    QCOMPARE(origins(), (QList<QPointF>{{x, y}}));
}

void TestFrmPrint::cancelStopsAndDiscards_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("button") << false;
    QTest::newRow("Enter") << true;
}

void TestFrmPrint::cancelStopsAndDiscards()
{
    QFETCH(bool, byEnter);
    // On 2 by 2 places the first job takes (1,1) and (2,1), leaving the fields at (1,2) for the
    // job that is cancelled.
    setSheet(2, 2);
    m_dlg->showNonBlocking();
    control<QCheckBox>(m_dlg, "chkNoEndDoc")->setChecked(true);
    control<NumberField>(m_dlg, "txtSum")->setValue(2);
    control<QPushButton>(m_dlg, "cmdPrint")->click(); // an earlier job left its document open
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 1);
    QCOMPARE(control<NumberField>(m_dlg, "txtYStart")->value(), 2);

    frmPStatus &st = m_dlg->statusWindow();
    control<NumberField>(m_dlg, "txtSum")->setValue(5);
    // The first job has counted up already, so the count must start again for the hook to meet
    // label 2 of this job.
    m_prompts->events = 0;
    m_prompts->onEvents = [&](int n) {
        if (n != 3) // 1: before the job, 2: label 1, 3: label 2
            return;
        // Enter goes to the window and not to the button, so that row passes only through the
        // default button.
        if (byEnter)
            QTest::keyClick(&st, Qt::Key_Return);
        else
            QTest::mouseClick(control<QPushButton>(&st, "cmdCancel"), Qt::LeftButton);
    };
    control<QPushButton>(m_dlg, "cmdPrint")->click();

    // The mark is still there after the job, and a caller can read from it why the job stopped.
    QCOMPARE(st.cancelMark(), QStringLiteral("abbrechen"));
    QCOMPARE(origins().size(), 3); // two of the first job, one of this one
    // Killing drops the whole open document, with the two labels of the earlier job; the recorder
    // still lists their calls, which is why three origins are counted.
    QCOMPARE(m_surface->docsKilled, 1);
    QCOMPARE(m_surface->callsOf(QStringLiteral("EndDoc")).size(), 0);
    // The fields hold the label that was not drawn.
    QCOMPARE(control<NumberField>(m_dlg, "txtXStart")->value(), 2);
    QCOMPARE(control<NumberField>(m_dlg, "txtYStart")->value(), 2);
    QVERIFY(!st.isVisible());
    QVERIFY(control<QPushButton>(m_dlg, "cmdPrint")->isEnabled());
}

void TestFrmPrint::publicEntryRunsOnlyWithTrue()
{
    // The batch printer: its own progress window, the dialog never shown.
    frmPStatus status;
    // The progress window is declared before the dialog and so outlives it, as the dialog was
    // given its address.
    frmPrint dlg(*m_doc, m_settings, *m_surface, *m_prompts, nullptr, &status);
    // Set after the dialog was built and without showing it, so the job itself has to read the
    // sheet.
    setSheet(2, 2);
    control<QCheckBox>(&dlg, "chkNoEndDoc")->setChecked(true);
    control<NumberField>(&dlg, "txtSum")->setValue(2);
    // The caller sets the range for both jobs together. A job must add to this bar and not reset
    // it, so two jobs of two labels end at 4.
    control<QProgressBar>(&status, "met1")->setRange(0, 4);
    control<QProgressBar>(&status, "met1")->setValue(0);

    // With false the call returns before it touches the surface, and the result says that nothing
    // was printed.
    const PrintJobResult none = dlg.printLabels(false);
    QVERIFY(!none.printed);
    QVERIFY(m_surface->calls.isEmpty());

    QVERIFY(dlg.printLabels(true).printed);
    QVERIFY(dlg.printLabels(true).printed);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!status.isVisible());
    // Two jobs fill one 2 by 2 sheet.
    QCOMPARE(origins(), (QList<QPointF>{{2, 6}, {72, 6}, {2, 43}, {72, 43}}));
    // The fourth label fills the sheet, so its page is ended and the fields are back at (1,1),
    // while the document stays open for a further job.
    QCOMPARE(m_surface->pagesEnded, 1);
    QVERIFY(m_surface->documentOpen());
    QCOMPARE(control<QProgressBar>(&status, "met1")->value(), 4);
    QCOMPARE(control<NumberField>(&dlg, "txtXStart")->value(), 1);
    QCOMPARE(control<NumberField>(&dlg, "txtYStart")->value(), 1);

    // The batch cancels through its window's mark.
    status.setCancelMark(QStringLiteral("abbrechen"));
    // Called this way, the job keeps a mark set beforehand and stops on it, unlike a start by the
    // button, which empties the mark first.
    const PrintJobResult cancelled = dlg.printLabels(true);
    QVERIFY(cancelled.cancelled);
    QCOMPARE(m_surface->docsKilled, 1);
}

void TestFrmPrint::listingHidesDialogAndEndsOpenDocument()
{
    m_dlg->showNonBlocking();
    control<QCheckBox>(m_dlg, "chkNoEndDoc")->setChecked(true);
    // Prints one label and leaves the document open, so the listing finds a page already begun.
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QVERIFY(m_surface->documentOpen());
    const int pageOfLabel = m_surface->calls.last().page;

    bool hiddenWhilePrinting = false;
    m_prompts->waitCursor.clear();
    // The dialog's visibility has to be noted from inside the listing, because afterwards one
    // could not tell when it was hidden.
    m_prompts->onEvents = [&](int) { hiddenWhilePrinting = !m_dlg->isVisible(); };
    control<QPushButton>(m_dlg, "cmdObjLst")->click();

    QVERIFY(hiddenWhilePrinting);
    QVERIFY(!m_dlg->isVisible());
    // Exactly one on and one off, in this order; a missing off would leave the user with the wait
    // cursor.
    QCOMPARE(m_prompts->waitCursor, (QList<bool>{true, false}));
    QVERIFY(!m_surface->documentOpen());
    QCOMPARE(m_surface->docsEnded, 1);
    QCOMPARE(m_surface->docsKilled, 0);
    const auto prints = m_surface->callsOf(QStringLiteral("Print"));
    QVERIFY(prints.size() > 10);
    // Index 0 is the blank of the label printed before, so the heading is the second "Print" of
    // the listing.
    QCOMPARE(prints.at(2).text, QStringLiteral("Labeldefinition des Label: Muster.LBL"));
    // The listing goes on upon the label's page, and the document is then ended once and not
    // discarded.
    QCOMPARE(prints.at(2).page, pageOfLabel);
    QVERIFY(m_prompts->messages.isEmpty());

    // A printer that refuses the document is reported.
    m_surface->endDocResult = false;
    // click() also works on a button of a hidden dialog, so the listing can run again without
    // opening it.
    control<QPushButton>(m_dlg, "cmdObjLst")->click();
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages.first().title, QStringLiteral("Fehler beim Druck"));
}

void TestFrmPrint::listingAfterAnEndedDocumentBeginsAtTheTop()
{
    // A job that ends its document, then two listings: each starts a fresh page
    // at the top, not where the labels or the previous listing stopped.
    m_doc->sheet.LabelsY = 2;
    m_dlg->showNonBlocking();
    control<NumberField>(m_dlg, "txtSum")->setValue(2);
    control<NumberField>(m_dlg, "txtYStart")->setValue(2);
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QVERIFY(!m_surface->documentOpen());
    // Makes sure that the job left the surface's position far down; otherwise a listing starting
    // at 0 would prove nothing.
    QVERIFY(m_surface->CurrentY > 40);

    // The first round follows the label job, the second follows a listing, so both kinds of
    // leftover position are covered.
    for (int run = 0; run < 2; ++run) {
        m_surface->calls.clear();
        control<QPushButton>(m_dlg, "cmdObjLst")->click();
        const auto prints = m_surface->callsOf(QStringLiteral("Print"));
        QVERIFY(prints.size() > 10);
        // The calls were cleared, so index 0 is the listing's own first output: top of page 0,
        // with no page change to get there.
        QCOMPARE(prints.at(0).args.at(1), 0.0);
        QCOMPARE(prints.at(0).page, 0);
        QVERIFY(m_surface->callsOf(QStringLiteral("NewPage")).isEmpty());
    }
}

void TestFrmPrint::linkedLabelChoosesRecordsAndCopies()
{
    auto *records = control<QLineEdit>(m_dlg, "txtRecords");
    auto *chk = control<QCheckBox>(m_dlg, "chkCopiesField");
    auto *cmb = control<QComboBox>(m_dlg, "cmbCopiesField");
    auto *line = control<QLabel>(m_dlg, "lblRecordCount");
    m_dlg->show();
    QVERIFY(!records->isVisible()); // a label without a table has no records to choose

    // Four records whose Menge values 2, 0, 1 and 3 serve as copies later; the 0 is there to show
    // a record that prints nothing.
    pe::FakeTable table(QStringLiteral("Lager"), {"Nr", "Menge"}, {{1, 2}, {2, 0}, {3, 1}, {4, 3}});
    pe::linkToFake(*m_doc, QStringLiteral("Lager"));
    m_doc->setFieldNames({"Nr", "Menge"});
    m_doc->add(pe::text(TextDatabase, "Nr"));
    // The dialog looks at the label's table when it is shown, so it has to be hidden and shown
    // again to notice the link.
    m_dlg->hide();
    m_dlg->show();
    QVERIFY(records->isVisible());
    QCOMPARE(records->accessibleName(), QStringLiteral("Datensätze"));
    QCOMPARE(chk->text(), QStringLiteral("Anzahl aus Feld"));
    QVERIFY(!cmb->isEnabled());
    QCOMPARE(line->text(), QStringLiteral("4 Label aus 4 von 4 Datensätzen"));

    records->setFocus();
    QTest::keyClicks(records, "2-9");
    // Return takes the typed range over into the label's print choice without the focus leaving
    // the field.
    QTest::keyClick(records, Qt::Key_Return);
    QCOMPARE(m_doc->printChoice().Records, QStringLiteral("2-9"));
    // Of 2 to 9 the table has records 2, 3 and 4, which makes three labels at one copy each; the
    // numbers above 4 are dropped with a notice.
    QCOMPARE(line->text(), QStringLiteral("3 Label aus 3 von 4 Datensätzen; Nummern über 4 entfallen"));
    chk->setChecked(true);
    cmb->setCurrentIndex(cmb->findText("Menge"));
    QCOMPARE(m_doc->printChoice().CopiesField, QStringLiteral("Menge"));
    // Records 2, 3 and 4 now give 0 + 1 + 3 = 4 labels, still counted as coming from 3 records.
    QCOMPARE(line->text(), QStringLiteral("4 Label aus 3 von 4 Datensätzen; Nummern über 4 entfallen"));

    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QCOMPARE(pe::events(*m_surface).size(), 5); // four labels and the end of the document
    // Record 2 with 0 copies is left out, record 3 appears once and record 4 three times in a row.
    QCOMPARE(pe::printed(*m_surface), (QStringList{"3", "4", "4", "4"}));
    QCOMPARE(m_prompts->messages.size(), 1); // the note on the numbers past the end
    QVERIFY(m_prompts->messages[0].text.contains("Gedruckt: 4 Label"));

    // A range that does not read is refused before anything prints.
    m_prompts->messages.clear();
    m_surface->calls.clear();
    records->selectAll();
    // No Return follows this entry, and still the start refuses it and the count line shows the
    // reason.
    QTest::keyClicks(records, "7-5");
    control<QPushButton>(m_dlg, "cmdPrint")->click();
    QVERIFY(m_surface->calls.isEmpty());
    QVERIFY(!m_dlg->statusWindow().isVisible());
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Achtung"));
    QVERIFY(m_prompts->messages[0].text.contains("rückwärts"));
    QVERIFY(line->text().contains("rückwärts"));

    // Another label shows its own choice.
    m_doc->setPrintChoice({QStringLiteral("1"), QString()});
    m_dlg->hide();
    m_dlg->show();
    // Showing the dialog replaces the fields with the label's stored choice, so the refused "7-5"
    // does not stay; without a copies field the box is unticked.
    QCOMPARE(records->text(), QStringLiteral("1"));
    QVERIFY(!chk->isChecked());
    QCOMPARE(line->text(), QStringLiteral("1 Label aus 1 von 4 Datensätzen"));
}

namespace {
// The label flag decides about the warning: it is given for label printers, where larger paper is
// cut off, and not for office printers.
QueueMedia fakeMedia(const char *name, double w, double h, int dpi, bool label)
{
    QueueMedia m;
    m.name = QString::fromLatin1(name);
    m.sizeMm = QSizeF(w, h);
    m.dpi = dpi;
    m.label = label;
    return m;
}
} // namespace

// The chosen queue's media under the printer's name, and a warning in the dialog
// itself, readable by a screen reader, when the page is larger than a label printer's media.
void TestFrmPrint::queueMediaAndItsWarning_data()
{
    QTest::addColumn<QueueMedia>("media");
    QTest::addColumn<QString>("paper"); // "roll W H LEFT TOP", "A4", "A4 landscape"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    // Sizes are compared side by side in millimetres, so a label of exactly 101.6 x 152.4 fits and
    // gives no warning.
    const QueueMedia label = fakeMedia("w288h432", 101.6, 152.4, 203, true);
    const QString labelText = QStringLiteral("Medium des Druckers: 101,6 x 152,4 mm (w288h432), 203 dpi");
    QTest::newRow("roll label of the media's size") << label << "roll 101.6 152.4 0 0" << labelText << "";
    QTest::newRow("roll label longer than the media")
        << label << "roll 100 160 0 0" << labelText
        << "Das Label (100,0 x 160,0 mm) ist größer als das Medium des Druckers (101,6 x 152,4 mm): was darüber "
           "hinausgeht, wird nicht gedruckt.";
    // The page of a roll is the label with its margins.
    QTest::newRow("roll label with margins")
        << label << "roll 100 150 5 10" << labelText
        << "Das Label mit seinen Rändern (105,0 x 160,0 mm) ist größer als das Medium des Druckers (101,6 x 152,4 "
           "mm): was darüber hinausgeht, wird nicht gedruckt.";
    QTest::newRow("sheet on a label printer")
        << label << "A4" << labelText
        << "Der Bogen (210,0 x 297,0 mm) ist größer als das Medium des Druckers (101,6 x 152,4 mm): was darüber "
           "hinausgeht, wird nicht gedruckt.";
    // Wider than high: a label printer does not turn it.
    QTest::newRow("roll label across the media")
        << fakeMedia("w432h288", 152.4, 101.6, 300, true) << "roll 100 150 0 0"
        << "Medium des Druckers: 152,4 x 101,6 mm (w432h288), 300 dpi"
        << "Das Label (100,0 x 150,0 mm) ist größer als das Medium des Druckers (152,4 x 101,6 mm): was darüber "
           "hinausgeht, wird nicht gedruckt.";
    // An office printer takes each paper on its own media of that size.
    QTest::newRow("sheet on an office printer")
        << fakeMedia("iso_a4_210x297mm", 210, 297, 600, false) << "A4 landscape"
        << "Medium des Druckers: 210,0 x 297,0 mm (iso_a4_210x297mm), 600 dpi" << "";
    // Without a queue the media is left at its defaults, and both lines stay empty and hidden.
    QTest::newRow("PDF") << QueueMedia{} << "roll 100 150 0 0" << "" << "";
}

void TestFrmPrint::queueMediaAndItsWarning()
{
    QFETCH(QueueMedia, media);
    QFETCH(QString, paper);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    // The expected texts have a decimal comma, as in "101,6 x 152,4 mm", so the default locale has
    // to be German while the dialog builds them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList p = paper.split(QLatin1Char(' '));
    // "A4" alone matches neither branch and keeps the sheet from init; the second word of "A4
    // landscape" turns it.
    if (p[0] == u"roll") {
        SheetFormat &sh = m_doc->sheet;
        sh.BLeft = p[3].toFloat();
        sh.BTop = p[4].toFloat();
        // With no right or bottom margin the page is label plus left and top margin: 100 + 5 by
        // 150 + 10 gives the 105,0 x 160,0 mm of the margin row.
        sh.BRight = sh.BBottom = 0;
        sh.setRollLabel(p[1].toFloat(), p[2].toFloat());
    }
    else if (p.size() > 1)
        m_doc->sheet.setPaperMode(1);
    // Counts the questions to the media source, since asking a real printing system on each return
    // to the dialog could be slow.
    int asked = 0;
    m_dlg->setMediaSource([&] {
        ++asked;
        return media;
    });
    m_dlg->showNonBlocking();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg));
    auto *lblMedia = control<QLabel>(m_dlg, "lblMedia");
    auto *lblWarning = control<QLabel>(m_dlg, "lblMediaWarning");
    QCOMPARE(lblMedia->isVisible(), !shown.isEmpty());
    QCOMPARE(lblMedia->text(), shown);
    // Read as shown, with the caption as the description.
    QCOMPARE(QAccessible::queryAccessibleInterface(lblMedia)->text(QAccessible::Name), shown);
    QCOMPARE(lblMedia->accessibleDescription(), QStringLiteral("Medium des Druckers"));
    QCOMPARE(lblWarning->isVisible(), !warning.isEmpty());
    QCOMPARE(lblWarning->text(), warning);
    QCOMPARE(QAccessible::queryAccessibleInterface(lblWarning)->text(QAccessible::Name), warning);
    QCOMPARE(lblWarning->accessibleDescription(), QStringLiteral("Warnung"));
    // A long warning wraps over several lines, and its rectangle must still lie inside the window,
    // which cannot grow with it.
    if (!warning.isEmpty()) // whole inside the fixed-size dialog
        QVERIFY(m_dlg->rect().contains(lblWarning->geometry()));
    // Coming back to the dialog asks the printing system only when the printer is another.
    const int before = asked;
    // Called directly to stand for a return to the dialog; the printer is the same, so the count
    // must not move.
    m_dlg->form_activated();
    QCOMPARE(asked, before);
    QLocale::setDefault(QLocale::c());
}

// A roll label on a label printer: every bar of a code begins on a whole dot of the printer.
void TestFrmPrint::labelPrinterSnapsCodesToItsDots()
{
    m_doc->sheet.setRollLabel(80, 40);
    BarcodeObject code;
    // At 203 dpi, 3.3 mm are 3.3 / 25.4 * 203 = 26.4 dots, so the bars would miss the dot grid
    // unless the job moved them.
    code.Left = 3.3f;
    code.Top = 5;
    code.Width = 61.7f;
    code.Height = 20;
    code.Caption = QStringLiteral("VELLORA-4711");
    m_doc->add(code);
    m_dlg->setMediaSource([] { return fakeMedia("w288h144", 101.6, 50.8, 203, true); });
    // The dialog is never shown here, so the job must take the printer's resolution from the media
    // source by itself.
    m_dlg->printLabels(true);
    const QList<RecordingSurface::Call> bars = m_surface->callsOf(QStringLiteral("FilledBox"));
    // Guards the loop below, which would pass without checking anything if no bars were drawn.
    QVERIFY(bars.size() > 10);
    // One dot is 25.4 / 203, about 0.125 mm. Both x values of a bar must be whole multiples of it,
    // up to a millionth of a dot for rounding, which keeps bars and gaps whole dots wide.
    const double dot = 25.4 / 203;
    for (const RecordingSurface::Call &b : bars)
        for (double x : {b.args[0], b.args[2]})
            QVERIFY2(std::abs(x / dot - std::round(x / dot)) < 1e-6, qPrintable(QString::number(x)));
}

// The job only reads the label (its file's bytes stay the same); what the label
// keeps, the last answers as captions, comes back through the designer's editor
// as one step that undo takes back whole.
void TestFrmPrint::printReadsTheLabelAndKeepsAnswersAsOneStep()
{
    m_doc->add(pe::text(TextVariable, QStringLiteral("Vorgabe")));
    BarcodeObject code;
    code.Kind = QString::number(TextVariable);
    code.Caption = QStringLiteral("100");
    m_doc->add(code);
    // Two labels with two questions each, text before code, use up the answers in this order.
    m_prompts->inputAnswers = {QStringLiteral("Erste"), QStringLiteral("4711"), QStringLiteral("Zweite"),
                               QStringLiteral("4712")};
    QTemporaryDir dir;
    // Writes the label as a file and returns its bytes, so two states can be compared exactly. If
    // writing fails, the error text takes the place of the bytes and appears in the failed
    // comparison.
    const auto saved = [&] {
        const QString path = dir.filePath(QStringLiteral("x.LBL"));
        QString error;
        if (!writeLabelFile(*m_doc, path, &error))
            return QByteArray("not written: ") + error.toUtf8();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = saved();
    // Created after the objects were added, so the history starts empty and the answers are its
    // only possible step.
    DocumentHistory history(*m_doc);
    int steps = 0;
    QByteArray afterJob;
    m_dlg->setAnswersEditor([&](const PrintAnswers &answers) {
        ++steps;
        // Taken before the answers are applied; after the edit the bytes would differ and no
        // longer show that the job left the label alone.
        afterJob = saved();
        history.edit(QStringLiteral("Drucken"), [&] { applyPrintAnswers(*m_doc, answers); });
    });
    control<NumberField>(m_dlg, "txtSum")->setValue(2);
    QVERIFY(m_dlg->printLabels(true).printed);

    QCOMPARE(steps, 1);
    QCOMPARE(afterJob, before);
    QCOMPARE(m_prompts->inputs.size(), 4);
    // The second label is offered the first one's answer although the label itself is unchanged,
    // so the job carries the answers along on its own.
    QCOMPARE(m_prompts->inputs[2].preset, QStringLiteral("Erste")); // the next label's preset
    // Just the last answers are kept; "Erste" and "4711" of the first label are gone. The first
    // object added stands at index 1.
    QCOMPARE(m_doc->lbl_Text[1].Caption, QStringLiteral("Zweite"));
    QCOMPARE(m_doc->lbl_Code[1].Caption, QStringLiteral("4712"));
    QCOMPARE(history.undoText(), QStringLiteral("Drucken"));
    history.undo();
    // Nothing is left after one undo, so both captions were changed in a single step.
    QVERIFY(!history.canUndo());
    QCOMPARE(saved(), before);
}

void TestFrmPrint::shownValuesAreRead()
{
    // A screen reader hears the printer, paper, record count and status
    // themselves, with the caption as the description.
    pe::FakeTable table(QStringLiteral("Lager"), {"Nr"}, {{1}, {2}});
    pe::linkToFake(*m_doc, QStringLiteral("Lager"));
    m_doc->setFieldNames({"Nr"});
    m_doc->add(pe::text(TextDatabase, "Nr"));
    m_dlg->show();
    // The status line is empty outside a job, so a text is put in through the interface by which a
    // job reports; the loop below needs every label filled.
    static_cast<PrintJobObserver *>(m_dlg)->statusText(QStringLiteral("Label 1 von 2"));
    const QList<std::pair<const char *, QString>> values{
        {"lblPName", "Drucker"}, {"lblPFormat", "Papierformat"},
        {"lblRecordCount", "zu druckende Label"}, {"lblInfo", "Status"}};
    for (const auto &[name, caption] : values) {
        auto *label = control<QLabel>(m_dlg, name);
        // An empty label would make the comparison of name and text pass without meaning anything.
        QVERIFY2(!label->text().isEmpty(), name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        // The name is what a screen reader speaks first, so it must be the shown value; the
        // caption alone would hide which printer or paper is chosen.
        QCOMPARE(a->text(QAccessible::Name), label->text());
        QCOMPARE(a->text(QAccessible::Description), caption);
    }
    QCOMPARE(control<QLabel>(m_dlg, "lblRecordCount")->text(), QStringLiteral("2 Label aus 2 von 2 Datensätzen"));
}

// Supplies main with a QApplication, which the widgets need. The generated file is included after
// it because a Q_OBJECT class declared in a .cpp gets its meta-object code that way.
QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
