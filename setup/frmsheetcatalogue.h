// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// "Etikettenbogen aus Katalog": finds a label sheet product by brand, number or
// description and hands it to the settings dialog, which fills its geometry
// fields from it. Created once and hidden between uses.

#include "sheetcatalogue.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmSheetCatalogue : public QDialog {
    Q_OBJECT
public:
    // apply: takes a product over; false when it was refused (the dialog stays open).
    explicit frmSheetCatalogue(std::function<bool(const SheetProduct &)> apply, QWidget *parent = nullptr);

    // The products to search in; by default the installed catalogue.
    void setCatalogue(QList<SheetProduct> products);
    // The products the list shows now.
    const QList<SheetProduct> &shown() const { return m_shown; }

public slots:
    void txtSearch_changed(const QString &text);
    void cmdApply_clicked();

private:
    QLineEdit *txtSearch = nullptr;
    QTreeWidget *lstSheets = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdClose = nullptr;
    QList<SheetProduct> m_all, m_shown;
    std::function<bool(const SheetProduct &)> m_apply;
};
