// SPDX-License-Identifier: GPL-2.0-or-later
// The designer's main window: start-up, commands, autosave, status bar.
#include "support_window.h"

#include "documenthistory.h"
#include "labelfile.h"
#include "labelpicture.h"
#include "settings.h"
#include "userprompts.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QListView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

// Runs the designer's commands by key and checks what they leave in the document, the view, the
// status panels and the settings. Most tests call start(), which builds a new window around the
// two recorders m_prompts and m_pickers, runs start-up and shows it. Whatever start-up reads, such
// as stored settings or a command line file, must be in place before start(). Answers to questions
// and file dialogs must be queued before the runCommand() that asks for them, and the recorded
// requests and messages are checked afterwards.
class TestMainWindow : public DesignerTestCase {
    Q_OBJECT

    // A window after start-up, shown at a fixed size.
    TestWindow &start(const QString &commandLine = {}, QSize size = QSize(600, 500))
    {
        // The new window is built before the assignment destroys the old one. References from an
        // earlier start() in the same test dangle from here on.
        m_win = std::make_unique<TestWindow>(&m_prompts, &m_pickers);
        // Start-up runs before resize(), so the size asked for by the test has the last word over
        // any placement start-up applies.
        m_win->startUp(commandLine);
        m_win->resize(size);
        m_win->show();
        // A missed exposure only warns and the test goes on, because isVisible() does not depend
        // on the window really being painted.
        if (!QTest::qWaitForWindowExposed(m_win.get()))
            qWarning("window not exposed");
        // Delivers pending layout and resize events, so that geometry read by the test is settled.
        QCoreApplication::processEvents();
        return *m_win;
    }

    // Reads m_win, so start() must have run. The result keeps the order of commandKeys(): with
    // everything enabled it equals that list, and literal lists in the tests must follow the same
    // order.
    QStringList enabledKeys() const
    {
        QStringList keys;
        for (const QString &k : MainWindow::commandKeys())
            if (m_win->commandAction(k)->isEnabled())
                keys.append(k);
        return keys;
    }

    // Writes the sample into the test's own folder and returns its path. Tests count on its three
    // objects and its 70 x 37 mm sheet.
    QString sample(const QString &name)
    {
        return writeSampleLabel(m_files.filePath(name));
    }

private slots:
    void startsWithoutLabel()
    {
        TestWindow &w = start();
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora "));
        // Without a label just these three commands are enabled, so tests that need another one
        // first run Settings or open a file.
        QCOMPARE(enabledKeys(), (QStringList{"Settings", "Open", "Help"}));
        QVERIFY(!w.view().picLbl()->isVisible());
        QVERIFY(!w.view().picPaper()->isVisible());
        QVERIFY(!w.view().picCorner()->isVisible());
        QVERIFY(w.statusBar()->isVisible()); // Statusbar defaults to 1
        // The key serves as the failure message too, so a failing run names the panel that was not
        // empty.
        for (const char *key : {"Format", "Art", "Position", "Obj"})
            QVERIFY2(w.statusPanel(key)->text().isEmpty(), key);
        QVERIFY(!w.autosaveTimer()->isActive());
        QCOMPARE(w.currentFileTitle, QStringLiteral("*.LBL"));
        QCOMPARE(w.currentKind(), int(KindNone));
        // The view starts below the toolbar and the panel area, 24 mm high or as its tallest panel needs.
        QCOMPARE(w.viewOrigin().x(), 0.0);
        // A lower bound with 0.3 mm of slack, so 23.7 mm is the limit. There is no upper bound
        // here because a tall panel may push the view further down.
        QVERIFY(w.viewOrigin().y() > 24 - 0.3);
        // The origin is in millimetres and panelHeight() in pixels, hence the factor. A difference
        // below one pixel is accepted for rounding.
        QVERIFY(qAbs(w.viewOrigin().y() * LabelView::ppm() - w.panelHeight()) < 1);
    }

    void defaultFontGoesToTextPrototype()
    {
        // The store is filled before start() because the prototype gets its font during start-up.
        // FontItalic is left unwritten and must come out false.
        SettingsStore::write("Printer", "Font", "DejaVu Serif");
        SettingsStore::write("Printer", "FontSize", "14");
        SettingsStore::write("Printer", "FontBold", "True");
        TestWindow &w = start();
        // Index 0 is the prototype and not an element on the label: it is there although no label
        // has been opened.
        const TextObject &proto = w.document().lbl_Text[0];
        QCOMPARE(proto.FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(proto.FontSize, 14.0f);
        QVERIFY(proto.FontBold);
        QVERIFY(!proto.FontItalic);
    }

    // Both forms must reach the same file. The quoted row wraps the path in double quotes, as a
    // shell or file manager may pass it.
    void commandLineFile_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("plain") << "%1";
        QTest::newRow("quoted") << "\"%1\"";
    }
    void commandLineFile()
    {
        QFETCH(QString, form);
        // The blank in the name matters: a command line cut at blanks would look for a file ending
        // in "mit" and find nothing.
        const QString path = writeSampleLabel(m_files.filePath("mit Leerzeichen.LBL"));
        TestWindow &w = start(form.arg(path));
        QCOMPARE(w.document().sheet.LabelWidth, 70.0f);
        QCOMPARE(w.document().ObjectCount, std::int16_t(3));
        QVERIFY(w.view().picLbl()->isVisible());
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());
        // Caption, the name Save offers and the folder as after the open dialog.
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [mit Leerzeichen.LBL]"));
        QCOMPARE(w.currentFileTitle, QStringLiteral("mit Leerzeichen.LBL"));
        // Folders are compared as strings, so the expected path is brought into the same clean
        // form first.
        QCOMPARE(w.lastLabelFolder, QDir::cleanPath(m_files.path()));
        QCOMPARE(w.statusPanel("Format")->text(), QStringLiteral("Format: 70.0 x 37.0 mm"));
        // Retried, since the object count may reach its panel through the event loop after
        // start-up has returned.
        QTRY_COMPARE(w.statusPanel("Obj")->text(), QStringLiteral("Objekte:  3"));
        // A screen reader hears what the panel shows, not only its key.
        QCOMPARE(QAccessible::queryAccessibleInterface(w.statusPanel("Format"))->text(QAccessible::Name),
                 QStringLiteral("Format: 70.0 x 37.0 mm"));
        // The panels fit the widest texts they show.
        for (const auto &[key, text] : {std::pair{"Art", "- Rahmen -"}, std::pair{"Position", "x:-123  y:-45"}}) {
            const QLabel *p = w.statusPanel(key);
            // The frame takes part of the minimum width. With a minimum of 100 pixels and a frame
            // of 2, only 98 are left for the text, and that remainder must hold the widest string.
            const int frame = p->width() - p->contentsRect().width();
            QVERIFY2(p->minimumWidth() - frame >= p->fontMetrics().horizontalAdvance(QString::fromLatin1(text)), key);
        }
    }

    // With no file opened, Settings alone brings up the label the document already holds: 10 x 10
    // mm, no objects. Other tests use this as the short way to a window with all commands enabled.
    void settingsCommandShowsCurrentLabel()
    {
        TestWindow &w = start();
        w.runCommand("Settings");
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());
        QVERIFY(w.view().picLbl()->isVisible());
        QVERIFY(w.view().picHLine()->isVisible() && w.view().picVLine()->isVisible());
        QCOMPARE(w.statusPanel("Format")->text(), QStringLiteral("Format: 10.0 x 10.0 mm"));
        // Compares in pixels: 10 mm of label width converted with the view's own scale.
        QCOMPARE(w.view().picLbl()->width(), LabelView::px(10));
        QTRY_COMPARE(w.statusPanel("Obj")->text(), QStringLiteral("Objekte:  0"));
    }

    void settingsCommandAppliesSwitches()
    {
        TestWindow &w = start();
        // The switches are changed directly in the settings, as a confirmed dialog would leave
        // them; running the command is what puts them into effect. The second half reverses both,
        // so each switch is seen going on and off.
        w.settings().Autosave = 1;
        w.settings().Statusbar = 0;
        w.runCommand("Settings");
        QVERIFY(w.autosaveTimer()->isActive());
        QVERIFY(!w.statusBar()->isVisible());
        w.settings().Autosave = 0;
        w.settings().Statusbar = 1;
        w.runCommand("Settings");
        QVERIFY(!w.autosaveTimer()->isActive());
        QVERIFY(w.statusBar()->isVisible());
    }

    void saveAsBitmapWritesTheLabel()
    {
        TestWindow &w = start(sample("bmp.LBL"));
        const QString folderBefore = w.editState().PictureFolder();
        const QString target = m_files.filePath("label.BMP");
        // Queued answers stand in for the user's choice in the file dialog. A request that finds
        // no answer left counts as cancelled.
        m_pickers.fileAnswers = {target};
        w.runCommand("SaveBMP");
        QCOMPARE(m_pickers.fileRequests.size(), 1);
        // This refers into the request list, so it is read before the second SaveBMP appends
        // another entry.
        const FileDialogRequest &req = m_pickers.fileRequests.first();
        QCOMPARE(req.title, QStringLiteral("Label speichern als Grafik"));
        QCOMPARE(req.filter, QStringLiteral("Bitmap (*.BMP) |*.BMP"));
        QCOMPARE(req.presetName, QStringLiteral("*.BMP"));
        QCOMPARE(req.folder, folderBefore);
        QVERIFY(req.save && req.confirmOverwrite);
        QCOMPARE(w.editState().PictureFolder(), folderBefore); // the choice does not move the picture folder
        const QImage img(target, "BMP");
        QVERIFY(!img.isNull());
        // The bitmap has screen resolution: the sample's 70 mm times the pixels per millimetre,
        // rounded. At 96 dpi that is 70 x 3.7795 = 264.57, so 265 pixels.
        QCOMPARE(img.width(), qRound(70 * screenPixelsPerMm()));

        // A bitmap that cannot be written is said, not passed over.
        m_pickers.fileAnswers = {m_files.filePath("fehlt/label.BMP")};
        w.runCommand("SaveBMP");
        // The folder "fehlt" does not exist, so writing fails. A count of one also proves that the
        // successful save before it showed no message.
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(m_prompts.messages.last().title, QStringLiteral("Fehler beim Speichern"));
    }

    void settingsDialogRunsFromCommand()
    {
        TestWindow &w = start();
        // Lets the Settings command run the real dialog. Other tests leave this off and need no
        // click to get past it.
        w.realSettingsDialog = true;
        auto *dlg = w.findChild<QDialog *>(QStringLiteral("frmLBLSetup"));
        QVERIFY(dlg);
        QVERIFY(!dlg->isVisible()); // loaded at start-up, not shown
        // Must be queued before runCommand(), which does not return until the dialog is closed.
        // The timer fires inside the dialog's event loop and presses OK; without it the test would
        // hang. With dlg as context the call is dropped if the dialog goes away first.
        QTimer::singleShot(0, dlg, [dlg] {
            if (auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")))
                ok->click();
        });
        w.runCommand("Settings");
        QVERIFY(!dlg->isVisible());
        QCOMPARE(SettingsStore::read("Printer", "BorderTop"), QStringLiteral("6"));
        QVERIFY(w.view().picLbl()->isVisible());
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());
    }

    void printCommandShowsDialogWithoutBlocking()
    {
        TestWindow &w = start();
        // Print is disabled until a label is shown, so Settings has to come first.
        w.runCommand("Settings");
        w.runCommand("Print");
        auto *dlg = w.findChild<QDialog *>(QStringLiteral("frmPrint"));
        QVERIFY(dlg);
        QTRY_VERIFY(dlg->isVisible());
        // Being modeless, the dialog lets runCommand() return at once, which is why this test
        // needs no timer to close it.
        QVERIFY(!dlg->isModal());
        dlg->hide();
        w.runCommand("Print"); // the same dialog again, not a second one
        // Counts the children by name: a second dialog created by the repeated command would make
        // this 2.
        QCOMPARE(w.findChildren<QDialog *>(QStringLiteral("frmPrint")).size(), 1);
    }

    // Typing the records in the print dialog is one step of the label's history.
    void recordChoiceIsOneUndoStep()
    {
        TestWindow &w = start();
        LabelDocument &d = w.document();
        // Gives the label a database link before the print dialog is opened, since the records
        // typed below choose from linked data.
        d.modifyLink([](DatabaseLink &l) { l = DatabaseLink{";", "x.mdb", "T"}; });
        w.runCommand("Settings");
        // Drops the steps made by the preparation, so that whatever can be undone later comes from
        // the typing alone.
        w.history().clear();
        w.runCommand("Print");
        auto *dlg = w.findChild<QDialog *>(QStringLiteral("frmPrint"));
        QVERIFY(dlg);
        auto *records = dlg->findChild<QLineEdit *>(QStringLiteral("txtRecords"));
        QVERIFY(records);
        QTRY_VERIFY(records->isVisible());
        // Three key presses, "2", "-" and "5", each reach the document. They must merge into one
        // step: a single undo empties the choice and leaves nothing more to undo.
        QTest::keyClicks(records, QStringLiteral("2-5"));
        QCOMPARE(d.printChoice().Records, QStringLiteral("2-5"));
        QVERIFY(w.history().canUndo());
        w.history().undo();
        QVERIFY(d.printChoice().isEmpty());
        QVERIFY(!w.history().canUndo());
        QCOMPARE(records->text(), QString()); // the dialog follows the label
        dlg->hide();
    }

    void germanLocaleInFormatPanel()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // 37.25 lies exactly between two tenths and goes up to 37,3. The next line shows that
        // four-digit widths get no thousands separator, 1234,6 and not 1.234,6.
        QCOMPARE(formatPanelText(70, 37.25f), QStringLiteral("Format: 70,0 x 37,3 mm"));
        QCOMPARE(formatPanelText(1234.56f, 5), QStringLiteral("Format: 1234,6 x 5,0 mm"));
        // The minus takes the place that stays blank for other counts, which is why 3 objects read
        // "Objekte:  3" with two blanks.
        QCOMPARE(objectPanelText(-1), QStringLiteral("Objekte: -1"));
    }

    void labelFilterMatchesBothCases()
    {
        // The dialog's caption stays as written; files match in either letter case.
        QTemporaryDir dir;
        for (const char *name : {"a.LBL", "b.lbl", "c.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dlg(nullptr, "Label laden", dir.path());
        // Only Qt's own dialog has the child widgets looked up by name below; a native one would
        // leave combo and list null.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        // Hiding the details strips the bracketed patterns from the entry. The caption's own
        // "(*.LBL)" survives only if qtNameFilters() appends the real patterns in a second pair of
        // brackets.
        dlg.setOption(QFileDialog::HideNameFilterDetails, true);
        dlg.setNameFilters(qtNameFilters("Label-Dateien (*.LBL) |*.LBL"));
        auto *combo = dlg.findChild<QComboBox *>("fileTypeCombo");
        QVERIFY(combo);
        QCOMPARE(combo->itemText(0), QStringLiteral("Label-Dateien (*.LBL)"));
        auto *list = dlg.findChild<QListView *>("listView");
        QVERIFY(list);
        dlg.show();
        // a.LBL and b.lbl remain and c.txt is filtered out. Retried because the dialog's file
        // model reads the folder in the background.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);

        // Caption and pattern alternate between the bars, so four parts make two filters.
        // Semicolons separate patterns within one part, and each pattern must appear in lower and
        // upper case.
        const QStringList pictures = qtNameFilters(
            "Bilder(*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.BMP) |*.BMP");
        QCOMPARE(pictures.size(), 2);
        QVERIFY(pictures[0].startsWith("Bilder(*.bmp;*.ico) ("));
        for (const char *p : {"*.bmp", "*.BMP", "*.ico", "*.ICO"})
            QVERIFY2(pictures[0].contains(p), p);
    }

    // Follows one successful Open from the request to the caption, then checks that a second,
    // cancelled one starts from the new folder and name but changes neither label nor caption.
    void openDialogAndCaption()
    {
        TestWindow &w = start();
        const QString path = sample("adresse.LBL");
        m_pickers.fileAnswers = {path};
        w.runCommand("Open");
        QCOMPARE(m_pickers.fileRequests.size(), 1);
        const FileDialogRequest &r = m_pickers.fileRequests[0];
        QCOMPARE(r.title, QStringLiteral("Label laden"));
        QCOMPARE(r.filter, QStringLiteral("Label-Dateien (*.LBL) |*.LBL|gLabels-Dateien (*.glabels)|*.glabels"));
        QCOMPARE(r.defaultSuffix, QStringLiteral("LBL"));
        QCOMPARE(r.presetName, QStringLiteral("*.LBL"));
        // The documents folder, or home where there is none.
        const QString docs = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // The expected folder is worked out as on the machine running the test, since a bare
        // system may have no documents folder.
        QCOMPARE(r.folder, QFileInfo(docs).isDir() ? docs : QDir::homePath());
        QVERIFY(!r.save);
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [adresse.LBL]"));
        QCOMPARE(w.currentFileTitle, QStringLiteral("adresse.LBL"));
        QCOMPARE(w.lastLabelFolder, QDir::cleanPath(m_files.path()));
        QCOMPARE(w.document().ObjectCount, std::int16_t(3));
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());

        // The next dialog starts where the last one ended.
        w.runCommand("Open"); // cancelled
        QCOMPARE(m_pickers.fileRequests[1].folder, QDir::cleanPath(m_files.path()));
        QCOMPARE(m_pickers.fileRequests[1].presetName, QStringLiteral("adresse.LBL"));
        QCOMPARE(w.document().ObjectCount, std::int16_t(3));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [adresse.LBL]"));
    }

    // An opened gLabels file is saved as a label of ours beside it, never over it.
    void openGlabelsFile()
    {
        TestWindow &w = start();
        const QString path = m_files.filePath("regal.glabels");
        // Works on copies in the temporary folder, so the fixtures stay untouched. The picture is
        // copied beside the label file.
        QFile::copy(QStringLiteral(FIXTURES_DIR "/glabels/regal.glabels"), path);
        QFile::copy(QStringLiteral(FIXTURES_DIR "/glabels/logo.png"), m_files.filePath("logo.png"));
        m_pickers.fileAnswers = {path};
        w.runCommand("Open");
        // The caption shows the .LBL name straight after opening, although the file read was
        // regal.glabels.
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [regal.LBL]"));
        QCOMPARE(w.document().elementCount(KindBarcode), 1);
        QCOMPARE(w.document().elementCount(KindPicture), 1);
        // No answer is left for this dialog, so it is cancelled and nothing is written. What
        // counts is the name it offers.
        w.runCommand("Save");
        QCOMPARE(m_pickers.fileRequests.last().presetName, QStringLiteral("regal.LBL"));
    }

    void openRefusedFileLeavesEmptyLabel()
    {
        TestWindow &w = start();
        // A good label is opened first, so that there are objects to lose and a sheet to keep when
        // the next file is refused.
        m_pickers.fileAnswers = {sample("gut.LBL")};
        w.runCommand("Open");
        const SheetFormat before = w.document().sheet;

        const QString bad = m_files.filePath("kaputt.LBL");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file ends after two lines and holds no label data.
        f.write("VELLORA\r\n2.0\r\n");
        f.close();
        m_pickers.fileAnswers = {bad};
        w.runCommand("Open");
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Achtung"));
        // After a refusal the objects of the previous label are gone while its sheet format stays.
        // The caption names the refused file and all commands remain enabled.
        QCOMPARE(w.document().ObjectCount, std::int16_t(0));
        QVERIFY(w.document().stacking().isEmpty());
        QCOMPARE(w.document().sheet, before);
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [kaputt.LBL]"));
        QVERIFY(w.view().picPaper()->isVisible());
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());
    }

    void saveDialog_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::newRow("asks before replacing") << 1;
        QTest::newRow("replaces silently") << 0;
    }
    void saveDialog()
    {
        QFETCH(int, overwrite);
        // Written before start(), so the window already has the setting when Save builds its
        // request.
        SettingsStore::write("General", "Overwrite", QString::number(overwrite));
        TestWindow &w = start();
        w.runCommand("Settings");
        const QString target = m_files.filePath("neu.LBL");
        m_pickers.fileAnswers = {target};
        w.runCommand("Save");
        QCOMPARE(m_pickers.fileRequests.size(), 1);
        const FileDialogRequest &r = m_pickers.fileRequests[0];
        QCOMPARE(r.title, QStringLiteral("Label speichern unter"));
        QVERIFY(r.save);
        QCOMPARE(r.presetName, QStringLiteral("*.LBL"));
        // The setting reaches the dialog as its confirmOverwrite flag: 1 asks before replacing, 0
        // does not.
        QCOMPARE(r.confirmOverwrite, overwrite == 1);
        QVERIFY(QFile::exists(target));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [neu.LBL]"));
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(w.document().filePath, QFileInfo(target).absoluteFilePath()); // print messages name it

        // Cancelling the dialog writes nothing and keeps the caption.
        QFile::remove(target);
        w.runCommand("Save");
        QVERIFY(!QFile::exists(target));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [neu.LBL]"));
    }

    void saveFailureIsReported()
    {
        TestWindow &w = start();
        w.runCommand("Settings");
        // Two levels of missing folders make the write fail, which must end in exactly one
        // message.
        m_pickers.fileAnswers = {m_files.filePath("fehlt/gibtsnicht/x.LBL")};
        w.runCommand("Save");
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Fehler beim Speichern"));
        QCOMPARE(m_prompts.messages[0].icon, MsgIcon::Exclamation);
    }

    void autosave_data()
    {
        QTest::addColumn<int>("autosave");
        QTest::newRow("on") << 1;
        QTest::newRow("off") << 0;
    }
    // Covers the timer and the tick apart: the setting decides whether the timer runs, while a
    // tick called directly writes in both rows as long as a label is shown and autosave is not
    // blocked.
    void autosave()
    {
        QFETCH(int, autosave);
        SettingsStore::write("General", "Autosave", QString::number(autosave));
        TestWindow &w = start();
        QCOMPARE(w.autosaveTimer()->isActive(), autosave != 0);
        // 65535 ms is about 65.5 seconds. The interval is set even when the timer is not running.
        QCOMPARE(w.autosaveTimer()->interval(), 65535);
        const QString file = MainWindow::autosavePath();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("@VELLORA.LBL"));

        // Nothing is written while no label is shown.
        w.autosaveTick();
        QVERIFY(!QFile::exists(file));

        m_pickers.fileAnswers = {sample("auto.LBL")};
        w.runCommand("Open");
        // Clears the way, so that the file can only be there again because a tick wrote it.
        QFile::remove(file);
        if (autosave) {
            // The timer itself writes the file (shortened so the test need not wait a minute).
            w.autosaveTimer()->setInterval(20);
            QTRY_VERIFY(QFile::exists(file));
            // Stopped before the checks below; otherwise the fast timer could write the file
            // between its removal and the test that it is absent.
            w.autosaveTimer()->stop();
        } else {
            w.autosaveTick();
            QVERIFY(QFile::exists(file));
        }
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [auto.LBL]"));
        QCOMPARE(w.currentFileTitle, QStringLiteral("auto.LBL"));

        // Not while a file is being read or written (their message boxes run event loops).
        QFile::remove(file);
        w.blockAutosave(true);
        w.autosaveTick();
        QVERIFY(!QFile::exists(file));
        w.blockAutosave(false);
        w.autosaveTick();
        QVERIFY(QFile::exists(file));

        // Read back, it is the same label; a second tick replaces it silently.
        LabelDocument back;
        LabelReadContext ctx;
        // The reader reports to the same recorder as the window, so the last check of this test
        // also proves that both files were read without a message.
        ctx.prompts = &m_prompts;
        QCOMPARE(readLabelFile(file, back, ctx), ReadResult::Read);
        QCOMPARE(back.ObjectCount, std::int16_t(3));
        // The new line belongs to the document at once, while it still hangs on the mouse. The
        // autosaved file therefore holds 3 + 1 = 4 objects without a drop.
        w.runCommand("Line");
        w.autosaveTick();
        LabelDocument again;
        QCOMPARE(readLabelFile(file, again, ctx), ReadResult::Read);
        QCOMPARE(again.ObjectCount, std::int16_t(4));
        QVERIFY(m_prompts.messages.isEmpty());
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("deleteSetting");
        QTest::addColumn<int>("answer"); // -1: no question expected
        QTest::addColumn<bool>("cleared");
        QTest::newRow("asked, yes") << 1 << int(MsgAnswer::Yes) << true;
        QTest::newRow("asked, no") << 1 << int(MsgAnswer::No) << false;
        QTest::newRow("not asked") << 0 << -1 << true;
    }
    void deleteAll()
    {
        QFETCH(int, deleteSetting);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        SettingsStore::write("General", "Delete", QString::number(deleteSetting));
        TestWindow &w = start();
        m_pickers.fileAnswers = {sample("loeschen.LBL")};
        w.runCommand("Open");
        // Background and database link are filled in so that there is something besides the
        // elements to see cleared or kept.
        w.document().modifyBackground([&](BackgroundPicture &e) { e.FileName = QStringLiteral("hinten.bmp"); });
        w.document().link = DatabaseLink{";", "x.mdb", "T"};
        const SheetFormat sheet = w.document().sheet;
        w.runCommand("Line");
        dropPlaced(w, QPointF(30, 30)); // a current element
        QCOMPARE(w.currentKind(), int(KindLine));
        // An answer is queued only where a question is expected. In the row with -1 the command
        // must clear the label without showing any message.
        if (answer >= 0)
            m_prompts.answers = {MsgAnswer(answer)};

        w.runCommand("Delete");
        if (answer >= 0) {
            QCOMPARE(m_prompts.messages.size(), 1);
            const RecordingPrompts::Message &m = m_prompts.messages[0];
            QCOMPARE(m.title, QStringLiteral("Achtung"));
            QCOMPARE(m.text, QStringLiteral("alle Label-Objekte löschen"));
            QCOMPARE(m.icon, MsgIcon::Question);
            QCOMPARE(m.buttons, MsgButtons::YesNo);
        } else {
            QVERIFY(m_prompts.messages.isEmpty());
        }
        const LabelDocument &d = w.document();
        QCOMPARE(d.stacking().isEmpty(), cleared);
        // The sample's three objects and the line added above make 4, which must all still be
        // there after "no".
        QCOMPARE(d.ObjectCount, std::int16_t(cleared ? 0 : 4));
        QCOMPARE(d.img_BPic.FileName.isEmpty(), cleared);
        QCOMPARE(d.link.DbName.isEmpty(), cleared);
        QCOMPARE(w.currentKind(), cleared ? int(KindNone) : int(KindLine));
        // The sheet format is no label object: it stays the same even when everything else is
        // cleared.
        QCOMPARE(d.sheet, sheet);
        QCOMPARE(enabledKeys(), MainWindow::commandKeys());
    }

    void newElements_data()
    {
        QTest::addColumn<double>("scrollX");
        QTest::addColumn<double>("scrollY");
        QTest::newRow("unscrolled") << 0.0 << 0.0;
        QTest::newRow("scrolled") << 12.0 << 7.0;
    }
    void newElements()
    {
        QFETCH(double, scrollX);
        QFETCH(double, scrollY);
        // A label larger than the window, so it can be scrolled.
        TestWindow &w = start(writeSampleLabel(m_files.filePath("gross.LBL"), 300, 250), QSize(500, 400));
        w.view().cspPaper()->setHValue(scrollX);
        w.view().cspPaper()->setVValue(scrollY);
        QCOMPARE(w.view().cspPaper()->HValue(), scrollX);
        // New elements start 5 mm inside the visible corner and not the label's corner. Scrolled
        // by 12 and 7 mm, that is x = 17 and y = 12.
        const float x = float(scrollX + 5), y = float(scrollY + 5);
        LabelDocument &d = w.document();
        const int count = d.ObjectCount;

        w.runCommand("Line");
        // The newest element of a kind is the last of its indices.
        const int li = d.indices(KindLine).last();
        const LineObject &l = d.lbl_Line[li];
        // A new line is horizontal and 20 mm long; in the scrolled row it runs from (17, 12) to
        // (37, 12).
        QCOMPARE(QLineF(l.X1, l.Y1, l.X2, l.Y2), QLineF(x, y, x + 20, y));
        QCOMPARE(l.Vertical, QStringLiteral("0"));
        QCOMPARE(d.lbl_Invis[li], (HitOverlay{x, y, 20, 1}));
        // The grab point is half the overlay's size in whole numbers: 20 x 1 gives 10 and 0. The
        // frame further down has an overlay of 20 x 2 along its top edge, hence 10 and 1.
        QCOMPARE(w.editState().GrabOffset(), QPointF(10, 0));
        // On the mouse until the next click; current from its drop.
        QCOMPARE(w.drag().mode(), DragController::Mode::Placing);
        QCOMPARE(w.drag().source(), (ElementRef{KindLine, li}));
        QCOMPARE(w.currentKind(), int(KindNone));
        dropPlaced(w, QPointF(x + 40, y + 30));
        QCOMPARE(w.currentKind(), int(KindLine));
        QCOMPARE(w.currentObject(), li);
        QVERIFY(!w.drag().isDragging());

        w.runCommand("Border");
        const int fi = d.indices(KindFrame).last();
        const FrameObject &f = d.lbl_Rahm[fi];
        QCOMPARE(QRectF(f.Left, f.Top, f.Width, f.Height), QRectF(x, y, 20, 10));
        QVERIFY(!f.isFilled());
        // The overlay covers only a 2 mm strip at the top, not the frame's full 10 mm height.
        QCOMPARE(d.lbl_InvisR[fi], (HitOverlay{x, y, 20, 2}));
        QCOMPARE(w.editState().GrabOffset(), QPointF(10, 1));

        m_prompts.inputAnswers = {QStringLiteral("Hallo Welt")};
        w.runCommand("Text");
        QCOMPARE(m_prompts.inputs.size(), 1);
        QCOMPARE(m_prompts.inputs[0].prompt, QStringLiteral("Text eingeben:"));
        QCOMPARE(m_prompts.inputs[0].title, QString());
        QCOMPARE(m_prompts.inputs[0].preset, QStringLiteral("Textfeld"));
        const int ti = d.indices(KindText).last();
        const TextObject &t = d.lbl_Text[ti];
        QCOMPARE(QPointF(t.Left, t.Top), QPointF(x, y));
        QCOMPARE(t.Caption, QStringLiteral("Hallo Welt"));
        QCOMPARE(t.Kind, QStringLiteral("0"));
        const QSizeF ext = d.textExtent(ti);
        // Each side is rounded to a whole number first and then halved without remainder. An
        // extent of 17.6 x 4.2 becomes 18 x 4 and gives 9 and 2.
        QCOMPARE(w.editState().GrabOffset(), QPointF(int(std::nearbyint(ext.width())) / 2, int(std::nearbyint(ext.height())) / 2));

        m_pickers.fileAnswers = {QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp")};
        w.runCommand("Picture");
        QCOMPARE(m_pickers.fileRequests.last().title, QStringLiteral("Bild laden"));
        const int pi = d.indices(KindPicture).last();
        const PictureObject &b = d.lbl_Bild[pi];
        QCOMPARE(QPointF(b.Left, b.Top), QPointF(x, y));
        QVERIFY(!b.picture.isNull());
        QVERIFY(!b.Stretch);
        // An unstretched picture takes its size from the image itself, in millimetres.
        QCOMPARE(b.Width, float(b.picture.naturalSizeMm().width()));
        QCOMPARE(b.Height, float(b.picture.naturalSizeMm().height()));
        // Loading a picture moves the picture folder to where it was found, unlike saving a
        // bitmap.
        QCOMPARE(w.editState().PictureFolder(), QStringLiteral(FIXTURES_DIR "/pictures"));

        // All four count, though only the line was dropped; frame, text and picture were created
        // one after another without a click between them.
        QCOMPARE(int(d.ObjectCount), count + 4);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // An empty optional means the input was cancelled, one holding an empty string means it was
    // confirmed with nothing in it. The picture row gets no file answer, so its dialog is
    // cancelled.
    void newElementCancelled_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("inputAnswer");
        QTest::newRow("text cancelled") << "Text" << std::optional<QString>();
        QTest::newRow("text emptied") << "Text" << std::optional<QString>(QString());
        QTest::newRow("no picture chosen") << "Picture" << std::optional<QString>();
    }
    void newElementCancelled()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, inputAnswer);
        TestWindow &w = start();
        // Needed to enable the commands. Without it they would do nothing anyway and the test
        // would pass for the wrong reason.
        w.runCommand("Settings");
        m_prompts.inputAnswers = {inputAnswer};
        w.runCommand(key);
        QCOMPARE(w.document().ObjectCount, std::int16_t(0));
        QVERIFY(w.document().stacking().isEmpty());
        QCOMPARE(w.currentKind(), int(KindNone));
    }

    void brokenPictureCreatesNothing()
    {
        TestWindow &w = start();
        w.runCommand("Settings");
        const QString junk = m_files.filePath("kaputt.bmp");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Starts with the two letters of a bitmap but has no valid header after them, so the
        // failure comes from reading the content and not from a missing file.
        f.write("BM this is no bitmap");
        f.close();
        m_pickers.fileAnswers = {junk};
        w.runCommand("Picture");
        // One message and no half-made element: neither the count nor the list of pictures may
        // change.
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(w.document().ObjectCount, std::int16_t(0));
        QVERIFY(w.document().indices(KindPicture).isEmpty());
    }

    void helpOpensShippedPage()
    {
        TestWindow &w = start();
        w.runCommand("Help");
        // The test window records the address in helpUrls, so no browser is started.
        QCOMPARE(w.helpUrls.size(), 1);
        QVERIFY(w.helpUrls[0].isLocalFile());
        QVERIFY(QFile::exists(w.helpUrls[0].toLocalFile()));
        // A missing help file is ignored.
        w.helpFile = m_files.filePath("fehlt.html");
        w.runCommand("Help");
        // Still 1: the missing page led to neither a request nor a message.
        QCOMPARE(w.helpUrls.size(), 1);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    void helpWithoutADesktopBrowserShowsItsOwnWindow()
    {
        // Where the desktop cannot show local pages the help still opens.
        struct NoBrowserWindow : MainWindow {
            using MainWindow::MainWindow;
            int desktopTries = 0;
            // Returning false reports that the desktop could not show the page, which makes the
            // window fall back to its own text browser.
            bool openInDesktop(const QUrl &) override { ++desktopTries; return false; }
        };
        // Built directly because start() makes a TestWindow. It is never shown, yet the help can
        // be visible since it is a window of its own.
        NoBrowserWindow w(&m_prompts, &m_pickers);
        w.startUp(QString());
        w.runCommand("Help");
        QCOMPARE(w.desktopTries, 1);
        auto *help = w.findChild<QTextBrowser *>("frmHelp");
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(help->isWindow());
        QCOMPARE(help->windowTitle(), QStringLiteral("Vellora – Hilfe"));
        QVERIFY(help->toPlainText().contains(QStringLiteral("Label-Designer")));
        // Shown again, it is the same window.
        help->hide();
        w.runCommand("Help");
        QCOMPARE(w.findChildren<QTextBrowser *>("frmHelp").size(), 1);
        QVERIFY(help->isVisible());
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Calls the commands past their disabled actions, so runCommand() itself has to refuse them:
    // no element and no file dialog.
    void disabledCommandsDoNothing()
    {
        TestWindow &w = start();
        w.runCommand("Line");
        w.runCommand("Save");
        QVERIFY(w.document().stacking().isEmpty());
        QVERIFY(m_pickers.fileRequests.isEmpty());
    }

    // Each designer step is one step of the history: Ctrl+Z takes it back whole,
    // Ctrl+Y and Ctrl+Shift+Z do it again.
    void undoRedoDesignerSteps_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("new line, placed") << "Line";
        QTest::newRow("new text, placed") << "Text";
        QTest::newRow("new barcode, placed") << "Barcode";
        QTest::newRow("delete all") << "Delete";
        QTest::newRow("settings OK") << "Settings";
    }
    void undoRedoDesignerSteps()
    {
        QFETCH(QString, step);
        // Switches off the question before delete all, so that row needs no answer.
        SettingsStore::write("General", "Delete", "0");
        TestWindow &w = start(sample("undo.LBL"));
        LabelDocument &d = w.document();
        d.modifyBackground([](BackgroundPicture &b) { b.FileName = QStringLiteral("hinten.bmp"); });
        // The chosen records are part of the label: delete all takes them, undo gives them back.
        const PrintChoice choice{QStringLiteral("2-5; 9"), QStringLiteral("Menge")};
        d.setPrintChoice(choice);
        // Forgets the preparation above, which makes the state taken next the one that undo must
        // reach with nothing left beneath it.
        w.history().clear();
        const DocumentState before = d.state();

        // Runs in place of the settings dialog and changes two sheet values at once; it matters
        // for the "Settings" row.
        w.settingsDialogDoes = [&] {
            d.modifySheet([](SheetFormat &s) { s.LabelWidth = 50; s.DifX = 2; });
        };
        m_prompts.inputAnswers = {QStringLiteral("Neu")};
        w.runCommand(step);
        // A new element still hangs on the mouse and needs a drop to finish its step. Delete and
        // Settings are complete when the command returns.
        if (w.drag().isDragging())
            dropPlaced(w, QPointF(40, 30));
        const DocumentState after = d.state();
        // Makes sure the step changed something; otherwise comparing states after undo would prove
        // nothing.
        QVERIFY(after != before);
        QVERIFY(w.history().canUndo());

        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d.state() == before);
        QCOMPARE(d.printChoice(), choice);
        // One Ctrl+Z used up the whole history, so creating an element and placing it form a
        // single step.
        QVERIFY(!w.history().canUndo());
        // A new element that is gone again is no longer current.
        QCOMPARE(w.currentKind(), int(KindNone));
        pressKey(w, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(d.state() == after);
        pressKey(w, Qt::Key_Z, Qt::ControlModifier);
        pressKey(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(d.state() == after);
    }

    void undoKeysBelongToTheWindow()
    {
        TestWindow &w = start(sample("keys.LBL"));
        LabelDocument &d = w.document();
        const DocumentState before = d.state();
        w.runCommand("Border");
        dropPlaced(w, QPointF(40, 25));
        QCOMPARE(w.currentKind(), int(KindFrame));

        // A modal dialog keeps its own keys.
        QDialog dlg(&w);
        auto *edit = new QLineEdit(&dlg);
        dlg.setModal(true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        edit->setFocus();
        // The key goes to the dialog's edit box. The frame drawn before must survive, so the state
        // still differs from the first one.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d.state() != before);
        dlg.hide();

        // A panel control with the focus does not keep Ctrl+Z from the window.
        QWidget *control = w.findChild<QWidget *>("sliObjX");
        QVERIFY(control && control->isVisible());
        control->setFocus();
        // If the window is not active there is no focus widget, and the key is sent to the control
        // directly.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : control, Qt::Key_Z,
                        Qt::ControlModifier);
        QVERIFY(d.state() == before);
        // The undone frame was the current object, so its panel has to disappear with it.
        QVERIFY(!w.objectPanel(KindFrame)->isVisible());
    }

    void undoKeysReachTheDocumentFromAnEditBox()
    {
        // Typing in an edit box goes into the document at once, so Ctrl+Z there
        // takes back document steps, not the box's own typing.
        TestWindow &w = start(sample("box.LBL"));
        LabelDocument &d = w.document();
        const DocumentState before = d.state();
        w.runCommand("Line");
        dropPlaced(w, QPointF(40, 25));
        auto *box = new QComboBox(w.centralWidget());
        box->setEditable(true);
        box->show();
        w.activateWindow();
        // Focus exists only in an active window; without this wait focusWidget() below could be
        // null.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, QStringLiteral("abc"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d.state() == before);
        // The typed text is still there, which shows that the key undid the document's line and
        // not the box's typing.
        QCOMPARE(box->currentText(), QStringLiteral("abc"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(d.state() != before);
    }

    void openingAFileStartsANewHistory()
    {
        TestWindow &w = start(sample("erst.LBL"));
        w.runCommand("Line");
        dropPlaced(w, QPointF(40, 30));
        // Confirms there is a step to lose; without it the checks after opening would hold in any
        // case.
        QVERIFY(w.history().canUndo());
        m_pickers.fileAnswers = {sample("zweit.LBL")};
        w.runCommand("Open");
        QVERIFY(!w.history().canUndo());
        QVERIFY(!w.history().canRedo());
    }

    void closingStoresPlacement()
    {
        TestWindow &w = start();
        // Moves the window away from the screen's zero corner, so a stored position can be told
        // from the default of 0 used below.
        w.move(120, 90);
        QCoreApplication::processEvents();
        w.close();
        // A missing key would read as 0 and fail. The exact numbers are not compared, since a
        // window system may place the window differently than asked.
        QVERIFY(SettingsStore::readInt("Windows", "frmMainLeft", 0) != 0);
        QVERIFY(SettingsStore::readInt("Windows", "frmMainTop", 0) != 0);
    }
};

// Supplies main() with an application object and runs each private slot as a test, once per row
// where a slot of the same name ending in _data exists. The class is declared in this source file,
// so its moc output has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
