// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text block panel "Textblock": the block's lines with their placeholders,
// the linked table's fields and the special placeholders to insert at the
// cursor, font, alignment in both directions, wrap and shrink with the
// smallest size, line spacing, start number and size. Placeholders it does not
// know are named in the status bar.

#include "objectpanel.h"
#include "textblock.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QToolButton;
class ValueSlider;

class TextBlockPanel : public ObjectPanel {
    Q_OBJECT
public:
    TextBlockPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    QString fileButtonTip() const override { return QStringLiteral("Schriftart wählen"); }
    bool fileButtonPicksFont() const override { return true; }
    bool hasColorButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    void fileButtonClicked() override;
    void colorButtonClicked() override;
    void applySliderRanges(const SliderRanges &r) override;

    // What the controls do, as when the user works them.
    void linesEdited(const QString &text);
    // Puts text at the edit's cursor (a field's or a special placeholder).
    void insertAtCursor(const QString &text);
    void insertField(const QString &field);
    void sizeEdited(const QString &text);
    void fontChosen(const QString &name);
    void setAlignment(int alignment);
    void setVerticalAlignment(int alignment);

    // The special placeholders of the menu: caption and what is inserted.
    static const QList<std::pair<QString, QString>> &specialPlaceholders();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // A copy: the controls set below may change the block.
    std::optional<TextBlockObject> block() const;
    void change(const QString &what, const std::function<void(TextBlockObject &)> &f, const QString &control = {});
    void showValues();
    void showFonts(const QString &current);
    void reportUnknown();

    QPlainTextEdit *m_lines;
    QListWidget *m_fields;
    QToolButton *m_special;
    QComboBox *m_size, *m_fonts;
    QToolBar *m_toolbar;
    QAction *m_bold, *m_italic, *m_underline;
    QAction *m_left, *m_center, *m_right, *m_top, *m_middle, *m_bottom;
    QCheckBox *m_wrap, *m_shrink;
    QDoubleSpinBox *m_minSize, *m_spacing;
    QSpinBox *m_start;
    ValueSlider *m_width, *m_height;
    bool m_showing = false;
};
