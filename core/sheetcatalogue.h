// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The catalogue of label sheet products (brand, number, geometry), read from the
// data file installed with the programs, and how a product fills the ten geometry
// fields of the settings dialog.

#include "labeldocument.h"

#include <QList>
#include <QString>

#include <optional>

struct SheetProduct {
    QString brand, part, description;
    QString paper;                       // "A4", "A5", "Letter", "Roll" (label printer media, one label a page)
    double paperWidth = 210, paperHeight = 297; // as the sheet lies: wider than high is landscape
    double width = 0, height = 0;        // one label, mm
    int across = 0, down = 0;
    double left = 0, top = 0;            // the top-left label's corner from the paper's edges
    double pitchX = 0, pitchY = 0;       // from one label to the next

    bool landscape() const { return paperWidth > paperHeight; }
    double gapX() const { return across > 1 ? pitchX - width : 0; }
    double gapY() const { return down > 1 ? pitchY - height : 0; }
    // "70 x 36 mm" and "3 x 8", in the user's locale.
    QString sizeText() const;
    QString layoutText() const;
};

// Reads a catalogue file. Empty, with a German description, when it cannot be read.
QList<SheetProduct> readSheetCatalogue(const QString &path, QString *error = nullptr);
// The installed catalogue (share/vellora/sheets/labelsheets.tsv), read once.
const QList<SheetProduct> &sheetCatalogue(QString *error = nullptr);

// Products whose brand, number or description contains text, ignoring case, in
// catalogue order. With equivalents, the products of the same geometry as a hit
// follow (another maker's sheet of the same layout). Empty text: all.
QList<SheetProduct> findSheets(const QList<SheetProduct> &all, const QString &text, bool equivalents = false);

// What the settings dialog's ten geometry fields get for a product, as typed:
// lengths to one decimal, on the product's own paper (a roll: one label, no
// margins). Empty, with a German reason, when a field's range cannot hold it.
struct SheetFields {
    double BTop = 0, BBottom = 0, BLeft = 0, BRight = 0;
    int LabelsX = 1, LabelsY = 1;
    double DifX = 0, DifY = 0;
    bool landscape = false;
    SheetPaper paper; // upright; a roll's is its label
};
std::optional<SheetFields> sheetFieldsFor(const SheetProduct &p, QString *why = nullptr);
// The sheet those fields make, the label size derived as the dialog derives it.
SheetFormat sheetFormatFor(const SheetFields &f);
