// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The barcode panel "Code": symbology, data (as one of the text kinds), size,
// the human-readable line and the symbology's option of the current code.
// The data follows the text panel's rules for its kind. Data the symbology
// cannot encode is named in the status bar whenever the code becomes current
// or changes.

#include "objectpanel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class ValueSlider;

class BarcodePanel : public ObjectPanel {
    Q_OBJECT
public:
    BarcodePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    bool hasColorButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    void colorButtonClicked() override;
    void applySliderRanges(const SliderRanges &r) override;

    // What the controls do, as when the user works them.
    void chooseSymbology(int symbology); // zint's number
    void chooseDataKind(int kind);       // optObjCodeArt(kind)
    void dataEdited(const QString &data);
    void setShowText(bool on);
    void chooseOption(int option);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::optional<BarcodeObject> code() const; // a copy: no pointer into a table outlives an edit
    void change(const QString &what, const std::function<void(BarcodeObject &)> &f, const QString &control = {});
    // Shows the element's values in the controls without changing anything.
    void showValues();
    void showOptions(int symbology, int option);
    void showData(const QString &data);
    void enableKinds();
    // The status bar names what keeps the code from being encoded, or nothing.
    void reportProblem();

    QComboBox *m_symbology;
    QComboBox *m_data;
    QCheckBox *m_showText;
    QLabel *m_optionCaption;
    QComboBox *m_option;
    QRadioButton *m_kinds[6] = {};
    QButtonGroup *m_kindGroup;
    ValueSlider *m_width, *m_height;
    // Programmatic changes of the controls do not act.
    bool m_showing = false;
};
