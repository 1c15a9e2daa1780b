// SPDX-License-Identifier: GPL-2.0-or-later
// MainWindow: the commands of the menus only, the zoom, the recent files and
// files dropped on the window.
#include "mainwindow.h"

#include "dragcontroller.h"
#include "editstate.h"
#include "filedrops.h"
#include "keyboard.h"
#include "mainmenu.h"
#include "newelements.h"
#include "panelarea.h"
#include "picturefile.h"
#include "userprompts.h"
#include "zoommodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>

#include "duplicate.h"

namespace {

// Creates menu commands from a table and files each action under its key in a map, through which
// the menus, the undo state and the zoom box find it again. The zoom box looks up an action there,
// so the menus have to be built before it. Zoom requests from commands, box and wheel meet in one
// setter that clamps them; the view then reports the change, and that report updates the box and
// stores the value. Recent and dropped label files both end in the same opening routine.
struct MenuOnlyDef {
    const char *key;
    // Commands that start disabled are switched on later; for Undo and Redo the history's changed
    // signal does it.
    bool enabledAtStart;
    bool endsBand; // clears the marks and ends a rubber band first, as the toolbar commands
    void (MainWindow::*slot)();
};

// The key is both the action's object name and its place in the action map. Undo, Redo and ZoomIn
// are looked up by these exact strings further down, so a renamed key has to change there as well.
const MenuOnlyDef kMenuOnly[] = {
    {"NewLabel", true, true, &MainWindow::newLabelCommand},
    {"SaveFile", false, true, &MainWindow::saveFileCommand},
    {"Quit", true, true, &MainWindow::quitCommand},
    {"Undo", false, false, &MainWindow::undo},
    {"Redo", false, false, &MainWindow::redo},
    {"Duplicate", false, false, &MainWindow::duplicateCommand},
    {"DeleteElement", false, false, &MainWindow::deleteSelectionCommand},
    {"ZoomIn", false, false, &MainWindow::zoomInCommand},
    {"ZoomOut", false, false, &MainWindow::zoomOutCommand},
    {"ZoomReal", false, false, &MainWindow::zoomRealCommand},
    {"ZoomFit", false, false, &MainWindow::zoomFitCommand},
};



QString percentText(int percent) { return QString::number(percent) + QStringLiteral(" %"); }

} // namespace

QStringList MainWindow::menuOnlyKeys()
{
    QStringList keys;
    for (const MenuOnlyDef &c : kMenuOnly)
        keys.append(QString::fromLatin1(c.key));
    return keys;
}

void MainWindow::buildMenus()
{
    for (const MenuOnlyDef &c : kMenuOnly) {
        const QString key = QString::fromLatin1(c.key);
        auto *a = new QAction(this);
        a->setObjectName(key);
        a->setEnabled(c.enabledAtStart);
        // Qt calls slots in the order they were connected, so this connection must come before the
        // one to the command itself.
        if (c.endsBand)
            connect(a, &QAction::triggered, this, &MainWindow::beforeCommand);
        connect(a, &QAction::triggered, this, c.slot);
        addAction(a);
        m_actions.insert(key, a);
    }
    connect(&m_history, &DocumentHistory::changed, this, [this] {
        m_actions.value(QStringLiteral("Undo"))->setEnabled(m_history.canUndo());
        m_actions.value(QStringLiteral("Redo"))->setEnabled(m_history.canRedo());
    });
    // The menus fetch their actions by key while they are being built, so the actions must be in
    // the map by now. A key that is not there gives a null pointer.
    m_recentMenu = buildDesignerMenus(menuBar(), [this](const QString &key) { return m_actions.value(key); });
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    // Filled once right away, which also settles whether the menu starts enabled.
    fillRecentMenu();
}

void MainWindow::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = m_recent.files();
    for (int n = 0; n < files.size(); ++n) {
        const QString path = files.at(n);
        // "&1 name", the mnemonic is the entry's number.
        QString name = QFileInfo(path).fileName();
        // A single ampersand would be taken as a mnemonic and vanish from the name. As third
        // entry, "A&B.LBL" becomes "&3 A&&B.LBL".
        name.replace(u'&', QStringLiteral("&&"));
        // The name goes in last, so a percent sign followed by a digit in it is not taken for a
        // placeholder.
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(n + 1).arg(name));
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] {
            beforeCommand();
            openRecentFile(path);
        });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
}

void MainWindow::openRecentFile(const QString &path)
{
    // A folder of that name counts as missing too. The entry is dropped and the menu refilled
    // before the message appears.
    if (!QFileInfo(path).isFile()) {
        m_recent.remove(path);
        fillRecentMenu();
        m_prompts->message(QStringLiteral("Zuletzt geöffnet"), RecentFiles::missingMessage(path),
                           MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    openLabelFile(path);
}

void MainWindow::buildZoomBox()
{
    m_toolbar->addSeparator();
    m_zoomBox = new QComboBox(m_toolbar);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomBox->setToolTip(QStringLiteral("Zoom"));
    m_zoomBox->setEditable(true);
    // A typed zoom is applied but does not become a new entry in the list.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->lineEdit()->setAccessibleName(QStringLiteral("Zoom"));
    for (int s : zoom::steps())
        m_zoomBox->addItem(percentText(s), s);
    // The user's zoom of the last run.
    m_view->setZoom(zoom::load());
    // Set by hand, because zoomChanged is only connected further down. For the same reason the
    // value just loaded is not saved again.
    m_zoomBox->setCurrentText(percentText(m_view->zoomPercent()));
    // Starts disabled like the ZoomIn action, whose state it copies from then on.
    m_zoomBox->setEnabled(false);
    m_toolbar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toInt()); });
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        QString t = m_zoomBox->currentText();
        // The box shows "150 %", so the sign and the blanks around the number have to go before it
        // is read.
        t.remove(u'%');
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        // A typed number outside the limits is refused and the old zoom shown again; it is not
        // clamped as in setZoom.
        if (ok && v >= zoom::Min && v <= zoom::Max) {
            setZoom(v);
            return;
        }
        m_zoomBox->setCurrentText(percentText(zoomPercent()));
        ShowStatusMessage(QStringLiteral("Zoom von %1 bis %2 %").arg(zoom::Min).arg(zoom::Max));
    });
    // The box follows the view, however the zoom changed.
    connect(m_view, &LabelView::zoomChanged, this, [this](int percent) {
        m_zoomBox->setCurrentText(percentText(percent));
        zoom::save(percent);
    });
    connect(m_view->cspPaper(), &ScrollContainer::zoomWheel, this, [this](double notches, QPointF at) {
        // The wheel passes its position on as the anchor of the zoom. While the label is hidden it
        // does nothing.
        if (!m_view->picLbl()->isHidden())
            setZoom(zoom::wheeled(zoomPercent(), notches), at);
    });
    // The changed signal comes for other properties of the action as well; copying the enabled
    // state again then does no harm.
    connect(m_actions.value(QStringLiteral("ZoomIn")), &QAction::changed, m_zoomBox, [this] {
        m_zoomBox->setEnabled(m_actions.value(QStringLiteral("ZoomIn"))->isEnabled());
    });
}

int MainWindow::zoomPercent() const { return m_view->zoomPercent(); }

void MainWindow::setZoom(int percent, std::optional<QPointF> anchor) { m_view->setZoom(zoom::clamp(percent), anchor); }

void MainWindow::zoomInCommand() { setZoom(zoom::stepIn(zoomPercent())); }
void MainWindow::zoomOutCommand() { setZoom(zoom::stepOut(zoomPercent())); }
void MainWindow::zoomRealCommand() { setZoom(zoom::RealSize); }

void MainWindow::zoomFitCommand()
{
    const QSize room = m_view->picPaper()->size();
    // The label's size is in mm and the room in pixels, hence the pixels per mm as third value.
    setZoom(zoom::fitting(QSizeF(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight), QSizeF(room), LabelView::ppm()));
}

void MainWindow::newLabelCommand()
{
    // The sheet stays; elements, background and the database link go, in one step.
    m_edit->clearCurrent();
    ShowObjectPanel();
    // Same three parts in the same order as fileName() returns: no path, the title of an unnamed
    // label, and the folder as it was.
    const QVariant untitled = QStringList{QString(), QStringLiteral("*.LBL"), lastLabelFolder};
    m_history.edit(QStringLiteral("Neues Label"), [&] {
        // The old and the new name are handed over with the step, in the form restoreFileName()
        // reads.
        m_history.setStepExtra(fileName(), untitled);
        m_doc.ClearLabel();
    });
    restoreFileName(untitled);
    if (m_view->picLbl()->isHidden()) {
        ShowLabel();
        LayoutView();
    }
}

QVariant MainWindow::fileName() const { return QStringList{m_doc.filePath, currentFileTitle, lastLabelFolder}; }

void MainWindow::restoreFileName(const QVariant &name)
{
    const QStringList parts = name.toStringList();
    // Anything but the three parts, such as an empty variant, leaves the current name and caption
    // as they are.
    if (parts.size() != 3)
        return;
    m_doc.filePath = parts.at(0);
    currentFileTitle = parts.at(1);
    lastLabelFolder = parts.at(2);
    setCaptionFromTitle();
}

void MainWindow::saveFileCommand()
{
    // A label with a file of its own is saved there; any other asks for a name.
    if (m_doc.filePath.isEmpty() || currentFileTitle == QLatin1String("*.LBL")) {
        saveCommand();
        return;
    }
    const QString path = m_doc.filePath;
    // Only a label that was really written enters the recent files.
    if (writeLabel(path, true))
        m_recent.add(path);
}

// Goes through the window's close event, which can still refuse.
void MainWindow::quitCommand() { close(); }

void MainWindow::duplicateCommand()
{
    // A copy on the mouse is placed first.
    if (m_edit->CurrentKind() == KindNone || m_drag->isDragging())
        return;
    DuplicateObject(*this);
}

void MainWindow::deleteSelectionCommand()
{
    if (m_drag->isDragging())
        return;
    // As the key always did: the rubber band's elements; a single element goes by its panel's button.
    if (m_edit->BandMode())
        m_keyboard->deleteBand();
}

// Moves the focus between the toolbar's buttons with Left and Right. True means the key was used;
// false leaves it to its usual handling, as for the zoom box, where the arrows move the text
// cursor.
bool MainWindow::toolbarArrow(QWidget *focused, QKeyEvent *e)
{
    const int key = e->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || focused->parentWidget() != m_toolbar
        || !qobject_cast<QToolButton *>(focused))
        return false;
    QList<QWidget *> stops;
    // Gathered anew for each key press, because buttons are enabled and disabled as the work goes
    // on.
    for (QAction *a : m_toolbar->actions())
        if (QWidget *w = m_toolbar->widgetForAction(a); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus
            && qobject_cast<QToolButton *>(w))
            stops.append(w);
    const int at = stops.indexOf(focused);
    if (at < 0 || stops.size() < 2)
        return false;
    // Wraps at both ends. Adding the size keeps the sum from going negative: Left on the first of
    // four buttons gives (0 - 1 + 4) % 4 = 3, the last one.
    const int next = (at + (key == Qt::Key_Right ? 1 : -1) + stops.size()) % stops.size();
    stops.at(next)->setFocus(Qt::TabFocusReason);
    return true;
}

// ---------------------------------------------------------------------------
// Dropped files

void MainWindow::dragEnterEvent(QDragEnterEvent *e)
{
    // While a modal dialog is open the drag is not accepted, so no file can change the label
    // behind it.
    if (!droppedLocalFiles(e->mimeData()).isEmpty() && !QApplication::activeModalWidget())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *e)
{
    const QStringList files = droppedLocalFiles(e->mimeData());
    if (files.isEmpty())
        return;
    e->acceptProposedAction();
    // Paths and position are copied, since the event and its data are gone when the queued call
    // runs.
    const QPoint at = e->position().toPoint();
    // The drop's event must end before a file dialog or message box runs.
    QMetaObject::invokeMethod(this, [this, files, at] { dropFiles(files, at); }, Qt::QueuedConnection);
}

void MainWindow::dropFiles(const QStringList &paths, QPoint windowPos)
{
    // Tested here and not at the drop, because the state may have changed before the queued call
    // runs.
    if (paths.isEmpty() || m_drag->isDragging())
        return;
    // Of several dropped files only the first is used.
    const QString path = paths.first();
    if (isLabelFileName(path)) {
        // Dropping a label file obeys the Open command: while that is disabled, the drop does
        // nothing.
        if (!m_actions.value(QStringLiteral("Open"))->isEnabled())
            return;
        beforeCommand();
        openLabelFile(path);
        return;
    }
    LabelCanvas *lbl = m_view->picLbl();
    // The drop position is relative to the window; the hit test and the placing need it relative
    // to the label.
    const QPoint onLabel = lbl->mapFrom(this, windowPos);
    if (isPictureFileName(path)) {
        if (lbl->isVisible() && lbl->rect().contains(onLabel)) {
            m_edit->ClearMarks();
            m_edit->setBandMode(false);
            // From pixels to mm on the label: at 4 pixels per mm, a drop at (80, 40) puts the
            // picture at (20, 10).
            m_newElements->pictureAt(path, QPointF(onLabel) / m_view->labelPpm());
            return;
        }
        m_prompts->message(QStringLiteral("Datei ablegen"),
                           QStringLiteral("Ein Bild wird auf dem Label abgelegt, dort wird es zum Bildelement."),
                           MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    m_prompts->message(QStringLiteral("Datei ablegen"),
                       QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
                           + QStringLiteral(" ist weder eine Labeldatei (*.LBL, *.glabels) noch ein Bild."),
                       MsgIcon::Exclamation, MsgButtons::Ok);
}
