/*
 * Collects the number of labels, the start cell and two options, and runs the print job or the
 * object listing from them. cmdPrint_clicked prepares the status window and calls printLabels,
 * which packs the fields into a PrintJobInput and hands this dialog to runPrintJob; the small
 * methods at the end pass text, position, progress and the cancel mark between the job's side and
 * the two windows. m_running and m_listing keep a job and a listing from overlapping. The dialog
 * is not modal and is hidden rather than destroyed, so its fields keep their values between uses.
 */
#include "frmprint.h"

#include "drawingsurface.h"
#include "frmpstatus.h"
#include "labeldocument.h"
#include "listing.h"
#include "resources.h"
#include "settings.h"
#include "userprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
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
    // The bundled pictures must be registered before a ":/" path is looked up.
    initLabelUiResources();
    const QIcon icon(QStringLiteral(":/labelui/icons/") + QString::fromLatin1(bundled));
    // An icon made from a missing file does not report itself as null, so the test is whether it
    // yields a picture.
    if (!icon.pixmap(24, 24).isNull())
        return icon;
    return QApplication::style()->standardIcon(fallback);
}

// The caption doubles as the field's accessible name. The text goes there unchanged, so a "&" for
// a shortcut key would end up in that name too.
QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
}

void centreOnScreen(QWidget *w)
{
    w->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // Centres on the whole screen, panels included: 400 pixels wide on a 1920 screen starts at
        // x = 760. The size must be settled before, hence adjustSize first.
        w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
    }
}

} // namespace

// The window flags ask for a title bar without the usual buttons, so the dialog is left through
// cmdEnd or Escape. A status window passed in is used as it is; without one the dialog creates its
// own as a child.
frmPrint::frmPrint(LabelDocument &doc, AppSettings &settings, DrawingSurface &printer, UserPrompts &prompts,
                   QWidget *parent, frmPStatus *status)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_doc(doc), m_settings(settings), m_printer(printer), m_prompts(prompts), m_status(status)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Label drucken"));
    setModal(false);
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
    // For the count 9999 stays the upper limit; for column and row it is only a start value that
    // form_activated replaces with the sheet's own numbers.
    txtSum = wholeField("txtSum", 9999);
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
    lblPName->setAccessibleName(QStringLiteral("Drucker"));
    lblPFormat = new QLabel(this);
    lblPFormat->setObjectName(QStringLiteral("lblPFormat"));
    lblPFormat->setAccessibleName(QStringLiteral("Papierformat"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAccessibleName(QStringLiteral("Status"));
    lblInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblInfo->setMinimumHeight(lblInfo->fontMetrics().height() + 6);
    for (QLabel *l : {lblPName, lblPFormat, lblInfo})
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
    for (QPushButton *b : {cmdPrint, cmdObjLst, cmdEnd}) {
        b->setIconSize(QSize(24, 24));
        // Otherwise Enter in a number field could start the printing.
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

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdObjLst);
    buttons->addWidget(cmdEnd);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblPName);
    lay->addWidget(lblPFormat);
    lay->addLayout(fields);
    lay->addWidget(lblInfo);
    lay->addLayout(buttons);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Limits are checked when a field is left, not at each key, so that a number can pass through
    // unfinished values while it is typed.
    connect(txtSum, &NumberField::left, this, &frmPrint::txtSum_left);
    connect(txtXStart, &NumberField::left, this, &frmPrint::txtXStart_left);
    connect(txtYStart, &NumberField::left, this, &frmPrint::txtYStart_left);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrint_clicked);
    connect(cmdObjLst, &QPushButton::clicked, this, &frmPrint::cmdObjLst_clicked);
    connect(cmdEnd, &QPushButton::clicked, this, &frmPrint::cmdEnd_clicked);

    // The order matters: first the start values, then the sheet's limits and the printer texts,
    // and last the centring, which needs the final size.
    resetFields();
    form_activated();
    centreOnScreen(this);
}

void frmPrint::resetFields()
{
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
}

void frmPrint::showNonBlocking()
{
    // Has to be read before show(), after which the window counts as visible in any case.
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        raise(); // already open behind the designer
    activateWindow();
}

bool frmPrint::event(QEvent *e)
{
    // The designer stays usable beside this dialog, so sheet or printer may have changed since it
    // was last active. Each activation therefore reads them again.
    if (e->type() == QEvent::WindowActivate)
        form_activated();
    return QDialog::event(e);
}

void frmPrint::showEvent(QShowEvent *e)
{
    form_activated();
    QDialog::showEvent(e);
}

void frmPrint::form_activated()
{
    // The limits follow the sheet; the values stay as they are.
    txtXStart->setRange(1, m_doc.sheet.LabelsX);
    txtYStart->setRange(1, m_doc.sheet.LabelsY);
    lblPName->setText(m_printer.DeviceName());
    lblPFormat->setText(m_doc.sheet.PaperMode == 1 ? QStringLiteral("- Querformat -")
                                                   : QStringLiteral("- Hochformat -"));
}

void frmPrint::txtXStart_left()
{
    // A value out of range goes back to 1, not to the nearest limit: with 3 columns, 5 becomes 1.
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
    txtXStart->setValue(column);
    txtYStart->setValue(row);
}

void frmPrint::setPrintBorder(bool on) { chkPrintBorder->setChecked(on); }
void frmPrint::setKeepDocumentOpen(bool on) { chkNoEndDoc->setChecked(on); }
void frmPrint::setLabelCount(int count) { txtSum->setValue(count); }

// Runs one job with the fields as they are. When start is false or a job or listing is under way,
// it returns a default result and leaves the fields alone. It neither resets the progress nor
// clears the cancel mark; cmdPrint_clicked does both beforehand.
PrintJobResult frmPrint::printLabels(bool start)
{
    if (!start || m_running || m_listing)
        return {};

    PrintJobInput in;
    // Below the lower limit (typed, focus not yet left) would lay labels off the
    // sheet; such a start begins at 1. Values above the upper limit are the job's
    // to wrap.
    in.startColumn = qMax(1, txtXStart->intValue());
    in.startRow = qMax(1, txtYStart->intValue());
    // Caps the count at 32767, the largest 16-bit value, so 40000 would go in as 32767. There is
    // no lower limit here; cmdPrint_clicked applies it through txtSum_left.
    in.count = qMin(txtSum->intValue(), int(std::numeric_limits<qint16>::max()));
    in.border = chkPrintBorder->isChecked();
    in.keepOpen = chkNoEndDoc->isChecked();
    in.borderLeft = m_settings.BorderLeft;
    in.borderTop = m_settings.BorderTop;

    // Set for the whole job, so that clicks handled meanwhile can start neither a second job nor a
    // listing, and Escape does not close the dialog.
    m_running = true;
    cmdPrint->setEnabled(false);
    const PrintJobResult result = runPrintJob(m_doc, m_printer, in, m_prompts, this);
    cmdPrint->setEnabled(true);
    m_running = false;

    // The fields move on to the first free cell after the job, so the next one continues on a
    // partly used sheet.
    txtXStart->setValue(result.nextColumn);
    txtYStart->setValue(result.nextRow);
    lblInfo->clear();
    return result;
}

void frmPrint::cmdPrint_clicked()
{
    // Checked here as well as in printLabels, because the lines below would otherwise reset the
    // progress and cancel mark of the job that is running.
    if (m_running || m_listing)
        return;
    // The count is read just below for the progress display, so an empty field or 0 must be
    // corrected now, even if the focus never left it.
    txtSum_left();

    frmPStatus &st = *m_status;
    st.resetProgress(txtSum->intValue());
    // A mark left from an earlier cancelled job would make cancelRequested answer yes from the
    // start.
    st.clearCancelMark();
    const QString file = QFileInfo(labelFilePath()).fileName();
    // A label without a file name appears under this general pattern.
    st.setLabelName(file.isEmpty() ? QStringLiteral("*.LBL") : file);
    st.setPrinterName(m_printer.DeviceName());
    st.show();
    st.activateWindow();
    st.focusCancel();
    // Lets the status window appear before the job takes over.
    m_prompts.processEvents();

    printLabels(true);

    st.hide();
}

void frmPrint::cmdObjLst_clicked()
{
    // A listing in the middle of a job would end the job's document under it.
    if (m_running || m_listing)
        return;
    // Set before the events are processed below, since a second click waiting there would
    // otherwise start another listing.
    m_listing = true;
    m_prompts.setWaitCursor(true);
    hide();
    m_prompts.processEvents();
    // An ended job or listing leaves its last position behind; a new document
    // begins at the top of its first page. An open one is continued where it is.
    if (!m_printer.documentOpen()) {
        m_printer.CurrentX = 0;
        m_printer.CurrentY = 0;
    }
    const ListingResult r = printListing(m_doc, m_printer, labelFilePath());
    m_prompts.setWaitCursor(false);
    m_listing = false;
    // The message waits for the user, so the normal cursor and the m_listing flag are restored
    // before it. The dialog itself stays hidden after the listing.
    if (!r.ended)
        m_prompts.message(QStringLiteral("Fehler beim Druck"), r.error, MsgIcon::None, MsgButtons::Ok);
}

// Only hides; showNonBlocking brings the same dialog back with its values.
void frmPrint::cmdEnd_clicked() { hide(); }

void frmPrint::reject()
{
    if (!m_running) // the status line stays in view while a job runs
        QDialog::reject();
}

void frmPrint::statusText(const QString &text) { lblInfo->setText(text); }

// Shows the given cell in the start fields. printLabels overwrites them with the next free cell
// when the job is over.
void frmPrint::position(int column, int row)
{
    txtXStart->setValue(column);
    txtYStart->setValue(row);
}

void frmPrint::progressMaximum(int max) { m_status->setProgressMaximum(max); }

void frmPrint::progressStep() { m_status->stepProgress(); }

// Reads the mark kept by the status window; it says nothing about how far the job has come.
bool frmPrint::cancelRequested() { return m_status->cancelled(); }
