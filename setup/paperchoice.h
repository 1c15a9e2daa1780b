// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The paper of the settings dialog's label page: the list cmbPaper and, for a
// paper of one's own, its width and height; for a roll the two fields hold the
// label's size and the page is the label with its margins.

#include "paper.h"

#include <QWidget>

class NumberField;
class QComboBox;
class QLabel;
struct SheetFormat;

class PaperChoice : public QWidget {
    Q_OBJECT
public:
    explicit PaperChoice(QWidget *parent = nullptr);

    PaperKind kind() const;
    // The fields: a custom paper's upright size, or a roll's label size.
    QSizeF size() const;
    // The paper these controls give (a roll's page with these margins).
    SheetPaper paper(float marginsX, float marginsY) const;
    // Shows the sheet's paper, silently.
    void showSheet(const SheetFormat &sheet);
    // Shows a kind and size as if chosen, with the change signals.
    void choose(PaperKind kind, const QSizeF &size);

    QComboBox *cmbPaper() const { return m_cmbPaper; }
    NumberField *txtPaperWidth() const { return m_txtPaperWidth; }
    NumberField *txtPaperHeight() const { return m_txtPaperHeight; }

signals:
    void kindChanged();
    // A size field was left; out of range it has already been set to 1.
    void sizeLeft(NumberField *field);

private:
    void updateFields();

    QComboBox *m_cmbPaper = nullptr;
    QLabel *m_lblSize = nullptr;
    NumberField *m_txtPaperWidth = nullptr, *m_txtPaperHeight = nullptr;
};
