// SPDX-License-Identifier: GPL-2.0-or-later
// The designer's commands: open, save, settings, database, print, bitmap export and help.
#include "mainwindow.h"
#include "userfolders.h"
#include "statuspanel.h"
#include "bitmapexport.h"
#include "databaselink.h"
#include "datafiles.h"
#include "dragcontroller.h"
#include "editstate.h"
#include "frmdbsetup.h"
#include "frmlblsetup.h"
#include "frmprint.h"
#include "guiprompts.h"
#include "helpfiles.h"
#include "keyboard.h"
#include "kindregistry.h"
#include "labelaccessible.h"
#include "labelfile.h"
#include "mainmenu.h"
#include "loadprogress.h"
#include "newelements.h"
#include "objectpanel.h"
#include "panelarea.h"
#include "picturefile.h"
#include "pointerconfinement.h"
#include "printerdocument.h"
#include "rubberband.h"
#include "selection.h"
#include "units.h"
#include "windowplacement.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cmath>

namespace {

// Carries out the main window's commands. Changes to the label run inside a history step, a Scope
// around a dialog or a single edit(), while opening a file clears the history. For opening and
// saving, takeChosenPath sets folder and title, readLabel or writeLabel does the work with
// autosave blocked, and the path joins the recent files only on success. The print and database
// dialogs, the printer and the help window are made at first use and then kept.
const QString kLabelFilter = QStringLiteral("Label-Dateien (*.LBL) |*.LBL");
const QString kOpenFilter = kLabelFilter + QStringLiteral("|gLabels-Dateien (*.glabels)|*.glabels");

// Opening and saving a label both start in the folder last used and offer the label's name.
FileDialogRequest labelFileRequest(const QString &title, const QString &filter, const QString &folder,
                                   const QString &name)
{
    FileDialogRequest req;
    req.title = title;
    req.filter = filter;
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = folder;
    req.presetName = name;
    return req;
}

} // namespace

// ---------------------------------------------------------------------------
// Commands

void MainWindow::runCommand(const QString &key)
{
    // value() gives a null pointer for an unknown key, so such a command is ignored.
    if (QAction *a = m_actions.value(key))
        a->trigger(); // a disabled action does nothing
}

void MainWindow::beforeCommand()
{
    // The drag is ended first, so that no command works on a label with an element still on the
    // mouse.
    m_drag->cancel();
    m_edit->ClearMarks();
    m_edit->setBandMode(false);
}

void MainWindow::settingsCommand()
{
    {
        // The dialog's OK is one step, so a changed sheet can be taken back.
        DocumentHistory::Scope step(m_history, QStringLiteral("Einstellungen"));
        // The inner block closes the step as soon as the dialog is done; the view updates below
        // are not part of it.
        runSettingsDialog();
    }
    // The dialog's result is not looked at, so this also runs after a cancel and then applies the
    // settings as they stand.
    if (m_settings.Autosave != 0)
        m_autosave->start();
    else
        m_autosave->stop();
    statusBar()->setVisible(m_settings.Statusbar != 0);
    ShowLabel();
    LayoutView();
}

void MainWindow::openCommand()
{
    // Done before the dialog opens, so nothing is current afterwards even if the user cancels.
    m_edit->clearCurrent();
    ShowObjectPanel();
    const QString path = m_pickers->chooseFile(
        labelFileRequest(QStringLiteral("Label laden"), kOpenFilter, lastLabelFolder, currentFileTitle));
    if (path.isEmpty())
        return;
    openLabelFile(path);
}

void MainWindow::openLabelFile(const QString &path)
{
    m_edit->clearCurrent();
    ShowObjectPanel();
    // Folder and title follow the choice before anything is read, and they stay that way if the
    // reading fails.
    takeChosenPath(path);

    m_prompts->processEvents();
    m_edit->ClearMarks();
    // The paper stays hidden until the label is complete, so no half-read state is drawn while
    // events are handled.
    m_view->picPaper()->hide();
    // The old label is gone from here on. If the file cannot be read, it does not come back.
    m_doc.ClearLabel();
    const bool read = readLabel(path);
    // Another label: nothing before it can be taken back.
    m_history.clear();
    // Reading fills the document through changes of its own; marking it saved afterwards makes the
    // loaded state the one later changes are measured against.
    markSaved();
    ShowLabel();
    m_view->picPaper()->show();
    m_prompts->processEvents();
    LayoutView();
    if (read)
        m_recent.add(path);
}

void MainWindow::saveCommand()
{
    FileDialogRequest req =
        labelFileRequest(QStringLiteral("Label speichern unter"), kLabelFilter, lastLabelFolder, currentFileTitle);
    req.save = true;
    // The dialog asks before overwriting only if the setting is exactly 1.
    req.confirmOverwrite = m_settings.Overwrite == 1;
    const QString path = m_pickers->chooseFile(req);
    if (path.isEmpty())
        return;
    // As with opening, the new name is taken before the file is written, whether or not the
    // writing succeeds.
    takeChosenPath(path);
    if (writeLabel(path, true))
        m_recent.add(path);
}

void MainWindow::printCommand() { showPrintDialog(); }

void MainWindow::saveBitmapCommand() { saveAsBitmap(); }

void MainWindow::databaseCommand()
{
    // The step stays open for as long as the dialog runs, so all it changes in the label is taken
    // back together.
    DocumentHistory::Scope step(m_history, QStringLiteral("Datenbank zuordnen"));
    runDatabaseDialog();
}

void MainWindow::helpCommand()
{
    if (helpFile.isEmpty() || !QFileInfo::exists(helpFile))
        return;
    openHelpUrl(QUrl::fromLocalFile(helpFile));
}

void MainWindow::deleteAllCommand()
{
    // The question is asked before anything is touched, so any answer but yes leaves label and
    // selection alone.
    if (m_settings.Delete == 1) {
        const MsgAnswer a = m_prompts->message(QStringLiteral("Achtung"), QStringLiteral("alle Label-Objekte löschen"),
                                               MsgIcon::Question, MsgButtons::YesNo);
        if (a != MsgAnswer::Yes)
            return;
    }
    m_edit->clearCurrent();
    ShowObjectPanel();
    m_history.edit(QStringLiteral("Alle Objekte löschen"), [this] { m_doc.ClearLabel(); });
    // Marks are kept by element index, and the indices they name no longer exist after the
    // clearing.
    m_edit->ClearMarks();
}

void MainWindow::undo()
{
    // Ends a running drag first, so the history does not move under an element that is still being
    // placed or dragged.
    m_drag->cancel();
    m_history.undo();
}

void MainWindow::redo()
{
    m_drag->cancel();
    m_history.redo();
}


void MainWindow::runSettingsDialog()
{
    if (!m_setupDialog)
        return;
    m_setupDialog->exec();
    // The dialog changed the settings in place; printing follows them.
    if (!printer().documentOpen())
        printer().setTarget(currentPrintTarget());
    // While a print document is open only the new target is held back; the offsets are passed on
    // in either case.
    printer().setOffsets(m_settings.BorderLeft, m_settings.BorderTop);
}

void MainWindow::runDatabaseDialog()
{
    if (!m_dbDialog) {
        m_dbDialog = new frmDBSetup(m_doc, *m_prompts, this);
        m_dbDialog->setPictureFolder(m_edit->pictureFolderStorage());
        // Connected together with the creation and therefore only once, so the dialog stores its
        // placement a single time when the window closes.
        connect(this, &MainWindow::closing, m_dbDialog, &frmDBSetup::storePlacement);
    }
    m_dbDialog->exec();
}

PrinterDocument &MainWindow::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<PrinterDocument>(currentPrintTarget(), m_prompts);
        // The settings dialog passes on offsets only when it has run, so a printer made before
        // that needs them here.
        m_printer->setOffsets(m_settings.BorderLeft, m_settings.BorderTop);
    }
    return *m_printer;
}

void MainWindow::showPrintDialog()
{
    if (!m_printDialog) {
        // The dialog is given a reference to the printer, so m_printer must not be replaced while
        // the dialog exists.
        m_printDialog = new frmPrint(m_doc, m_settings, printer(), *m_prompts, this);
        // Typing in the records field is one step until another command.
        m_printDialog->setChoiceEditor([this](const PrintChoice &choice) {
            m_history.edit(QStringLiteral("Datensätze"), [&] { m_doc.setPrintChoice(choice); },
                           QStringLiteral("print-choice"));
        });
        // What a print keeps in the label (asked texts, a table that did not open) is one step.
        m_printDialog->setAnswersEditor([this](const PrintAnswers &answers) {
            m_history.edit(QStringLiteral("Drucken"), [&] { applyPrintAnswers(m_doc, answers); });
        });
        m_printDialog->setLabelFileSource([this] {
            // The title "*.LBL" marks a label without a file name, for which the path is empty.
            // Otherwise folder and title are joined when the dialog asks, so it gets the name
            // valid at that moment.
            return currentFileTitle == QLatin1String("*.LBL")
                ? QString() : QDir(lastLabelFolder).filePath(currentFileTitle);
        });
    }
    // Checked at each opening, since the dialog is kept and the print target may have changed
    // since the last time.
    if (!printer().documentOpen())
        printer().setTarget(currentPrintTarget());
    m_printDialog->showNonBlocking();
}

void MainWindow::saveAsBitmap()
{
    FileDialogRequest req;
    req.title = QStringLiteral("Label speichern als Grafik");
    req.filter = QStringLiteral("Bitmap (*.BMP) |*.BMP");
    req.defaultSuffix = QStringLiteral("BMP");
    req.folder = m_edit->PictureFolder(); // not changed by the choice
    req.presetName = QStringLiteral("*.BMP");
    req.save = true;
    req.confirmOverwrite = m_settings.Overwrite == 1;
    const QString path = m_pickers->chooseFile(req);
    if (path.isEmpty())
        return;
    // Lets the closed file dialog vanish from the screen before the export keeps the program busy.
    m_prompts->processEvents();
    m_prompts->setWaitCursor(true);
    QString error;
    const bool ok = exportLabelBitmap(m_doc, path, &error);
    // Reset before the message box, so the user does not answer it under a wait cursor.
    m_prompts->setWaitCursor(false);
    // A bitmap that was not written must not pass for saved.
    if (!ok)
        m_prompts->message(QStringLiteral("Fehler beim Speichern"), error, MsgIcon::Exclamation,
                           MsgButtons::Ok);
}

void MainWindow::setCaptionFromTitle()
{
    setWindowTitle(QStringLiteral("Vellora [") + currentFileTitle + u']');
}

void MainWindow::takeChosenPath(const QString &path)
{
    // "Etikett.glabels" becomes "Etikett.LBL". completeBaseName() cuts off only the last suffix,
    // so "a.b.glabels" becomes "a.b.LBL".
    const QFileInfo fi(path);
    lastLabelFolder = QDir::cleanPath(fi.absolutePath());
    // An imported gLabels file is saved as a label of ours beside it, never over it.
    currentFileTitle = fi.suffix().compare(QLatin1String("glabels"), Qt::CaseInsensitive) == 0
        ? fi.completeBaseName() + QStringLiteral(".LBL")
        : fi.fileName();
    setCaptionFromTitle();
}

bool MainWindow::readLabel(const QString &path)
{
    LabelReadContext ctx;
    ctx.prompts = m_prompts;
    ctx.progress = m_loadProgress;
    // The reader gets the opening of the linked database as a callback and calls it with the
    // document and the prompts.
    ctx.openLink = [](LabelDocument &doc, UserPrompts &prompts) { openLinkedDatabase(doc, prompts); };
    // Reading can show prompts and progress, during which a timer may fire; an autosave then would
    // write a label that is only partly read.
    blockAutosave(true);
    const ReadResult r = readLabelFile(path, m_doc, ctx);
    blockAutosave(false);
    return r == ReadResult::Read;
}

bool MainWindow::writeLabel(const QString &path, bool reportFailure)
{
    QString error;
    blockAutosave(true);
    const bool ok = writeLabelFile(m_doc, path, &error);
    blockAutosave(false);
    if (ok) {
        // Changed only after a successful write, so a failed one leaves the former path in place
        // and the label is not marked as saved.
        m_doc.filePath = QFileInfo(path).absoluteFilePath(); // print messages name it
        markSaved();
        return true;
    }
    // With reportFailure false nothing is shown, and the return value is the only sign of the
    // failure.
    if (reportFailure) {
        // The writer's description already names the file and the reason.
        const QString text = !error.isEmpty() ? error
            : QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
                + QStringLiteral(" konnte nicht gespeichert werden.");
        m_prompts->message(QStringLiteral("Fehler beim Speichern"), text, MsgIcon::Exclamation,
                           MsgButtons::Ok);
    }
    return false;
}

bool MainWindow::openInDesktop(const QUrl &url)
{
    // The desktop is asked only when it can show HTML. False from either part sends openHelpUrl on
    // to its own window.
    return desktopShowsHtml() && QDesktopServices::openUrl(url);
}

void MainWindow::openHelpUrl(const QUrl &url)
{
    if (openInDesktop(url))
        return;
    // A desktop without a browser for local pages: our own help window.
    auto *browser = qobject_cast<QTextBrowser *>(m_helpWindow);
    // The cast also gives null when no help window has been made yet, so the window is built once
    // and reused.
    if (!browser) {
        browser = new QTextBrowser(this);
        browser->setWindowFlags(Qt::Window);
        browser->setObjectName(QStringLiteral("frmHelp"));
        browser->setAccessibleName(QStringLiteral("Programmhilfe"));
        browser->setOpenExternalLinks(true);
        browser->resize(720, 640);
        browser->move(frameGeometry().topLeft() + QPoint(40, 40));
        // Connected before the setSource() below, so the first page sets the title as well. The
        // browser is also the context object, so the connection ends with it and the captured
        // pointer is not used afterwards.
        connect(browser, &QTextBrowser::sourceChanged, browser, [browser] {
            const QString title = browser->documentTitle();
            browser->setWindowTitle(title.isEmpty() ? QStringLiteral("Programmhilfe") : title);
        });
        m_helpWindow = browser;
    }
    browser->setSource(url);
    browser->show();
    // The window may already be open behind others, where show() alone would not bring it to the
    // front.
    browser->raise();
    browser->activateWindow();
}
