// SPDX-License-Identifier: GPL-2.0-or-later
#include "batchwindow.h"
#include "userfolders.h"

#include "codepage1252.h"
#include "batchrun.h"
#include "windowrole.h"
#include "fileproblem.h"
#include "glabelsfile.h"
#include "databaselink.h"
#include "drawingsurface.h"
#include "filedrops.h"
#include "frmprint.h"
#include "frmpreview.h"
#include "frmpstatus.h"
#include "previewsurface.h"
#include "labelfile.h"
#include "labelpreview.h"
#include "numberform.h"
#include "printersetup.h"
#include "printertarget.h"
#include "recentfiles.h"
#include "userprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <limits>

using namespace numberform;

namespace {

// Lists label files by their heads, then previews or prints the list as one run. ReadLabelHeader
// fills the shared m_doc with a file's sheet and link, and insertFileRow takes the size and the
// "DB" mark from there straight away, so the two must stay paired. The cells are then the only
// record of the list: rowFile and runEntries rebuild paths and counts from their texts. For a run,
// runBatch drives a local Steps object, whose load step reads each file whole into the same m_doc.
// Events get through during a run, so m_printing turns away a second run, new files and closing.
const QString kFileTag = QStringLiteral("vellora");
const QString kAttention = QStringLiteral("Achtung");

// One line without its line end; nothing at the end of the file.
std::optional<QString> headerLine(QFile &f)
{
    // An empty line gives an empty string and only the end of the file gives nothing, so callers
    // can tell a blank field from a head that is cut short.
    if (f.atEnd())
        return std::nullopt;
    // At most 65536 bytes are taken at once, so a file without line ends is not pulled into memory
    // whole. The rest of a longer line would come back as the next line.
    QByteArray raw = f.readLine(1 << 16);
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    return fromCp1252(raw);
}

// Never less than one pixel. At 15 twips per pixel, 2300 twips give 153 pixels, while 1 twip gives
// 0.07, rounds to 0 and is raised to 1.
int twipsToPixels(double twips) { return qMax(1, roundHalfEvenInt(twips / screenTwipsPerPixel())); }

// The count is stored with a leading blank, so 12 becomes " 12". cellNumber turns such a text back
// into the number.
QString countText(int n) { return QStringLiteral(" ") + QString::number(n); }

// Where "auswählen" chose its files last.
const QString kFolderSection = QStringLiteral("Batch");
const QString kFolderKey = QStringLiteral("LabelFolder");

// Header texts on one or two lines, broken between words only: a column is at least
// as wide as the wider line of its text's best split into two, the header row as
// high as two lines.
void fitHeaderTexts(QTableWidget *grid)
{
    QHeaderView *head = grid->horizontalHeader();
    const QFontMetrics fm = head->fontMetrics();
    QStyleOptionHeader opt;
    opt.initFrom(head);
    // The size of this rectangle has no meaning of its own. The style is asked how much of it is
    // left for the text, and the difference is the margin it takes on any section.
    opt.rect = QRect(0, 0, 1000, 1000);
    const QRect label = head->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, head);
    const int padX = opt.rect.width() - label.width() + 2, padY = opt.rect.height() - label.height() + 4;
    // Column 0 is left out: it holds the folder for rowFile and stays one pixel wide, so its
    // header must not widen it.
    for (int c = 1; c < grid->columnCount(); ++c) {
        const QStringList words = grid->horizontalHeaderItem(c)->text().split(u' ', Qt::SkipEmptyParts);
        int best = fm.horizontalAdvance(words.join(u' '));
        // Tries every break between two words and keeps the one whose wider line is narrowest.
        // "Label je Druck" is measured as "Label" over "je Druck" and as "Label je" over "Druck".
        // A single word has no break and keeps its full width.
        for (int i = 1; i < words.size(); ++i)
            best = qMin(best, qMax(fm.horizontalAdvance(words.mid(0, i).join(u' ')),
                                   fm.horizontalAdvance(words.mid(i).join(u' '))));
        // Widths only grow here, so the widths set before, such as the room for the size text,
        // remain the minimum.
        grid->setColumnWidth(c, qMax(grid->columnWidth(c), best + padX));
    }
    head->setFixedHeight(qMax(head->height(), 2 * fm.lineSpacing() + padY));
}

} // namespace

bool ReadLabelHeader(const QString &path, LabelDocument &doc, UserPrompts &prompts)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!fileProblem(path).isEmpty() || !f.open(QIODevice::ReadOnly)) {
        prompts.message(QStringLiteral("Fehler beim Laden"),
                        QStringLiteral("Die Datei %1 konnte nicht geöffnet werden: %2.")
                            .arg(path, openFailureReason(path, f.errorString())),
                        MsgIcon::Stop);
        return false;
    }
    const auto invalid = [&] {
        prompts.message(kAttention,
                        QStringLiteral("die Datei ") + name + QStringLiteral("\r\nist keine gültige Labeldatei !"),
                        MsgIcon::Stop);
        return false;
    };
    // peek does not move the read position, so headerLine below still starts at the first byte
    // when this is no gLabels file.
    if (glabels::looksLikeGlabels(f.peek(64))) {
        // An imported file has no head to read apart: the list takes its sheet and link.
        f.close();
        // Read into a document of its own, because a read that fails midway must not leave doc
        // half changed.
        LabelDocument whole;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        if (readLabelFile(path, whole, ctx) != ReadResult::Read)
            return false;
        const SheetFormat sheet = whole.sheet;
        const DatabaseLink link = whole.link;
        doc.modifySheet([&sheet](SheetFormat &s) { s = sheet; });
        doc.baseFolder = whole.baseFolder;
        doc.modifyLink([&link](DatabaseLink &l) { l = link; });
        return true;
    }
    const auto first = headerLine(f);
    // The tag must fill the whole first line and match in case; only the line end has been removed
    // before the comparison.
    if (!first || *first != kFileTag)
        return invalid();

    // Lines 2 to 15, all of them, before anything is changed: a head cut short
    // is no label file for the list.
    QStringList lines;
    for (int i = 2; i <= 15; ++i) {
        const auto l = headerLine(f);
        if (!l)
            return invalid();
        lines.append(*l);
    }
    f.close();

    // Works on a copy that goes back in one modifySheet call. A line that yields no number of the
    // field's type leaves that field at the value copied from doc.
    SheetFormat s = doc.sheet;
    const auto real = [&](int line, float &field) {
        if (const auto v = toFloat(leadingNumber(lines[line - 2])))
            field = *v;
    };
    const auto count = [&](int line, std::int16_t &field) {
        if (const auto v = toInt16(leadingNumber(lines[line - 2])))
            field = *v;
    };
    real(3, s.BTop);
    real(4, s.BBottom);
    real(5, s.BLeft);
    real(6, s.BRight);
    count(7, s.LabelsX);
    count(8, s.LabelsY);
    real(9, s.LabelWidth);
    real(10, s.LabelHeight);
    real(11, s.DifX);
    real(12, s.DifY);
    // Sheet and link are changed through modifySheet and modifyLink instead of by plain
    // assignment. LinkComplete is not set here, although insertFileRow reads it right after this
    // function returns.
    doc.modifySheet([&s](SheetFormat &sheet) { sheet = s; });
    doc.baseFolder = QFileInfo(path).absolutePath();
    doc.modifyLink([&lines](DatabaseLink &l) {
        l.DbType = lines[13 - 2];
        l.DbName = lines[14 - 2];
        l.DbTable = lines[15 - 2];
    });
    return true;
}

// This text is also what formatsMatch compares, so one decimal is the precision at which two sizes
// count as equal: 70.04 and 70.0 both read "70,0" in a German locale. Without group separators,
// 1000 reads "1000,0".
QString labelSizeText(double width, double height)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(width, 'f', 1) + QStringLiteral(" x ") + loc.toString(height, 'f', 1);
}

int cellNumber(const QString &text)
{
    return toInt32(leadingNumber(text)).value_or(0);
}

// m_pickers points into m_ownPickers, which works because the class declares m_ownPickers first
// and members are initialised in the order of declaration.
BatchWindow::BatchWindow(PrinterOutput printer, UserPrompts &prompts, ProgressSink *loadProgress,
                         QWidget *parent)
    : QWidget(parent), m_printer(printer), m_prompts(prompts), m_loadProgress(loadProgress),
      m_ownPickers(std::make_unique<QtPickers>(this)), m_pickers(m_ownPickers.get())
{
    useWindowRole();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Label drucken"));

    // The list: the header row is the table's header; data row n is table row n-1.
    griLBL = new QTableWidget(1, 5, this);
    griLBL->setObjectName(QStringLiteral("griLBL"));
    griLBL->setAccessibleName(QStringLiteral("Label-Liste"));
    griLBL->setHorizontalHeaderLabels({QStringLiteral("Pfad"), QStringLiteral("Label -Datei"),
                                       QStringLiteral("Label -Format"), QStringLiteral("Label je Druck"),
                                       QStringLiteral("Druck -Anzahl")});
    griLBL->verticalHeader()->hide();
    griLBL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griLBL->setSelectionMode(QAbstractItemView::SingleSelection);
    griLBL->setWordWrap(true);
    // Tab leaves the list for the next control; the arrow keys go from cell to cell.
    griLBL->setTabKeyNavigation(false);
    QHeaderView *head = griLBL->horizontalHeader();
    head->setMinimumSectionSize(1);
    // A highlighted header is drawn bold, wider than its column was fitted for.
    head->setHighlightSections(false);
    head->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    head->setFixedHeight(twipsToPixels(700));
    // In twips, one for each column. The path column gets the smallest possible width instead of
    // being hidden, since its cells hold the folder of each file.
    const int widths[5] = {1, 2300, 1000, 650, 650};
    for (int c = 0; c < 5; ++c)
        griLBL->setColumnWidth(c, twipsToPixels(widths[c]));
    // The size text on one line at today's screen fonts.
    const int sizeWidth = griLBL->fontMetrics().horizontalAdvance(labelSizeText(888.8, 888.8)) + 12;
    griLBL->setColumnWidth(ColFormat, qMax(griLBL->columnWidth(ColFormat), sizeWidth));
    fitHeaderTexts(griLBL);
    for (int c = 0; c < 5; ++c)
        setCell(0, c, QString());
    // Frame, all columns and the vertical scroll bar together make the minimum width, so no column
    // is cut off once the list is long enough to scroll. It has to be computed after the last
    // column was widened.
    int gridWidth = griLBL->frameWidth() * 2 + 2;
    for (int c = 0; c < 5; ++c)
        gridWidth += griLBL->columnWidth(c);
    griLBL->setMinimumWidth(gridWidth + griLBL->verticalScrollBar()->sizeHint().width());
    griLBL->setMinimumHeight(head->height() + 6 * griLBL->verticalHeader()->defaultSectionSize());
    connect(griLBL, &QTableWidget::cellClicked, this, &BatchWindow::griLBL_cellClicked);

    BorLbl = new QGroupBox(QStringLiteral("Label..."), this);
    BorLbl->setObjectName(QStringLiteral("BorLbl"));
    cmdFiles = new QPushButton(QStringLiteral("&auswählen"), BorLbl);
    cmdFiles->setObjectName(QStringLiteral("cmdFiles"));
    cmdDel = new QPushButton(QStringLiteral("&entfernen"), BorLbl);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdView = new QPushButton(QStringLiteral("&Vorschau"), BorLbl);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    // The label files opened last, in the designer or here.
    cmdRecent = new QPushButton(QStringLiteral("&zuletzt geöffnet"), BorLbl);
    cmdRecent->setObjectName(QStringLiteral("cmdRecent"));
    m_recentMenu = new QMenu(cmdRecent);
    m_recentMenu->setObjectName(QStringLiteral("mnuRecent"));
    cmdRecent->setMenu(m_recentMenu);
    // Rebuilt each time it opens, so files opened since the last time are listed. clear() deletes
    // the old actions, which belong to the menu, and their connections go with them.
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] {
        m_recentMenu->clear();
        const QStringList files = RecentFiles(RecentFiles::labelFilesSection()).files();
        for (int n = 0; n < files.size(); ++n) {
            const QString path = files.at(n);
            QString name = QFileInfo(path).fileName();
            // A single & would mark a shortcut letter and vanish from the name, so "A&B.LBL" is
            // written "A&&B.LBL". The & before the number is meant as one: the first entry opens
            // with the key 1.
            name.replace(u'&', QStringLiteral("&&"));
            QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(n + 1).arg(name));
            a->setToolTip(path);
            connect(a, &QAction::triggered, this, [this, path] { addRecentFile(path); });
        }
        if (files.isEmpty())
            m_recentMenu->addAction(QStringLiteral("(keine)"))->setEnabled(false);
    });
    setAcceptDrops(true);
    auto *lblBox = new QVBoxLayout(BorLbl);
    for (QPushButton *b : {cmdFiles, cmdDel, cmdView, cmdRecent}) {
        // text() returns a copy, so the & is removed from the accessible name only and the button
        // keeps its shortcut.
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
        lblBox->addWidget(b);
    }
    connect(cmdFiles, &QPushButton::clicked, this, &BatchWindow::cmdFiles_clicked);
    connect(cmdDel, &QPushButton::clicked, this, &BatchWindow::cmdDel_clicked);
    connect(cmdView, &QPushButton::clicked, this, &BatchWindow::cmdView_clicked);

    BorPrint = new QGroupBox(QStringLiteral("drucken..."), this);
    BorPrint->setObjectName(QStringLiteral("BorPrint"));
    const auto spin = [this](const char *name, int lo, int hi, int value) {
        auto *s = new QSpinBox(BorPrint);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    txtXStart = spin("txtXStart", 1, 999, 1);
    txtYStart = spin("txtYStart", 1, 999, 1);
    // Six is what the fields show unless loadWholeOffsets puts other values in.
    int top = 6, left = 6;
    SettingsStore::loadWholeOffsets(&top, &left);
    txtPbLeft = spin("txtPbLeft", -999, 999, left);
    txtPbTop = spin("txtPbTop", -999, 999, top);
    // Read back from the fields instead of from top and left, because a spin box pulls a value
    // outside -999 to 999 to the nearer end.
    m_settings.BorderLeft = txtPbLeft->value();
    m_settings.BorderTop = txtPbTop->value();
    chkPrintBorder = new QCheckBox(BorPrint);
    chkPrintBorder->setObjectName(QStringLiteral("chkPrintBorder"));
    cmdPrint = new QPushButton(QStringLiteral("&Start"), BorPrint);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setAccessibleName(QStringLiteral("Start"));
    connect(cmdPrint, &QPushButton::clicked, this, &BatchWindow::cmdPrint_clicked);
    // The print preview; "&Vorschau" above shows one label file.
    // Alt+S is the start button's.
    cmdPreview = new QPushButton(QStringLiteral("Dr&uckvorschau"), BorPrint);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setAccessibleName(QStringLiteral("Druckvorschau"));
    cmdPreview->setToolTip(QStringLiteral("die Seiten des Drucks vorher ansehen"));
    connect(cmdPreview, &QPushButton::clicked, this, &BatchWindow::cmdPreview_clicked);

    auto *printBox = new QGridLayout(BorPrint);
    int row = 0;
    // Uses the same row counter as the addWidget calls below, so the order of the calls is the
    // order on the screen.
    const auto labelled = [&](const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, BorPrint);
        l->setBuddy(w);
        w->setAccessibleName(caption);
        printBox->addWidget(l, row, 0);
        printBox->addWidget(w, row, 1);
        ++row;
    };
    labelled(QStringLiteral("Start in Spalte"), txtXStart);
    labelled(QStringLiteral("Start in Zeile"), txtYStart);
    printBox->addWidget(new QLabel(QStringLiteral("Drucker-Ränder:"), BorPrint), row++, 0, 1, 2);
    labelled(QStringLiteral("linker Rand"), txtPbLeft);
    labelled(QStringLiteral("oberer Rand"), txtPbTop);
    labelled(QStringLiteral("Labelrand drucken"), chkPrintBorder);
    printBox->addWidget(cmdPrint, row++, 0, 1, 2);
    printBox->addWidget(cmdPreview, row++, 0, 1, 2);

    lblLabel = new QLabel(QStringLiteral("Label-Vorschau"), this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setAccessibleName(QStringLiteral("Label-Vorschau"));
    lblLabel->setAlignment(Qt::AlignCenter);
    lblLabel->setFrameStyle(QFrame::Box | QFrame::Plain);

    cspPict = new QScrollArea(this);
    cspPict->setObjectName(QStringLiteral("cspPict"));
    cspPict->setAccessibleName(QStringLiteral("Label-Vorschau"));
    // Created without a parent; setWidget below hands it to the scroll area, which owns it from
    // then on. It draws from m_doc, the document that every load overwrites.
    piclbl = new LabelPreview(m_doc);
    // Tall enough for the common 38.1 mm labels whole, with a scroll bar below a wide one.
    cspPict->setMinimumHeight(qMax(120, int(std::ceil(kPreviewHeightMm * piclbl->pixelsPerMm())) + 2 * cspPict->frameWidth()
                                            + cspPict->horizontalScrollBar()->sizeHint().height()));
    piclbl->fitToLabel();
    cspPict->setWidget(piclbl);

    auto *side = new QVBoxLayout;
    side->addWidget(BorLbl);
    side->addWidget(BorPrint);
    side->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addWidget(griLBL, 0, 0);
    grid->addLayout(side, 0, 1, 3, 1);
    grid->addWidget(lblLabel, 1, 0);
    grid->addWidget(cspPict, 2, 0);
    // Extra height goes to the preview row alone; the list and the file name line keep theirs.
    grid->setRowStretch(2, 1);

    // The cell editor floats above the list; not in the layout.
    txtInp = new QSpinBox(this);
    txtInp->setObjectName(QStringLiteral("txtInp"));
    txtInp->setAccessibleName(QStringLiteral("Anzahl"));
    txtInp->setRange(1, 999);
    txtInp->setButtonSymbols(QAbstractSpinBox::NoButtons);
    txtInp->hide();
    txtInp->installEventFilter(this);
    connect(txtInp, &QSpinBox::valueChanged, this, &BatchWindow::txtInp_valueChanged);
    // A scrolled list would leave the editor over another cell.
    for (QScrollBar *bar : {griLBL->verticalScrollBar(), griLBL->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, txtInp, &QWidget::hide);

    // Created before the print dialog, which takes it as an argument.
    m_status = new frmPStatus(this);
    m_print = new frmPrint(m_doc, m_settings, m_printer, m_prompts, this, m_status);
    m_print->hide();

    m_printSetup = [this] {
        const PrinterChoice choice = runPrintSetupDialog(this);
        if (choice.kind == PrinterChoice::Cancelled)
            return false;
        // Refused as default printer: this run still prints to the chosen one.
        applyPrinterChoice(choice);
        return true;
    };
}

BatchWindow::~BatchWindow() = default;

QString BatchWindow::cellText(int row, int column) const
{
    const QTableWidgetItem *it = griLBL->item(row, column);
    return it ? it->text() : QString();
}

// An existing item is reused. New ones get flags without ItemIsEditable, because counts are
// changed through txtInp, which floats above the cell.
void BatchWindow::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *it = griLBL->item(row, column)) {
        it->setText(text);
        return;
    }
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    griLBL->setItem(row, column, it);
}

// Takes size and link from m_doc, so it must follow a successful ReadLabelHeader for the same file
// before another one is read.
void BatchWindow::insertFileRow(const QString &dir, const QString &name)
{
    // Above the last row: with two files and the empty row, rowCount is 3, the new file becomes
    // row 2 and the empty row moves to 3. A list without rows gives 0 instead of -1.
    const int row = qMax(0, griLBL->rowCount() - 1);
    griLBL->insertRow(row);
    setCell(row, ColPath, dir);
    setCell(row, ColFile, name);
    setCell(row, ColFormat, labelSizeText(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight));
    setCell(row, ColLabels, countText(1));
    // "DB" stands in place of a number when the file has a complete database link. runEntries
    // passes it on as 0 prints.
    setCell(row, ColPrints, m_doc.LinkComplete ? QStringLiteral("DB") : countText(1));
}

void BatchWindow::cmdFiles_clicked()
{
    FileDialogRequest req;
    req.title = QStringLiteral("Label auswählen");
    req.filter = QStringLiteral("Label-Dateien (*.LBL)|*.LBL|gLabels-Dateien (*.glabels)|*.glabels");
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = labelFolder();
    req.presetName = QStringLiteral("*.LBL");
    const QStringList paths = m_pickers->chooseFiles(req);
    // Nothing chosen leaves the remembered folder as it is.
    if (paths.isEmpty())
        return;
    SettingsStore::write(kFolderSection, kFolderKey, QFileInfo(paths.constFirst()).absolutePath());
    addFiles(paths);
}

QString BatchWindow::labelFolder()
{
    const QString last = SettingsStore::read(kFolderSection, kFolderKey);
    // The remembered folder may have been deleted or be on a drive that is gone, so it is used
    // only while it still is a folder.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : userDocumentsFolder();
}

// A file that cannot be read is skipped, after ReadLabelHeader has told the user, and the next
// ones are still added. Only accepted files go into the recent list. Afterwards m_doc holds the
// head of the last accepted file.
void BatchWindow::addFiles(const QStringList &paths)
{
    RecentFiles recent(RecentFiles::labelFilesSection());
    for (const QString &path : paths) {
        const QFileInfo fi(path);
        if (ReadLabelHeader(path, m_doc, m_prompts)) {
            insertFileRow(fi.absolutePath(), fi.fileName());
            recent.add(path);
        }
    }
    // currentColumn is -1 while no cell is current, hence the lower limit of 0.
    griLBL->setCurrentCell(0, qMax(0, griLBL->currentColumn()));
}

void BatchWindow::addRecentFile(const QString &path)
{
    // A missing file is taken off the recent list even during a run; only adding to the list has
    // to wait until the run is over.
    if (!QFileInfo(path).isFile()) {
        RecentFiles(RecentFiles::labelFilesSection()).remove(path);
        m_prompts.message(QStringLiteral("Zuletzt geöffnet"), RecentFiles::missingMessage(path), MsgIcon::Exclamation,
                          MsgButtons::Ok);
        return;
    }
    if (!m_printing)
        addFiles({path});
}

void BatchWindow::dragEnterEvent(QDragEnterEvent *e)
{
    if (!m_printing && !droppedLocalFiles(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void BatchWindow::dropEvent(QDropEvent *e)
{
    const QStringList files = droppedLocalFiles(e->mimeData());
    if (files.isEmpty())
        return;
    e->acceptProposedAction();
    // Message boxes after the drop's own event.
    QMetaObject::invokeMethod(this, [this, files] { dropFiles(files); }, Qt::QueuedConnection);
}

void BatchWindow::dropFiles(const QStringList &paths)
{
    // Asked again here although dragEnterEvent did so: the call was queued by the drop, and a run
    // may have begun in between.
    if (m_printing)
        return;
    QStringList labels, others;
    for (const QString &p : paths)
        (isLabelFileName(p) ? labels : others).append(p);
    // The label files are added first, so a mixed drop still gives its good part before the
    // message about the others appears.
    addFiles(labels);
    if (!others.isEmpty())
        m_prompts.message(QStringLiteral("Datei ablegen"),
                          QStringLiteral("Nur Labeldateien (*.LBL, *.glabels) kommen in die Liste. Nicht aufgenommen: ")
                              + QDir::toNativeSeparators(others.join(QStringLiteral(", "))),
                          MsgIcon::Exclamation, MsgButtons::Ok);
}

void BatchWindow::cmdDel_clicked()
{
    const int row = griLBL->currentRow();
    // At least one row must remain, so a list with a single row answers with the message, as does
    // a list without a current row.
    if (row >= 0 && griLBL->rowCount() >= 2) {
        // The editor belongs to a cell that is about to vanish or move up.
        txtInp->hide();
        griLBL->removeRow(row);
        return;
    }
    m_prompts.message(QString(), QStringLiteral("Der Eintrag kann nicht entfernt werden"), MsgIcon::Information);
}

// An empty folder cell marks a row without a file, whatever the other cells say. Only leading
// blanks are cut. A folder such as "C:/" already ends in a slash, so none is added.
QString BatchWindow::rowFile(int row) const
{
    if (row < 0)
        return {};
    const QString dir = cellText(row, ColPath).remove(QRegularExpression(QStringLiteral("^ +")));
    if (dir.isEmpty())
        return {};
    const QString name = cellText(row, ColFile).remove(QRegularExpression(QStringLiteral("^ +")));
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QString BatchWindow::ResolveRowFile()
{
    const QString path = rowFile(griLBL->currentRow());
    // The name for the progress window changes only when the row has a file; otherwise the earlier
    // one stays.
    if (!path.isEmpty())
        m_progressFileName = QFileInfo(path).fileName();
    return path;
}

// Used by the view button and by both kinds of run. The preview is hidden while m_doc is being
// replaced and fitted again afterwards, as the new label may have another size. It is shown again
// whatever the result, and the caller must look at the returned value.
BatchLoad BatchWindow::loadForPrint(const QString &path)
{
    m_prompts.setWaitCursor(true);
    cspPict->horizontalScrollBar()->setValue(0);
    cspPict->verticalScrollBar()->setValue(0);
    piclbl->hide();
    const BatchLoad loaded = loadLabelForPrint(path, m_doc, m_prompts, m_loadProgress);
    lblLabel->setText(path);
    piclbl->fitToLabel();
    piclbl->show();
    piclbl->update();
    m_prompts.setWaitCursor(false);
    return loaded;
}

void BatchWindow::cmdView_clicked()
{
    const QString path = ResolveRowFile();
    if (path.isEmpty())
        return;
    loadForPrint(path);
}

void BatchWindow::griLBL_cellClicked(int row, int column)
{
    if (row < 0 || (column != ColLabels && column != ColPrints)) {
        txtInp->hide();
        return;
    }
    // visualRect counts from the list's viewport, but the editor is a child of the window, so the
    // corner has to be mapped before it can be placed.
    const QRect cell = griLBL->visualRect(griLBL->model()->index(row, column));
    const QPoint at = griLBL->viewport()->mapTo(this, cell.topLeft());
    const int extra = twipsToPixels(30);
    txtInp->setGeometry(at.x(), at.y(), griLBL->columnWidth(column) + extra, griLBL->rowHeight(row) + extra);
    m_editRow = -1; // no write-back while the editor takes the cell's value
    {
        const QSignalBlocker block(txtInp);
        // The editor's range starts at 1, so a "DB" cell, read as 0, opens with 1. As signals are
        // blocked, the cell still says "DB" until the user changes the number.
        txtInp->setValue(cellNumber(cellText(row, column)));
    }
    m_editRow = row;
    m_editColumn = column;
    txtInp->show();
    txtInp->raise();
    txtInp->setFocus();
    txtInp->selectAll();
}

void BatchWindow::txtInp_valueChanged(int value)
{
    // The row noted at the click may be gone since, and -1 means that no cell is being edited.
    if (m_editRow < 0 || m_editRow >= griLBL->rowCount())
        return;
    setCell(m_editRow, m_editColumn, countText(value));
}

bool BatchWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Hiding loses nothing, since each change of the value has already been written to the cell.
    // The event is passed on, so the spin box still handles its own loss of focus.
    if (watched == txtInp && e->type() == QEvent::FocusOut)
        txtInp->hide();
    return QWidget::eventFilter(watched, e);
}

// Does nothing when no document is open, so it can be called both before a run, to finish one left
// open, and after it.
void BatchWindow::endDocument()
{
    if (!m_printer.pages.documentOpen())
        return;
    if (!m_printer.pages.EndDoc()) {
        const QString why = m_printer.pages.lastError();
        m_prompts.message(QStringLiteral("Fehler beim Druck"),
                          why.isEmpty() ? QStringLiteral("Der Druck konnte nicht beendet werden.") : why,
                          MsgIcon::Stop);
    }
}

// The first row sets the size and every other row must show the same text: "70,0 x 36,0" and "70,0
// x 37,0" stop the run. Rows with an empty size are passed over, so an empty list also matches.
bool BatchWindow::formatsMatch()
{
    // Only files of one label size share a sheet.
    if (griLBL->rowCount() > 0) {
        griLBL->setCurrentCell(0, ColFormat);
        const QString reference = cellText(0, ColFormat);
        for (int r = 0; r < griLBL->rowCount(); ++r) {
            const QString t = cellText(r, ColFormat);
            if (!t.isEmpty() && t != reference) {
                m_prompts.message(kAttention,
                                  QStringLiteral("Die Label können nicht gedruckt werden, da\r\n"
                                                 "unterschiedliche Labelformate ausgewählt wurden !"),
                                  MsgIcon::Exclamation);
                return false;
            }
        }
    }
    return true;
}

// Rows without a file are left out, so entry n need not be list row n; rows[n] gives the list row.
// Labels per print are at least 1, while prints may be 0: cells " 3" and "DB" become 3 and 0.
QList<BatchEntry> BatchWindow::runEntries(QList<int> *rows) const
{
    QList<BatchEntry> entries;
    for (int r = 0; r < griLBL->rowCount(); ++r) {
        const QString path = rowFile(r);
        if (path.isEmpty())
            continue;
        entries.append({path, qMax(1, cellNumber(cellText(r, ColLabels))), cellNumber(cellText(r, ColPrints))});
        if (rows)
            rows->append(r);
    }
    return entries;
}

// A start beyond the sheet goes back to 1, not to the last column or row: with 3 columns, 5
// becomes 1. The limits come from the sheet m_doc holds at the call.
void BatchWindow::clampStart()
{
    if (txtXStart->value() < 1 || txtXStart->value() > m_doc.sheet.LabelsX)
        txtXStart->setValue(1);
    if (txtYStart->value() < 1 || txtYStart->value() > m_doc.sheet.LabelsY)
        txtYStart->setValue(1);
}

// Disabling covers the list and the two groups only. The window itself still receives drops and
// close requests, which is why those handlers ask m_printing.
void BatchWindow::setRunning(bool on)
{
    m_printing = on;
    for (QWidget *w : {static_cast<QWidget *>(griLBL), static_cast<QWidget *>(BorLbl),
                       static_cast<QWidget *>(BorPrint)})
        w->setEnabled(!on);
}

void BatchWindow::cmdPreview_clicked()
{
    if (m_printing)
        return;
    txtInp->hide();
    if (!formatsMatch())
        return;

    // The same run as "Start", onto the preview: every print continues where
    // the last stopped, on the paper of the printer chosen last.
    clampStart();
    PrintJobInput in;
    in.startColumn = txtXStart->value();
    in.startRow = txtYStart->value();
    in.border = chkPrintBorder->isChecked();
    in.keepOpen = true;
    in.borderLeft = txtPbLeft->value();
    in.borderTop = txtPbTop->value();
    // Shared, because m_previewPages keeps the pages for printing after this function has
    // returned.
    auto pages = std::make_shared<PreviewSurface>(currentPrintTarget(), in.borderLeft, in.borderTop);

    const QList<BatchEntry> entries = runEntries();

    // One object serves both layers: runBatch calls it for each file and print, and runPreviewJob
    // reports its progress to it and asks it about cancelling.
    struct Steps : BatchSteps, PrintJobObserver {
        BatchWindow &w;
        PreviewSurface &pages;
        PrintJobInput in;
        Steps(BatchWindow &window, PreviewSurface &p, const PrintJobInput &i) : w(window), pages(p), in(i) {}

        BatchLoad load(int, const BatchEntry &entry) override
        {
            w.m_progressFileName = QFileInfo(entry.path).fileName();
            return w.loadForPrint(entry.path);
        }
        void beginEntry(int, const BatchEntry &entry, qint64 prints) override
        {
            // Multiplied in 64 bits and then capped, so large counts cannot overflow the int of
            // the progress bar. 3 labels in 4 prints give 12; a negative number of prints counts
            // as 0.
            w.m_status->resetProgress(int(qMin<qint64>(entry.labels * qMax<qint64>(prints, 0), INT_MAX)));
            w.m_status->setLabelName(w.m_progressFileName);
            w.m_status->setPrinterName(pages.DeviceName());
        }
        PrintJobResult printOnce(qint64 labels) override
        {
            in.count = int(qMin<qint64>(labels, std::numeric_limits<qint16>::max()));
            const PrintJobResult r = runPreviewJob(w.m_doc, pages, in, w.m_prompts, this);
            // The position after one print is the start of the next. As "in" lives as long as the
            // run, it also carries over from one file to the next on the same sheet.
            in.startColumn = r.nextColumn;
            in.startRow = r.nextRow;
            return r;
        }
        bool cancelled() override { return w.m_status->cancelled(); }
        void progressMaximum(int max) override { w.m_status->setProgressMaximum(max); }
        void progressStep() override { w.m_status->stepProgress(); }
        bool cancelRequested() override { return w.m_status->cancelled(); }
    } steps(*this, *pages, in);

    setRunning(true);
    // Before the run, because cancelled() reads this mark and one left from an earlier run would
    // stop the new one at once.
    m_status->clearCancelMark();
    m_status->show();
    m_prompts.processEvents();
    const bool cancelled = runBatch(entries, m_doc, steps, false).cancelled;
    m_status->hide();
    setRunning(false);
    // The pages made so far are dropped, and m_previewPages still holds those of the preview
    // before.
    if (cancelled)
        return;
    if (pages->pageCount() == 0) {
        m_prompts.message(QStringLiteral("Druckvorschau"), QStringLiteral("Es wird kein Label gedruckt."),
                          MsgIcon::Information);
        return;
    }
    m_previewPages = pages;
    // The window is made once and used again. Its print action captures only this and so prints
    // whatever m_previewPages holds at that time.
    if (!m_previewWindow) {
        m_previewWindow = new frmPreview(this);
        m_previewWindow->setPrintAction([this] { printPreviewed(); });
    }
    m_previewWindow->setPreview(pages);
    m_previewWindow->show();
    m_previewWindow->raise();
    m_previewWindow->activateWindow();
}

// Replays the stored pages to the printer without reading the label files again. Refusing the
// setup step keeps the pages for another try, whereas printing drops them, so a second call then
// returns at once.
void BatchWindow::printPreviewed()
{
    if (!m_previewPages || m_printing)
        return;
    if (!m_printSetup || !m_printSetup())
        return;
    // A document still open is ended before the target changes, so that its pages go to the
    // printer it was started on.
    endDocument();
    m_prompts.setWaitCursor(true);
    m_printer.pages.setTarget(currentPrintTarget());
    m_printer.pages.setOffsets(txtPbLeft->value(), txtPbTop->value());
    setSheetPage(m_printer.pages, m_doc.sheet);
    m_previewPages->playAll(m_printer);
    endDocument();
    m_previewPages.reset();
    m_prompts.setWaitCursor(false);
}

void BatchWindow::cmdPrint_clicked()
{
    if (m_printing)
        return;
    txtInp->hide();
    if (!formatsMatch())
        return;

    // Asked before anything is switched to running, so a refusal needs no clean-up. A missing step
    // counts as a refusal.
    if (!m_printSetup || !m_printSetup())
        return;
    endDocument();

    // The list and buttons stay as they are while the run lets events through.
    setRunning(true);
    m_prompts.setWaitCursor(true);
    m_print->resetFields();

    clampStart();
    m_print->setStartPosition(txtXStart->value(), txtYStart->value());
    m_print->setPrintBorder(chkPrintBorder->isChecked());
    // Keeps one printer document open across all prints and files, which lets a file continue on a
    // sheet already begun. endDocument after the run closes it.
    m_print->setKeepDocumentOpen(true);

    // This run's offsets only; nothing is stored.
    m_settings.BorderLeft = txtPbLeft->value();
    m_settings.BorderTop = txtPbTop->value();
    // The print-setup step may have chosen another printer or a PDF file.
    m_printer.pages.setTarget(currentPrintTarget());
    m_printer.pages.setOffsets(m_settings.BorderLeft, m_settings.BorderTop);

    showMinimized();
    m_status->clearCancelMark();
    m_status->show();
    m_prompts.processEvents();

    // The list's rows with a file, each as the list gives it.
    QList<int> rows;
    const QList<BatchEntry> entries = runEntries(&rows);

    // Each row becomes current while it prints; the print dialog carries the
    // position from one print to the next.
    struct Steps : BatchSteps {
        BatchWindow &w;
        const QList<int> &rows;
        Steps(BatchWindow &window, const QList<int> &r) : w(window), rows(r) {}

        BatchLoad load(int index, const BatchEntry &entry) override
        {
            // The index counts entries, not list rows; rows turns it into the row to mark.
            w.griLBL->setCurrentCell(rows[index], qMax(0, w.griLBL->currentColumn()));
            w.m_progressFileName = QFileInfo(entry.path).fileName();
            const BatchLoad loaded = w.loadForPrint(entry.path);
            // Lets a click on cancel arrive before cancelled() is asked.
            w.m_prompts.processEvents();
            return loaded; // when not Ready, the reader has said why
        }
        void beginEntry(int, const BatchEntry &entry, qint64 prints) override
        {
            w.m_status->resetProgress(int(qMin<qint64>(entry.labels * qMax<qint64>(prints, 0), INT_MAX)));
            w.m_status->setLabelName(w.m_progressFileName);
            w.m_status->setPrinterName(w.m_printer.pages.DeviceName());
        }
        PrintJobResult printOnce(qint64 labels) override
        {
            w.m_print->setLabelCount(int(labels));
            return w.m_print->printLabels(true);
        }
        bool cancelled() override { return w.m_status->cancelled(); }
    } steps(*this, rows);
    // After a cancelled run the mark stays on the file that was reached.
    if (!runBatch(entries, m_doc, steps, false).cancelled && griLBL->rowCount() > 0)
        griLBL->setCurrentCell(griLBL->rowCount() - 1, qMax(0, griLBL->currentColumn())); // the run went through the list

    m_status->hide();
    showNormal();
    m_prompts.processEvents();
    endDocument();
    m_print->resetFields();
    m_prompts.setWaitCursor(false);
    // Comes last, so a click or close request handled by processEvents above still finds the run
    // in progress.
    setRunning(false);
}

void BatchWindow::closeEvent(QCloseEvent *e)
{
    if (m_printing) {
        // Closing mid-run would pull the document from under the job: cancel it.
        m_status->setCancelMark(QStringLiteral("abbrechen"));
        e->ignore();
        return;
    }
    m_status->close();
    m_print->close();
    // The progress sink need not be a window, and it may be null; in both cases the cast gives
    // null and there is nothing to close.
    if (auto *w = dynamic_cast<QWidget *>(m_loadProgress))
        w->close();
    e->accept();
}
