// SPDX-License-Identifier: GPL-2.0-or-later
#include "frmlblsetup.h"

#include "calibration.h"
#include "printerdocument.h"
#include "frmsheetcatalogue.h"
#include "paperchoice.h"
#include "sheetcatalogue.h"

#include "labeldocument.h"
#include "numberfield.h"
#include "windowstyle.h"
#include "userprompts.h"
#include "units.h"
#include "windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {

// Builds and runs the settings dialog: sheet, printer, general options and saved formats on four
// tabs. The ten number fields are the working copy, and UpdateLabelSize carries them into the
// document's sheet and the two printer borders of the settings. It runs when a field is left, when
// paper or orientation changes, and after a saved format or catalogue product is loaded.
// applyPaperLimits fits ranges and enabled fields to the chosen paper. Sheet changes therefore
// reach the document at once; OK applies them a last time, takes over the option boxes, stores the
// settings and closes.
const QString kFormName = QStringLiteral("frmLBLSetup");
const QString kAppTitle = QStringLiteral("VELLORA");

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

bool fitsFloat(double v)
{
    // NaN and infinity fail as well. Converting a double beyond the float range to float is
    // undefined, so lengths are tested before they go into the sheet.
    return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX);
}

} // namespace

// Builds the pages first, since the steps after it write into their fields. The document's sheet
// is not read here but in showingSteps, when the dialog appears. m_pickers starts out pointing at
// the dialog's own pickers.
frmLBLSetup::frmLBLSetup(LabelDocument &doc, AppSettings &settings, UserPrompts &prompts,
                         QWidget *parent)
    : QDialog(parent), m_doc(doc), m_settings(settings), m_prompts(prompts),
      m_ownPickers(std::make_unique<QtPickers>(this)), m_pickers(m_ownPickers.get())
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Fixed border, title only: no close box, no system menu, no minimise or maximise.
    makeTitleOnlyWindow(this, TitleOnlyFrame::Dialog);
    setSizeGripEnabled(false);

    m_prompts.setWaitCursor(true);
    buildPages();

    // The creation contents give a 3 x 8 sheet.
    const double creation[10] = {4.5, 4.5, 0, 0, 3, 8, 0, 0, 0, 0};
    // The array is in field index order. The two border fields get the settings' values further
    // down. The others keep these numbers unless showingSteps finds a label shown and fills them
    // from its sheet; otherwise its UpdateLabelSize writes these into the sheet.
    for (int i = 0; i < 10; ++i)
        m_txtValue[i]->setValue(creation[i]);

    adjustSize();
    placeWindowFromStore(this, kFormName);

    m_txtFont->setText(m_settings.Font);
    m_txtValue[FBorderTop]->setValue(m_settings.BorderTop);
    m_txtValue[FBorderLeft]->setValue(m_settings.BorderLeft);
    m_prompts.setWaitCursor(false);

    RefreshFormatList();
}

// Makes the widgets of the four pages, the OK button and the tab order. The number fields are made
// before the pages are filled, because row() takes them from m_txtValue by index and puts them
// where they belong.
void frmLBLSetup::buildPages()
{
    auto *outer = new QVBoxLayout(this);
    // The window keeps to the size its layout asks for and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_regSetUp = new QTabWidget(this);
    m_regSetUp->setObjectName(QStringLiteral("regSetUp"));
    m_regSetUp->setAccessibleName(QStringLiteral("Einstellungen"));
    // A click on a tab takes the focus, so a field left that way runs its checks
    // and no field of the new page is entered by itself.
    m_regSetUp->tabBar()->setFocusPolicy(Qt::StrongFocus);
    // All four tabs in full: the dialog is as wide as its tab strip.
    m_regSetUp->setUsesScrollButtons(false);
    m_regSetUp->setElideMode(Qt::ElideNone);
    outer->addWidget(m_regSetUp);

    const QStringList tabs{QStringLiteral("Label-Einstellungen"), QStringLiteral("Drucker-Einstellungen"),
                           QStringLiteral("Generelles"), QStringLiteral("gespeicherte Label-Formate")};
    for (int i = 0; i < 4; ++i) {
        // Made without a parent, as addTab hands the page to the tab widget, which then owns it.
        m_picReg[i] = new QWidget;
        m_picReg[i]->setObjectName(QStringLiteral("picReg%1").arg(i + 1));
        m_regSetUp->addTab(m_picReg[i], tabs[i]);
    }

    // Ranges and decimals by field index.
    struct FieldRange { int decimals; double min, max; };
    // Counts have no decimals and start at 1, margins may be negative, gaps may not. These are the
    // A4 limits; applyPaperLimits sets those of margins and gaps anew for the paper in use.
    const FieldRange ranges[10] = {{1, -100, 300}, {1, -100, 300}, {1, -100, 300}, {1, -100, 300},
                            {0, 1, 100},    {0, 1, 100},    {1, -100, 300}, {1, -100, 300},
                            {1, 0, 100},    {1, 0, 100}};
    for (int i = 0; i < 10; ++i) {
        auto *f = new NumberField(ranges[i].decimals, ranges[i].min, ranges[i].max, this);
        f->setObjectName(QStringLiteral("txtValue%1").arg(i));
        // cmdOK_clicked reads this property back to learn which field has the focus.
        f->setProperty("index", i);
        f->setMaximumWidth(80);
        // The index is captured by value, so each field reports its own number after the loop has
        // ended.
        connect(f, &NumberField::left, this, [this, i] { txtValue_left(i); });
        m_txtValue[i] = f;
    }

    // One row: caption (the field's accessible name), field, and "mm" for lengths.
    auto row = [this](QGridLayout *grid, int r, const QString &caption, int index,
                      const QString &group, QWidget *page) {
        auto *cap = new QLabel(caption, page);
        NumberField *f = m_txtValue[index];
        // The field was created on the dialog itself and moves to its page here.
        f->setParent(page);
        cap->setBuddy(f);
        f->setAccessibleName(caption);
        f->setAccessibleDescription(group);
        grid->addWidget(cap, r, 0);
        grid->addWidget(f, r, 1);
        // The two counts are plain numbers and get no unit.
        if (index != FLabelsX && index != FLabelsY)
            grid->addWidget(new QLabel(QStringLiteral("mm"), page), r, 2);
    };

    // Page 1: the sheet.
    {
        QWidget *page = m_picReg[0];
        auto *v = new QVBoxLayout(page);
        m_chkLandscape = new QCheckBox(QStringLiteral("DIN-A4 Querformat"), page);
        m_chkLandscape->setObjectName(QStringLiteral("chkLandscape"));
        // toggled also fires when code changes the box, so loading a format or a product runs the
        // same steps as a click. It stays silent when the state does not change.
        connect(m_chkLandscape, &QCheckBox::toggled, this, [this] { chkLandscape_toggled(); });
        // The paper beside the box: for A4 the box means what it says, any other paper it turns.
        m_paper = new PaperChoice(page);
        // A change of the paper's kind and leaving one of its size fields have separate handlers:
        // a typed size is checked against its range first, a kind needs no such check.
        connect(m_paper, &PaperChoice::kindChanged, this, [this] { cmbPaper_changed(); });
        connect(m_paper, &PaperChoice::sizeLeft, this, [this](NumberField *f) { txtPaperSize_left(f); });
        auto *paperRow = new QHBoxLayout;
        paperRow->addWidget(m_chkLandscape);
        paperRow->addSpacing(12);
        paperRow->addWidget(m_paper, 1);
        v->addLayout(paperRow);

        auto *cols = new QHBoxLayout;
        v->addLayout(cols);

        const QString margins = QStringLiteral("Label-Papier Seitenränder");
        auto *left = new QVBoxLayout;
        left->addWidget(heading(margins, page));
        auto *gm = new QGridLayout;
        row(gm, 0, QStringLiteral("oberer Rand"), FBTop, margins, page);
        row(gm, 1, QStringLiteral("unterer Rand"), FBBottom, margins, page);
        row(gm, 2, QStringLiteral("linker Rand"), FBLeft, margins, page);
        row(gm, 3, QStringLiteral("rechter Rand"), FBRight, margins, page);
        left->addLayout(gm);
        left->addStretch();
        cols->addLayout(left);

        // Counts and gaps share one grid so their fields line up.
        auto *right = new QVBoxLayout;
        auto *gr = new QGridLayout;
        const QString counts = QStringLiteral("Anzahl der Label je Seite");
        gr->addWidget(heading(counts, page), 0, 0, 1, 3);
        row(gr, 1, QStringLiteral("horizontal"), FLabelsX, counts, page);
        row(gr, 2, QStringLiteral("vertikal"), FLabelsY, counts, page);
        const QString gaps = QStringLiteral("Abstand der Label ");
        gr->addWidget(heading(gaps, page), 3, 0, 1, 3);
        // The horizontal gap (index 9) stands above the vertical one (index 8).
        row(gr, 4, QStringLiteral("horizontal"), FDifX, gaps, page);
        row(gr, 5, QStringLiteral("vertikal"), FDifY, gaps, page);
        right->addLayout(gr);
        right->addStretch();
        cols->addLayout(right);

        auto *fmt = new QHBoxLayout;
        auto *cap = new QLabel(QStringLiteral("Format:"), page);
        // Starts empty; UpdateLabelSize writes the label's width and height here.
        m_lblFormat = heading(QString(), page);
        m_lblFormat->setObjectName(QStringLiteral("lblFormat"));
        m_lblFormat->setMinimumWidth(120);
        m_lblFormat->setAccessibleDescription(QStringLiteral("Format:"));
        fmt->addWidget(cap);
        fmt->addWidget(m_lblFormat);
        fmt->addStretch();
        m_cmdCatalogue = new QPushButton(QStringLiteral("aus &Katalog..."), page);
        m_cmdCatalogue->setObjectName(QStringLiteral("cmdCatalogue"));
        // The name is given without the ampersand, which only marks the shortcut letter in the
        // caption.
        m_cmdCatalogue->setAccessibleName(QStringLiteral("aus Katalog..."));
        // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
        // one. Switched off, Enter stays with OK.
        m_cmdCatalogue->setAutoDefault(false);
        connect(m_cmdCatalogue, &QPushButton::clicked, this, [this] { cmdCatalogue_clicked(); });
        fmt->addWidget(m_cmdCatalogue);
        v->addLayout(fmt);
    }

    // Page 2: the printer.
    {
        QWidget *page = m_picReg[1];
        auto *v = new QVBoxLayout(page);
        const QString offsets = QStringLiteral("Drucker-Ränder");
        v->addWidget(heading(offsets, page));
        v->addWidget(new QLabel(QStringLiteral("nicht druckbarer Bereich !"), page));
        auto *g = new QGridLayout;
        // These two fields describe the printer and not the sheet: UpdateLabelSize puts them into
        // the settings, and forEachSheetField leaves them out.
        row(g, 0, QStringLiteral("oberer Rand"), FBorderTop, offsets, page);
        row(g, 1, QStringLiteral("linker Rand"), FBorderLeft, offsets, page);
        g->setColumnStretch(3, 1);
        v->addLayout(g);
        auto *note = new QLabel(QStringLiteral("bedingt durch den mechanischen Aufbau haben die meisten Drucker einen Rand der nicht gedruckt werden kann. Näheres in der Anwendungs-Hilfedatei."),
                                page);
        note->setWordWrap(true);
        // A fixed box for the wrapped text: a height that follows the width would
        // make this page alone decide the dialog's height, which then jumps
        // whenever this tab is chosen.
        QSizePolicy notePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        notePolicy.setHeightForWidth(false);
        note->setSizePolicy(notePolicy);
        // Word wrap has to be on by now, because the height asked for is that of the text wrapped
        // at a width of 360.
        note->setFixedSize(360, note->heightForWidth(360));
        v->addWidget(note);
        // A button on a line of its own, at the left.
        const auto button = [&](const char *name, const QString &text, void (frmLBLSetup::*handler)()) {
            auto *b = new QPushButton(text, page);
            b->setObjectName(QString::fromLatin1(name));
            b->setAccessibleName(text);
            // The inner lambda copies the handler pointer, since it lives as long as the button.
            // The outer one may hold references, as it is used only while this block runs.
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
            auto *h = new QHBoxLayout;
            h->addWidget(b);
            h->addStretch();
            v->addLayout(h);
            return b;
        };
        v->addWidget(heading(QStringLiteral("Drucker wählen"), page));
        m_cmdPrinter = button("cmdPrinter", QStringLiteral("Drucker-Setup"), &frmLBLSetup::cmdPrinter_clicked);

        // Calibration: print the sheet, enter where its 10 mm marks came out.
        const QString test = QStringLiteral("Testblatt");
        v->addWidget(heading(test, page));
        m_cmdTestPage = button("cmdTestPage", QStringLiteral("Testblatt drucken"), &frmLBLSetup::cmdTestPage_clicked);
        auto *mg = new QGridLayout;
        const auto measured = [&](int r, const char *name, const QString &caption) {
            // The measured fields are not in m_txtValue and have no leave check;
            // cmdComputeOffsets_clicked tests their range when the values are used.
            auto *f = new NumberField(1, 0, 300, page);
            f->setObjectName(QString::fromLatin1(name));
            f->setMaximumWidth(80);
            f->setValue(calibration::kMeasuredMark);
            auto *cap = new QLabel(caption, page);
            cap->setBuddy(f);
            f->setAccessibleName(caption);
            f->setAccessibleDescription(test);
            mg->addWidget(cap, r, 0);
            mg->addWidget(f, r, 1);
            mg->addWidget(new QLabel(QStringLiteral("mm"), page), r, 2);
            return f;
        };
        m_txtMeasuredLeft = measured(0, "txtMeasuredLeft", QStringLiteral("10-mm-Strich oben, vom linken Papierrand"));
        m_txtMeasuredTop = measured(1, "txtMeasuredTop", QStringLiteral("10-mm-Strich links, vom oberen Papierrand"));
        mg->setColumnStretch(3, 1);
        v->addLayout(mg);
        m_cmdComputeOffsets = button("cmdComputeOffsets", QStringLiteral("Ränder berechnen"),
                                     &frmLBLSetup::cmdComputeOffsets_clicked);
        v->addStretch();
    }

    // Page 3: default font and options.
    {
        QWidget *page = m_picReg[2];
        auto *v = new QVBoxLayout(page);
        auto *fontHead = heading(QStringLiteral("Standard-Schriftart"), page);
        v->addWidget(fontHead);
        m_txtFont = new QLineEdit(page);
        m_txtFont->setObjectName(QStringLiteral("txtFont"));
        m_txtFont->setReadOnly(true);
        m_txtFont->setAccessibleName(QStringLiteral("Standard-Schriftart"));
        fontHead->setBuddy(m_txtFont);
        // The field is read-only. The filter turns a click, or entering it by keyboard, into
        // opening the font picker.
        m_txtFont->installEventFilter(this);
        v->addWidget(m_txtFont);
        v->addWidget(heading(QStringLiteral("Optionen"), page));
        auto box = [page, v](QCheckBox *&b, const char *name, const QString &caption) {
            b = new QCheckBox(caption, page);
            b->setObjectName(QLatin1String(name));
            b->setAccessibleName(caption);
            v->addWidget(b);
        };
        // The boxes get their state in showingSteps, and it goes back into the settings only with
        // OK. Until then a changed box has no effect on the options.
        box(m_chkAutosave, "chkAutosave", QStringLiteral("Label jede Minute sichern"));
        box(m_chkStatusbar, "chkStatusbar", QStringLiteral("Statuszeile anzeigen"));
        box(m_chkOverwrite, "chkOverwrite", QStringLiteral("Datei-Überschreibwarnung"));
        box(m_chkDelete, "chkDelete", QStringLiteral("Warnung vor Löschungen"));
        v->addStretch();
    }

    // Page 4: saved formats.
    {
        QWidget *page = m_picReg[3];
        auto *v = new QVBoxLayout(page);
        auto *listHead = heading(QStringLiteral("gespeicherte Formate"), page);
        v->addWidget(listHead);
        m_lstFormat = new QListWidget(page);
        m_lstFormat->setObjectName(QStringLiteral("lstFormat"));
        m_lstFormat->setAccessibleName(QStringLiteral("gespeicherte Formate"));
        // Loading and deleting act on the first selected item, so one selection at a time is all
        // they can serve.
        m_lstFormat->setSelectionMode(QAbstractItemView::SingleSelection);
        m_lstFormat->setMaximumHeight(140);
        listHead->setBuddy(m_lstFormat);
        v->addWidget(m_lstFormat);
        auto *buttons = new QHBoxLayout;
        // Unlike the helper on the printer page, this one fills a member through a reference and
        // leaves the layout to the caller, as two of its buttons share a line.
        auto button = [this, page](QPushButton *&b, const char *name, const QString &caption,
                                   void (frmLBLSetup::*handler)()) {
            b = new QPushButton(caption, page);
            b->setObjectName(QLatin1String(name));
            b->setAccessibleName(caption);
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        };
        button(m_cmdLoadLBL, "cmdLoadLBL", QStringLiteral("laden"), &frmLBLSetup::cmdLoadLBL_clicked);
        button(m_cmdDelLBL, "cmdDelLBL", QStringLiteral("löschen"), &frmLBLSetup::cmdDelLBL_clicked);
        buttons->addWidget(m_cmdLoadLBL);
        buttons->addWidget(m_cmdDelLBL);
        v->addLayout(buttons);
        v->addWidget(heading(QStringLiteral("aktuelles Format speichern"), page));
        auto *cap = new QLabel(QStringLiteral("Bezeichnung"), page);
        v->addWidget(cap);
        m_txtLBLName = new QLineEdit(page);
        m_txtLBLName->setObjectName(QStringLiteral("txtLBLName"));
        m_txtLBLName->setAccessibleName(QStringLiteral("Bezeichnung"));
        cap->setBuddy(m_txtLBLName);
        v->addWidget(m_txtLBLName);
        button(m_cmdSaveLBL, "cmdSaveLBL", QStringLiteral("speichern"), &frmLBLSetup::cmdSaveLBL_clicked);
        auto *h = new QHBoxLayout;
        h->addWidget(m_cmdSaveLBL);
        h->addStretch();
        v->addLayout(h);
    }

    // The button belongs to the dialog and sits below the tabs, so it can be reached from any
    // page.
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setAccessibleName(QStringLiteral("OK"));
    QFont bold = m_cmdOK->font();
    bold.setBold(true);
    m_cmdOK->setFont(bold);
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_clicked(); });
    outer->addWidget(m_cmdOK, 0, Qt::AlignHCenter);

    // Tab goes down each page as it reads; hidden pages are skipped.
    const QList<QWidget *> order{m_chkLandscape, m_paper->cmbPaper(), m_paper->txtPaperWidth(),
                                 m_paper->txtPaperHeight(), m_txtValue[FBTop], m_txtValue[FBBottom],
                                 m_txtValue[FBLeft], m_txtValue[FBRight], m_txtValue[FLabelsX],
                                 m_txtValue[FLabelsY], m_txtValue[FDifX], m_txtValue[FDifY],
                                 m_cmdCatalogue, m_txtValue[FBorderTop], m_txtValue[FBorderLeft], m_cmdPrinter,
                                 m_cmdTestPage, m_txtMeasuredLeft, m_txtMeasuredTop, m_cmdComputeOffsets,
                                 m_txtFont, m_chkAutosave, m_chkStatusbar, m_chkOverwrite,
                                 m_chkDelete, m_lstFormat, m_cmdLoadLBL, m_cmdDelLBL,
                                 m_txtLBLName, m_cmdSaveLBL, m_cmdOK};
    // Each call puts the second widget right after the first, so the pairs have to be set from the
    // front of the list to its end. A new control must be added to the list at the place where it
    // is read.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QString frmLBLSetup::formatLabelSize(double width, double height, const QString &joiner)
{
    return NumberField::format(width, 1) + joiner + NumberField::format(height, 1);
}

void frmLBLSetup::storePlacement()
{
    storeWindowPlacement(this, kFormName);
}

namespace {
// The fields that are one member each of a sheet format, a saved format and a
// catalogue product (all name them alike): the one table the dialog maps through.
template <class Format, class Fn> void forEachSheetField(Format &f, Fn fn)
{
    // The member is passed by reference, so the same table serves for reading and for writing. The
    // index is the one of m_txtValue. applySheetProduct enters its values in this order. A member
    // added here also needs a line in cmdLoadLBL_clicked, which sets its fields one by one.
    fn(frmLBLSetup::FBTop, f.BTop);
    fn(frmLBLSetup::FBBottom, f.BBottom);
    fn(frmLBLSetup::FBLeft, f.BLeft);
    fn(frmLBLSetup::FBRight, f.BRight);
    fn(frmLBLSetup::FLabelsX, f.LabelsX);
    fn(frmLBLSetup::FLabelsY, f.LabelsY);
    fn(frmLBLSetup::FDifX, f.DifX);
    fn(frmLBLSetup::FDifY, f.DifY);
}
} // namespace

// Takes the fields over into sheet and settings and shows the resulting label size. The tests
// stand before the first write, so when one of them refuses a value, sheet, settings and shown
// size stay as they were.
void frmLBLSetup::UpdateLabelSize()
{
    double v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = m_txtValue[i]->value();
    if (v[FLabelsX] < 1 || v[FLabelsY] < 1)
        return;
    // Counts are rounded before the upper limit is tested, so the number tested is the number
    // stored.
    const double labelsX = roundHalfEven(v[FLabelsX]);
    const double labelsY = roundHalfEven(v[FLabelsY]);
    // Values only a hand-edited saved format can bring: take nothing over rather
    // than wrap a count or overflow a length.
    if (labelsX > 32767 || labelsY > 32767)
        return;
    for (int i : {FBTop, FBBottom, FBLeft, FBRight, FDifY, FDifX})
        if (!fitsFloat(v[i]))
            return;

    // The rounded counts replace the typed ones, because the copy into the sheet below reads from
    // v.
    v[FLabelsX] = labelsX;
    v[FLabelsY] = labelsY;
    m_doc.modifySheet([&](SheetFormat &s) {
        // Each value is cast to the type of its member. The counts are whole by now, so the cast
        // cuts nothing off them.
        forEachSheetField(s, [&v](int i, auto &member) { member = std::remove_reference_t<decltype(member)>(v[i]); });
        m_settings.BorderTop = v[FBorderTop];
        m_settings.BorderLeft = v[FBorderLeft];
        // For a roll the size fields give the label itself, for other papers they give the sheet,
        // from which the label size is derived. Either way margins, counts and gaps must already
        // be in the sheet, so this comes after the copy.
        if (m_paper->kind() == PaperKind::Roll) {
            const QSizeF label = m_paper->size();
            s.setRollLabel(float(label.width()), float(label.height()));
        } else {
            s.setPaper(m_paper->paper(0, 0));
            s.deriveLabelSize();
        }
    });

    m_lblFormat->setText(formatLabelSize(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight));
}

frmSheetCatalogue &frmLBLSetup::catalogueWindow()
{
    // The window is made at the first call and kept for later ones, as a child of this dialog. Its
    // callback tells it whether the product was taken over.
    if (!m_catalogue)
        m_catalogue = new frmSheetCatalogue([this](const SheetProduct &p) { return applySheetProduct(p); }, this);
    return *m_catalogue;
}

void frmLBLSetup::cmdCatalogue_clicked() { catalogueWindow().exec(); }

// Puts a catalogue product into the dialog as if a user had entered it. When the product cannot be
// turned into fields, the reason is shown and false comes back, with nothing changed.
bool frmLBLSetup::applySheetProduct(const SheetProduct &p)
{
    QString why;
    const std::optional<SheetFields> f = sheetFieldsFor(p, &why);
    if (!f) {
        m_prompts.message(QStringLiteral("Etikettenbogen"), why, MsgIcon::Exclamation);
        return false;
    }
    // Paper and orientation come before the number fields, because the ranges those are checked
    // against depend on them.
    m_paper->choose(f->paper.kind, QSizeF(f->paper.width, f->paper.height));
    if (m_chkLandscape->isChecked() != f->landscape)
        m_chkLandscape->setChecked(f->landscape); // runs the landscape steps
    // Each field typed and left in turn, with the checks that brings.
    forEachSheetField(*f, [this](int index, const auto &v) {
        // UpdateLabelSize runs after each value, so the sheet holds a mix of old and new values
        // until the last one is in. A value outside its range is reported and becomes 1, just as
        // when typed.
        m_txtValue[index]->setValue(v);
        txtValue_left(index);
    });
    return true;
}

void frmLBLSetup::txtValue_left(int index)
{
    // The message box below takes the focus, which can make a field report being left while this
    // still runs. The flag stops that second round; the index test keeps the array access in
    // bounds.
    if (m_inLeave || index < 0 || index >= 10)
        return;
    m_inLeave = true;
    NumberField *f = m_txtValue[index];
    f->normalise();
    // The check counts as done: cmdOK_clicked repeats it only for a field still marked as
    // modified.
    f->setModified(false);
    if (!f->inRange()) {
        m_prompts.message(QString(), QStringLiteral("Eingabe außerhalb des gültigen Bereichs !"),
                          MsgIcon::None, MsgButtons::Ok);
        // 1 fits every range in use: the fixed ones include it, and applyPaperLimits never sets an
        // upper end below 1. The replacement therefore needs no second check.
        f->setValue(1);
    }
    UpdateLabelSize();
    m_inLeave = false;
}

void frmLBLSetup::cmbPaper_changed()
{
    // The first call gives a roll its single label without gaps, which UpdateLabelSize then reads
    // from the fields. The second is needed because the ranges come from the sheet's paper size,
    // and that is new only after the update.
    applyPaperLimits();
    UpdateLabelSize();
    applyPaperLimits(); // the ranges follow the paper as it now lies
}

void frmLBLSetup::txtPaperSize_left(NumberField *f)
{
    // Shares its flag with txtValue_left, so a message from either handler cannot start the other
    // one.
    if (m_inLeave)
        return;
    m_inLeave = true;
    f->normalise();
    if (!f->inRange()) {
        m_prompts.message(QString(), QStringLiteral("Eingabe außerhalb des gültigen Bereichs !"),
                          MsgIcon::None, MsgButtons::Ok);
        f->setValue(1);
    }
    UpdateLabelSize();
    // Comes after the update, since the limits are read from the sheet and not from the size
    // fields.
    applyPaperLimits();
    m_inLeave = false;
}

// Sets the ranges of margins and gaps from the paper in the document's sheet and switches off what
// a roll has no use for. It changes fields only; the caller has to run UpdateLabelSize to bring
// the values into the sheet.
void frmLBLSetup::applyPaperLimits()
{
    const PaperKind kind = m_paper->kind();
    const bool roll = kind == PaperKind::Roll;
    // A roll is one label a page: no grid, no gaps, not turned.
    if (roll) {
        // Set before the box is cleared below, because the box's signal runs UpdateLabelSize,
        // which reads these four fields.
        m_txtValue[FLabelsX]->setValue(1);
        m_txtValue[FLabelsY]->setValue(1);
        m_txtValue[FDifX]->setValue(0);
        m_txtValue[FDifY]->setValue(0);
        // Clearing the box calls this method again through chkLandscape_toggled. The inner call
        // finds the box clear, so it goes no deeper.
        if (m_chkLandscape->isChecked())
            m_chkLandscape->setChecked(false);
    }
    // After a change from a roll to another paper the fields can be edited again, but they still
    // hold 1 and 0; the former grid is not brought back.
    for (int i : {FLabelsX, FLabelsY, FDifX, FDifY})
        m_txtValue[i]->setEnabled(!roll);
    m_chkLandscape->setEnabled(!roll);
    // A4 keeps its ranges; another paper's reach as far as the paper does.
    const SheetFormat &s = m_doc.sheet;
    // A float side such as 215.9 is not exactly 215.9 as a double. Rounded to tenths, the one
    // decimal the fields have, a margin typed as the full side stays in range. The lower bound of
    // 1 keeps the replacement value of a refused entry valid.
    const auto reach = [&](float side) {
        return kind == PaperKind::A4 ? 300.0 : roll ? double(kMaxPaperMm) : std::max(1.0, std::round(side * 10.0) / 10);
    };
    const double across = reach(s.PaperWidth), down = reach(s.PaperHeight);
    // Top and bottom margins reach as far as the paper's height, left and right ones as far as its
    // width.
    m_txtValue[FBTop]->setRange(-100, down);
    m_txtValue[FBBottom]->setRange(-100, down);
    m_txtValue[FBLeft]->setRange(-100, across);
    m_txtValue[FBRight]->setRange(-100, across);
    // Gaps start at 0 where margins may go down to -100. For A4 the upper end is the 100 that
    // buildPages gave them, for other papers the side they run along.
    m_txtValue[FDifX]->setRange(0, kind == PaperKind::A4 ? 100 : across);
    m_txtValue[FDifY]->setRange(0, kind == PaperKind::A4 ? 100 : down);
}

void frmLBLSetup::chkLandscape_toggled()
{
    // The mode has to be in the sheet first, as UpdateLabelSize does not look at the box. The
    // limits come last, because turning the paper changes how far each margin may reach.
    m_doc.modifySheet([mode = m_chkLandscape->isChecked() ? 1 : 0](SheetFormat &s) { s.setPaperMode(mode); });
    UpdateLabelSize();
    applyPaperLimits();
}

void frmLBLSetup::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Refilling the fields then would overwrite what the user has changed.
    if (!e->spontaneous())
        showingSteps();
}

void frmLBLSetup::showingSteps()
{
    // The callback may be unset, which counts as no label shown. The sheet's values must be in the
    // fields before the landscape box is set, because its signal writes the fields back into the
    // sheet.
    if (m_labelShown && m_labelShown()) {
        forEachSheetField(m_doc.sheet, [this](int index, const auto &v) { m_txtValue[index]->setValue(v); });
    }
    // The paper choice takes over the sheet's paper first, since applyPaperLimits asks it for the
    // kind.
    m_paper->showSheet(m_doc.sheet);
    applyPaperLimits();
    // A change of the box's state runs the landscape steps through its signal.
    m_chkLandscape->setChecked(m_doc.sheet.PaperMode == 1);
    // The options are stored as numbers; anything but 0 counts as on.
    m_chkAutosave->setChecked(m_settings.Autosave != 0);
    m_chkStatusbar->setChecked(m_settings.Statusbar != 0);
    m_chkOverwrite->setChecked(m_settings.Overwrite != 0);
    m_chkDelete->setChecked(m_settings.Delete != 0);
    // Needed even after the box was set: an unchanged box sends no signal, and the label size
    // would then not be shown.
    UpdateLabelSize();
}

void frmLBLSetup::closeEvent(QCloseEvent *e)
{
    // Only "OK" leaves the dialog while it is up.
    if (isVisible())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

bool frmLBLSetup::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_txtFont) {
        // The press is swallowed, so the line edit itself does not handle it. The picker opens
        // directly from here.
        if (e->type() == QEvent::MouseButtonPress) {
            chooseDefaultFont();
            return true;
        }
        if (e->type() == QEvent::FocusIn) {
            // Entered from the keyboard; a click opens the dialog through the press,
            // and the focus coming back from the dialog itself opens nothing.
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            // The call is queued so that the focus change is finished before a modal dialog opens.
            // By then the focus may have moved on, so it is tested once more.
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
                QMetaObject::invokeMethod(this, [this] { if (m_txtFont->hasFocus()) chooseDefaultFont(); },
                                          Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Lets the user pick the default font and puts it into the settings in memory and into the pattern
// for new texts. The settings are written to the store by OK.
void frmLBLSetup::chooseDefaultFont()
{
    // Keeps a second picker from opening while the first is still up.
    if (m_inFont)
        return;
    m_inFont = true;
    QFont initial(m_settings.Font);
    // QFont takes only point sizes above 0, so without a usable stored size the font keeps its
    // own.
    if (m_settings.FontSize > 0)
        initial.setPointSize(m_settings.FontSize);
    initial.setBold(m_settings.FontBold);
    initial.setItalic(m_settings.FontItalic);

    const std::optional<QFont> chosen =
        m_pickers->chooseFont(initial, QStringLiteral("Standard-Schriftart wählen"), true);
    m_inFont = false;
    if (!chosen) {
        // This reason is not among those eventFilter reacts to, so giving the focus back does not
        // open the picker again.
        m_txtFont->setFocus(Qt::OtherFocusReason);
        return;
    }

    // A font without a family name leaves the stored name as it was, while style and size are
    // still taken over.
    if (!chosen->family().isEmpty())
        m_settings.Font = chosen->family();
    // A size the dialog cannot report in points keeps the former size.
    const double points = chosen->pointSizeF();
    // pointSizeF gives -1 for a font sized in pixels.
    if (points > 0) {
        const double rounded = roundHalfEven(points);
        // The range is tested on the double before the cast to int. A size that rounds to 0 is
        // passed over and the former one stays.
        if (rounded >= 1 && rounded <= 32767)
            m_settings.FontSize = int(rounded);
    }
    m_settings.FontBold = chosen->bold();
    m_settings.FontItalic = chosen->italic();
    m_txtFont->setText(m_settings.Font);

    // New texts start with this font; existing ones keep theirs.
    m_doc.modify<TextObject>(0, [this](TextObject &proto) {
        proto.FontName = m_settings.Font;
        proto.FontSize = float(m_settings.FontSize);
        proto.FontBold = m_settings.FontBold;
        proto.FontItalic = m_settings.FontItalic;
    });

    // So that the dialog does not open again at once.
    m_cmdOK->setFocus(Qt::OtherFocusReason);
}

void frmLBLSetup::cmdPrinter_clicked()
{
    // A chooser that has been set takes the place of the standard setup dialog; the result is
    // applied the same way.
    const PrinterChoice choice = m_choosePrinter ? m_choosePrinter(this) : runPrintSetupDialog(this);
    // A printing system that refuses the default printer is not reported; this
    // run's printing goes to the chosen printer all the same.
    applyPrinterChoice(choice);
}

void frmLBLSetup::cmdTestPage_clicked()
{
    // A document of its own on the chosen printer, apart from any job kept open.
    PrinterDocument printer(currentPrintTarget(), &m_prompts);
    m_prompts.setWaitCursor(true);
    QString error;
    const bool ok = printCalibrationSheet(printer, &error);
    // The wait cursor is taken back before a message can appear, so the user does not face the box
    // with it.
    m_prompts.setWaitCursor(false);
    if (!ok)
        m_prompts.message(QStringLiteral("Fehler beim Druck"), error, MsgIcon::Stop);
}

void frmLBLSetup::cmdComputeOffsets_clicked()
{
    // Both fields are tested before either result is written, so the two borders change together
    // or not at all. The first field out of range gets the focus.
    for (NumberField *f : {m_txtMeasuredLeft, m_txtMeasuredTop})
        if (!f->inRange()) {
            m_prompts.message(QString(), QStringLiteral("Eingabe außerhalb des gültigen Bereichs !"), MsgIcon::None);
            f->setFocus();
            return;
        }
    m_txtValue[FBorderLeft]->setValue(offsetFromMeasurement(m_txtMeasuredLeft->value()));
    m_txtValue[FBorderTop]->setValue(offsetFromMeasurement(m_txtMeasuredTop->value()));
    // setValue is not the same as leaving a field, so the new borders have to be carried into the
    // settings by hand. They reach the store with OK.
    UpdateLabelSize();
}

void frmLBLSetup::cmdOK_clicked()
{
    // Enter in a field presses OK without leaving the field: check it first.
    if (auto *f = qobject_cast<NumberField *>(focusWidget()); f && f->isModified())
        txtValue_left(f->property("index").toInt());

    // The mode is set from the box once more before the update, so that the label size is derived
    // for the orientation shown.
    m_doc.modifySheet([mode = m_chkLandscape->isChecked() ? 1 : 0](SheetFormat &s) { s.setPaperMode(mode); });
    // Has to run before the settings are saved, as it is what writes the two printer borders into
    // them. If it refuses a value, the dialog still closes and the sheet keeps what it had.
    UpdateLabelSize();
    m_settings.Autosave = m_chkAutosave->isChecked() ? 1 : 0;
    m_settings.Statusbar = m_chkStatusbar->isChecked() ? 1 : 0;
    m_settings.Overwrite = m_chkOverwrite->isChecked() ? 1 : 0;
    m_settings.Delete = m_chkDelete->isChecked() ? 1 : 0;
    SettingsStore::saveAppSettings(m_settings);
    accept();
}

void frmLBLSetup::RefreshFormatList()
{
    // Clearing the list also drops the selection, so after saving or deleting, an entry must be
    // picked again before it can be loaded or deleted.
    m_lstFormat->clear();
    m_lstFormat->addItems(SettingsStore::formatNames());
}

void frmLBLSetup::cmdSaveLBL_clicked()
{
    const QString name = m_txtLBLName->text();
    // A name of blanks alone does nothing, without a message. The trimmed text serves for this
    // test only; the name is checked and saved as typed.
    if (name.trimmed().isEmpty())
        return;
    if (const QString problem = SettingsStore::formatNameProblem(name); !problem.isEmpty()) {
        m_prompts.message(kAppTitle, problem, MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    SavedFormat f;
    // The numbers come from the fields as they stand, while mode and paper come from the sheet.
    // The printer borders are not part of a saved format.
    forEachSheetField(f, [this](int index, double &member) { member = m_txtValue[index]->value(); });
    f.PaperMode = m_doc.sheet.PaperMode;
    f.Paper = m_doc.sheet.Paper;
    SettingsStore::saveFormat(name, f);
    RefreshFormatList();
    m_prompts.message(kAppTitle, QStringLiteral("Eintrag wurde gespeichert"), MsgIcon::None,
                      MsgButtons::Ok);
}

void frmLBLSetup::cmdLoadLBL_clicked()
{
    const QList<QListWidgetItem *> selected = m_lstFormat->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    // With the name in the field, saving again goes to the same name without typing it.
    m_txtLBLName->setText(name);

    // Loaded values are not range-checked; only leaving a field checks.
    const SavedFormat f = SettingsStore::loadFormat(name);
    m_txtValue[FBTop]->setValue(f.BTop);
    m_txtValue[FBBottom]->setValue(f.BBottom);
    m_txtValue[FBLeft]->setValue(f.BLeft);
    m_txtValue[FBRight]->setValue(f.BRight);
    m_txtValue[FLabelsX]->setValue(f.LabelsX);
    m_txtValue[FLabelsY]->setValue(f.LabelsY);
    m_txtValue[FDifY]->setValue(f.DifY);
    m_txtValue[FDifX]->setValue(f.DifX);

    // A roll's fields hold its label: the page less the margins.
    if (f.Paper.isRoll())
        m_paper->choose(PaperKind::Roll, QSizeF(f.Paper.width - f.BLeft - f.BRight, f.Paper.height - f.BTop - f.BBottom));
    else
        m_paper->choose(f.Paper.kind, QSizeF(f.Paper.width, f.Paper.height));

    // Anything but 1 is portrait, as the box can only show the two.
    const int mode = f.PaperMode == 1 ? 1 : 0;
    // Set directly as well, since the box sends no signal when it already shows this mode. The
    // fields are filled by now, which matters when it does send one and the sheet is updated from
    // them.
    m_doc.modifySheet([mode](SheetFormat &s) { s.setPaperMode(mode); });
    m_chkLandscape->setChecked(mode == 1);
    // Brings the loaded values into the sheet in any case, even if neither paper nor box changed.
    // Its limits on counts and lengths are the check that loaded values get.
    UpdateLabelSize();
}

void frmLBLSetup::cmdDelLBL_clicked()
{
    const QList<QListWidgetItem *> selected = m_lstFormat->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    // The question depends on the setting as last taken over, not on the box in this dialog, which
    // takes effect with OK. With the warning off, the entry is deleted at once.
    if (m_settings.Delete != 0
        && m_prompts.message(QStringLiteral("Achtung"), QStringLiteral("Definition löschen"),
                             MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    SettingsStore::deleteFormat(name);
    RefreshFormatList();
}
