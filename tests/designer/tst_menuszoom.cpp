// SPDX-License-Identifier: GPL-2.0-or-later
// The designer by keyboard and zoomed: menus and shortcuts, the new label,
// recent files, placing by keys, the zoom, dropped files and the palette.
#include "support_editing.h"

#include "documenthistory.h"
#include "labelfile.h"
#include "mainmenu.h"
#include "recentfiles.h"
#include "rulers.h"
#include "rubberband.h"
#include "settings.h"
#include "units.h"
#include "zoommodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// A mouse event on the label at a point in its own pixels.
void pixelMouse(MainWindow &w, QEvent::Type type, QPointF px, Qt::MouseButtons buttons)
{
    // The point is given in the label's own pixels, not in millimetres, so a test can aim at the
    // same millimetre at different zooms by scaling the point itself.
    QWidget *lbl = w.view().picLbl();
    // Qt wants the button that changed apart from the buttons held. A move changes none, so it
    // passes NoButton here while the held left button goes in buttons; a release names the left
    // button here and has none held.
    QMouseEvent e(type, px, lbl->mapToGlobal(px), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can read the document straight after the
    // call.
    QApplication::sendEvent(lbl, &e);
}

// Presses, passes the halfway point, reaches the end and lets go there. The release reports no
// held button, as a real mouse does.
void pixelDrag(MainWindow &w, QPointF from, QPointF to)
{
    pixelMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    pixelMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    pixelMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    pixelMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Takes the character after the first ampersand in lower case, so "&Datei" gives "d". Texts
// without one, or with it as the last character, add nothing. Lower case makes "&S" and "&s" count
// as the same key.
QStringList mnemonics(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts) {
        const qsizetype at = t.indexOf(u'&');
        if (at >= 0 && at + 1 < t.size())
            out.append(t.at(at + 1).toLower());
    }
    return out;
}

} // namespace

// The slots call start() with a lambda that fills the label, then work through w() and doc().
// Answers to file dialogs are queued in m_pickers before the command that asks; messages shown to
// the user are read back from m_prompts.
class TestMenusZoom : public EditingTestCase {
    Q_OBJECT

    QMenu *menu(const QString &title)
    {
        for (QAction *a : w().menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }

private slots:
    void everyCommandIsInAMenu()
    {
        start([](LabelDocument &) {});
        QStringList titles;
        for (QAction *a : w().menuBar()->actions())
            titles.append(a->text());
        // Compared as a list, so the order on the bar counts as well as the titles.
        QCOMPARE(titles, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "&Einfügen", "&Hilfe"}));
        // Holds the direct entries of the top menus. Entries inside a submenu are not walked; the
        // recent files menu is found through its own menuAction.
        QSet<QAction *> inMenus;
        for (QAction *top : w().menuBar()->actions()) {
            QStringList texts;
            for (QAction *a : top->menu()->actions()) {
                inMenus.insert(a);
                if (!a->isSeparator())
                    texts.append(a->text());
            }
            // No mnemonic twice in one menu, nor twice on the bar.
            const QStringList m = mnemonics(texts);
            // A set drops duplicates, so the sizes differ as soon as a letter repeats: d, b, d
            // gives 2 against 3.
            QCOMPARE(QSet<QString>(m.begin(), m.end()).size(), m.size());
        }
        const QStringList m = mnemonics(titles);
        QCOMPARE(QSet<QString>(m.begin(), m.end()).size(), m.size());
        // A key without an action fails here too, since a null pointer is not in the set; the
        // message names the key.
        for (const QString &key : MainWindow::commandKeys() + MainWindow::menuOnlyKeys())
            QVERIFY2(inMenus.contains(w().commandAction(key)), qPrintable(key));
        QVERIFY(inMenus.contains(w().recentMenu()->menuAction()));
    }

    void shortcutTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sequence");
        const char *rows[][2] = {{"NewLabel", "Ctrl+N"}, {"Open", "Ctrl+O"}, {"SaveFile", "Ctrl+S"},
                                 {"Save", "Ctrl+Shift+S"}, {"Print", "Ctrl+P"}, {"Quit", "Ctrl+Q"},
                                 {"Help", "F1"}, {"Undo", "Ctrl+Z"}, {"Redo", "Ctrl+Y"},
                                 {"Duplicate", "F2"}, {"DeleteElement", "Del"}, {"ZoomIn", "Ctrl++"},
                                 {"ZoomOut", "Ctrl+-"}, {"ZoomReal", "Ctrl+0"}};
        // The key doubles as the row's name, so a failure shows which command has the wrong
        // shortcut.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }

    void shortcutTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, sequence);
        start([](LabelDocument &) {});
        QAction *a = w().commandAction(key);
        QVERIFY(a);
        // The portable form does not depend on platform or language, so it can be compared with
        // the table. The tooltip below uses the native form, which is the one the user reads.
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), sequence);
        // A toolbar button names its shortcut in its tooltip.
        if (MainWindow::commandKeys().contains(key))
            QVERIFY2(a->toolTip().endsWith(QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + u')'),
                     qPrintable(a->toolTip()));
    }

    void shortcutsReachTheirCommands()
    {
        // The second file is on disk before the window starts, so the queued answer names
        // something that can be opened.
        const QString other = writeSampleLabel(m_files.filePath("andere.lbl"));
        start([](LabelDocument &d) { addText(d, QPointF(10, 10)); });
        // Ctrl+O asks for a file; the answer opens.
        m_pickers.fileAnswers = {other};
        pressKey(w(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w().currentFileTitle, QStringLiteral("andere.lbl"));
        // Ctrl++ / Ctrl+- / Ctrl+0 zoom by the steps.
        // Reading showed the progress window: the designer is the active window again.
        w().activateWindow();
        // Shortcuts go to the active window, and activation is asynchronous. Without the wait the
        // zoom keys could arrive before the window takes them.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        pressKey(w(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(w().zoomPercent(), 150);
        // Two steps down from 150: first back to 100, then to 75.
        pressKey(w(), Qt::Key_Minus, Qt::ControlModifier);
        pressKey(w(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(w().zoomPercent(), 75);
        pressKey(w(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(w().zoomPercent(), 100);
        // F1 opens the help, Ctrl+Q closes the window.
        pressKey(w(), Qt::Key_F1);
        QCOMPARE(w().helpUrls.size(), 1);
        pressKey(w(), Qt::Key_Q, Qt::ControlModifier);
        // Closing comes last because the key presses before it need a visible window.
        QVERIFY(!w().isVisible());
    }

    void toolbarTakesTheFocus()
    {
        start([](LabelDocument &) {});
        auto *open = qobject_cast<QToolButton *>(w().findChild<QToolBar *>("Toolbar")->widgetForAction(w().commandAction("Open")));
        QVERIFY(open);
        // TabFocus lets the keyboard reach the button, while a click on it leaves the focus where
        // it was.
        QCOMPARE(open->focusPolicy(), Qt::TabFocus);
        open->setFocus();
        pressKey(w(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Save"));
        // From Save the first press goes back to Open and the second on to Settings.
        pressKey(w(), Qt::Key_Left);
        pressKey(w(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Settings"));
    }

    void newLabelIsOneStep()
    {
        start([](LabelDocument &d) {
            addText(d, QPointF(10, 10));
            // A database link is set besides the text, so the test also shows that a new label
            // drops the link and that undo brings it back.
            d.link.DbName = QStringLiteral("kunden.dbf");
        }, 63.5f, 38.1f);
        const DocumentState before = doc().state();
        w().runCommand("NewLabel");
        QCOMPARE(int(doc().ObjectCount), 0);
        QVERIFY(doc().link.DbName.isEmpty());
        // The sheet size survives a new label: contents and link go, the 63.5 mm width stays.
        QCOMPARE(doc().sheet.LabelWidth, 63.5f);
        QCOMPARE(w().currentFileTitle, QStringLiteral("*.LBL"));
        QCOMPARE(w().windowTitle(), QStringLiteral("Vellora [*.LBL]"));
        // One undo must restore text, link and sheet together; a command split into several steps
        // would fail the comparison.
        w().undo();
        QVERIFY(doc().state() == before);
        // Without a file, Ctrl+S asks for a name; with one it writes there at once.
        w().runCommand("NewLabel");
        const QString path = m_files.filePath("neu.lbl");
        m_pickers.fileAnswers = {path};
        w().runCommand("SaveFile");
        QVERIFY(QFile::exists(path));
        // The file is deleted so that its existence after the second save proves a new write. That
        // save has no queued answer left, so it must use the known path.
        QFile::remove(path);
        w().runCommand("SaveFile");
        QVERIFY(QFile::exists(path));
        QVERIFY(m_pickers.fileAnswers.isEmpty());
        // value(0) yields an empty string for an empty list, so a missing entry fails the
        // comparison instead of reading out of range.
        QCOMPARE(w().recentFiles().files().value(0), path);
    }

    void undoOfNewLabelBringsTheFileNameBack()
    {
        start([](LabelDocument &) {});
        // The path is kept here because the new label clears it, and undo has to bring back
        // exactly this one.
        const QString path = doc().filePath;
        QCOMPARE(w().windowTitle(), QStringLiteral("Vellora [test.LBL]"));
        pressKey(w(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w().windowTitle(), QStringLiteral("Vellora [*.LBL]"));
        QVERIFY(doc().filePath.isEmpty());
        // On a label already new and empty it changes nothing and leaves no step.
        pressKey(w(), Qt::Key_N, Qt::ControlModifier);
        // The label was empty: only the name was taken, and comes back.
        pressKey(w(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w().windowTitle(), QStringLiteral("Vellora [test.LBL]"));
        QCOMPARE(doc().filePath, path);
        // Two presses of Ctrl+N and one undo leave the history empty, so the second press cannot
        // have recorded a step.
        QVERIFY(!w().history().canUndo());
        // Save As offers the file's name and folder again; Save writes there without asking.
        w().runCommand("Save");
        QCOMPARE(m_pickers.fileRequests.last().presetName, QStringLiteral("test.LBL"));
        QCOMPARE(m_pickers.fileRequests.last().folder, m_files.path());
        // The number of requests so far is the baseline: a save to the known path must leave it
        // alone, and the save after redo must raise it by one.
        const qsizetype asked = m_pickers.fileRequests.size();
        QFile::remove(path);
        w().runCommand("SaveFile");
        QCOMPARE(m_pickers.fileRequests.size(), asked);
        QVERIFY(QFile::exists(path));
        // Redo takes the name again: Save asks for one.
        pressKey(w(), Qt::Key_Y, Qt::ControlModifier);
        // The redo step has outlived the two saves in between; saving does not cut the history.
        QCOMPARE(w().windowTitle(), QStringLiteral("Vellora [*.LBL]"));
        QVERIFY(doc().filePath.isEmpty());
        w().runCommand("SaveFile");
        QCOMPARE(m_pickers.fileRequests.size(), asked + 1);
        QCOMPARE(m_pickers.fileRequests.last().presetName, QStringLiteral("*.LBL"));
    }

    void recentFilesRoundTrip()
    {
        RecentFiles recent(RecentFiles::labelFilesSection());
        // The list holds eight, newest first, so ten additions leave l10 down to l3. Adding l5
        // again moves it to the front instead of doubling it: l5, l10, l9, l8, l7, l6, l4, l3.
        for (int n = 1; n <= 10; ++n)
            recent.add(m_files.filePath(QStringLiteral("l%1.lbl").arg(n)));
        recent.add(m_files.filePath(QStringLiteral("l5.lbl")));
        // A second object reads the list, so what is checked is the stored list and not the first
        // object's memory.
        const QStringList files = RecentFiles(RecentFiles::labelFilesSection()).files();
        QCOMPARE(files.size(), 8);
        QCOMPARE(files.first(), m_files.filePath("l5.lbl"));
        QCOMPARE(files.at(1), m_files.filePath("l10.lbl"));
        QVERIFY(!files.contains(m_files.filePath("l2.lbl")));
        QCOMPARE(files.count(m_files.filePath("l5.lbl")), 1);
        // A section of its own: the settings the programs read are untouched.
        QVERIFY(SettingsStore::keys(QStringLiteral("General")).isEmpty());
    }

    void recentMenuOpensAndDropsMissing()
    {
        const QString first = writeSampleLabel(m_files.filePath("eins.lbl"), 50, 30);
        // This file is not written, only named, so its menu entry points at nothing.
        const QString gone = m_files.filePath("weg.lbl");
        start([](LabelDocument &) {});
        // The missing file is added first and therefore ends up second, behind the newer one.
        w().recentFiles().add(gone);
        w().recentFiles().add(first);
        // The menu is filled when it is about to show. The test does not pop it up, so it sends
        // the signal itself before reading the entries.
        emit w().recentMenu()->aboutToShow();
        const QList<QAction *> entries = w().recentMenu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("&1 eins.lbl"));
        entries.at(1)->trigger();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages.first().text.contains(QStringLiteral("weg.lbl")));
        // Choosing the missing file gives one message and takes it off the list; the other entry
        // stays.
        QCOMPARE(w().recentFiles().files(), QStringList{first});
        // The actions are fetched again because the list has changed since the first read.
        w().recentMenu()->actions().at(0)->trigger();
        QCOMPARE(doc().sheet.LabelWidth, 50.0f);
        QCOMPARE(w().currentFileTitle, QStringLiteral("eins.lbl"));
    }

    void placingByKeys()
    {
        start([](LabelDocument &d) { addFrame(d, QRectF(40, 5, 10, 10)); });
        const DocumentState before = doc().state();
        w().runCommand("Line");
        // The command has already put the line into the document while it is still being placed,
        // so its index can be read before the drop.
        const int line = doc().indices(KindLine).last();
        // The start position is read and not assumed; the key moves are checked relative to it.
        const float x = doc().lbl_Line[line].X1, y = doc().lbl_Line[line].Y1;
        pressKey(w(), Qt::Key_Right);
        pressKey(w(), Qt::Key_Down, Qt::ShiftModifier);
        // An arrow key moves by 1 mm, with Shift by 10 mm.
        QCOMPARE(doc().lbl_Line[line].X1, x + 1);
        QCOMPARE(doc().lbl_Line[line].Y1, y + 10);
        pressKey(w(), Qt::Key_Return);
        QVERIFY(!w().drag().isDragging());
        // Return ends the drag where the line stands and leaves it selected.
        QCOMPARE(w().editState().current(), (ElementRef{KindLine, line}));
        // Creation, moves and drop are one step.
        w().undo();
        QVERIFY(doc().state() == before);
    }

    void escapeEndsPlacingByKeys()
    {
        start([](LabelDocument &) {});
        w().runCommand("Border");
        const int frame = doc().indices(KindFrame).last();
        const float left = doc().lbl_Rahm[frame].Left;
        pressKey(w(), Qt::Key_Left, Qt::ShiftModifier);
        // Held at its middle, it may hang over the edge as under the pointer.
        QCOMPARE(doc().lbl_Rahm[frame].Left, left - 10);
        pressKey(w(), Qt::Key_Escape);
        // Escape ends the placing but does not remove the frame: it is still in the document
        // afterwards.
        QVERIFY(!w().drag().isDragging());
        QVERIFY(doc().lbl_Rahm.contains(frame));
    }

    void zoomSteps()
    {
        QCOMPARE(zoom::stepIn(100), 150);
        // A zoom between two steps goes to the next one in that direction: 110 up to 150, and
        // below, 160 down to 150.
        QCOMPARE(zoom::stepIn(110), 150);
        // The ends hold: 800 is the highest and 25 the lowest zoom, for the steps as for the
        // wheel.
        QCOMPARE(zoom::stepIn(800), 800);
        QCOMPARE(zoom::stepOut(50), 25);
        QCOMPARE(zoom::stepOut(25), 25);
        QCOMPARE(zoom::stepOut(160), 150);
        QCOMPARE(zoom::wheeled(800, 3), 800);
        QCOMPARE(zoom::wheeled(25, -3), 25);
        // 100 mm at 4 pixels per mm fill the 400 pixels exactly, which is 100 %. In the next case
        // 10 mm take 40 of 4000 pixels, a hundredfold, and the result is capped at 800.
        QCOMPARE(zoom::fitting(QSizeF(100, 50), QSizeF(400, 400), 4), 100);
        QCOMPARE(zoom::fitting(QSizeF(10, 10), QSizeF(4000, 4000), 4), 800);
        // A label without width has no ratio to compute; the result falls back to 100.
        QCOMPARE(zoom::fitting(QSizeF(0, 10), QSizeF(400, 400), 4), 100);
    }

    void zoomIsKeptForTheNextRun()
    {
        start([](LabelDocument &) {});
        pressKey(w(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(w().zoomPercent(), 150);
        // The next window starts at the user's zoom.
        start([](LabelDocument &) {});
        QCOMPARE(w().zoomPercent(), 150);
        QCOMPARE(w().findChild<QComboBox *>("cboZoom")->currentText(), QStringLiteral("150 %"));
    }

    void zoomedDragMovesTheSameMillimetres()
    {
        int text = 0;
        // The lambda takes the index by reference, so it is known once start() returns.
        start([&](LabelDocument &d) { text = addText(d, QPointF(10, 10), QStringLiteral("Absender")); });
        const double ppm = LabelView::ppm();
        // The grab point is the middle of the text's bounds, well inside it, so the press hits the
        // element at both zooms.
        const QPointF grab = doc().bounds({KindText, text}).center();
        // 100 %: 20 mm to the right in screen pixels.
        pixelDrag(w(), grab * ppm, (grab + QPointF(20, 8)) * ppm);
        const QPointF at100(doc().lbl_Text[text].Left, doc().lbl_Text[text].Top);
        // Puts the text back at (10, 10), so the second drag starts from the same place as the
        // first.
        w().undo();
        w().setZoom(200);
        // The sheet is 100 mm wide; at 200 % each millimetre takes twice the pixels, rounded to a
        // whole number.
        QCOMPARE(w().view().picLbl()->width(), int(std::lround(100 * ppm * 2)));
        w().view().cspPaper()->setHValue(0);
        w().view().cspPaper()->setVValue(0);
        // 200 %: the same drag in twice the pixels.
        pixelDrag(w(), grab * ppm * 2, (grab + QPointF(20, 8)) * ppm * 2);
        QCOMPARE(QPointF(doc().lbl_Text[text].Left, doc().lbl_Text[text].Top), at100);
        // The text moves by the distance dragged, (10 + 20, 10 + 8), although it was grabbed in
        // the middle and not at its corner.
        QCOMPARE(at100, QPointF(30, 18));
        // The zoom is the user's, kept in the settings.
        QCOMPARE(zoom::load(), 200);
    }

    void wheelZoomsAroundThePointer()
    {
        start([](LabelDocument &) {}, 200, 140);
        ScrollContainer *csp = w().view().cspPaper();
        const QPointF at(100, 80);
        const double ppm = w().view().labelPpm();
        // The scroll values are in label millimetres, so the point under the pointer is the scroll
        // position plus the pixel offset divided by pixels per mm.
        const QPointF labelPoint = QPointF(csp->HValue(), csp->VValue()) + at / ppm;
        // A wheel notch is 120 units, so this is three notches up with Ctrl held.
        QWheelEvent e(at, csp->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(csp, &e);
        // 133 lies between the keyboard steps 100 and 150: the wheel is not tied to them.
        QCOMPARE(w().zoomPercent(), 133);
        const QPointF after = QPointF(csp->HValue(), csp->VValue()) + at / w().view().labelPpm();
        // The same label point must still be under the pointer. The 0.2 mm leave room for rounding
        // of zoom and scroll position.
        QVERIFY2(qAbs(after.x() - labelPoint.x()) < 0.2 && qAbs(after.y() - labelPoint.y()) < 0.2,
                 qPrintable(QStringLiteral("%1 %2").arg(after.x()).arg(after.y())));
        QCOMPARE(w().zoomBox()->currentText(), QStringLiteral("133 %"));
        // "Ganzes Label" fits the label into the paper area.
        w().runCommand("ZoomFit");
        QVERIFY(w().view().picLbl()->width() <= w().view().picPaper()->width());
        QVERIFY(w().view().picLbl()->height() <= w().view().picPaper()->height());
    }

    void rulersAndBandAt300()
    {
        int text = 0;
        start([&](LabelDocument &d) { text = addText(d, QPointF(12, 12), QStringLiteral("Eins")); });
        w().setZoom(300);
        RulerWidget *h = w().view().picHLine();
        // The ruler takes the zoom as a factor, not in percent: 300 % is 3.0.
        QCOMPARE(h->zoom(), 3.0);
        // Ticks 1 mm apart on the label are three times as far apart on the ruler.
        const RulerMarks m = rulerMarks(Qt::Horizontal, 20, 5, 0, 3);
        // Marks are given in label millimetres, so the first tick is at 1.0 at this zoom too. The
        // number's offset is divided by the zoom instead: a third of a unit, drawn three times as
        // large, is one unit on screen.
        QCOMPARE(m.lines.first().x1(), 1.0);
        QCOMPARE(m.texts.first().topLeft.x(), 10 - 1 / 3.0);
        // At 25 % only every fifth millimetre has a tick, every 20 mm a number.
        const RulerMarks small = rulerMarks(Qt::Horizontal, 100, 5, 0, 0.25);
        QCOMPARE(small.lines.first().x1(), 5.0);
        // Numbers at 20, 40, 60, 80 and 100 mm make five. They count centimetres, so the first
        // reads 2.
        QCOMPARE(small.texts.size(), 5);
        QCOMPARE(small.texts.first().text, QStringLiteral("2"));
        // A band drawn at 300 % collects in label mm: pixels / 3.
        const double ppm = w().view().labelPpm();
        QCOMPARE(ppm, LabelView::ppm() * 3);
        // The band is given in label millimetres and spans the text at (12, 12), whatever the
        // zoom.
        w().rubberBand().select({10, 10, 40, 30});
        QVERIFY(w().editState().BandSelection().contains(ElementRef{KindText, text}));
        // At 300 % a screen pixel covers a third of the paper it covers at 100 %, so the twips per
        // pixel are divided by 3.
        const double tpp = screenTwipsPerPixel() / 3;
        // int() cuts off the fraction of a pixel, and the band must still come out as 30 by 15 mm.
        const RubberBand::Band b = RubberBand::toLabelMm(QPoint(0, 0), QPoint(int(30 * ppm), int(15 * ppm)),
                                                         QPoint(0, 0), tpp, tpp, 0, 0);
        QCOMPARE(b, (RubberBand::Band{0, 0, 30, 15}));
    }

    void droppedFiles()
    {
        const QString label = writeSampleLabel(m_files.filePath("abgelegt.LBL"), 55, 25);
        start([](LabelDocument &) {});
        w().dropFiles({label}, QPoint(5, 5));
        QCOMPARE(w().currentFileTitle, QStringLiteral("abgelegt.LBL"));
        QCOMPARE(doc().sheet.LabelWidth, 55.0f);
        // A picture on the label: a picture element at the drop point, one step.
        const DocumentState before = doc().state();
        LabelCanvas *lbl = w().view().picLbl();
        // dropFiles takes a point in the window. The label point (20, 10) mm becomes label pixels
        // first and is then mapped to the window; the picture must land on exactly 20 and 10
        // despite the rounding to whole pixels.
        const QPoint at = lbl->mapTo(&w(), (QPointF(20, 10) * w().view().labelPpm()).toPoint());
        w().dropFiles({QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp")}, at);
        // Without a picture the index is -1, and the check below stops the test before the index
        // is used.
        const int pic = doc().indices(KindPicture).value(0, -1);
        QVERIFY(pic >= 0);
        QCOMPARE(doc().lbl_Bild[pic].Left, 20.0f);
        QCOMPARE(doc().lbl_Bild[pic].Top, 10.0f);
        QCOMPARE(w().editState().current(), (ElementRef{KindPicture, pic}));
        w().undo();
        QVERIFY(doc().state() == before);
        // Anything else is refused with a message and changes nothing.
        w().dropFiles({m_files.filePath("liste.txt")}, at);
        // A count of one also shows that the label and the picture were accepted without a
        // message.
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(doc().state() == before);
    }

    void darkPaletteBackground()
    {
        QPalette dark = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
        // A fixed colour, so that the pixel read later has a known value to be compared with.
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        const QPalette old = QApplication::palette();
        // Set before the window is built, so it starts with the dark palette.
        QApplication::setPalette(dark);
        start([](LabelDocument &) {});
        // The picture is taken first and the old palette restored before the checks. A failing
        // QCOMPARE leaves the function at once and would otherwise leave the application dark.
        const QImage shot = w().grab().toImage();
        QApplication::setPalette(old);
        // Below the status bar's panels and right of the paper: the window's own background.
        const QWidget *client = w().centralWidget();
        // Two pixels in from the lower right corner of the central widget, converted to the
        // window's coordinates because the picture shows the whole window.
        const QPoint p = client->mapTo(&w(), QPoint(client->width() - 2, client->height() - 2));
        QCOMPARE(QColor(shot.pixel(p)), QColor(0x35, 0x35, 0x35));
        // The label stays white paper.
        const QWidget *lbl = w().view().picLbl();
        QCOMPARE(QColor(shot.pixel(lbl->mapTo(&w(), QPoint(2, lbl->height() - 2)))), QColor(Qt::white));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMenusZoom)
#include "tst_menuszoom.moc"
