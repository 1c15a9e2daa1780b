// SPDX-License-Identifier: GPL-2.0-or-later
#include "frmprint.h"

#include "drawingsurface.h"
#include "frmpreview.h"
#include "frmpstatus.h"
#include "previewsurface.h"
#include "labeldocument.h"
#include "listing.h"
#include "resources.h"
#include "settings.h"
#include "statuspanel.h"
#include "userprompts.h"
#include "windowstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>

namespace {

// Theme icon first, then the bundled picture, then the style's own.
QIcon buttonIcon(const char *themeName, const char *bundled, QStyle::StandardPixmap fallback)
{
    const QString theme = QString::fromLatin1(themeName);
    if (QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    // Comes before the first use of a ":/labelui" path, which is looked up among the program's
    // resources.
    initLabelUiResources();
    const QIcon icon(QStringLiteral(":/labelui/icons/") + QString::fromLatin1(bundled));
    // An icon built from a missing file need not be null itself, so the test is whether it yields
    // a picture.
    if (!icon.pixmap(24, 24).isNull())
        return icon;
    return QApplication::style()->standardIcon(fallback);
}

QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    // The buddy lets a caption's mnemonic move the focus to the field. The caption also becomes
    // the field's accessible name as it stands, so an "&" in it would show up there.
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
}

void centreOnScreen(QWidget *w)
{
    // The size must be final before the middle is computed: a dialog 400 wide on a screen 1920
    // wide starts at (1920 - 400) / 2 = 760.
    w->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
    }
}

} // namespace

// Builds the dialog once; it is then hidden and shown again rather than rebuilt. Three things feed
// it: the document gives the sheet, the link and the choice of records, the printer gives its name
// and media, and the number fields give count and start. jobInput gathers these for a job, and the
// job reports back to this same object through statusText, position, progressStep and
// cancelRequested. m_running and m_listing keep a second job from starting while events are
// processed in the middle of one.
frmPrint::frmPrint(LabelDocument &doc, AppSettings &settings, PrinterOutput printer, UserPrompts &prompts,
                   QWidget *parent, frmPStatus *status)
    : QDialog(parent), m_doc(doc), m_settings(settings), m_printer(printer), m_prompts(prompts), m_status(status)
{
    makeTitleOnlyWindow(this, TitleOnlyFrame::Dialog);
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Label drucken"));
    setModal(false);
    // Without a progress window from the caller the dialog makes one as its child, so the job
    // handlers can use m_status unchecked.
    if (!m_status) {
        m_status = new frmPStatus(this);
        m_ownStatus = true;
    }

    const auto wholeField = [this](const char *name, int maximum) {
        auto *f = new NumberField(0, 1, maximum, this);
        f->setObjectName(QString::fromLatin1(name));
        f->setDigitsOnly(4);
        f->setMaximumWidth(70);
        return f;
    };
    txtSum = wholeField("txtSum", 9999);
    // For the two start fields 9999 holds only until form_activated sets the sheet's columns and
    // rows as limits.
    txtXStart = wholeField("txtXStart", 9999);
    txtYStart = wholeField("txtYStart", 9999);

    chkPrintBorder = new QCheckBox(QStringLiteral("Label-Ränder drucken"), this);
    chkPrintBorder->setObjectName(QStringLiteral("chkPrintBorder"));
    chkNoEndDoc = new QCheckBox(QStringLiteral("Druck nicht beenden"), this);
    chkNoEndDoc->setObjectName(QStringLiteral("chkNoEndDoc"));
    for (QCheckBox *c : {chkPrintBorder, chkNoEndDoc}) {
        c->setLayoutDirection(Qt::RightToLeft); // text left of the box
        c->setAccessibleName(c->text());
    }

    lblPName = new QLabel(this);
    lblPName->setObjectName(QStringLiteral("lblPName"));
    makeValueLabel(lblPName, QStringLiteral("Drucker"));
    lblPFormat = new QLabel(this);
    lblPFormat->setObjectName(QStringLiteral("lblPFormat"));
    makeValueLabel(lblPFormat, QStringLiteral("Papierformat"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    makeValueLabel(lblInfo, QStringLiteral("Status"));
    lblInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The line is empty between jobs; the minimum height keeps it from collapsing.
    lblInfo->setMinimumHeight(lblInfo->fontMetrics().height() + 6);
    lblMedia = new QLabel(this);
    lblMedia->setObjectName(QStringLiteral("lblMedia"));
    makeValueLabel(lblMedia, QStringLiteral("Medium des Druckers"));
    lblMediaWarning = new QLabel(this);
    lblMediaWarning->setObjectName(QStringLiteral("lblMediaWarning"));
    makeValueLabel(lblMediaWarning, QStringLiteral("Warnung"));
    lblMediaWarning->setWordWrap(true);
    // A fixed width, so that its wrapped height is known before the dialog is laid out.
    lblMediaWarning->setFixedWidth(lblMediaWarning->fontMetrics().averageCharWidth() * 44);
    lblMediaWarning->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblMediaWarning->setMargin(4);
    QFont bold = lblMediaWarning->font();
    bold.setBold(true);
    lblMediaWarning->setFont(bold);
    // Both stay hidden until showMedia has something to say about the printer.
    lblMedia->hide();
    lblMediaWarning->hide();
    for (QLabel *l : {lblPName, lblPFormat, lblMedia, lblInfo})
        l->setAlignment(Qt::AlignCenter);

    cmdPrint = new QPushButton(buttonIcon("document-print", "start.svg", QStyle::SP_DialogOkButton),
                               QStringLiteral("&start"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(QStringLiteral("Labeldruck starten"));
    cmdPrint->setAccessibleName(QStringLiteral("start"));
    cmdObjLst = new QPushButton(buttonIcon("x-office-document", "objektliste.svg", QStyle::SP_FileDialogDetailedView),
                                QStringLiteral("Objekt&liste"), this);
    cmdObjLst->setObjectName(QStringLiteral("cmdObjLst"));
    cmdObjLst->setToolTip(QStringLiteral("Liste der Labelobjekte drucken"));
    cmdObjLst->setAccessibleName(QStringLiteral("Objektliste"));
    cmdEnd = new QPushButton(buttonIcon("go-previous", "zurueck.svg", QStyle::SP_ArrowBack),
                             QStringLiteral("&zurück"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    cmdEnd->setAccessibleName(QStringLiteral("zurück"));
    cmdPreview = new QPushButton(buttonIcon("document-print-preview", "vorschau.svg", QStyle::SP_FileDialogContentsView),
                                 QStringLiteral("&Vorschau"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setToolTip(QStringLiteral("Druckvorschau der Label zeigen"));
    cmdPreview->setAccessibleName(QStringLiteral("Vorschau"));
    for (QPushButton *b : {cmdPrint, cmdPreview, cmdObjLst, cmdEnd}) {
        b->setIconSize(QSize(24, 24));
        // No button takes the default, so Enter in a number field does not start a print.
        b->setAutoDefault(false);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(captionFor(QStringLiteral("Anzahl zu druckender Label"), txtSum, this), 0, 0);
    fields->addWidget(txtSum, 0, 1);
    fields->addWidget(captionFor(QStringLiteral("Start Druck in Spalte"), txtXStart, this), 1, 0);
    fields->addWidget(txtXStart, 1, 1);
    fields->addWidget(captionFor(QStringLiteral("Start Druck in Reihe"), txtYStart, this), 2, 0);
    fields->addWidget(txtYStart, 2, 1);
    fields->addWidget(chkPrintBorder, 3, 0, 1, 2, Qt::AlignLeft);
    fields->addWidget(chkNoEndDoc, 4, 0, 1, 2, Qt::AlignLeft);

    // A linked label: which records, and labels per record from a field.
    m_recordChoice = new QWidget(this);
    // The record fields share one parent widget, so showRecordChoice can show or hide them
    // together.
    txtRecords = new QLineEdit(m_recordChoice);
    txtRecords->setObjectName(QStringLiteral("txtRecords"));
    txtRecords->setPlaceholderText(QStringLiteral("alle"));
    txtRecords->setToolTip(QStringLiteral("Nummern und Bereiche, z. B. 1-20; 25; 30-"));
    txtRecords->setMaxLength(4000);
    chkCopiesField = new QCheckBox(QStringLiteral("Anzahl aus Feld"), m_recordChoice);
    chkCopiesField->setObjectName(QStringLiteral("chkCopiesField"));
    chkCopiesField->setAccessibleName(chkCopiesField->text());
    cmbCopiesField = new QComboBox(m_recordChoice);
    cmbCopiesField->setObjectName(QStringLiteral("cmbCopiesField"));
    cmbCopiesField->setAccessibleName(QStringLiteral("Feld der Anzahl"));
    lblRecordCount = new QLabel(m_recordChoice);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    makeValueLabel(lblRecordCount, QStringLiteral("zu druckende Label"));
    lblRecordCount->setWordWrap(true);
    // A fixed width, so that its wrapped height is known before the dialog is laid out.
    lblRecordCount->setFixedWidth(lblRecordCount->fontMetrics().averageCharWidth() * 44);
    auto *choice = new QGridLayout(m_recordChoice);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->addWidget(captionFor(QStringLiteral("Datensätze"), txtRecords, m_recordChoice), 0, 0);
    choice->addWidget(txtRecords, 0, 1);
    choice->addWidget(chkCopiesField, 1, 0);
    choice->addWidget(cmbCopiesField, 1, 1);
    choice->addWidget(lblRecordCount, 2, 0, 1, 2);
    // textEdited reports typing only, so the setText in showRecordChoice does not come back as a
    // user's edit.
    connect(txtRecords, &QLineEdit::textEdited, this, &frmPrint::txtRecords_edited);
    // An undo brings the label's earlier choice back into the fields.
    connect(&m_doc, &LabelDocument::printChoiceChanged, this, [this] {
        if (isVisible())
            showRecordChoice();
    });
    // The choice is stored at each keystroke, but the labels are counted only when the field is
    // finished, because counting opens the table.
    connect(txtRecords, &QLineEdit::editingFinished, this, &frmPrint::updateRecordLine);
    // This signal and the next also fire when showRecordChoice fills the fields; m_syncing tells
    // the handlers to ignore that.
    connect(chkCopiesField, &QCheckBox::toggled, this, &frmPrint::chkCopiesField_toggled);
    connect(cmbCopiesField, &QComboBox::currentTextChanged, this, &frmPrint::cmbCopiesField_changed);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdObjLst);
    buttons->addWidget(cmdEnd);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblPName);
    lay->addWidget(lblPFormat);
    lay->addWidget(lblMedia);
    lay->addWidget(lblMediaWarning, 0, Qt::AlignHCenter);
    lay->addLayout(fields);
    lay->addWidget(m_recordChoice);
    lay->addWidget(lblInfo);
    lay->addLayout(buttons);
    // The dialog keeps to its layout's size, growing and shrinking as the media lines and the
    // record choice appear or go.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtSum, &NumberField::left, this, &frmPrint::txtSum_left);
    connect(txtXStart, &NumberField::left, this, &frmPrint::txtXStart_left);
    connect(txtYStart, &NumberField::left, this, &frmPrint::txtYStart_left);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrint_clicked);
    connect(cmdObjLst, &QPushButton::clicked, this, &frmPrint::cmdObjLst_clicked);
    connect(cmdEnd, &QPushButton::clicked, this, &frmPrint::cmdEnd_clicked);
    connect(cmdPreview, &QPushButton::clicked, this, &frmPrint::cmdPreview_clicked);

    // The order matters: form_activated decides which rows are visible, and only then is the size
    // known that the centring needs.
    resetFields();
    form_activated();
    centreOnScreen(this);
}

void frmPrint::resetFields()
{
    // These are a fresh dialog's values: one label, beginning in the first column and row. The
    // record choice is not touched, as it belongs to the document.
    txtSum->setValue(1);
    txtXStart->setValue(1);
    txtYStart->setValue(1);
    chkPrintBorder->setChecked(false);
    chkNoEndDoc->setChecked(false);
    lblInfo->clear();
}

frmPrint::~frmPrint()
{
    // A focused field loses focus while the children are destroyed; its handler
    // must not run on the half-destroyed dialog.
    for (NumberField *f : {txtSum, txtXStart, txtYStart})
        f->disconnect(this);
    // The record field also reports when its editing ends, which losing the focus brings about.
    txtRecords->disconnect(this);
}

void frmPrint::showNonBlocking()
{
    // Must be read before show(), after which the answer is yes in either case.
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        raise(); // already open behind the designer
    activateWindow();
}

bool frmPrint::event(QEvent *e)
{
    // The dialog is not modal, so the sheet, the link or the printer may have changed while
    // another window was in front. Each activation brings the fields up to date.
    if (e->type() == QEvent::WindowActivate)
        form_activated();
    return QDialog::event(e);
}

void frmPrint::showEvent(QShowEvent *e)
{
    // Both remembered keys must be cleared before form_activated, which would otherwise take the
    // old count and media as still valid.
    m_recordLineKey.clear(); // the table may have changed since the last showing
    m_mediaPrinter.clear();  // and the queue's media
    form_activated();
    QDialog::showEvent(e);
}

void frmPrint::form_activated()
{
    // The limits follow the sheet; the values stay as they are.
    txtXStart->setRange(1, m_doc.sheet.LabelsX);
    txtYStart->setRange(1, m_doc.sheet.LabelsY);
    lblPName->setText(m_printer.pages.DeviceName());
    // PaperMode 1 is landscape; other values are shown as portrait.
    lblPFormat->setText(m_doc.sheet.PaperMode == 1 ? QStringLiteral("- Querformat -")
                                                   : QStringLiteral("- Hochformat -"));
    // Asking the printing system takes a moment: only when the printer is another.
    if (m_mediaPrinter.isEmpty() || m_mediaPrinter != m_printer.pages.DeviceName())
        readMedia();
    showMedia();
    showRecordChoice();
}

void frmPrint::setMediaSource(std::function<QueueMedia()> source)
{
    // A source set here replaces the question to the printer; an empty one brings that question
    // back. The media are read at once, so the display does not wait for the next activation.
    m_mediaSource = std::move(source);
    readMedia();
    showMedia();
}

void frmPrint::readMedia()
{
    // The name is kept with the answer so that form_activated can tell whether the media belong to
    // the current printer. An empty name never counts as read, so the question is then repeated at
    // each activation.
    m_mediaPrinter = m_printer.pages.DeviceName();
    m_media = m_mediaSource ? m_mediaSource() : m_printer.pages.printerMedia();
}

void frmPrint::showMedia()
{
    const SheetFormat &sh = m_doc.sheet;
    // The page the job prints: the paper, turned for a landscape sheet; a roll's page is the label.
    QSizeF page(sh.Paper.width, sh.Paper.height);
    // A landscape sheet of 210 x 297 mm is compared with the media as 297 x 210.
    if (sh.PaperMode == 1)
        page.transpose();
    // One margin other than zero is enough for the warning to speak of the label with its margins.
    const bool margins = sh.BLeft != 0 || sh.BTop != 0 || sh.BRight != 0 || sh.BBottom != 0;
    const QString what = !sh.Paper.isRoll() ? QStringLiteral("Der Bogen")
        : margins                           ? QStringLiteral("Das Label mit seinen Rändern")
                                            : QStringLiteral("Das Label");
    const QString warning = mediaTooSmallText(m_media, page, what);
    // Taken before the labels are updated, since it compares the old display with the new.
    // isVisibleTo asks whether a label would show once the dialog does; plain isVisible would say
    // no to everything while the dialog is still hidden, as in the constructor.
    const bool changed = lblMedia->isVisibleTo(this) != m_media.known()
                         || lblMediaWarning->isVisibleTo(this) == warning.isEmpty() || lblMediaWarning->text() != warning;
    lblMedia->setText(m_media.known() ? queueMediaText(m_media) : QString());
    lblMedia->setVisible(m_media.known());
    lblMediaWarning->setText(warning);
    lblMediaWarning->setVisible(!warning.isEmpty());
    if (changed) {
        // The fixed-size dialog does not ask a wrapping label for its height: give it.
        if (!warning.isEmpty())
            lblMediaWarning->setFixedHeight(lblMediaWarning->heightForWidth(lblMediaWarning->width()));
        // Laying out at once lets the dialog take its new size now. It is skipped when nothing
        // changed, as this runs at each activation.
        layout()->activate();
    }
}

void frmPrint::showRecordChoice()
{
    // Compared with isVisibleTo because the dialog itself may be hidden at this point. An
    // unchanged state costs no new layout.
    if (m_recordChoice->isVisibleTo(this) != m_doc.LinkComplete) {
        m_recordChoice->setVisible(m_doc.LinkComplete);
        layout()->activate(); // the dialog's fixed size follows at once
    }
    if (!m_doc.LinkComplete)
        return;
    // The fields show the label's own choice; another label brings its own.
    m_syncing = true;
    const PrintChoice choice = m_doc.printChoice();
    // Setting an equal text would still move the cursor to the end. That would disturb typing,
    // because an edit can come back here through printChoiceChanged.
    if (txtRecords->text() != choice.Records)
        txtRecords->setText(choice.Records);
    QStringList fields;
    for (const QString &f : m_doc.FieldNames)
        if (!f.isEmpty())
            fields << f;
    // A stored field the table no longer has stays visible; printing refuses it.
    if (!choice.CopiesField.isEmpty() && !fields.contains(choice.CopiesField, Qt::CaseInsensitive))
        fields << choice.CopiesField;
    // The list is rebuilt only when its entries differ, so an unchanged table does not lose the
    // selected field.
    QStringList shown;
    for (int i = 0; i < cmbCopiesField->count(); ++i)
        shown << cmbCopiesField->itemText(i);
    if (shown != fields) {
        cmbCopiesField->clear();
        cmbCopiesField->addItems(fields);
    }
    chkCopiesField->setChecked(!choice.CopiesField.isEmpty());
    if (!choice.CopiesField.isEmpty())
        cmbCopiesField->setCurrentIndex(std::max(0, int(fields.indexOf(choice.CopiesField))));
    cmbCopiesField->setEnabled(chkCopiesField->isChecked());
    // Must be off before the next call, as updateRecordLine does nothing while the fields are
    // being filled.
    m_syncing = false;
    updateRecordLine();
}

void frmPrint::txtRecords_edited()
{
    if (m_syncing)
        return;
    // The whole choice is fetched and one part replaced, so the field for the number of copies
    // survives an edit of the records.
    PrintChoice c = m_doc.printChoice();
    c.Records = txtRecords->text();
    changeChoice(c);
}

void frmPrint::keepAnswers(const PrintAnswers &answers)
{
    if (answers.keepsNothing())
        return;
    // The owner's editor, where one is set, decides how the answers reach the document; otherwise
    // they are applied directly. changeChoice follows the same pattern.
    if (m_answersEditor)
        m_answersEditor(answers);
    else
        applyPrintAnswers(m_doc, answers);
}

void frmPrint::changeChoice(const PrintChoice &choice)
{
    // An unchanged choice stops here, so neither the editor nor the document receives an edit
    // without effect.
    if (choice == m_doc.printChoice())
        return;
    if (m_choiceEditor)
        m_choiceEditor(choice);
    else
        m_doc.setPrintChoice(choice);
}

void frmPrint::chkCopiesField_toggled()
{
    cmbCopiesField->setEnabled(chkCopiesField->isChecked());
    // Switching the box changes the choice just as picking a field does, so the same handler
    // stores it. While the fields are being filled it returns at once.
    cmbCopiesField_changed();
}

void frmPrint::cmbCopiesField_changed()
{
    if (m_syncing)
        return;
    PrintChoice c = m_doc.printChoice();
    // An empty field name stands for no field: the copies then do not come from the table, though
    // the list keeps its selection for the next time the box is ticked.
    c.CopiesField = chkCopiesField->isChecked() ? cmbCopiesField->currentText() : QString();
    changeChoice(c);
    updateRecordLine();
}

void frmPrint::updateRecordLine()
{
    if (!m_doc.LinkComplete || m_syncing)
        return;
    // Counting opens the table: only when the choice or the link has changed.
    const PrintChoice choice = m_doc.printChoice();
    // The zero character between the parts keeps their borders apart: "ab" and "c" give another
    // key than "a" and "bc".
    const QString key = QStringList{m_doc.link.DbType, m_doc.link.DbName, m_doc.link.DbTable, choice.Records,
                                    choice.CopiesField}.join(QChar(0));
    if (key == m_recordLineKey)
        return;
    // Stored before the counting, so a count that failed is not tried again at each activation. It
    // is repeated when the key changes or the dialog is shown anew.
    m_recordLineKey = key;
    QString why;
    // Either step can fail and leave its reason in the same text: first the reading of the record
    // numbers, then the planning against the table. The line shows the plan if there is one, else
    // that reason.
    const std::optional<RecordSelection> sel = RecordSelection::parse(choice.Records, &why);
    std::optional<RecordPlan> plan;
    if (sel)
        plan = planLinkedPrint(m_doc, *sel, choice.CopiesField, &why);
    lblRecordCount->setText(plan ? recordPlanLine(*plan) : why);
    // The fixed-size dialog does not ask a wrapping label for its height: give it.
    lblRecordCount->setFixedHeight(lblRecordCount->heightForWidth(lblRecordCount->width()));
    m_recordChoice->layout()->activate();
    layout()->activate();
}

void frmPrint::txtXStart_left()
{
    // An entry outside the sheet goes back to the first column, not to the nearest one: with 3
    // columns, 5 becomes 1.
    if (!txtXStart->inRange())
        txtXStart->setValue(1);
}

void frmPrint::txtYStart_left()
{
    if (!txtYStart->inRange())
        txtYStart->setValue(1);
}

void frmPrint::txtSum_left()
{
    // The field only takes digits; an empty field or 0 becomes the lower limit.
    if (txtSum->value() < txtSum->minimum())
        txtSum->setValue(txtSum->minimum());
}

void frmPrint::setStartPosition(int column, int row)
{
    // The values are taken over unchecked here; jobInput raises anything below 1 when a job
    // begins.
    txtXStart->setValue(column);
    txtYStart->setValue(row);
}

void frmPrint::setPrintBorder(bool on) { chkPrintBorder->setChecked(on); }
void frmPrint::setKeepDocumentOpen(bool on) { chkNoEndDoc->setChecked(on); }
void frmPrint::setLabelCount(int count) { txtSum->setValue(count); }

std::optional<PrintJobInput> frmPrint::jobInput() const
{
    PrintJobInput in;
    // Below the lower limit (typed, focus not yet left) would lay labels off the
    // sheet; such a start begins at 1. Values above the upper limit are the job's
    // to wrap.
    in.startColumn = qMax(1, txtXStart->intValue());
    in.startRow = qMax(1, txtYStart->intValue());
    // The count is capped at 32767, the largest 16-bit value.
    in.count = qMin(txtSum->intValue(), int(std::numeric_limits<qint16>::max()));
    in.border = chkPrintBorder->isChecked();
    in.keepOpen = chkNoEndDoc->isChecked();
    // The offsets come from the program's settings, not from the sheet. printPreviewed uses the
    // ones kept with the preview.
    in.borderLeft = m_settings.BorderLeft;
    in.borderTop = m_settings.BorderTop;
    // A label printer: every bar a whole number of its dots.
    in.codeDotMm = m_media.dotMm();
    // The record choice matters only for a linked label. If it cannot be read, the user is told
    // why and no input is returned, so callers just stop without a message of their own.
    if (m_doc.LinkComplete) {
        QString why;
        const std::optional<RecordSelection> sel = RecordSelection::parse(m_doc.printChoice().Records, &why);
        if (!sel) {
            m_prompts.message(QStringLiteral("Achtung"), QStringLiteral("Datensätze: ") + why, MsgIcon::Exclamation);
            return {};
        }
        in.records = *sel;
        in.copiesField = m_doc.printChoice().CopiesField;
    }
    return in;
}

PrintJobResult frmPrint::printLabels(bool start)
{
    // The result is empty when nothing is started. The check for a running job matters because job
    // windows process events, which can deliver another click.
    if (!start || m_running || m_listing)
        return {};
    // Fetched before m_running is set and the button disabled, so a refusal leaves nothing to
    // undo.
    const std::optional<PrintJobInput> in = jobInput();
    if (!in)
        return {};

    m_running = true;
    cmdPrint->setEnabled(false);
    const PrintJobResult result = runPrintJob(m_doc, m_printer, *in, m_prompts, this);
    cmdPrint->setEnabled(true);
    m_running = false;
    // Answers collected during the job are kept only after it has returned.
    keepAnswers(result.answers);

    // The start fields move on to the place after the last label, so the next job continues on a
    // partly used sheet.
    txtXStart->setValue(result.nextColumn);
    txtYStart->setValue(result.nextRow);
    lblInfo->clear();
    return result;
}

void frmPrint::cmdPrint_clicked()
{
    if (m_running || m_listing)
        return;
    // The count field may still have the focus, so its check is run here before the value is used.
    txtSum_left();
    // A choice of records that does not read is refused before the progress window opens.
    updateRecordLine();
    if (m_doc.LinkComplete && !RecordSelection::parse(m_doc.printChoice().Records)) {
        // This call prints nothing: jobInput inside it meets the same unreadable choice, shows the
        // reason and returns empty.
        printLabels(true);
        return;
    }
    showProgressWindow();
    printLabels(true);
    m_status->hide();
}

void frmPrint::showProgressWindow()
{
    frmPStatus &st = *m_status;
    // The count from the field is only a first maximum; the job can replace it through
    // progressMaximum.
    st.resetProgress(txtSum->intValue());
    // A cancel left over from an earlier job would otherwise stop the new one at its first
    // question.
    st.clearCancelMark();
    // A label without a file has no name to show, so a pattern takes its place.
    const QString file = QFileInfo(labelFilePath()).fileName();
    st.setLabelName(file.isEmpty() ? QStringLiteral("*.LBL") : file);
    st.setPrinterName(m_printer.pages.DeviceName());
    st.show();
    st.activateWindow();
    st.focusCancel();
    // Lets the window appear before the job takes over the thread.
    m_prompts.processEvents();
}

frmPreview &frmPrint::previewWindow()
{
    // Made at the first preview and reused after that, so the print action is set just once.
    if (!m_previewWindow) {
        m_previewWindow = new frmPreview(this);
        m_previewWindow->setPrintAction([this] { printPreviewed(); });
    }
    return *m_previewWindow;
}

void frmPrint::cmdPreview_clicked()
{
    if (m_running || m_listing)
        return;
    txtSum_left();
    const std::optional<PrintJobInput> input = jobInput();
    if (!input)
        return;
    const PrintJobInput &in = *input;
    // The pages lie on the paper of the printer the labels would go to.
    auto pages = std::make_shared<PreviewSurface>(m_printer.pages.target(), in.borderLeft, in.borderTop);

    showProgressWindow();
    m_running = true;
    cmdPrint->setEnabled(false);
    cmdPreview->setEnabled(false);
    // Runs the labels into the recorded pages instead of the printer. The start fields and the
    // document's answers are not updated from this result here; printPreviewed does that if the
    // pages are really printed.
    const PrintJobResult result = runPreviewJob(m_doc, *pages, in, m_prompts, this);
    cmdPreview->setEnabled(true);
    cmdPrint->setEnabled(true);
    m_running = false;
    lblInfo->clear();
    m_status->hide();

    if (result.cancelled || !result.printed)
        return; // cancelled, or the database did not open (already said)
    if (pages->pageCount() == 0) {
        m_prompts.message(QStringLiteral("Druckvorschau"), QStringLiteral("Es wird kein Label gedruckt."),
                          MsgIcon::Information);
        return;
    }
    // Pages, input and result are kept together, because printPreviewed must print what was shown
    // even if the fields are changed in the meantime.
    m_previewPages = pages;
    m_previewInput = in;
    m_previewResult = result;
    frmPreview &w = previewWindow();
    w.setPreview(pages);
    w.show();
    w.raise();
    w.activateWindow();
}

void frmPrint::printPreviewed()
{
    // Without kept pages there is nothing to print. They are dropped at the end, so one preview is
    // printed at most once.
    if (!m_previewPages || m_running || m_listing)
        return;
    const PrintJobInput &in = m_previewInput;
    m_running = true;
    m_prompts.setWaitCursor(true);
    setSheetPage(m_printer.pages, m_doc.sheet); // refused while a document is open, as in the job
    // The same offsets as in the preview, taken from its input rather than from the current
    // settings.
    m_printer.pages.setOffsets(in.borderLeft, in.borderTop);
    // The recorded pages are played back; the database is not read again by this function.
    m_previewPages->playAll(m_printer);
    int column = m_previewResult.nextColumn, row = m_previewResult.nextRow;
    // With keepOpen the document stays open for a following job, and the end of it, with any error
    // that brings, is left to that one.
    if (!in.keepOpen && !m_printer.pages.EndDoc())
        m_prompts.message(QStringLiteral("Fehler beim Druck"), m_printer.pages.lastError(), MsgIcon::Stop);
    // The job's effects on the document, as a print leaves them.
    keepAnswers(m_previewResult.answers);
    txtXStart->setValue(column);
    txtYStart->setValue(row);
    m_prompts.setWaitCursor(false);
    m_running = false;
    m_previewPages.reset();
}

void frmPrint::cmdObjLst_clicked()
{
    // A listing in the middle of a job would end the job's document under it.
    if (m_running || m_listing)
        return;
    // A flag of its own beside m_running, since reject refuses to close only for a print job,
    // while the dialog is hidden for a listing anyway.
    m_listing = true;
    m_prompts.setWaitCursor(true);
    hide();
    // Lets the hidden dialog disappear from the screen before the listing starts.
    m_prompts.processEvents();
    // An ended job or listing leaves its last position behind; a new document
    // begins at the top of its first page. An open one is continued where it is.
    if (!m_printer.pages.documentOpen()) {
        m_printer.surface.CurrentX = 0;
        m_printer.surface.CurrentY = 0;
    }
    const ListingResult r = printListing(m_doc, m_printer, labelFilePath());
    m_prompts.setWaitCursor(false);
    m_listing = false;
    // Reported only after the wait cursor and the flag are reset, because the message waits for
    // the user.
    if (!r.ended)
        m_prompts.message(QStringLiteral("Fehler beim Druck"), r.error, MsgIcon::None, MsgButtons::Ok);
}

// Only hidden, so count, start position and boxes are still there at the next showing.
void frmPrint::cmdEnd_clicked() { hide(); }

void frmPrint::reject()
{
    // Escape and the window's close button both arrive here.
    if (!m_running) // the status line stays in view while a job runs
        QDialog::reject();
}

void frmPrint::statusText(const QString &text) { lblInfo->setText(text); }

void frmPrint::position(int column, int row)
{
    // During a job the start fields double as its position display; printLabels sets them to the
    // next free place at the end.
    txtXStart->setValue(column);
    txtYStart->setValue(row);
}

void frmPrint::progressMaximum(int max) { m_status->setProgressMaximum(max); }

void frmPrint::progressStep() { m_status->stepProgress(); }

// The job asks this while it runs; the mark is set in the progress window and cleared in
// showProgressWindow.
bool frmPrint::cancelRequested() { return m_status->cancelled(); }
