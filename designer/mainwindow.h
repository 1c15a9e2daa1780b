#pragma once
// frmMain: the designer's main window with its toolbar commands, autosave,
// status bar and the label view.

#include "labeldocument.h"
#include "labelview.h"
#include "pickers.h"
#include "settings.h"

#include <QMainWindow>
#include <QMap>
#include <QPointF>
#include <QString>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QTimer;
class QToolBar;
class QUrl;
class LoadProgressWindow;
class PrinterDocument;
class frmDBSetup;
class frmLBLSetup;
class frmPrint;
class UserPrompts;

// Maxima and tick spacings of the property panel sliders for a label size.
struct SliderRanges {
    int objXMax = 0, objXTick = 1;
    int objYMax = 0, objYTick = 1;
    int lineLenMax = 0, lineLenTick = 1;
    int rahmWMax = 0, rahmWTick = 1;
    int rahmHMax = 0, rahmHTick = 1;
    int rahmBwMax = 30, rahmBwTick = 4;
    bool operator==(const SliderRanges &) const = default;
};
SliderRanges computeSliderRanges(float labelWidth, float labelHeight);

// "Format: 70,0 x 37,0 mm" and "Objekte:  3" in the user's locale.
QString formatPanelText(float labelWidth, float labelHeight);
QString objectPanelText(int objectCount);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // prompts: null uses the Qt message and input boxes.
    explicit MainWindow(UserPrompts *prompts = nullptr, QWidget *parent = nullptr);
    explicit MainWindow(UserPrompts &prompts, QWidget *parent = nullptr) : MainWindow(&prompts, parent) {}
    ~MainWindow() override;

    static constexpr int AutosaveInterval = 65535;
    static constexpr const char *Version = "2.0.2";

    // Start-up steps after the start window: settings, placement, layout and
    // the label named on the command line (empty: none).
    void startUp(const QString &commandLine);

    LabelDocument &document() { return m_doc; }
    LabelView &view() { return *m_view; }
    AppSettings &settings() { return m_settings; }
    UserPrompts &prompts() { return *m_prompts; }

    // The toolbar command of a key ("Settings", "Open", ... "Help").
    void runCommand(const QString &key);
    QAction *commandAction(const QString &key) const { return m_actions.value(key); }
    static QStringList commandKeys();
    QLabel *statusPanel(const QString &key) const { return m_panels.value(key); }
    QTimer *autosaveTimer() const { return m_autosave; }
    QGroupBox *objectPanel(int kind) const;

    // View operations.
    void ShowLabel();
    void LayoutView();
    void DrawRulers(bool force) { m_view->DrawRulers(force); }
    const SliderRanges &sliderRanges() const { return m_sliderRanges; }
    QPointF viewOrigin() const { return m_viewOrigin; }

    // Editing state shared with the panels and the drag.
    int CurrentKind = KindNone;
    int CurrentObject = 0;
    QPointF GrabOffset;
    bool BandMode = false;
    QString PictureFolder;
    QString lastLabelFolder;
    QString currentFileTitle = QStringLiteral("*.LBL");
    QString helpFile;

    // Autosave file: "@VELLORA.LBL" in the application's data folder.
    static QString autosavePath();
    void autosaveTick();
    // While blocked (reading, writing, printing) a timer tick writes nothing;
    // message boxes inside those steps run event loops of their own. Nests.
    void blockAutosave(bool on) { m_autosaveBlocked += on ? 1 : (m_autosaveBlocked > 0 ? -1 : 0); }

    // The picture file dialog; the full path or empty when cancelled.
    QString PickPictureFile();
    void ClearMarks();
    void ShowObjectPanel();
    void ConfineCursor();

    // Hooks for the dialogs built elsewhere.
    virtual void runSettingsDialog();
    virtual void runDatabaseDialog();
    virtual void showPrintDialog();
    virtual void saveAsBitmap();

signals:
    // The main window is closing: other windows close (and store their placement).
    void closing();

protected:
    // File dialogs go through here, so tests can supply names.
    virtual QString chooseFile(const FileDialogRequest &req);
    // Opens the help page: in the desktop's browser, or in the help window when
    // the desktop cannot show it; other failures are ignored.
    virtual void openHelpUrl(const QUrl &url);
    // Hands the page to the desktop; false when it cannot be shown there.
    virtual bool openInDesktop(const QUrl &url);
    // A new element is put on the mouse to be dragged; until dragging exists
    // it is placed where it was created and becomes current.
    virtual void startNewElementDrag(const ElementRef &ref);

    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildToolbar();
    void buildStatusBar();
    void applySliderRanges();
    void setCaptionFromTitle();
    void takeChosenPath(const QString &path);
    // This run's printer: the target chosen in the settings dialog and the offsets.
    PrinterDocument &printer();

    void openFile();
    void saveFile();
    void newText();
    void newPicture();
    void newLine();
    void newFrame();
    void deleteAll();
    void openHelp();
    void readLabel(const QString &path);
    bool writeLabel(const QString &path, bool reportFailure);
    void finishNewElement(const ElementRef &ref, QSizeF grabSizeMm);

    std::unique_ptr<UserPrompts> m_ownPrompts;
    UserPrompts *m_prompts;
    LabelDocument m_doc;
    AppSettings m_settings;
    QWidget *m_client = nullptr;
    LabelView *m_view = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMap<QString, QAction *> m_actions;
    QMap<QString, QLabel *> m_panels;
    QGroupBox *m_borObj[4] = {};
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
};
