// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// frmMain: the designer's main window. It composes the document with its
// undo history, the label view, the property panels and the editing parts,
// and carries the toolbar commands, the autosave and the status bar.

#include "documenthistory.h"
#include "editingcontext.h"
#include "labeldocument.h"
#include "labelview.h"
#include "pickers.h"
#include "recentfiles.h"
#include "settings.h"
#include "sliderranges.h"

#include <QMainWindow>
#include <QMap>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QTimer;
class QToolBar;
class QUrl;
class DragController;
class EditState;
class KeyboardEditing;
class LoadProgressWindow;
class NewElements;
class PanelArea;
class PointerConfinement;
class PrinterDocument;
class RubberBand;
class frmDBSetup;
class frmLBLSetup;
class frmPrint;
class UserPrompts;

// "Format: 70,0 x 37,0 mm" and "Objekte:  3" in the user's locale.
QString formatPanelText(float labelWidth, float labelHeight);
QString objectPanelText(int objectCount);
// "x:12  y:5"
QString positionPanelText(QPointF mm);
// The status bar's note at start about the copy the last closing left at path.
QString recoveryNoticeText(const QString &path);

class MainWindow : public QMainWindow, public EditingContext {
    Q_OBJECT
public:
    // prompts, pickers: null uses the Qt message boxes and dialogs.
    explicit MainWindow(UserPrompts *prompts = nullptr, Pickers *pickers = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    static constexpr int AutosaveInterval = 65535;

    // Start-up steps after the start window: settings, placement, layout and
    // the label named on the command line (empty: none).
    void startUp(const QString &commandLine);

    // EditingContext
    LabelDocument &document() override { return m_doc; }
    DocumentHistory &history() override { return m_history; }
    EditState &editState() override { return *m_edit; }
    LabelView &view() override { return *m_view; }
    const AppSettings &settings() const override { return m_settings; }
    AppSettings &settings() { return m_settings; }
    UserPrompts &prompts() override { return *m_prompts; }
    Pickers &pickers() override { return *m_pickers; }
    DragController &drag() override { return *m_drag; }
    PointerConfinement &confinement() override { return *m_confinement; }
    void ShowObjectPanel() override;
    const SliderRanges &sliderRanges() const override { return m_sliderRanges; }
    void ShowPointerPosition(QPointF mm) override;
    void ShowPointerKind(const QString &text) override;
    void ShowStatusMessage(const QString &text) override;
    QString PickPictureFile() override;

    PanelArea &panels() const { return *m_panelArea; }
    KeyboardEditing &keyboard() const { return *m_keyboard; }
    RubberBand &rubberBand() const { return *m_rubberBand; }

    // The toolbar command of a key ("Settings", "Open", ... "Help"): triggers its action.
    void runCommand(const QString &key);
    QAction *commandAction(const QString &key) const { return m_actions.value(key); }
    static QStringList commandKeys();
    // The commands without a toolbar button ("NewLabel", "SaveFile", "Quit", "Undo", ...).
    static QStringList menuOnlyKeys();
    QLabel *statusPanel(const QString &key) const { return m_panels.value(key); }
    QMenu *recentMenu() const { return m_recentMenu; }
    QComboBox *zoomBox() const { return m_zoomBox; }
    QTimer *autosaveTimer() const { return m_autosave; }
    QGroupBox *objectPanel(int kind) const;

    // View operations.
    void ShowLabel();
    void LayoutView();
    void DrawRulers(bool force) { m_view->DrawRulers(force); }
    QPointF viewOrigin() const { return m_viewOrigin; }
    // Height of the panel area (pixels): 24 mm, or what the tallest panel needs.
    int panelHeight() const { return m_panelHeight > 0 ? m_panelHeight : LabelView::px(24); }
    // Zoom of the label view (25 to 800 %), kept in the user's settings.
    // `anchor`: a point of the view's viewport that keeps its label point.
    void setZoom(int percent, std::optional<QPointF> anchor = std::nullopt);
    int zoomPercent() const;

    // Opens a label file as "Labeldatei öffnen" does after its dialog.
    void openLabelFile(const QString &path);
    // The label files of "Zuletzt geöffnet", newest first.
    RecentFiles &recentFiles() { return m_recent; }
    // Opens an entry of the list; a file that is gone is taken off it with a message.
    void openRecentFile(const QString &path);
    // Files dropped on the window at a point of it: a label file opens, a
    // picture on the label becomes a picture element there, others are refused.
    void dropFiles(const QStringList &paths, QPoint windowPos);

    // File state of the window.
    QString lastLabelFolder;
    QString currentFileTitle = QStringLiteral("*.LBL");
    QString helpFile;

    // Autosave file: "@VELLORA.LBL" in the application's data folder.
    static QString autosavePath();
    void autosaveTick();
    // The document differs from what was last opened or saved (and a label is shown).
    bool hasUnsavedChanges() const;
    static constexpr int RecoveryNoticeMs = 30000;
    // While blocked (reading, writing, printing) a timer tick writes nothing;
    // message boxes inside those steps run event loops of their own. Nests.
    void blockAutosave(bool on) { m_autosaveBlocked += on ? 1 : (m_autosaveBlocked > 0 ? -1 : 0); }

    // Hooks for the dialogs built elsewhere.
    virtual void runSettingsDialog();
    virtual void runDatabaseDialog();
    virtual void showPrintDialog();
    virtual void saveAsBitmap();

signals:
    // The main window is closing: other windows close (and store their placement).
    void closing();

public slots:
    // The toolbar commands.
    void settingsCommand();
    void openCommand();
    void saveCommand();
    void printCommand();
    void saveBitmapCommand();
    void deleteAllCommand();
    void databaseCommand();
    void helpCommand();

    // Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z.
    void undo();
    void redo();

    // The commands of the menus only.
    void newLabelCommand();
    void saveFileCommand();
    void quitCommand();
    void duplicateCommand();
    void deleteSelectionCommand();
    void zoomInCommand();
    void zoomOutCommand();
    void zoomRealCommand();
    void zoomFitCommand();

protected:
    // Opens the help page: in the desktop's browser, or in the help window when
    // the desktop cannot show it; other failures are ignored.
    virtual void openHelpUrl(const QUrl &url);
    // Hands the page to the desktop; false when it cannot be shown there.
    virtual bool openInDesktop(const QUrl &url);

    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void buildMenus();
    void buildZoomBox();
    void fillRecentMenu();
    void buildToolbar();
    void buildStatusBar();
    void beforeCommand();
    // Keys seen before the focused control: the undo keys, Escape in a drag, then the keyboard editing.
    bool previewKey(QKeyEvent *e);
    void setCaptionFromTitle();
    // The label's file, the name and folder Save offers, as "Neues Label" keeps them for undo.
    QVariant fileName() const;
    void restoreFileName(const QVariant &name);
    void takeChosenPath(const QString &path);
    // This run's printer: the target chosen in the settings dialog and the offsets.
    PrinterDocument &printer();
    // True when the file was read.
    bool readLabel(const QString &path);
    // Left and Right on a toolbar button move the focus along the toolbar.
    bool toolbarArrow(QWidget *focused, QKeyEvent *e);
    bool writeLabel(const QString &path, bool reportFailure);
    // The document as it is now counts as saved.
    void markSaved();
    // The autosave file gets the document; false with the writer's reason.
    bool writeAutosave(QString *error);
    // On closing: unsaved changes go to the autosave file, noted for the next
    // start. False when that failed and the window should stay open this once.
    bool keepUnsavedWork();
    // At start: the status bar names the copy the last closing left.
    void showRecoveryNotice();

    std::unique_ptr<UserPrompts> m_ownPrompts;
    UserPrompts *m_prompts;
    std::unique_ptr<Pickers> m_ownPickers;
    Pickers *m_pickers;
    LabelDocument m_doc;
    DocumentHistory m_history{m_doc};
    AppSettings m_settings;
    EditState *m_edit = nullptr;
    QWidget *m_client = nullptr;
    LabelView *m_view = nullptr;
    PointerConfinement *m_confinement = nullptr;
    DragController *m_drag = nullptr;
    PanelArea *m_panelArea = nullptr;
    KeyboardEditing *m_keyboard = nullptr;
    RubberBand *m_rubberBand = nullptr;
    std::unique_ptr<NewElements> m_newElements;
    QToolBar *m_toolbar = nullptr;
    QMap<QString, QAction *> m_actions;
    QMap<QString, QLabel *> m_panels;
    QTimer *m_autosave = nullptr;
    LoadProgressWindow *m_loadProgress = nullptr;
    SliderRanges m_sliderRanges;
    QPointF m_viewOrigin;
    QString m_lastAutosaveError;
    frmLBLSetup *m_setupDialog = nullptr;
    frmDBSetup *m_dbDialog = nullptr;
    frmPrint *m_printDialog = nullptr;
    QWidget *m_helpWindow = nullptr;
    std::unique_ptr<PrinterDocument> m_printer;
    int m_autosaveBlocked = 0;
    DocumentState m_savedState;
    int m_panelHeight = 0;
    bool m_closeRefused = false;
    QMenu *m_recentMenu = nullptr;
    QComboBox *m_zoomBox = nullptr;
    RecentFiles m_recent{RecentFiles::labelFilesSection()};
};
