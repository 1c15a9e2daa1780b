// SPDX-License-Identifier: GPL-2.0-or-later
#include "barcodepanel.h"

#include "barcodeencoder.h"
#include "documenthistory.h"
#include "editingcontext.h"
#include "labelwalk.h"
#include "sharedcontrols.h"
#include "sliderranges.h"
#include "textkinds.h"
#include "valueslider.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include <zint.h>

namespace {

// Runs the property controls of a barcode element and keeps them in step with the document. User
// input reaches a small handler, which passes a lambda to change(); that edits the stored element,
// then renews the mark and the status message. The other way, fill() and refresh() load the
// controls through showValues(), with m_showing set so that the handlers on the controls do not
// write the shown values back. No copy of the element is held between calls: code() looks up the
// current selection afresh. The helpers ahead of the class supply the option lists, which differ
// by symbology.
struct Choice {
    int value;
    QString name;
};

// Entry 0 carries the text of first, then from to to follow, both ends included. With 1, 4 and
// "Stufe %1" the list has five entries: 0 "Standard", 1 "Stufe 1" up to 4 "Stufe 4".
QList<Choice> numbered(const QString &first, int from, int to, const QString &form)
{
    QList<Choice> out{{0, first}};
    for (int n = from; n <= to; ++n)
        out.append({n, form.arg(n)});
    return out;
}

// The values of a code's option as the encoder passes them to zint; 0 is the
// symbology's own choice.
QList<Choice> optionChoices(int symbology)
{
    // An empty meaning marks a symbology without an option. The empty list returned for it is what
    // makes showOptions() hide the caption and the box.
    const QString meaning = BarcodeEncoder::optionMeaning(symbology);
    if (meaning.isEmpty())
        return {};
    const QString standard = QStringLiteral("Standard");
    switch (symbology) {
    case BARCODE_QRCODE:
    case BARCODE_MICROQR:
    case BARCODE_HIBC_QR:
    case BARCODE_RMQR:
        return {{0, standard}, {1, QStringLiteral("L (7 %)")}, {2, QStringLiteral("M (15 %)")},
                {3, QStringLiteral("Q (25 %)")}, {4, QStringLiteral("H (30 %)")}};
    case BARCODE_AZTEC:
    case BARCODE_HIBC_AZTEC:
        return {{0, standard}, {1, QStringLiteral("10 %")}, {2, QStringLiteral("23 %")}, {3, QStringLiteral("36 %")},
                {4, QStringLiteral("50 %")}};
    case BARCODE_PDF417:
    case BARCODE_PDF417COMP:
    case BARCODE_HIBC_PDF:
        return numbered(standard, 1, 8, QStringLiteral("Stufe %1"));
    case BARCODE_HANXIN:
        return numbered(standard, 1, 4, QStringLiteral("Stufe %1"));
    case BARCODE_GRIDMATRIX:
        return numbered(standard, 1, 5, QStringLiteral("Stufe %1"));
    case BARCODE_ULTRA:
        return numbered(standard, 1, 6, QStringLiteral("Stufe %1"));
    case BARCODE_DATAMATRIX:
    case BARCODE_HIBC_DM: {
        // zint's sizes in its order: the squares, then the rectangles.
        static const int sides[][2] = {{10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18},  {20, 20},
                                       {22, 22},   {24, 24},   {26, 26},   {32, 32},   {36, 36},  {40, 40},
                                       {44, 44},   {48, 48},   {52, 52},   {64, 64},   {72, 72},  {80, 80},
                                       {88, 88},   {96, 96},   {104, 104}, {120, 120}, {132, 132}, {144, 144},
                                       {8, 18},    {8, 32},    {12, 26},   {12, 36},   {16, 36},  {16, 48}};
        QList<Choice> out{{0, QStringLiteral("automatisch")}};
        // The stored value is the position in the table counted from 1, because 0 is taken by
        // "automatisch". So 10 x 10 is 1, 144 x 144 is 24, 8 x 18 is 25 and 16 x 48 is 30.
        // Reordering or inserting a row would change the meaning of options already stored in
        // labels.
        int n = 0;
        for (const auto &s : sides)
            out.append({++n, QStringLiteral("%1 x %2").arg(s[0]).arg(s[1])});
        return out;
    }
    // The value is not the number of check digits here: 0 stands for two and 2 for none.
    case BARCODE_CODE11:
        return {{0, QStringLiteral("zwei")}, {1, QStringLiteral("eine")}, {2, QStringLiteral("keine")}};
    case BARCODE_MSI_PLESSEY:
        return {{0, QStringLiteral("keine")},        {1, QStringLiteral("Modulo 10")},
                {2, QStringLiteral("Modulo 10 + 10")}, {3, QStringLiteral("Modulo 11 (IBM)")},
                {4, QStringLiteral("Modulo 11 (IBM) + 10")}, {5, QStringLiteral("Modulo 11 (NCR)")},
                {6, QStringLiteral("Modulo 11 (NCR) + 10")}};
    // Reached by symbologies that do have an option, as the empty meaning has already returned,
    // but need no list of their own.
    default:
        return {{0, QStringLiteral("ohne")}, {1, QStringLiteral("mit Prüfziffer")}};
    }
}

} // namespace

BarcodePanel::BarcodePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindBarcode, QStringLiteral("Code"), ctx, shared, parent)
{
    // The fifth panel; the background picture, whose kind comes before, has none.
    setObjectName(QStringLiteral("borObj4"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto *symbologyLabel = new QLabel(QStringLiteral("Code-Typ"), this);
    symbologyLabel->setObjectName(QStringLiteral("lblObjCodeSymbology"));
    m_symbology = new QComboBox(this);
    m_symbology->setObjectName(QStringLiteral("cmbObjCodeSymbology"));
    m_symbology->setAccessibleName(QStringLiteral("Code-Typ"));
    // Together with the policy below, this bases the box's width on ten characters instead of on
    // the longest symbology name, which would widen the panel.
    m_symbology->setMinimumContentsLength(10);
    m_symbology->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The common ones first, as the encoder lists them.
    for (const BarcodeSymbology &c : BarcodeEncoder::symbologies())
        m_symbology->addItem(c.name, c.id);
    symbologyLabel->setBuddy(m_symbology);
    connect(m_symbology, &QComboBox::activated, this, [this](int row) {
        if (!m_showing)
            chooseSymbology(m_symbology->itemData(row).toInt());
    });

    auto *dataLabel = new QLabel(QStringLiteral("Daten"), this);
    dataLabel->setObjectName(QStringLiteral("lblObjCodeText"));
    m_data = textkinds::makeDataBox(this, QStringLiteral("cmbObjCodeText"), QStringLiteral("Daten"));
    dataLabel->setBuddy(m_data);
    // editTextChanged also fires when the program changes the text, not just on typing, so the
    // m_showing test is needed to keep a refresh from becoming an edit.
    connect(m_data, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            dataEdited(t);
    });
    // Both the box and its inner line edit are watched, since eventFilter() accepts focus and key
    // events from either one.
    m_data->installEventFilter(this);
    m_data->lineEdit()->installEventFilter(this);

    m_showText = new QCheckBox(QStringLiteral("Klartext anzeigen"), this);
    m_showText->setObjectName(QStringLiteral("chkObjCodeShowText"));
    m_showText->setAccessibleName(QStringLiteral("Klartext anzeigen"));
    // clicked is not emitted by setChecked(), so showValues() can set the box without causing an
    // edit.
    connect(m_showText, &QCheckBox::clicked, this, &BarcodePanel::setShowText);

    m_optionCaption = new QLabel(this);
    m_optionCaption->setObjectName(QStringLiteral("lblObjCodeOption"));
    m_option = new QComboBox(this);
    m_option->setObjectName(QStringLiteral("cmbObjCodeOption"));
    m_optionCaption->setBuddy(m_option);
    // Room for the widest option of any code, kept while a code has none: another
    // code moves nothing, and the panel needs no more than the width it started with.
    int captionWidth = 0;
    for (const BarcodeSymbology &c : BarcodeEncoder::symbologies()) {
        captionWidth = std::max(captionWidth, m_optionCaption->fontMetrics().horizontalAdvance(
                                                  BarcodeEncoder::optionMeaning(c.id)));
        // The box is filled for a moment with the distinct option names of all symbologies, only
        // to be measured. The size hint has to be read before clear(); showOptions() later loads
        // the real entries with their values.
        for (const Choice &o : optionChoices(c.id))
            if (m_option->findText(o.name) < 0)
                m_option->addItem(o.name);
    }
    m_option->setMinimumWidth(m_option->sizeHint().width());
    m_option->clear();
    m_optionCaption->setMinimumWidth(captionWidth);
    for (QWidget *w : std::initializer_list<QWidget *>{m_optionCaption, m_option}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    connect(m_option, &QComboBox::activated, this, [this](int row) {
        if (!m_showing)
            chooseOption(m_option->itemData(row).toInt());
    });

    grid->addWidget(symbologyLabel, 0, 0);
    grid->addWidget(m_symbology, 0, 1, 1, 3);
    grid->addWidget(dataLabel, 1, 0);
    grid->addWidget(m_data, 1, 1, 1, 3);
    grid->addWidget(m_showText, 2, 1);
    grid->addWidget(m_optionCaption, 2, 2);
    grid->addWidget(m_option, 2, 3);
    grid->setColumnStretch(3, 1);
    contentLayout()->addLayout(grid, 1);

    auto *sizes = new QGridLayout;
    sizes->setContentsMargins(6, 0, 0, 0);
    const SizeSliders size = addSizeSliders(sizes, QStringLiteral("Code"), ctx.prompts(), this);
    m_width = size.width;
    m_height = size.height;
    m_width->action = [this](int v) {
        change(QStringLiteral("Breite"), [v](BarcodeObject &c) { c.Width = float(v); }, QStringLiteral("sliObjCodeW"));
    };
    m_height->action = [this](int v) {
        change(QStringLiteral("Höhe"), [v](BarcodeObject &c) { c.Height = float(v); }, QStringLiteral("sliObjCodeH"));
    };
    // Moves of a slider carry its control name so that they can merge in the history; once the
    // slider settles, the merge is broken and the next move starts a new undo step.
    for (ValueSlider *s : {m_width, m_height})
        connect(s, &ValueSlider::settled, this, [this] { context().history().breakMerge(); });
    sizes->setRowStretch(2, 1);
    contentLayout()->addLayout(sizes);

    const textkinds::KindOptions kinds = textkinds::makeKindOptions(
        this, QStringLiteral("Daten-Art ->"), QStringLiteral("lblObjCodeArt"), QStringLiteral("optObjCodeArt"), 6);
    m_kindGroup = kinds.group;
    // The buttons are indexed by kind number, as in m_kinds[TextDatabase], so their order must
    // match the kind constants.
    std::copy_n(kinds.buttons, std::size(m_kinds), m_kinds);
    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this](int n) {
        if (!m_showing)
            chooseDataKind(n);
    });
    contentLayout()->addLayout(kinds.layout);
}

// Gives a copy of the selected barcode, or nothing when the selection is of another kind, has an
// index below 1 or is no longer in the document. Altering the copy does not touch the document;
// writes go through change().
std::optional<BarcodeObject> BarcodePanel::code() const
{
    const ElementRef ref = current();
    if (ref.kind != KindBarcode || ref.index < 1 || !document().lbl_Code.contains(ref.index))
        return std::nullopt;
    return document().lbl_Code.value(ref.index);
}

// Common route for edits from this panel. It does nothing without a selected barcode. The inner
// lambda captures by reference, so it has to run before this method returns. Mark and message come
// last because they must reflect the changed element. Handlers for continuous input pass a control
// name; single choices leave it out.
void BarcodePanel::change(const QString &what, const std::function<void(BarcodeObject &)> &f, const QString &control)
{
    if (!code())
        return;
    edit(what, [&] { document().modify<BarcodeObject>(current().index, f); }, control);
    updateMark();
    reportProblem();
}

// The maximum is raised to at least 1, so a range of 0 gives 1 to 1 and never a maximum below the
// minimum.
void BarcodePanel::applySliderRanges(const SliderRanges &r)
{
    // A code of no width or height cannot be scanned.
    m_width->setRange(1, qMax(1, r.rahmWMax), r.rahmWTick);
    m_height->setRange(1, qMax(1, r.rahmHMax), r.rahmHTick);
}

// ---------------------------------------------------------------------------
// Filling and showing

void BarcodePanel::fill()
{
    const std::optional<BarcodeObject> c = code();
    if (!c)
        return;
    // As for a text: the kind's rule runs as if chosen, and a database field
    // without a complete link becomes fixed data.
    int kind = c->textKind();
    // The kind is used as an index into m_kinds, and chooseDataKind() ignores values outside the
    // range, so an unknown kind is turned into plain text first.
    if (kind < TextPlain || kind > TextTemplate)
        kind = TextPlain;
    chooseDataKind(kind);
    if (kind == TextDatabase && !document().LinkComplete)
        chooseDataKind(TextPlain);
    // chooseDataKind() may have changed the element since c was read; showValues() fetches it
    // again. The sliders are run only afterwards, when they hold this element's values and
    // m_showing is back to its former state.
    showValues();
    shared().x().run();
    shared().y().run();
    m_width->run();
    m_height->run();
    reportProblem();
}

// Unlike fill(), this applies no kind rule and runs no slider; it only shows the element as it
// stands.
void BarcodePanel::refresh()
{
    if (!code())
        return;
    showValues();
    reportProblem();
}

void BarcodePanel::showValues()
{
    const std::optional<BarcodeObject> c = code();
    if (!c)
        return;
    // The rollback restores the previous value rather than false. The nested guards in
    // showOptions() and showData() therefore leave m_showing set until this method ends.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const int kind = c->textKind();
    if (kind >= TextPlain && kind <= TextTemplate) {
        const QSignalBlocker block(m_kindGroup);
        m_kinds[kind]->setChecked(true);
    }
    // The list comes before the text, so whatever filling leaves in the edit field, the element's
    // own caption is what ends up shown.
    textkinds::fillCaptionList(*m_data, document(), kind == TextDatabase);
    showData(c->Caption);
    // A number the list does not know (from a newer file) shows no entry.
    m_symbology->setCurrentIndex(m_symbology->findData(int(c->Symbology)));
    showOptions(c->Symbology, c->Option);
    m_showText->setChecked(c->ShowText);
    shared().x().setValue(c->Left);
    shared().y().setValue(c->Top);
    m_width->setValue(c->Width);
    m_height->setValue(c->Height);
    enableKinds();
}

void BarcodePanel::showOptions(int symbology, int option)
{
    const QString caption = BarcodeEncoder::optionMeaning(symbology);
    const QList<Choice> choices = optionChoices(symbology);
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QSignalBlocker block(m_option);
    m_option->clear();
    for (const Choice &c : choices)
        m_option->addItem(c.name, c.value);
    // Looked up by value, not by row. A stored option outside the list, such as 7 for Han Xin with
    // its 0 to 4, gives -1 and an empty selection; the document keeps the 7 until the user chooses
    // another.
    m_option->setCurrentIndex(m_option->findData(option));
    m_optionCaption->setText(caption);
    m_option->setAccessibleName(caption);
    const bool has = !choices.isEmpty();
    m_optionCaption->setVisible(has);
    m_option->setVisible(has);
}

void BarcodePanel::showData(const QString &data)
{
    // Setting an equal text again would move the cursor to the end while the user is typing.
    if (m_data->currentText() == data)
        return;
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QSignalBlocker block(m_data);
    m_data->setEditText(data);
}

void BarcodePanel::enableKinds()
{
    m_kinds[TextDatabase]->setEnabled(document().LinkComplete);
}

void BarcodePanel::reportProblem()
{
    // The reason for the view's red cross.
    const std::optional<BarcodeObject> c = code();
    // Without a selected barcode an empty text is sent, so no message about an earlier one
    // remains.
    context().ShowStatusMessage(c ? codeProblemAsShown(*c) : QString());
}

// ---------------------------------------------------------------------------
// Changes

void BarcodePanel::positionXChanged(int value)
{
    change(QStringLiteral("Position"), [value](BarcodeObject &c) { c.Left = float(value); }, QStringLiteral("sliObjX"));
}

void BarcodePanel::positionYChanged(int value)
{
    change(QStringLiteral("Position"), [value](BarcodeObject &c) { c.Top = float(value); }, QStringLiteral("sliObjY"));
}

void BarcodePanel::chooseSymbology(int symbology)
{
    const std::optional<BarcodeObject> c = code();
    // Picking the entry already in force must not reset the option.
    if (!c || c->Symbology == symbology)
        return;
    // The option means something else for the next symbology: back to its default.
    change(QStringLiteral("Code-Typ"), [symbology](BarcodeObject &x) {
        x.Symbology = std::int16_t(symbology);
        // A QR code with option 4 means "H (30 %)"; carried over to Aztec, the same 4 would mean
        // "50 %".
        x.Option = 0;
    });
    showValues();
}

// Called for a click and also by fill(), so it sets the button itself instead of relying on the
// click. The caption is first adapted to the new kind in the document, then the list is refilled,
// and last the adapted caption is shown.
void BarcodePanel::chooseDataKind(int kind)
{
    if (!code() || kind < TextPlain || kind > TextTemplate)
        return;
    change(QStringLiteral("Daten-Art"), [kind](BarcodeObject &c) {
        // The kind is stored as text with a leading blank, for example " 2" for kind 2.
        c.Kind = QStringLiteral(" %1").arg(kind);
        c.Caption = textkinds::captionForKind(kind, c.Caption);
    });
    {
        const QSignalBlocker block(m_kindGroup);
        m_kinds[kind]->setChecked(true);
    }
    {
        // Without the guard, a text change caused by refilling the list would reach dataEdited()
        // and overwrite the caption just set.
        const QScopedValueRollback<bool> showing(m_showing, true);
        textkinds::fillCaptionList(*m_data, document(), kind == TextDatabase);
    }
    // Read afresh, because change() has just replaced the caption.
    showData(code()->Caption);
}

void BarcodePanel::dataEdited(const QString &data)
{
    const std::optional<BarcodeObject> c = code();
    if (!c || c->Caption == data)
        return;
    // The control name lets letters typed in a row join into one undo step, until eventFilter()
    // breaks the merge when the focus leaves.
    change(QStringLiteral("Daten"), [&data](BarcodeObject &x) { x.Caption = data; }, QStringLiteral("cmbObjCodeText"));
}

void BarcodePanel::setShowText(bool on)
{
    change(QStringLiteral("Klartext"), [on](BarcodeObject &c) { c.ShowText = on; });
}

void BarcodePanel::chooseOption(int option)
{
    change(QStringLiteral("Code-Option"), [option](BarcodeObject &c) { c.Option = std::int16_t(option); });
}

void BarcodePanel::colorButtonClicked()
{
    const std::optional<BarcodeObject> c = code();
    if (!c)
        return;
    // The element is read before the colour is picked, and change() checks the selection again
    // afterwards, so a barcode gone by then leads to no edit.
    const OleColor color = pickColor(c->ForeColor);
    change(QStringLiteral("Farbe"), [color](BarcodeObject &x) { x.ForeColor = color; });
}

bool BarcodePanel::eventFilter(QObject *watched, QEvent *e)
{
    const bool dataBox = watched == m_data || watched == m_data->lineEdit();
    if (dataBox && e->type() == QEvent::FocusOut)
        context().history().breakMerge(); // the next burst of typing is a step of its own
    // With database data the caption comes from the list of fields. Keys that would edit the text
    // are answered with a message and swallowed by returning true; other keys pass on to the base
    // class.
    if (dataBox && e->type() == QEvent::KeyPress && m_kindGroup->checkedId() == TextDatabase
        && textkinds::editsText(static_cast<QKeyEvent *>(e))) {
        textkinds::refuseTypedField(context().prompts());
        return true;
    }
    return ObjectPanel::eventFilter(watched, e);
}
