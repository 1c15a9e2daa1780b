#include "mainwindow.h"
#include "userfolders.h"

#include "bitmapexport.h"
#include "databaselink.h"
#include "frmdbsetup.h"
#include "frmlblsetup.h"
#include "frmprint.h"
#include "printerdocument.h"
#include "guiprompts.h"
#include "labelfile.h"
#include "loadprogress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cmath>

namespace {

int roundEven(double v) { return int(std::nearbyint(v)); }

const QString kLabelFilter = QStringLiteral("Label-Dateien (*.LBL) |*.LBL");
const QString kPictureFilter = QStringLiteral(
    "Bilder(*.bmp;*.ico;*.wmf;*.rle)|*.bmp;*.ico;*.wmf;*.rle|Bitmaps (*.BMP) |*.BMP|"
    "Icons (*.ICO) |*.ICO|Metafile (*.WMF) |*.WMF|RLE-Format (*.RLE) |*.RLE");

struct CommandDef {
    const char *key;
    const char *tooltip;
    const char *themeIcon;
    bool enabledAtStart;
    bool separatorAfter;
};

const CommandDef kCommands[] = {
    {"Settings", "Einstellungen festlegen", "preferences-system", true, false},
    {"Open", "Labeldatei öffnen", "document-open", true, false},
    {"Save", "Label speichern", "document-save-as", false, true},
    {"Print", "drucken...", "document-print", false, false},
    {"SaveBMP", "Label als Grafik speichern", "image-x-generic", false, true},
    {"Text", "Text hinzufügen", "insert-text", false, false},
    {"Picture", "Bild hinzufügen", "insert-image", false, false},
    {"Line", "Linie hinzufügen", "draw-line", false, false},
    {"Border", "Rahmen hinzufügen", "draw-rectangle", false, true},
    {"Delete", "alle Labelelemente löschen", "edit-delete", false, false},
    {"Database", "Datenbanktabelle zuordnen", "server-database", false, true},
    {"Help", "Programmhilfe", "help-contents", true, false},
};

QString helpIndex()
{
    const QString installed = QStringLiteral(VELLORA_DATADIR "/help/index.html");
    if (QFileInfo::exists(installed))
        return installed;
    return QStringLiteral(VELLORA_SOURCE_DIR "/help/index.html");
}

} // namespace

// The bundled icons live in a static library; pull them in explicitly.
static void initVelloraResources() { Q_INIT_RESOURCE(vellora); }

SliderRanges computeSliderRanges(float labelWidth, float labelHeight)
{
    SliderRanges r;
    const int w = roundEven(labelWidth), h = roundEven(labelHeight);
    r.objXMax = r.rahmWMax = w;
    r.objXTick = r.rahmWTick = w / 10 + 1;
    r.objYMax = r.rahmHMax = h;
    r.objYTick = r.rahmHTick = h / 10 + 1;
    // The rounded width, replaced by the height only when the unrounded height is greater.
    r.lineLenMax = labelHeight > float(w) ? h : w;
    r.lineLenTick = r.lineLenMax / 10 + 1;
    return r;
}

static QString oneDecimal(float v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(double(v), 'f', 1);
}

QString formatPanelText(float labelWidth, float labelHeight)
{
    return QStringLiteral("Format: ") + oneDecimal(labelWidth) + QStringLiteral(" x ")
        + oneDecimal(labelHeight) + QStringLiteral(" mm");
}

QString objectPanelText(int objectCount)
{
    return QStringLiteral("Objekte: ") + (objectCount >= 0 ? QStringLiteral(" ") : QString())
        + QString::number(objectCount);
}

// ---------------------------------------------------------------------------

MainWindow::MainWindow(UserPrompts *prompts, QWidget *parent) : QMainWindow(parent)
{
    initVelloraResources();
    if (prompts) {
        m_prompts = prompts;
    } else {
        m_ownPrompts = std::make_unique<GuiPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vellora "));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("vellora"), QIcon(QStringLiteral(":/vellora/vellora.svg"))));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frmMainClient"));
    m_client->setAutoFillBackground(true);
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    buildToolbar();
    buildStatusBar();

    static const char *const captions[4] = {"Text", "Bild", "Linie", "Rahmen"};
    for (int k = 0; k < 4; ++k) {
        auto *box = new QGroupBox(QString::fromUtf8(captions[k]), m_client);
        box->setObjectName(QStringLiteral("borObj%1").arg(k));
        box->setAccessibleName(QString::fromUtf8(captions[k]));
        box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox * { font-weight: normal; }"));
        box->hide();
        m_borObj[k] = box;
    }

    m_view = new LabelView(m_doc, m_client);
    connect(m_view, &LabelView::labelRepainted, this, [this] {
        const QString text = objectPanelText(m_doc.ObjectCount);
        if (m_panels.value(QStringLiteral("Obj"))->text() != text)
            m_panels.value(QStringLiteral("Obj"))->setText(text);
    });

    m_autosave = new QTimer(this);
    m_autosave->setObjectName(QStringLiteral("timAutosave"));
    m_autosave->setInterval(AutosaveInterval);
    connect(m_autosave, &QTimer::timeout, this, &MainWindow::autosaveTick);

    PictureFolder = lastLabelFolder = userDocumentsFolder();
}

MainWindow::~MainWindow()
{
    delete m_loadProgress;
}

QStringList MainWindow::commandKeys()
{
    QStringList keys;
    for (const CommandDef &c : kCommands)
        keys.append(QString::fromLatin1(c.key));
    return keys;
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("Werkzeugleiste"), this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setAccessibleName(QStringLiteral("Werkzeugleiste"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(22, 22));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    for (const CommandDef &c : kCommands) {
        const QString key = QString::fromLatin1(c.key);
        const QString tip = QString::fromUtf8(c.tooltip);
        const QIcon fallback(QStringLiteral(":/vellora/icons/%1.svg").arg(key.toLower()));
        auto *a = new QAction(QIcon::fromTheme(QString::fromLatin1(c.themeIcon), fallback), tip, this);
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setEnabled(c.enabledAtStart);
        connect(a, &QAction::triggered, this, [this, key] { runCommand(key); });
        m_toolbar->addAction(a);
        if (QWidget *b = m_toolbar->widgetForAction(a)) {
            b->setObjectName(key);
            b->setAccessibleName(tip);
        }
        m_actions.insert(key, a);
        if (c.separatorAfter)
            m_toolbar->addSeparator();
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("stBar"));
    bar->setAccessibleName(QStringLiteral("Statusleiste"));
    bar->setSizeGripEnabled(true);
    const struct { const char *key; const char *name; int stretch; } panels[] = {
        {"Format", "Format", 3}, {"Art", "Art", 2}, {"Position", "Position", 3}, {"Obj", "Objekte", 2}};
    for (const auto &p : panels) {
        auto *l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(p.key));
        l->setAccessibleName(QString::fromUtf8(p.name));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Wide enough for what each panel shows, so nothing is cut off.
        static const char *const samples[] = {"Format: 0000,0 x 0000,0 mm", "Rahmen", "X: 000 Y: 000", "Objekte:  00000"};
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString::fromLatin1(samples[&p - panels])) + 12);
        bar->addWidget(l, p.stretch);
        m_panels.insert(QString::fromLatin1(p.key), l);
    }
    bar->hide();
}

QGroupBox *MainWindow::objectPanel(int kind) const
{
    return kind >= 0 && kind < 4 ? m_borObj[kind] : nullptr;
}

// ---------------------------------------------------------------------------
// Start-up

void MainWindow::startUp(const QString &commandLine)
{
    helpFile = helpIndex();
    m_settings = SettingsStore::loadAppSettings();

    if (m_settings.Autosave != 0)
        m_autosave->start();
    statusBar()->setVisible(m_settings.Statusbar != 0);

    m_doc.sheet.LabelWidth = 10;
    m_doc.sheet.LabelHeight = 10;
    m_doc.sheet.setPaperMode(0);

    PictureFolder = lastLabelFolder = userDocumentsFolder();

    // Start size first, so a window centred from the store is really centred.
    const double twipsPerPixel = screenTwipsPerPixel();
    resize(int(std::lround(7640 / twipsPerPixel)), int(std::lround(6120 / twipsPerPixel)));
    placeWindowFromStore(this, QStringLiteral("frmMain"));
    if (QLayout *l = layout())
        l->activate();

    currentFileTitle = QStringLiteral("*.LBL");

    // Default font of new texts; a value that cannot be applied is skipped.
    TextObject &proto = m_doc.lbl_Text[0];
    if (!m_settings.Font.trimmed().isEmpty())
        proto.FontName = m_settings.Font;
    if (m_settings.FontSize > 0 && m_settings.FontSize <= 2000)
        proto.FontSize = float(m_settings.FontSize);
    proto.FontBold = m_settings.FontBold;
    proto.FontItalic = m_settings.FontItalic;

    // The panels lie directly below the toolbar; the view starts below them.
    m_viewOrigin = QPointF(0, 24);
    LayoutView();
    m_viewOrigin = m_view->cornerRectMm().topLeft();

    QString path = commandLine;
    if (path.startsWith(u'"'))
        path.remove(0, 1);
    if (path.endsWith(u'"'))
        path.chop(1);
    if (!m_loadProgress)
        m_loadProgress = new LoadProgressWindow;
    if (!path.isEmpty()) {
        readLabel(path);
        ShowLabel();
        LayoutView();
    }

    // A database server's password is asked for when needed, never stored.
    frmDBSetup::installPasswordPrompt(this);

    // The settings dialog is loaded once, hidden between showings.
    if (!m_setupDialog) {
        m_setupDialog = new frmLBLSetup(m_doc, m_settings, *m_prompts, this);
        m_setupDialog->setLabelShownProbe([this] { return !m_view->picLbl()->isHidden(); });
        connect(this, &MainWindow::closing, m_setupDialog, &frmLBLSetup::storePlacement);
    }
}

// ---------------------------------------------------------------------------
// View operations

void MainWindow::ShowLabel()
{
    m_panels.value(QStringLiteral("Format"))
        ->setText(formatPanelText(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight));
    if (m_settings.Statusbar == 1)
        statusBar()->show();
    m_view->setLabelSize(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight);
    m_view->picLbl()->show();
    m_view->picHLine()->show();
    m_view->picVLine()->show();
    m_view->picCorner()->show();
    m_view->picPaper()->show();
    for (const QString &key : commandKeys())
        m_actions.value(key)->setEnabled(true);
}

void MainWindow::LayoutView()
{
    if (isMinimized())
        return;
    ScrollContainer *csp = m_view->cspPaper();
    csp->setHValue(0);
    csp->setVValue(0);

    m_view->placeCorner(m_viewOrigin);
    const QRectF paper = m_view->paperRectMm();
    m_view->repaintLabel();

    const double ppm = LabelView::ppm();
    double height = m_client->height() / ppm - paper.top();
    // The status bar lies outside the client area already; keep the gap above it.
    if (m_settings.Statusbar == 1)
        height -= 0.5;
    const double width = m_client->width() / ppm - paper.left();
    m_view->setPaperSize(width > 0 ? std::optional<double>(width) : std::nullopt,
                         height > 0 ? std::optional<double>(height) : std::nullopt);

    const float lw = m_doc.sheet.LabelWidth, lh = m_doc.sheet.LabelHeight;
    csp->setVirtualSize(lw, lh);
    csp->setLargeChanges(double(lw) / 5 + 1, double(lh) / 5 + 1);
    csp->setHValue(0);
    csp->setVValue(0);

    m_sliderRanges = computeSliderRanges(lw, lh);
    applySliderRanges();

    // Panels span the client's width.
    for (QGroupBox *box : m_borObj)
        box->setGeometry(0, 0, m_client->width(), LabelView::px(24));

    m_view->setPrinterOffsets(m_settings.BorderTop, m_settings.BorderLeft);
    m_view->DrawRulers(true);
    m_view->repaintLabel();
}

void MainWindow::applySliderRanges()
{
    const SliderRanges &r = m_sliderRanges;
    const struct { const char *name; int max, tick; } sliders[] = {
        {"sliObjX", r.objXMax, r.objXTick},         {"sliObjY", r.objYMax, r.objYTick},
        {"sliObjLineLen", r.lineLenMax, r.lineLenTick}, {"sliObjRahmW", r.rahmWMax, r.rahmWTick},
        {"sliObjRahmH", r.rahmHMax, r.rahmHTick},   {"sliObjRahmBw", r.rahmBwMax, r.rahmBwTick}};
    for (const auto &s : sliders) {
        if (auto *sl = findChild<QSlider *>(QString::fromLatin1(s.name))) {
            sl->setMaximum(s.max);
            sl->setTickInterval(s.tick);
        }
    }
}

// ---------------------------------------------------------------------------
// Commands

void MainWindow::runCommand(const QString &key)
{
    QAction *a = m_actions.value(key);
    if (!a || !a->isEnabled())
        return;
    ClearMarks();
    BandMode = false;

    if (key == u"Settings") {
        runSettingsDialog();
        if (m_settings.Autosave != 0)
            m_autosave->start();
        else
            m_autosave->stop();
        statusBar()->setVisible(m_settings.Statusbar != 0);
        ShowLabel();
        LayoutView();
    } else if (key == u"Open") {
        CurrentKind = KindNone;
        ShowObjectPanel();
        openFile();
    } else if (key == u"Save") {
        saveFile();
    } else if (key == u"Print") {
        showPrintDialog();
    } else if (key == u"SaveBMP") {
        saveAsBitmap();
    } else if (key == u"Text") {
        newText();
    } else if (key == u"Picture") {
        newPicture();
    } else if (key == u"Line") {
        newLine();
    } else if (key == u"Border") {
        newFrame();
    } else if (key == u"Delete") {
        deleteAll();
    } else if (key == u"Database") {
        runDatabaseDialog();
    } else if (key == u"Help") {
        openHelp();
    }
}

void MainWindow::runSettingsDialog()
{
    if (!m_setupDialog)
        return;
    m_setupDialog->exec();
    // The dialog changed the settings in place; printing follows them.
    if (!printer().documentOpen())
        printer().setTarget(currentPrintTarget());
    printer().setPdfOffsets(m_settings.BorderLeft, m_settings.BorderTop);
}

void MainWindow::runDatabaseDialog()
{
    if (!m_dbDialog) {
        m_dbDialog = new frmDBSetup(m_doc, *m_prompts, this);
        m_dbDialog->setPictureFolder(&PictureFolder);
        connect(this, &MainWindow::closing, m_dbDialog, &frmDBSetup::storePlacement);
    }
    m_dbDialog->exec();
}

PrinterDocument &MainWindow::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<PrinterDocument>(currentPrintTarget(), m_prompts);
        m_printer->setPdfOffsets(m_settings.BorderLeft, m_settings.BorderTop);
    }
    return *m_printer;
}

void MainWindow::showPrintDialog()
{
    if (!m_printDialog) {
        m_printDialog = new frmPrint(m_doc, m_settings, printer(), *m_prompts, this);
        m_printDialog->setLabelFileSource([this] {
            return currentFileTitle == QLatin1String("*.LBL")
                ? QString() : QDir(lastLabelFolder).filePath(currentFileTitle);
        });
    }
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
    req.folder = PictureFolder; // not changed by the choice
    req.presetName = QStringLiteral("*.BMP");
    req.save = true;
    req.confirmOverwrite = m_settings.Overwrite == 1;
    const QString path = chooseFile(req);
    if (path.isEmpty())
        return;
    m_prompts->processEvents();
    m_prompts->setWaitCursor(true);
    QString error;
    const bool ok = exportLabelBitmap(m_doc, path, &error);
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
    const QFileInfo fi(path);
    lastLabelFolder = QDir::cleanPath(fi.absolutePath());
    currentFileTitle = fi.fileName();
    setCaptionFromTitle();
}

QString MainWindow::chooseFile(const FileDialogRequest &req)
{
    QFileDialog dlg(this, req.title, req.folder);
    dlg.setObjectName(req.save ? QStringLiteral("dlgSave") : QStringLiteral("dlgOpen"));
    dlg.setNameFilters(qtNameFilters(req.filter));
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (!req.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(req.defaultSuffix);
    if (req.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.confirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    if (!req.presetName.isEmpty())
        dlg.selectFile(req.presetName);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles().value(0);
}

void MainWindow::openFile()
{
    FileDialogRequest req;
    req.title = QStringLiteral("Label laden");
    req.filter = kLabelFilter;
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = lastLabelFolder;
    req.presetName = currentFileTitle;
    const QString path = chooseFile(req);
    if (path.isEmpty())
        return;
    takeChosenPath(path);

    m_prompts->processEvents();
    ClearMarks();
    m_view->picPaper()->hide();
    m_doc.ClearLabel();
    readLabel(path);
    ShowLabel();
    m_view->picPaper()->show();
    m_prompts->processEvents();
    LayoutView();
}

void MainWindow::readLabel(const QString &path)
{
    LabelReadContext ctx;
    ctx.prompts = m_prompts;
    ctx.progress = m_loadProgress;
    ctx.openLink = [](LabelDocument &doc, UserPrompts &prompts) { openLinkedDatabase(doc, prompts); };
    blockAutosave(true);
    readLabelFile(path, m_doc, ctx);
    blockAutosave(false);
}

void MainWindow::saveFile()
{
    FileDialogRequest req;
    req.title = QStringLiteral("Label speichern unter");
    req.filter = kLabelFilter;
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = lastLabelFolder;
    req.presetName = currentFileTitle;
    req.save = true;
    req.confirmOverwrite = m_settings.Overwrite == 1;
    const QString path = chooseFile(req);
    if (path.isEmpty())
        return;
    takeChosenPath(path);
    writeLabel(path, true);
}

bool MainWindow::writeLabel(const QString &path, bool reportFailure)
{
    QString error;
    blockAutosave(true);
    const bool ok = writeLabelFile(m_doc, path, &error);
    blockAutosave(false);
    if (ok)
        return true;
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

QString MainWindow::autosavePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/@VELLORA.LBL");
}

void MainWindow::autosaveTick()
{
    if (!m_actions.value(QStringLiteral("Save"))->isEnabled() || m_autosaveBlocked > 0)
        return;
    const QString path = autosavePath();
    m_prompts->setWaitCursor(true);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    blockAutosave(true);
    const bool ok = writeLabelFile(m_doc, path, &error);
    blockAutosave(false);
    m_prompts->setWaitCursor(false);
    if (ok) {
        m_lastAutosaveError.clear();
        return;
    }
    // Tell once per kind of failure, not every minute.
    if (error == m_lastAutosaveError && !error.isEmpty())
        return;
    m_lastAutosaveError = error.isEmpty() ? QStringLiteral("?") : error;
    QString text = QStringLiteral("Die automatische Sicherung nach ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" ist fehlgeschlagen.");
    if (!error.isEmpty())
        text += QStringLiteral("\r\n") + error;
    m_prompts->message(QStringLiteral("Fehler beim Speichern"), text, MsgIcon::Exclamation, MsgButtons::Ok);
}

void MainWindow::deleteAll()
{
    if (m_settings.Delete == 1) {
        const MsgAnswer a = m_prompts->message(QStringLiteral("Achtung"), QStringLiteral("alle Label-Objekte löschen"),
                                               MsgIcon::Question, MsgButtons::YesNo);
        if (a != MsgAnswer::Yes)
            return;
    }
    CurrentKind = KindNone;
    ShowObjectPanel();
    m_doc.ClearLabel();
    ClearMarks();
}

void MainWindow::openHelp()
{
    if (helpFile.isEmpty() || !QFileInfo::exists(helpFile))
        return;
    openHelpUrl(QUrl::fromLocalFile(helpFile));
}

bool MainWindow::openInDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void MainWindow::openHelpUrl(const QUrl &url)
{
    if (openInDesktop(url))
        return;
    // A desktop without a browser for local pages: our own help window.
    auto *browser = qobject_cast<QTextBrowser *>(m_helpWindow);
    if (!browser) {
        browser = new QTextBrowser(this);
        browser->setWindowFlags(Qt::Window);
        browser->setObjectName(QStringLiteral("frmHelp"));
        browser->setAccessibleName(QStringLiteral("Programmhilfe"));
        browser->setOpenExternalLinks(true);
        browser->resize(720, 640);
        browser->move(frameGeometry().topLeft() + QPoint(40, 40));
        connect(browser, &QTextBrowser::sourceChanged, browser, [browser] {
            const QString title = browser->documentTitle();
            browser->setWindowTitle(title.isEmpty() ? QStringLiteral("Programmhilfe") : title);
        });
        m_helpWindow = browser;
    }
    browser->setSource(url);
    browser->show();
    browser->raise();
    browser->activateWindow();
}

// ---------------------------------------------------------------------------
// New elements

void MainWindow::newText()
{
    const std::optional<QString> answer =
        m_prompts->input(QStringLiteral("Text eingeben:"), QString(), QStringLiteral("Textfeld"));
    if (!answer || answer->isEmpty())
        return;
    const double x = m_view->cspPaper()->HValue() + 5, y = m_view->cspPaper()->VValue() + 5;
    const int idx = m_doc.NewElement(KindText);
    m_doc.modifyText(idx, [&](TextObject &t) {
        t.Kind = QStringLiteral("0");
        t.Caption = *answer;
        t.Left = float(x);
        t.Top = float(y);
    });
    m_prompts->processEvents();
    finishNewElement({KindText, idx}, m_doc.textExtent(idx));
}

void MainWindow::newPicture()
{
    const QString path = PickPictureFile();
    if (path.isEmpty())
        return;
    QString error;
    LabelPicture pic = loadPictureFile(path, &error);
    if (pic.isNull()) {
        // Nothing is created from a file that does not decode.
        m_prompts->message(QStringLiteral("Label-Fehler"),
                           QStringLiteral("Die Grafikdatei ") + QDir::toNativeSeparators(path)
                               + QStringLiteral(" kann nicht geladen werden.")
                               + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error),
                           MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    const double x = m_view->cspPaper()->HValue() + 5, y = m_view->cspPaper()->VValue() + 5;
    const int idx = m_doc.NewElement(KindPicture);
    m_view->setElementHidden({KindPicture, idx}, true);
    const QSizeF own = pic.naturalSizeMm();
    m_doc.modifyPicture(idx, [&](PictureObject &b) {
        b.FileName = path;
        b.picture = pic;
        b.Stretch = false;
        b.Width = float(own.width());
        b.Height = float(own.height());
        b.Left = float(x);
        b.Top = float(y);
    });
    m_prompts->processEvents();
    finishNewElement({KindPicture, idx}, QSizeF(float(own.width()), float(own.height())));
}

void MainWindow::newLine()
{
    const float x = float(m_view->cspPaper()->HValue() + 5), y = float(m_view->cspPaper()->VValue() + 5);
    const int idx = m_doc.NewElement(KindLine);
    m_doc.modifyLine(idx, [&](LineObject &l) {
        l.Vertical = QStringLiteral("0");
        l.X1 = x;
        l.Y1 = y;
        l.X2 = x + 20;
        l.Y2 = y;
    });
    // Provisional overlay until the first drop.
    m_doc.setProvisionalOverlay({KindLine, idx}, HitOverlay{x, y, 20, 1});
    m_prompts->processEvents();
    const HitOverlay &o = m_doc.lbl_Invis[idx];
    finishNewElement({KindLine, idx}, QSizeF(o.Width, o.Height));
}

void MainWindow::newFrame()
{
    const float x = float(m_view->cspPaper()->HValue() + 5), y = float(m_view->cspPaper()->VValue() + 5);
    const int idx = m_doc.NewElement(KindFrame);
    m_doc.modifyFrame(idx, [&](FrameObject &f) {
        f.Left = x;
        f.Top = y;
        f.Width = 20;
        f.Height = 10;
        f.FillColor = ColorWhite;
    });
    m_prompts->processEvents();
    const HitOverlay &o = m_doc.lbl_InvisR[idx];
    finishNewElement({KindFrame, idx}, QSizeF(o.Width, o.Height));
}

void MainWindow::finishNewElement(const ElementRef &ref, QSizeF grabSizeMm)
{
    // Half the size, rounded to whole mm first, remainder dropped.
    GrabOffset = QPointF(roundEven(grabSizeMm.width()) / 2, roundEven(grabSizeMm.height()) / 2);
    m_doc.ObjectCount = static_cast<std::int16_t>(m_doc.ObjectCount + 1);
    ConfineCursor();
    startNewElementDrag(ref);
}

void MainWindow::startNewElementDrag(const ElementRef &ref)
{
    // Stand-in for the drag: the element stays where it was created, shows
    // itself and becomes current, as a drop on the label would leave it.
    m_view->setElementHidden(ref, false);
    if (ref.kind == KindText)
        m_doc.modifyText(ref.index, [](TextObject &t) { t.AnchorX = t.Left; });
    else if (ref.kind == KindFrame)
        m_doc.sendToBack(ref);
    CurrentKind = ref.kind;
    CurrentObject = ref.index;
    ShowObjectPanel();
}

// ---------------------------------------------------------------------------
// Editing state (filled in by the panels and the drag)

QString MainWindow::PickPictureFile()
{
    FileDialogRequest req;
    req.title = QStringLiteral("Bild laden");
    req.filter = kPictureFilter;
    req.folder = PictureFolder;
    const QString path = chooseFile(req);
    if (path.isEmpty())
        return {};
    PictureFolder = QDir::cleanPath(QFileInfo(path).absolutePath());
    return path;
}

void MainWindow::ClearMarks() {}

void MainWindow::ConfineCursor() {}

void MainWindow::ShowObjectPanel()
{
    BandMode = false;
    for (int k = 0; k < 4; ++k)
        m_borObj[k]->setVisible(k == CurrentKind);
    std::optional<QRectF> mark;
    const int i = CurrentObject;
    switch (CurrentKind) {
    case KindText:
        if (m_doc.lbl_Text.contains(i)) {
            const TextObject &t = m_doc.lbl_Text[i];
            mark = QRectF(QPointF(t.Left, t.Top), m_doc.textExtent(i));
        }
        break;
    case KindPicture:
        if (m_doc.lbl_Bild.contains(i)) {
            const PictureObject &b = m_doc.lbl_Bild[i];
            mark = QRectF(b.Left, b.Top, b.Width, b.Height);
        }
        break;
    case KindLine:
        if (m_doc.lbl_Line.contains(i)) {
            const LineObject &l = m_doc.lbl_Line[i];
            mark = QRectF(l.X1, l.Y1, l.X2 - l.X1, l.Y2 - l.Y1);
        }
        break;
    case KindFrame:
        if (m_doc.lbl_Rahm.contains(i)) {
            const FrameObject &f = m_doc.lbl_Rahm[i];
            mark = QRectF(f.Left, f.Top, f.Width, f.Height);
        }
        break;
    default:
        break;
    }
    m_view->setSelectionMark(mark, 2);
}

// ---------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent *e)
{
    storeWindowPlacement(this, QStringLiteral("frmMain"));
    m_autosave->stop();
    emit closing();
    if (m_loadProgress)
        m_loadProgress->close();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->isAncestorOf(this))
            w->close();
    e->accept();
}

void MainWindow::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        const auto *sc = static_cast<QWindowStateChangeEvent *>(e);
        if ((sc->oldState() & Qt::WindowMinimized) && !isMinimized())
            LayoutView();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_client && e->type() == QEvent::Resize)
        LayoutView();
    return QMainWindow::eventFilter(watched, e);
}
