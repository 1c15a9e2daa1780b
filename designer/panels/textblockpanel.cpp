// SPDX-License-Identifier: GPL-2.0-or-later
#include "textblockpanel.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "formaticons.h"
#include "numberform.h"
#include "pickers.h"
#include "placeholders.h"
#include "sharedcontrols.h"
#include "sliderranges.h"
#include "valueslider.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The edit's text as the block's lines: at most as many and as long as a block holds.
QStringList linesOf(const QString &text)
{
    // Splitting gives at least one part even for an empty text, which is why a single empty line
    // is looked for at the end.
    QStringList lines = text.split(u'\n');
    if (lines.size() > kMaxBlockLines)
        lines.resize(kMaxBlockLines);
    for (QString &l : lines) {
        // Carriage returns go before the cut, so they do not use up any of the permitted length.
        l.remove(u'\r');
        l.truncate(kMaxBlockLineLength);
    }
    // No lines at all is an empty edit, not one empty line.
    if (lines.size() == 1 && lines.front().isEmpty())
        lines.clear();
    return lines;
}

QLabel *caption(const QString &text, const QString &name, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // The buddy also tells assistive tools which control the caption names.
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Each pair holds the name shown in the menu and the text that is inserted. The list is built on
// the first call and lives until the program ends, so the returned reference stays valid.
const QList<std::pair<QString, QString>> &TextBlockPanel::specialPlaceholders()
{
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("laufende Nummer"), QStringLiteral("{#}")},
        {QStringLiteral("laufende Nummer, vierstellig"), QStringLiteral("{#0000}")},
        {QStringLiteral("Druck-Datum"), QStringLiteral("{!Datum}")},
        {QStringLiteral("Druck-Datum + 30 Tage"), QStringLiteral("{!Datum+30}")},
        {QStringLiteral("beim Druck abfragen"), QStringLiteral("{?Frage}")},
        {QStringLiteral("geschweifte Klammer auf"), QStringLiteral("{{")},
        {QStringLiteral("geschweifte Klammer zu"), QStringLiteral("}}")},
    };
    return list;
}

// Builds the controls and connects them. A user's change goes through change() into the document,
// and showValues brings the block's values back into the controls. Signals such as textChanged and
// valueChanged also fire when the program sets a value, so their handlers do nothing while
// m_showing is set; without that, merely showing a block would edit it.
TextBlockPanel::TextBlockPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindBlock, QStringLiteral("Textblock"), ctx, shared, parent)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    m_lines = new QPlainTextEdit(this);
    m_lines->setObjectName(QStringLiteral("txtObjBlockText"));
    m_lines->setAccessibleName(QStringLiteral("Zeilen"));
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_lines->setTabChangesFocus(true);
    m_lines->setMinimumWidth(180);
    // The filter sees the focus leave, which ends a run of merged typing.
    m_lines->installEventFilter(this);
    connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            linesEdited(m_lines->toPlainText());
    });

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lstObjBlockFields"));
    m_fields->setAccessibleName(QStringLiteral("Felder"));
    m_fields->setToolTip(QStringLiteral("Doppelklick fügt das Feld an der Schreibmarke ein"));
    m_fields->setMaximumWidth(140);
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertField(item->text()); });

    m_special = new QToolButton(this);
    m_special->setObjectName(QStringLiteral("cmdObjBlockSpecial"));
    m_special->setText(QStringLiteral("Platzhalter"));
    m_special->setAccessibleName(QStringLiteral("Platzhalter"));
    m_special->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_special);
    for (const auto &[name, text] : specialPlaceholders()) {
        QAction *a = menu->addAction(QStringLiteral("%1   %2").arg(name, text));
        // The lambda gets its own copy of the text to insert.
        connect(a, &QAction::triggered, this, [this, text = text] { insertAtCursor(text); });
    }
    m_special->setMenu(menu);

    grid->addWidget(caption(QStringLiteral("Zeilen"), QStringLiteral("lblObjBlockText"), m_lines, this), 0, 0);
    grid->addWidget(m_lines, 1, 0, 4, 1);
    grid->addWidget(caption(QStringLiteral("Felder"), QStringLiteral("lblObjBlockFields"), m_fields, this), 0, 1);
    grid->addWidget(m_fields, 1, 1, 3, 1);
    grid->addWidget(m_special, 4, 1);

    // Font: size, name, style and both alignments.
    m_size = formaticons::fontSizeBox(this, QStringLiteral("cmbObjBlockSize"));
    // This signal comes for a typed size as well as for one picked from the list, so a single
    // handler covers both.
    connect(m_size, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            sizeEdited(t);
    });
    m_size->lineEdit()->installEventFilter(this);
    m_fonts = new QComboBox(this);
    m_fonts->setObjectName(QStringLiteral("cmbObjBlockFont"));
    m_fonts->setAccessibleName(QStringLiteral("Schriftarten im Label"));
    m_fonts->setMinimumContentsLength(8);
    m_fonts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_fonts, &QComboBox::textActivated, this, [this](const QString &name) {
        if (!m_showing)
            fontChosen(name);
    });

    m_toolbar = formaticons::formatToolbar(this, QStringLiteral("ToolbarBlock"), QStringLiteral("Textblockformat"));
    const auto addButton = [this](const char *key, const char *tip, const QIcon &icon) {
        return formaticons::addFormatButton(m_toolbar, key, tip, icon);
    };
    using namespace formaticons;
    m_bold = addButton("BlockBold", "fett", letterIcon(QStringLiteral("F"), true, false, false));
    m_italic = addButton("BlockItalic", "kursiv", letterIcon(QStringLiteral("K"), false, true, false));
    m_underline = addButton("BlockUnderline", "unterstrichen", letterIcon(QStringLiteral("U"), false, false, true));
    m_toolbar->addSeparator();
    m_left = addButton("BlockLeft", "links ausgerichtet", alignIcon(Qt::AlignLeft));
    m_center = addButton("BlockCenter", "zentriert", alignIcon(Qt::AlignHCenter));
    m_right = addButton("BlockRight", "rechts ausgerichtet", alignIcon(Qt::AlignRight));
    m_toolbar->addSeparator();
    m_top = addButton("BlockTop", "oben", verticalAlignIcon(Qt::AlignTop));
    m_middle = addButton("BlockMiddle", "mittig", verticalAlignIcon(Qt::AlignVCenter));
    m_bottom = addButton("BlockBottom", "unten", verticalAlignIcon(Qt::AlignBottom));
    // The horizontal and the vertical buttons form separate exclusive groups, so one of each stays
    // pressed. showValues relies on this: it checks one button and the group releases the others.
    for (const auto &group : {std::initializer_list<QAction *>{m_left, m_center, m_right},
                              std::initializer_list<QAction *>{m_top, m_middle, m_bottom}}) {
        auto *g = new QActionGroup(this);
        g->setExclusive(true);
        for (QAction *a : group)
            g->addAction(a);
    }
    // triggered comes from a user's click and not from setChecked, so these buttons need no test
    // of m_showing.
    connect(m_bold, &QAction::triggered, this,
            [this](bool on) { change(QStringLiteral("fett"), [on](TextBlockObject &b) { b.FontBold = on; }); });
    connect(m_italic, &QAction::triggered, this,
            [this](bool on) { change(QStringLiteral("kursiv"), [on](TextBlockObject &b) { b.FontItalic = on; }); });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        change(QStringLiteral("unterstrichen"), [on](TextBlockObject &b) { b.FontUnderline = on; });
    });
    // The stored codes do not follow the order of the buttons: horizontally 0 is left, 1 is right
    // and 2 is centred, while vertically 0 is top, 1 is middle and 2 is bottom. showValues reads
    // the same codes and shows any other value as left or top.
    connect(m_left, &QAction::triggered, this, [this] { setAlignment(0); });
    connect(m_center, &QAction::triggered, this, [this] { setAlignment(2); });
    connect(m_right, &QAction::triggered, this, [this] { setAlignment(1); });
    connect(m_top, &QAction::triggered, this, [this] { setVerticalAlignment(0); });
    connect(m_middle, &QAction::triggered, this, [this] { setVerticalAlignment(1); });
    connect(m_bottom, &QAction::triggered, this, [this] { setVerticalAlignment(2); });

    grid->addWidget(caption(QStringLiteral("Größe"), QStringLiteral("lblObjBlockSize"), m_size, this), 0, 2);
    grid->addWidget(m_size, 0, 3);
    grid->addWidget(caption(QStringLiteral("Schriftart"), QStringLiteral("lblObjBlockFont"), m_fonts, this), 0, 4);
    grid->addWidget(m_fonts, 0, 5);
    grid->addWidget(m_toolbar, 1, 2, 1, 4);

    // Fitting: wrap, shrink down to a size, line spacing, first number.
    m_wrap = new QCheckBox(QStringLiteral("Umbrechen"), this);
    m_wrap->setObjectName(QStringLiteral("chkObjBlockWrap"));
    m_wrap->setAccessibleName(QStringLiteral("Umbrechen"));
    // clicked, unlike toggled, is not emitted by setChecked, so filling the panel does not come
    // back as an edit.
    connect(m_wrap, &QCheckBox::clicked, this,
            [this](bool on) { change(QStringLiteral("Umbrechen"), [on](TextBlockObject &b) { b.Wrap = on; }); });
    m_shrink = new QCheckBox(QStringLiteral("Verkleinern bis"), this);
    m_shrink->setObjectName(QStringLiteral("chkObjBlockShrink"));
    m_shrink->setAccessibleName(QStringLiteral("Verkleinern bis"));
    // m_minSize is created only after this connection, but the lambda reads the member when the
    // box is clicked, and by then it is set.
    connect(m_shrink, &QCheckBox::clicked, this, [this](bool on) {
        change(QStringLiteral("Verkleinern"), [on](TextBlockObject &b) { b.Shrink = on; });
        m_minSize->setEnabled(on);
    });
    m_minSize = new QDoubleSpinBox(this);
    m_minSize->setObjectName(QStringLiteral("txtObjBlockMinSize"));
    m_minSize->setAccessibleName(QStringLiteral("Mindestgröße"));
    m_minSize->setRange(1, 1999);
    m_minSize->setDecimals(1);
    m_minSize->setSingleStep(0.5);
    m_minSize->setSuffix(QStringLiteral(" pt"));
    // Successive steps of the box share one control name, so they merge into one undo step instead
    // of leaving one for each half point.
    connect(m_minSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_showing)
            change(QStringLiteral("Mindestgröße"), [v](TextBlockObject &b) { b.MinSize = float(v); },
                   QStringLiteral("txtObjBlockMinSize"));
    });
    m_spacing = new QDoubleSpinBox(this);
    m_spacing->setObjectName(QStringLiteral("txtObjBlockSpacing"));
    m_spacing->setAccessibleName(QStringLiteral("Zeilenabstand"));
    m_spacing->setRange(0.5, 5);
    m_spacing->setDecimals(2);
    m_spacing->setSingleStep(0.1);
    connect(m_spacing, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_showing)
            change(QStringLiteral("Zeilenabstand"), [v](TextBlockObject &b) { b.LineSpacing = float(v); },
                   QStringLiteral("txtObjBlockSpacing"));
    });
    m_start = new QSpinBox(this);
    m_start->setObjectName(QStringLiteral("txtObjBlockStart"));
    m_start->setAccessibleName(QStringLiteral("erste Nummer"));
    // The number is stored as a float, which holds whole numbers exactly up to 16777216, so every
    // value in this range survives the conversion.
    m_start->setRange(-9999999, 9999999);
    connect(m_start, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_showing)
            change(QStringLiteral("erste Nummer"), [v](TextBlockObject &b) { b.StartNumber = float(v); },
                   QStringLiteral("txtObjBlockStart"));
    });
    grid->addWidget(m_wrap, 2, 2, 1, 2);
    grid->addWidget(m_shrink, 3, 2, 1, 2);
    grid->addWidget(m_minSize, 3, 4);
    grid->addWidget(caption(QStringLiteral("Zeilenabstand"), QStringLiteral("lblObjBlockSpacing"), m_spacing, this),
                    2, 4);
    grid->addWidget(m_spacing, 2, 5);
    grid->addWidget(caption(QStringLiteral("erste Nummer"), QStringLiteral("lblObjBlockStart"), m_start, this), 4,
                    2, 1, 2);
    grid->addWidget(m_start, 4, 4);
    grid->setColumnStretch(0, 1);
    contentLayout()->addLayout(grid, 1);

    auto *sizes = new QGridLayout;
    sizes->setContentsMargins(6, 0, 0, 0);
    const SizeSliders size = addSizeSliders(sizes, QStringLiteral("Block"), ctx.prompts(), this);
    m_width = size.width;
    m_height = size.height;
    // This action serves the user's moves and also the run() calls in fill, which pass the
    // slider's value back into the block.
    m_width->action = [this](int v) {
        change(QStringLiteral("Breite"), [v](TextBlockObject &b) { b.Width = float(v); },
               QStringLiteral("sliObjBlockW"));
    };
    m_height->action = [this](int v) {
        change(QStringLiteral("Höhe"), [v](TextBlockObject &b) { b.Height = float(v); },
               QStringLiteral("sliObjBlockH"));
    };
    // After a slider is let go, the next move no longer merges with the finished one.
    for (ValueSlider *s : {m_width, m_height})
        connect(s, &ValueSlider::settled, this, [this] { context().history().breakMerge(); });
    sizes->setRowStretch(2, 1);
    contentLayout()->addLayout(sizes);
}

// Gives a copy of the current block, so a caller can go on reading the old values after an edit.
// Another kind may use the same index, so a hit in this table counts only if the current element
// is a block too.
std::optional<TextBlockObject> TextBlockPanel::block() const
{
    const ElementRef ref = current();
    const auto &table = document().table<TextBlockObject>();
    const auto it = table.constFind(ref.index);
    if (ref.kind != KindBlock || ref.index < 1 || it == table.constEnd())
        return std::nullopt;
    return *it;
}

// Every edit this panel makes goes through here. Without a current block nothing happens;
// otherwise f runs inside one undo step, and the mark is placed again because position or size may
// have changed. Changes that pass the same control name can merge, so typing, spin boxes and
// sliders give one, while the format buttons leave it empty.
void TextBlockPanel::change(const QString &what, const std::function<void(TextBlockObject &)> &f,
                            const QString &control)
{
    if (!block())
        return;
    edit(what, [&] { document().modify<TextBlockObject>(current().index, f); }, control);
    updateMark();
}

void TextBlockPanel::applySliderRanges(const SliderRanges &r)
{
    // A block needs some room for a line.
    m_width->setRange(1, qMax(1, r.rahmWMax), r.rahmWTick);
    m_height->setRange(1, qMax(1, r.rahmHMax), r.rahmHTick);
}

// ---------------------------------------------------------------------------
// Filling and showing

void TextBlockPanel::fill()
{
    if (!block())
        return;
    // The order matters: run() hands the slider's present value to its action, which writes it
    // into the block. Without showing the values first, the position and size of the previously
    // shown block would land in this one.
    showValues();
    shared().x().run();
    shared().y().run();
    m_width->run();
    m_height->run();
    // ShowObjectPanel clears the status message before the fill, so the message for this block has
    // to be set here.
    reportUnknown();
    // The text edit takes the focus, so the user can type as soon as the block is selected.
    m_lines->setFocus(Qt::OtherFocusReason);
}

void TextBlockPanel::refresh()
{
    if (!block())
        return;
    // No slider action runs and the focus stays where it is: showing a block after an undo must
    // neither edit it nor interrupt the user.
    showValues();
    reportUnknown();
}

void TextBlockPanel::showValues()
{
    const std::optional<TextBlockObject> b = block();
    if (!b)
        return;
    // The rollback puts back the earlier value of m_showing on leaving, whatever it was, so no
    // later change is ignored by mistake.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QString text = b->Lines.join(u'\n');
    // setPlainText would send the cursor back to the start and drop the edit's own undo history,
    // so an unchanged text is left alone.
    if (m_lines->toPlainText() != text) {
        const QSignalBlocker block(m_lines);
        m_lines->setPlainText(text);
    }
    // Fields without a name are left out, since inserting one would give an empty pair of braces.
    QStringList fields;
    for (const QString &f : document().FieldNames)
        if (!f.isEmpty())
            fields.append(f);
    formaticons::sortNames(fields);
    m_fields->clear();
    m_fields->addItems(fields);
    m_fields->setEnabled(document().LinkComplete);
    showFonts(b->FontName);
    {
        const QSignalBlocker block(m_size);
        // The number is written in the user's locale, the same one in which sizeEdited reads it:
        // 9.5 appears as 9,5 under a German locale and is read back as 9.5.
        m_size->setEditText(QLocale().toString(b->FontSize));
    }
    m_bold->setChecked(b->FontBold);
    m_italic->setChecked(b->FontItalic);
    m_underline->setChecked(b->FontUnderline);
    (b->Alignment == 1 ? m_right : b->Alignment == 2 ? m_center : m_left)->setChecked(true);
    (b->VAlign == 1 ? m_middle : b->VAlign == 2 ? m_bottom : m_top)->setChecked(true);
    m_wrap->setChecked(b->Wrap);
    m_shrink->setChecked(b->Shrink);
    // A spin box rounds and limits what it is given: 8.25 has one decimal too many for this one.
    // Because m_showing is set, the block keeps its own value until the user changes the box.
    m_minSize->setValue(b->MinSize);
    m_minSize->setEnabled(b->Shrink);
    m_spacing->setValue(b->LineSpacing);
    // The limit is applied while the number is still a float, since converting one outside the
    // range of int is undefined. The conversion cuts off a fraction, so 3.7 is shown as 3.
    m_start->setValue(int(std::clamp(b->StartNumber, -9999999.f, 9999999.f)));
    shared().x().setValue(b->Left);
    shared().y().setValue(b->Top);
    m_width->setValue(b->Width);
    m_height->setValue(b->Height);
}

// Lists the label's fonts and adds the block's own if it is not among them, because otherwise the
// box could not show it.
void TextBlockPanel::showFonts(const QString &current)
{
    QStringList names = formaticons::labelFonts(document());
    if (!current.isEmpty() && !names.contains(current)) {
        names.append(current);
        formaticons::sortNames(names);
    }
    const QSignalBlocker block(m_fonts);
    m_fonts->clear();
    m_fonts->addItems(names);
    // An empty combo box selects the first item it is given, so the index is always set
    // explicitly; a name that is not in the list gives -1, which shows no font.
    m_fonts->setCurrentIndex(names.indexOf(current));
}

void TextBlockPanel::reportUnknown()
{
    const std::optional<TextBlockObject> b = block();
    const QStringList unknown = b ? placeholders::unknownIn(b->Lines) : QStringList();
    // An empty list clears the message, so the warning disappears as soon as the last unknown
    // placeholder is corrected.
    context().ShowStatusMessage(unknown.isEmpty() ? QString()
                                                  : QStringLiteral("Unbekannte Platzhalter bleiben, wie sie sind: ")
                                                        + unknown.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------
// Changes

void TextBlockPanel::positionXChanged(int value)
{
    // The shared slider's action leads here, during a fill as well as when the user moves it;
    // moves with the same control name merge.
    change(QStringLiteral("Position"), [value](TextBlockObject &b) { b.Left = float(value); },
           QStringLiteral("sliObjX"));
}

// The separate control name keeps vertical moves from merging with horizontal ones.
void TextBlockPanel::positionYChanged(int value)
{
    change(QStringLiteral("Position"), [value](TextBlockObject &b) { b.Top = float(value); },
           QStringLiteral("sliObjY"));
}

// Runs after every change of the text. The lines are cut to what a block can hold and stored if
// they differ from the block's. If joining them again does not give the typed text, something was
// cut, and showValues replaces the text in the edit with what the block really holds. That does
// not lead back here, because showValues blocks the edit's signals.
void TextBlockPanel::linesEdited(const QString &text)
{
    const std::optional<TextBlockObject> b = block();
    if (!b)
        return;
    const QStringList lines = linesOf(text);
    // Typing beyond the limits can leave the stored lines as they were, and then no undo step is
    // made.
    if (lines != b->Lines)
        change(QStringLiteral("Zeilen"), [&lines](TextBlockObject &x) { x.Lines = lines; },
               QStringLiteral("txtObjBlockText"));
    // What a block cannot hold is not shown as if it were kept.
    if (lines.join(u'\n') != text && !(lines.isEmpty() && text.isEmpty()))
        showValues();
    reportUnknown();
}

void TextBlockPanel::insertAtCursor(const QString &text)
{
    if (!block())
        return;
    // Merging is broken before and after, so the insertion is one undo step apart from the typing
    // around it. insertPlainText emits textChanged before it returns, so the change is already
    // recorded when the second break comes.
    context().history().breakMerge();
    m_lines->insertPlainText(text); // the edit tells linesEdited
    m_lines->setFocus(Qt::OtherFocusReason);
    context().history().breakMerge();
}

void TextBlockPanel::insertField(const QString &field)
{
    // A brace in the name would end the placeholder early: it is doubled.
    QString name = field;
    // For a field named Preis{EUR} this gives Preis{{EUR}}, and the inserted text is
    // {Preis{{EUR}}}.
    name.replace(u'{', QStringLiteral("{{")).replace(u'}', QStringLiteral("}}"));
    insertAtCursor(u'{' + name + u'}');
}

void TextBlockPanel::sizeEdited(const QString &text)
{
    // This runs for each typed character. Text that is not a number yet reads as 0 and is ignored,
    // so the block keeps its last usable size; typing 12 sets 1 and then 12, both under the same
    // control name.
    const double v = QLocale().toDouble(text.trimmed());
    // Both limits are excluded. Written as a negated range, the test also turns away a value that
    // is not a number, for which every comparison is false.
    if (!(v > 0 && v < 2000))
        return;
    change(QStringLiteral("Schriftgröße"), [v](TextBlockObject &b) { b.FontSize = float(v); },
           QStringLiteral("cmbObjBlockSize"));
}

void TextBlockPanel::fontChosen(const QString &name)
{
    if (!name.isEmpty())
        change(QStringLiteral("Schriftart"), [&name](TextBlockObject &b) { b.FontName = name; });
}

void TextBlockPanel::setAlignment(int alignment)
{
    change(QStringLiteral("Ausrichtung"), [alignment](TextBlockObject &b) { b.Alignment = std::int16_t(alignment); });
}

void TextBlockPanel::setVerticalAlignment(int alignment)
{
    // The code is stored unchecked, so callers must pass 0, 1 or 2; here 1 means middle, while in
    // setAlignment it means right.
    change(QStringLiteral("Ausrichtung"), [alignment](TextBlockObject &b) { b.VAlign = std::int16_t(alignment); });
}

void TextBlockPanel::fileButtonClicked()
{
    const std::optional<TextBlockObject> b = block();
    if (!b)
        return;
    // The dialog starts from the block's present font, so what the user leaves alone comes back
    // unchanged.
    QFont initial(b->FontName);
    initial.setPointSizeF(b->FontSize);
    initial.setBold(b->FontBold);
    initial.setItalic(b->FontItalic);
    initial.setUnderline(b->FontUnderline);
    const std::optional<QFont> chosen =
        context().pickers().chooseFont(initial, QStringLiteral("Schriftart wählen"), false);
    // A cancelled dialog gives no font, and the block and the undo history stay as they are.
    if (!chosen)
        return;
    const QFont f = *chosen;
    change(QStringLiteral("Schriftart"), [&f](TextBlockObject &x) {
        if (!f.family().isEmpty())
            x.FontName = f.family();
        // A font whose size is set in pixels reports -1 points; the block then keeps its size, as
        // it keeps its font name when the family is empty.
        if (f.pointSizeF() > 0 && f.pointSizeF() < 2000)
            x.FontSize = float(f.pointSizeF());
        x.FontBold = f.bold();
        x.FontItalic = f.italic();
        x.FontUnderline = f.underline();
    });
    // change() writes only to the document, so the size, font and style controls have to be
    // brought up to date here.
    showValues();
}

void TextBlockPanel::colorButtonClicked()
{
    const std::optional<TextBlockObject> b = block();
    if (!b)
        return;
    // A cancelled dialog returns the start colour, so the change then writes the value the block
    // already has.
    const OleColor c = pickColor(b->ForeColor);
    change(QStringLiteral("Textfarbe"), [c](TextBlockObject &x) { x.ForeColor = c; });
}

bool TextBlockPanel::eventFilter(QObject *watched, QEvent *e)
{
    // The next burst of typing is a step of its own.
    if (e->type() == QEvent::FocusOut && (watched == m_lines || watched == m_size->lineEdit()))
        context().history().breakMerge();
    // The filter only watches: the event goes on to the base class, so the controls still handle
    // their loss of focus.
    return ObjectPanel::eventFilter(watched, e);
}
