// SPDX-License-Identifier: GPL-2.0-or-later
#include "textpanel.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "editstate.h"
#include "formaticons.h"
#include "labelrender.h"
#include "numberform.h"
#include "pickers.h"
#include "sharedcontrols.h"
#include "textkinds.h"
#include "units.h"
#include "userprompts.h"
#include "valueslider.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using formaticons::alignIcon;
using formaticons::letterIcon;

// Connects the controls of the panel with the current text object in both directions. User actions
// change the document inside edit(), while fill() and refresh() copy the object into the controls
// with m_showing set, so that the handlers do not write it back. The font takes a detour through
// m_font: showValues() loads it from the text, the style, size and font handlers alter it, and
// applyFont() writes it to the current text and the marked ones. m_font must therefore belong to
// the current text before a font change is applied.
const QStringList &TextPanel::kindCaptions() { return textkinds::captions(); }

// Accepts 1 to 1999 points. Zero is what an unreadable size is turned into, so it has to fail here
// for applyFont to leave the stored size alone.
bool TextPanel::acceptsFontSize(int points) { return points > 0 && points < 2000; }

TextPanel::TextPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindText, QStringLiteral("Text"), ctx, shared, parent)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto *captionLabel = new QLabel(QStringLiteral("Text"), this);
    captionLabel->setObjectName(QStringLiteral("lblObjTextText"));
    m_caption = textkinds::makeDataBox(this, QStringLiteral("cmbObjTextText"), QStringLiteral("Text"));
    captionLabel->setBuddy(m_caption);
    // editTextChanged also fires when code sets the text, so the handler must look at m_showing to
    // tell typing from showing.
    connect(m_caption, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            captionEdited(t);
    });
    // The filter sits on the box and on its line edit, because the line edit of an editable box is
    // where typed keys and focus changes arrive.
    m_caption->installEventFilter(this);
    m_caption->lineEdit()->installEventFilter(this);

    auto *sizeLabel = new QLabel(QStringLiteral("Größe"), this);
    sizeLabel->setObjectName(QStringLiteral("lblObjTextSize"));
    m_size = formaticons::fontSizeBox(this, QStringLiteral("cmbObjTextSize"));
    sizeLabel->setBuddy(m_size);
    connect(m_size, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            sizeEdited(t);
    });
    m_size->installEventFilter(this);
    m_size->lineEdit()->installEventFilter(this);

    auto *fontLabel = new QLabel(QStringLiteral("Schriftarten im Label"), this);
    fontLabel->setObjectName(QStringLiteral("lblObjTextFont"));
    m_fonts = new QComboBox(this);
    m_fonts->setObjectName(QStringLiteral("cmbObjTextFont"));
    m_fonts->setAccessibleName(QStringLiteral("Schriftarten im Label"));
    m_fonts->setMinimumContentsLength(8);
    m_fonts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontLabel->setBuddy(m_fonts);
    // textActivated comes from a choice by the user, not from setCurrentIndex, so refilling the
    // list in showFont applies no font.
    connect(m_fonts, &QComboBox::textActivated, this, [this](const QString &name) {
        if (!m_showing)
            fontChosen(name);
    });
    m_fonts->installEventFilter(this);

    // All six buttons stay in sight; the combo boxes give way instead.
    m_toolbar = formaticons::formatToolbar(this, QStringLiteral("ToolbarText"), QStringLiteral("Textformat"));
    const auto addButton = [this](const char *key, const char *tip, const QIcon &icon) {
        return formaticons::addFormatButton(m_toolbar, key, tip, icon);
    };
    m_bold = addButton("Bold", "fett", letterIcon(QStringLiteral("F"), true, false, false));
    m_italic = addButton("Italic", "kursiv", letterIcon(QStringLiteral("K"), false, true, false));
    m_underline = addButton("Underline", "unterstrichen", letterIcon(QStringLiteral("U"), false, false, true));
    m_toolbar->addSeparator();
    m_left = addButton("Left", "links ausgerichtet", alignIcon(Qt::AlignLeft));
    m_center = addButton("Center", "zentriert", alignIcon(Qt::AlignHCenter));
    m_right = addButton("Right", "rechts ausgerichtet", alignIcon(Qt::AlignRight));
    auto *alignment = new QActionGroup(this);
    alignment->setExclusive(true);
    for (QAction *a : {m_left, m_center, m_right})
        alignment->addAction(a);
    // triggered is not emitted by setChecked, so showStyleButtons and showAlignment can set the
    // buttons without causing an edit. A handler bound to toggled would write back whatever is
    // shown.
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        m_font.bold = on;
        applyFont(m_font, QStringLiteral("fett"));
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        m_font.italic = on;
        applyFont(m_font, QStringLiteral("kursiv"));
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        m_font.underline = on;
        applyFont(m_font, QStringLiteral("unterstrichen"));
    });
    // The stored numbers do not follow the order of the buttons: 0 is left, 1 is right and 2 is
    // centred. showAlignment uses the same mapping.
    connect(m_left, &QAction::triggered, this, [this] { setAlignment(0); });
    connect(m_center, &QAction::triggered, this, [this] { setAlignment(2); });
    connect(m_right, &QAction::triggered, this, [this] { setAlignment(1); });

    grid->addWidget(captionLabel, 0, 0);
    grid->addWidget(m_caption, 0, 1, 1, 3);
    grid->addWidget(sizeLabel, 1, 0);
    grid->addWidget(m_size, 1, 1);
    grid->addWidget(fontLabel, 1, 2);
    grid->addWidget(m_fonts, 1, 3);
    grid->addWidget(m_toolbar, 2, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    contentLayout()->addLayout(grid, 1);

    const textkinds::KindOptions kinds = textkinds::makeKindOptions(
        this, QStringLiteral("Text-Art ->"), QStringLiteral("lblObjTextArt"), QStringLiteral("optObjTextArt"));
    m_kindGroup = kinds.group;
    std::copy_n(kinds.buttons, std::size(m_kinds), m_kinds);
    // idClicked reports clicks only, so checking a button from code does not run the kind's rule a
    // second time.
    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this](int n) {
        if (!m_showing)
            chooseTextKind(n);
    });
    contentLayout()->addLayout(kinds.layout);
}

// Hands out a copy, which does not follow later edits; after a change text() has to be called
// again to see the new values. The result is empty when the current element is no text or its
// index is below 1 or not in the document.
std::optional<TextObject> TextPanel::text() const
{
    const ElementRef ref = current();
    if (ref.kind != KindText || ref.index < 1 || !document().lbl_Text.contains(ref.index))
        return std::nullopt;
    return document().lbl_Text.value(ref.index);
}

// ---------------------------------------------------------------------------
// Filling and showing

void TextPanel::fill()
{
    const std::optional<TextObject> t = text();
    if (!t)
        return;
    // The kind's edit-time rule runs as if the user had chosen it; a database
    // field without a complete link becomes a plain text.
    int kind = t->textKind();
    // An unknown kind counts as plain text, which also keeps the number within the range
    // chooseTextKind accepts.
    if (kind < TextPlain || kind > TextDatabase)
        kind = TextPlain;
    // This writes to the document, so merely filling the panel can change a caption: a running
    // number is reduced to its leading number and a print date becomes today's.
    chooseTextKind(kind);
    // The second choice changes the kind only; plain text has no caption rule, so the field's
    // caption stays as it is.
    if (kind == TextDatabase && !document().LinkComplete)
        chooseTextKind(TextPlain);
    // Loads m_font from this text and so must run before ApplyPanelFont. In the other order the
    // font of the text shown before would be written into this one.
    showValues();
    shared().x().run();
    shared().y().run();
    // The state just read goes back out: the size in whole points, and the
    // marked texts take this text's font and colour.
    ApplyPanelFont();
    // With marked texts the caption box is disabled and can take no focus.
    if (!context().editState().hasMarks())
        m_caption->setFocus(Qt::OtherFocusReason);
}

void TextPanel::refresh()
{
    if (text())
        showValues();
}

void TextPanel::showValues()
{
    const std::optional<TextObject> t = text();
    if (!t)
        return;
    // The rollback restores the earlier value rather than false. The helpers called below set the
    // flag too, and it stays true until this outer scope ends.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const int kind = t->textKind();
    if (kind >= TextPlain && kind <= TextDatabase) {
        const QSignalBlocker block(m_kindGroup);
        m_kinds[kind]->setChecked(true);
    }
    fillCaptionList(kind == TextDatabase);
    shared().x().setValue(t->AnchorX);
    shared().y().setValue(t->Top);
    showCaption(t->Caption);
    // showFont and showStyleButtons display m_font and not the text, so it has to be read first.
    readPanelFont();
    showFont();
    showStyleButtons();
    showAlignment(t->Alignment);
    enableSingleTextControls();
}

void TextPanel::readPanelFont()
{
    const std::optional<TextObject> t = text();
    if (!t)
        return;
    m_font.name = t->FontName;
    // A size that does not fit becomes 0. applyFont skips that value, so the text keeps its own
    // size.
    m_font.size = numberform::toInt16(t->FontSize).value_or(0);
    m_font.bold = t->FontBold;
    m_font.italic = t->FontItalic;
    m_font.underline = t->FontUnderline;
    m_font.strikethru = t->FontStrikethru;
    m_font.color = t->ForeColor;
}

QStringList TextPanel::labelFonts() const { return formaticons::labelFonts(document()); }

void TextPanel::showFont()
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    QStringList names = labelFonts();
    // A font just taken from the font dialog is offered too.
    if (!m_font.name.isEmpty() && !names.contains(m_font.name)) {
        names.append(m_font.name);
        formaticons::sortNames(names);
    }
    {
        const QSignalBlocker block(m_fonts);
        m_fonts->clear();
        m_fonts->addItems(names);
        // indexOf gives -1 for an empty font name that is not in the list, which leaves the box
        // without a selection.
        m_fonts->setCurrentIndex(names.indexOf(m_font.name));
    }
    const QSignalBlocker block(m_size);
    m_size->setEditText(QString::number(m_font.size));
}

void TextPanel::showStyleButtons()
{
    m_bold->setChecked(m_font.bold);
    m_italic->setChecked(m_font.italic);
    m_underline->setChecked(m_font.underline);
}

void TextPanel::showAlignment(int alignment)
{
    // Any value other than 1 or 2 is shown as left.
    QAction *a = alignment == 1 ? m_right : alignment == 2 ? m_center : m_left;
    a->setChecked(true);
}

void TextPanel::showCaption(const QString &caption)
{
    if (m_caption->currentText() == caption)
        return;
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QSignalBlocker block(m_caption);
    m_caption->setEditText(caption);
}

void TextPanel::fillCaptionList(bool fieldNames)
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    textkinds::fillCaptionList(*m_caption, document(), fieldNames);
}

void TextPanel::enableSingleTextControls()
{
    // Marked texts share font and colour; caption, kind, position and
    // alignment are one text's own.
    const bool single = !context().editState().hasMarks();
    // The database option needs a complete link as well. With marked texts all five are off; with
    // a single text and no link the first four stay on.
    for (int n = 0; n < 5; ++n)
        m_kinds[n]->setEnabled(single && (n != TextDatabase || document().LinkComplete));
    for (QAction *a : {m_left, m_center, m_right})
        a->setEnabled(single);
    shared().x().slider()->setEnabled(single);
    shared().y().slider()->setEnabled(single);
    m_caption->setEnabled(single);
}

// ---------------------------------------------------------------------------
// Changes

void TextPanel::positionXChanged(int value)
{
    if (!text())
        return;
    const int i = textIndex();
    // The anchor value alone does not place the text, so ApplyAnchor follows within the same edit.
    // The control's name lets successive slider changes merge into one step of the history.
    edit(QStringLiteral("Position"), [&] {
        document().modify<TextObject>(i, [&](TextObject &t) { t.AnchorX = float(value); });
        document().ApplyAnchor(i);
    }, QStringLiteral("sliObjX"));
    updateMark();
}

void TextPanel::positionYChanged(int value)
{
    if (!text())
        return;
    const int i = textIndex();
    edit(QStringLiteral("Position"), [&] {
        // The vertical position has no anchor and is written directly.
        document().modify<TextObject>(i, [&](TextObject &t) { t.Top = float(value); });
    }, QStringLiteral("sliObjY"));
    updateMark();
}

void TextPanel::chooseTextKind(int kind)
{
    if (!text() || kind < TextPlain || kind > TextDatabase)
        return;
    const int i = textIndex();
    edit(QStringLiteral("Text-Art"), [&] {
        document().modify<TextObject>(i, [&](TextObject &t) {
            // The kind is stored as text with a leading blank, so kind 2 becomes " 2". The caption
            // changes in the same edit, so that both are undone together.
            t.Kind = QStringLiteral(" %1").arg(kind);
            t.Caption = textkinds::captionForKind(kind, t.Caption);
        });
    });
    {
        // fill() also comes here without a click, so the button has to be checked by code.
        const QSignalBlocker block(m_kindGroup);
        m_kinds[kind]->setChecked(true);
    }
    fillCaptionList(kind == TextDatabase);
    // Read again from the document, because the kind's rule may have replaced the caption. The
    // option and the list must already match the kind, as the key filter goes by the checked
    // option.
    showCaption(text()->Caption);
    updateMark();
}

void TextPanel::captionEdited(const QString &caption)
{
    // A caption equal to the stored one makes no edit, so no empty step enters the history.
    if (!text() || text()->Caption == caption)
        return;
    const int i = textIndex();
    // The text sizes itself to the caption; it is placed from its anchor only
    // when the anchor is next applied.
    edit(QStringLiteral("Text"), [&] { document().modify<TextObject>(i, [&](TextObject &t) { t.Caption = caption; }); },
         QStringLiteral("cmbObjTextText"));
    updateMark();
}

// Runs on each change while typing: entering 12 into an empty field applies size 1 first and then
// 12, merged under the control's name. An emptied field gives 0, which leaves the stored size but
// still writes the other font values.
void TextPanel::sizeEdited(const QString &sizeText)
{
    // The leading number, in whole points; what is no size is skipped by ApplyPanelFont.
    m_font.size = numberform::toInt16(numberform::leadingDecimal(sizeText)).value_or(0);
    applyFont(m_font, QStringLiteral("Schriftgröße"), QStringLiteral("cmbObjTextSize"));
}

void TextPanel::fontChosen(const QString &name)
{
    m_font.name = name;
    applyFont(m_font, QStringLiteral("Schriftart"));
}

void TextPanel::setAlignment(int alignment)
{
    if (!text())
        return;
    const int i = textIndex();
    // The anchor stays; the text moves around it.
    const int anchor = shared().x().value();
    // Alignment and anchor are both set before ApplyAnchor, which needs the new pair to place the
    // text. The anchor is taken from the slider, so it is a whole number afterwards.
    edit(QStringLiteral("Ausrichtung"), [&] {
        document().modify<TextObject>(i, [&](TextObject &t) {
            t.Alignment = std::int16_t(alignment);
            t.AnchorX = float(anchor);
        });
        document().ApplyAnchor(i);
    });
    showAlignment(alignment);
    updateMark();
}

void TextPanel::ApplyPanelFont() { applyFont(m_font, QStringLiteral("Schrift")); }

// Writes the whole font, not just the part that changed. Making one of several marked texts bold
// therefore also gives the others this text's name, size, styles and colour.
void TextPanel::applyFont(const PanelFont &f, const QString &what, const QString &mergeControl)
{
    if (!text())
        return;
    const int i = textIndex();
    auto put = [&f](TextObject &t) {
        // An empty name or a refused size leaves each text its own value. With size 0 and bold on,
        // for instance, bold is written and the old size remains.
        if (!f.name.isEmpty())
            t.FontName = f.name;
        t.FontBold = f.bold;
        t.FontItalic = f.italic;
        if (acceptsFontSize(f.size))
            t.FontSize = f.size;
        t.FontStrikethru = f.strikethru;
        t.FontUnderline = f.underline;
        t.ForeColor = f.color;
    };
    // All texts change within one edit and so form one step. The current text may be among the
    // marked ones and is skipped in the loop, having been changed already.
    edit(what, [&] {
        document().modify<TextObject>(i, put);
        for (int m : context().editState().markedTexts())
            if (m != i)
                document().modify<TextObject>(m, put);
    }, mergeControl);
    updateMark();
}

void TextPanel::fileButtonClicked()
{
    if (!text())
        return;
    QFont initial(m_font.name);
    // Without an accepted size the dialog starts from the default size of QFont, as setPointSize
    // takes only values above zero.
    if (acceptsFontSize(m_font.size))
        initial.setPointSize(m_font.size);
    initial.setBold(m_font.bold);
    initial.setItalic(m_font.italic);
    initial.setUnderline(m_font.underline);
    initial.setStrikeOut(m_font.strikethru);
    const std::optional<QFont> chosen =
        context().pickers().chooseFont(initial, QStringLiteral("Schriftart wählen"), true);
    // A cancelled dialog leaves both m_font and the document untouched.
    if (!chosen)
        return;
    // Starts from the present values, since a QFont carries no text colour and applyFont would
    // otherwise write a wrong one.
    PanelFont f = m_font;
    if (!chosen->family().isEmpty())
        f.name = chosen->family();
    // pointSizeF is -1 for a font measured in pixels; the earlier size is kept then.
    if (chosen->pointSizeF() > 0)
        f.size = numberform::toInt16(chosen->pointSizeF()).value_or(0);
    f.bold = chosen->bold();
    f.italic = chosen->italic();
    f.underline = chosen->underline();
    f.strikethru = chosen->strikeOut();
    m_font = f;
    showFont();
    showStyleButtons();
    applyFont(m_font, QStringLiteral("Schriftart"));
}

// Writes the colour alone, so marked texts keep their own font names, sizes and styles, unlike
// with applyFont. m_font takes the colour too, or the next font change would bring the old one
// back.
void TextPanel::colorButtonClicked()
{
    if (!text())
        return;
    const OleColor c = pickColor(m_font.color);
    m_font.color = c;
    const int i = textIndex();
    edit(QStringLiteral("Textfarbe"), [&] {
        document().modify<TextObject>(i, [c](TextObject &t) { t.ForeColor = c; });
        for (int m : context().editState().markedTexts())
            if (m != i)
                document().modify<TextObject>(m, [c](TextObject &t) { t.ForeColor = c; });
    });
}

// Returning true swallows the event, and this happens only to key presses. A loss of focus is
// noted and still passed on, so the controls react to it as usual.
bool TextPanel::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::FocusOut && (watched == m_caption || watched == m_size || watched == m_caption->lineEdit()
                                       || watched == m_size->lineEdit()))
        context().history().breakMerge(); // the next burst of typing is a step of its own
    if (type != QEvent::KeyPress)
        return ObjectPanel::eventFilter(watched, e);
    const auto *k = static_cast<QKeyEvent *>(e);
    // Goes by the checked option, not by the document. Arrow keys are no edit and pass through, so
    // an entry can still be chosen from the keyboard.
    if ((watched == m_caption || watched == m_caption->lineEdit()) && m_kindGroup->checkedId() == TextDatabase
        && textkinds::editsText(k)) {
        textkinds::refuseTypedField(context().prompts());
        return true;
    }
    // The font list is chosen from, never searched by typing.
    if (watched == m_fonts && !k->text().isEmpty() && k->text().at(0).isPrint())
        return true;
    // Keys without printable text, such as Up and Down, reach the font list this way.
    return ObjectPanel::eventFilter(watched, e);
}
