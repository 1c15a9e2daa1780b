// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text panel borObj(0): caption, text kind, font, size, style, colour and
// alignment of the current text. Font and colour changes go to every marked
// text as well; while texts are marked the controls that only make sense for
// one text are disabled. Position X is the text's anchor, from which the text
// is placed by its alignment.

#include "objectpanel.h"

#include <QStringList>

#include <cstdint>

class QAction;
class QButtonGroup;
class QComboBox;
class QRadioButton;
class QToolBar;

// The font state of the panel, read from the text whose panel was last filled.
struct PanelFont {
    QString name;
    std::int16_t size = 0; // whole points
    bool bold = false, italic = false, underline = false, strikethru = false;
    OleColor color = ColorBlack;
    bool operator==(const PanelFont &) const = default;
};

class TextPanel : public ObjectPanel {
    Q_OBJECT
public:
    TextPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    QString fileButtonTip() const override { return QStringLiteral("Schriftart wählen"); }
    bool fileButtonPicksFont() const override { return true; }
    bool hasColorButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    // Button 1: the font dialog; button 2: the text colour.
    void fileButtonClicked() override;
    void colorButtonClicked() override;

    const PanelFont &panelFont() const { return m_font; }
    // Writes the panel font to the current text and to every marked text; a
    // value a text does not take (an empty name, a size out of range) is skipped.
    void ApplyPanelFont();

    // What the controls do, as when the user works them.
    void chooseTextKind(int kind);  // optObjTextArt(kind)
    void setAlignment(int alignment); // 0 left, 1 right, 2 centred
    void captionEdited(const QString &text);
    void sizeEdited(const QString &text);
    void fontChosen(const QString &name);

    // The font names offered: every text's font, the prototype's (the default font) included, sorted.
    QStringList labelFonts() const;

    static const QStringList &kindCaptions();
    // Whether a text takes a font size (whole points).
    static bool acceptsFontSize(int points);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::optional<TextObject> text() const; // a copy: no pointer into a table outlives an edit
    int textIndex() const { return current().index; }
    // Shows the element's values in the controls without changing anything.
    void showValues();
    void readPanelFont();
    void showFont();
    void showStyleButtons();
    void showAlignment(int alignment);
    void showCaption(const QString &caption);
    void fillCaptionList(bool fieldNames);
    void enableSingleTextControls();
    void applyFont(const PanelFont &f, const QString &what, const QString &mergeControl = QString());

    QComboBox *m_caption;
    QComboBox *m_size;
    QComboBox *m_fonts;
    QToolBar *m_toolbar;
    QAction *m_bold, *m_italic, *m_underline;
    QAction *m_left, *m_center, *m_right;
    QRadioButton *m_kinds[5] = {};
    QButtonGroup *m_kindGroup;
    PanelFont m_font;
    // Programmatic changes of the controls do not act.
    bool m_showing = false;
};
