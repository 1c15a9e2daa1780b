// SPDX-License-Identifier: GPL-2.0-or-later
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

// One toolbar button. The key is the action's object name and its key in m_actions, and in lower
// case it names the bundled icon: "SaveBMP" leads to :/vellora/icons/savebmp.svg. A new row
// therefore needs an icon file of that name as the fallback.
struct CommandDef {
    const char *key;
    const char *tooltip;
    const char *themeIcon;
    bool enabledAtStart;
    bool separatorAfter;
    void (MainWindow::*slot)();
};

// The element kinds' "add" commands (kindregistry) come between these two groups.
const CommandDef kFileCommands[] = {
    {"Settings", "Einstellungen festlegen", "preferences-system", true, false, &MainWindow::settingsCommand},
    {"Open", "Labeldatei öffnen", "document-open", true, false, &MainWindow::openCommand},
    {"Save", "Label speichern", "document-save-as", false, true, &MainWindow::saveCommand},
    {"Print", "drucken...", "document-print", false, false, &MainWindow::printCommand},
    {"SaveBMP", "Label als Grafik speichern", "image-x-generic", false, true, &MainWindow::saveBitmapCommand},
};
const CommandDef kLabelCommands[] = {
    {"Delete", "alle Labelelemente löschen", "edit-delete", false, false, &MainWindow::deleteAllCommand},
    {"Database", "Datenbanktabelle zuordnen", "server-database", false, true, &MainWindow::databaseCommand},
    {"Help", "Programmhilfe", "help-contents", true, false, &MainWindow::helpCommand},
};

QString helpIndex()
{
    return helpFilePath(QStringLiteral("index.html"));
}

} // namespace

// The bundled icons live in a static library; pull them in explicitly.
static void initVelloraResources() { Q_INIT_RESOURCE(vellora); }

// The decimal sign comes from the default locale, and thousands are not grouped: with a German
// locale 1234.56 becomes "1234,6", not "1.234,6".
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

// A count of zero or more gets an extra blank where a minus sign would stand: 5 gives "Objekte:
// 5" with two blanks, -1 gives "Objekte: -1".
QString objectPanelText(int objectCount)
{
    return QStringLiteral("Objekte: ") + (objectCount >= 0 ? QStringLiteral(" ") : QString())
        + QString::number(objectCount);
}

// lround rounds halves away from zero, and the integer result cannot show a negative zero: (12.5,
// -0.4) gives "x:13  y:0".
QString positionPanelText(QPointF mm)
{
    // "##0": whole millimetres, no padding.
    return QStringLiteral("x:") + QString::number(std::lround(mm.x())) + QStringLiteral("  y:")
        + QString::number(std::lround(mm.y()));
}

// ---------------------------------------------------------------------------

MainWindow::MainWindow(UserPrompts *prompts, Pickers *pickers, QWidget *parent) : QMainWindow(parent)
{
    initVelloraResources();
    if (prompts) {
        m_prompts = prompts;
    } else {
        m_ownPrompts = std::make_unique<GuiPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    if (pickers) {
        m_pickers = pickers;
    } else {
        m_ownPickers = std::make_unique<QtPickers>(this);
        m_pickers = m_ownPickers.get();
    }
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vellora "));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("vellora"), QIcon(QStringLiteral(":/vellora/vellora.svg"))));

    // The window's background is the palette's, so a dark desktop stays readable.
    setAutoFillBackground(true);
    setAcceptDrops(true);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frmMainClient"));
    m_client->setAutoFillBackground(true);
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    buildToolbar();
    buildMenus();
    buildStatusBar();

    m_edit = new EditState(&m_doc, this);
    m_view = new LabelView(m_doc, m_client);
    connect(m_view, &LabelView::labelRepainted, this, [this] {
        const QString text = objectPanelText(m_doc.ObjectCount);
        if (m_panels.value(QStringLiteral("Obj"))->text() != text)
            m_panels.value(QStringLiteral("Obj"))->setText(text);
    });
    connect(m_edit, &EditState::marksChanged, this, [this] { m_view->setMarkedTexts(m_edit->markedTexts()); });
    buildZoomBox();

    m_confinement = new PointerConfinement(*m_view, this);
    m_drag = new DragController(*this, this);
    m_panelArea = new PanelArea(*this, m_client);
    m_keyboard = new KeyboardEditing(*this, this);
    m_rubberBand = new RubberBand(*this, this);
    // No autosave while a rubber band is drawn: the program takes no other input then.
    connect(m_rubberBand, &RubberBand::trackingChanged, this, [this](bool on) { blockAutosave(on); });
    m_newElements = std::make_unique<NewElements>(*this);

    LabelCanvas *lbl = m_view->picLbl();
    connect(lbl, &LabelCanvas::mousePressed, m_drag, &DragController::pressed);
    connect(lbl, &LabelCanvas::mouseMoved, m_drag, &DragController::moved);
    connect(lbl, &LabelCanvas::mouseReleased, m_drag, &DragController::released);
    // A screen reader lists the elements and chooses one.
    m_view->currentElement = [this] { return m_edit->current(); };
    m_view->selectElement = [this](ElementRef ref) {
        if (m_drag->mode() == DragController::Mode::Idle)
            Selection(*this).selectElement(ref);
    };
    connect(m_edit, &EditState::currentChanged, this, [lbl](ElementRef ref) { announceCurrentElement(lbl, ref); });
    // Undo and redo put the document back: the panel follows, a vanished element is dropped.
    connect(&m_history, &DocumentHistory::restored, m_panelArea, &PanelArea::afterRestore);
    connect(&m_history, &DocumentHistory::extraRestored, this, &MainWindow::restoreFileName);

    m_autosave = new QTimer(this);
    m_autosave->setObjectName(QStringLiteral("timAutosave"));
    m_autosave->setInterval(AutosaveInterval);
    connect(m_autosave, &QTimer::timeout, this, &MainWindow::autosaveTick);

    m_edit->setPictureFolder(userDocumentsFolder());
    lastLabelFolder = userDocumentsFolder();

    // Keys reach the window before its controls.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The filter goes first, so that events sent during the teardown no longer reach a window that
    // is partly taken down.
    qApp->removeEventFilter(this);
    // The editing parts and the panels call back into this window (as their editing
    // context): take them down while it is still whole, before the base classes
    // destroy the child widgets.
    delete m_rubberBand;
    m_rubberBand = nullptr;
    delete m_keyboard;
    m_keyboard = nullptr;
    m_newElements.reset();
    delete m_drag;
    m_drag = nullptr;
    delete m_confinement;
    m_confinement = nullptr;
    // The view and the panel area go with the client widget, so their pointers are only cleared
    // below; deleting them as well would free them twice.
    delete m_client; // the panels and the view
    m_client = nullptr;
    m_panelArea = nullptr;
    m_view = nullptr;
    // The progress window is created without a parent, so Qt's parent-child clean-up does not
    // cover it. Deleting a null pointer is harmless if startUp never ran.
    delete m_loadProgress;
}


QStringList MainWindow::commandKeys()
{
    QStringList keys;
    for (const CommandDef &c : kFileCommands)
        keys.append(QString::fromLatin1(c.key));
    for (const DesignerKind &k : designerKinds())
        keys.append(QString::fromLatin1(k.commandKey));
    for (const CommandDef &c : kLabelCommands)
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

    const auto addCommand = [this](const CommandDef &c, const std::function<void()> &run) {
        const QString key = QString::fromLatin1(c.key);
        const QString tip = QString::fromUtf8(c.tooltip);
        const QIcon fallback(QStringLiteral(":/vellora/icons/%1.svg").arg(key.toLower()));
        // Desktop themes have no barcode or text block picture: ours is used for them.
        const QIcon icon = *c.themeIcon ? QIcon::fromTheme(QString::fromLatin1(c.themeIcon), fallback) : fallback;
        auto *a = new QAction(icon, tip, this);
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setEnabled(c.enabledAtStart);
        // The shortcut shows in the tooltip as in the menu.
        const QList<QKeySequence> keys = designerShortcuts(key);
        if (!keys.isEmpty())
            a->setToolTip(tip + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + u')');
        // Every command first clears the marks and ends a rubber band.
        connect(a, &QAction::triggered, this, &MainWindow::beforeCommand);
        connect(a, &QAction::triggered, this, run);
        m_toolbar->addAction(a);
        if (QWidget *b = m_toolbar->widgetForAction(a)) {
            b->setObjectName(key);
            b->setAccessibleName(tip);
            // Tab reaches the buttons; the arrow keys go along the toolbar.
            b->setFocusPolicy(Qt::TabFocus);
        }
        m_actions.insert(key, a);
        if (c.separatorAfter)
            m_toolbar->addSeparator();
    };
    for (const CommandDef &c : kFileCommands)
        addCommand(c, [this, slot = c.slot] { (this->*slot)(); });
    const QList<DesignerKind> &kinds = designerKinds();
    for (const DesignerKind &k : kinds)
        addCommand({k.commandKey, k.tooltip, k.themeIcon, false, &k == &kinds.back(), nullptr},
                   [this, add = k.add] { (m_newElements.get()->*add)(); });
    for (const CommandDef &c : kLabelCommands)
        addCommand(c, [this, slot = c.slot] { (this->*slot)(); });
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("stBar"));
    bar->setAccessibleName(QStringLiteral("Statusleiste"));
    bar->setSizeGripEnabled(true);
    // The last number is the stretch factor, so spare width is shared out in the ratio 3:2:3:2.
    const struct { const char *key; const char *name; int stretch; } panels[] = {
        {"Format", "Format", 3}, {"Art", "Art", 2}, {"Position", "Position", 3}, {"Obj", "Objekte", 2}};
    for (const auto &p : panels) {
        // Wide enough for the widest text each panel shows, so nothing is cut off.
        static const char *const samples[] = {"Format: 0000,0 x 0000,0 mm", "- Rahmen -", "x:-000  y:-000", "Objekte:  00000"};
        // &p - panels is the index of the current panel, so samples must keep the same order and
        // length as panels.
        QLabel *l = makeStatusPanel(bar, QString::fromLatin1(p.key), QString::fromUtf8(p.name), {QString::fromLatin1(samples[&p - panels])});
        bar->addWidget(l, p.stretch);
        m_panels.insert(QString::fromLatin1(p.key), l);
    }
    // Hidden until startUp has read the Statusbar setting.
    bar->hide();
}

QGroupBox *MainWindow::objectPanel(int kind) const
{
    return m_panelArea->panel(kind);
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

    m_doc.modifySheet([](SheetFormat &s) {
        s.LabelWidth = 10;
        s.LabelHeight = 10;
        s.setPaperMode(0);
    });

    m_edit->setPictureFolder(userDocumentsFolder());
    lastLabelFolder = userDocumentsFolder();

    // Start size first, so a window centred from the store is really centred.
    const double twipsPerPixel = screenTwipsPerPixel();
    // The panel area as high as the tallest panel needs (24 mm at least) and the window
    // higher by as much; wide enough from the start for the widest panel to show all its controls.
    const QSize panels = m_panelArea->sizeNeeded();
    m_panelHeight = std::max(LabelView::px(24), panels.height());
    resize(std::max(int(std::lround(7640 / twipsPerPixel)), panels.width()),
           int(std::lround(6120 / twipsPerPixel)) + m_panelHeight - LabelView::px(24));
    placeWindowFromStore(this, QStringLiteral("frmMain"));
    if (QLayout *l = layout())
        l->activate();

    currentFileTitle = QStringLiteral("*.LBL");

    // Default font of new texts; a value that cannot be applied is skipped.
    m_doc.modify<TextObject>(0, [this](TextObject &proto) {
        if (!m_settings.Font.trimmed().isEmpty())
            proto.FontName = m_settings.Font;
        if (m_settings.FontSize > 0 && m_settings.FontSize <= 2000)
            proto.FontSize = float(m_settings.FontSize);
        proto.FontBold = m_settings.FontBold;
        proto.FontItalic = m_settings.FontItalic;
    });

    // The panels lie directly below the toolbar; the view starts below them.
    m_viewOrigin = QPointF(0, panelHeight() / LabelView::ppm());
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
        // Opened from a file manager as through the dialog: caption, folder and the name Save offers.
        takeChosenPath(path);
        readLabel(path);
        ShowLabel();
        LayoutView();
    }
    markSaved();
    showRecoveryNotice();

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
    for (const QString &key : commandKeys() + menuOnlyKeys())
        if (key != QLatin1String("Undo") && key != QLatin1String("Redo"))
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
    m_panelArea->applySliderRanges(m_sliderRanges);

    // Panels span the client's width.
    m_panelArea->setGeometry(QRect(0, 0, m_client->width(), panelHeight()));

    m_view->setPrinterOffsets(m_settings.BorderTop, m_settings.BorderLeft);
    m_view->DrawRulers(true);
    m_view->repaintLabel();
}

// ---------------------------------------------------------------------------
// Editing context

QString MainWindow::PickPictureFile() { return ::PickPictureFile(*m_pickers, *m_edit); }

void MainWindow::ShowObjectPanel() { m_panelArea->ShowObjectPanel(); }

void MainWindow::ShowPointerPosition(QPointF mm)
{
    if (QLabel *l = m_panels.value(QStringLiteral("Position"))) {
        const QString text = positionPanelText(mm);
        if (l->text() != text)
            l->setText(text);
    }
    m_view->showPointerOnRulers(mm);
}

void MainWindow::ShowPointerKind(const QString &text)
{
    QLabel *l = m_panels.value(QStringLiteral("Art"));
    if (l && l->text() != text)
        l->setText(text);
}

void MainWindow::ShowStatusMessage(const QString &text)
{
    // It covers the panels while it shows; after a while they are back.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text, 10000);
}

// ---------------------------------------------------------------------------
// Window events


void MainWindow::closeEvent(QCloseEvent *e)
{
    // A drag ends here too, and the pointer is free again.
    m_drag->cancel();
    m_confinement->release();
    // Nothing is asked on closing: unsaved work goes to the autosave file.
    if (!keepUnsavedWork()) {
        e->ignore();
        return;
    }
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
    // Losing the focus to another window ends a drag where the element stands.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        m_drag->cancel();
    if (e->type() == QEvent::WindowStateChange) {
        const auto *sc = static_cast<QWindowStateChangeEvent *>(e);
        // Only the way back from minimised counts here; LayoutView did nothing in the meantime, so
        // the layout is made up for now.
        if ((sc->oldState() & Qt::WindowMinimized) && !isMinimized())
            LayoutView();
    }
}

bool MainWindow::previewKey(QKeyEvent *e)
{
    // The keypad flag is masked out so that the comparisons below match keys from either part of
    // the keyboard.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    // These keys are taken even when an input field has the focus, so Ctrl+Z undoes a step of the
    // document and not the typing in that field.
    if (key == Qt::Key_Z && mods == Qt::ControlModifier) {
        undo();
        return true;
    }
    if ((key == Qt::Key_Y && mods == Qt::ControlModifier)
        || (key == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        redo();
        return true;
    }
    // Escape is used up only during a drag; otherwise it goes on to the keyboard editing like
    // other keys.
    if (key == Qt::Key_Escape && m_drag->isDragging()) {
        m_drag->cancel();
        return true;
    }
    return m_keyboard->handleKey(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_client && e->type() == QEvent::Resize)
        LayoutView();
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Each key once, where it is first delivered (the focused control, or the
        // window itself), and only for this window: modal dialogs keep their keys.
        // Without an application focus (a dialog just closed) the key goes to the
        // window's own focus child, even one in a hidden panel.
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = focusWidget();
        const bool first = focus ? w == focus : w == this;
        if (first && w->window() == this && !QApplication::activeModalWidget()
            && (previewKey(static_cast<QKeyEvent *>(e)) || toolbarArrow(w, static_cast<QKeyEvent *>(e))))
            return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

