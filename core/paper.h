// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The paper a label sheet is printed on: a standard size, a size of the user's own,
// or a roll whose page is one label.

#include <QString>
#include <QStringList>

#include <optional>

enum class PaperKind { A4, A5, A6, Letter, Legal, Custom, Roll };

// Longest side a custom paper or a roll label may have, in mm.
inline constexpr float kMaxPaperMm = 1000;

struct SheetPaper {
    PaperKind kind = PaperKind::A4;
    float width = 210, height = 297; // mm, upright (the portrait size)

    bool isRoll() const { return kind == PaperKind::Roll; }
    bool operator==(const SheetPaper &) const = default;
};

// The name the label file and lbltool use: "A4", "A5", "A6", "Letter", "Legal", "Custom", "Roll".
QString paperName(PaperKind kind);
// A name as paperName gives it, in any letter case.
std::optional<PaperKind> paperKindFromName(const QString &name);
// What the settings dialog lists: "DIN A4", "US-Letter", "Rolle (ein Label je Seite)" ...
QString paperCaption(PaperKind kind);
QStringList paperCaptions();
// The paper of a kind; Custom and Roll take the size given.
SheetPaper standardPaper(PaperKind kind, float width = 210, float height = 297);
// The standard kind of that upright size (to 0.5 mm), if there is one.
std::optional<PaperKind> standardKindOfSize(double width, double height);
