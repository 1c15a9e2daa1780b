// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text block: a box of lines with placeholders in one font, wrapped and
// shrunk to fit, and its layout against any way of measuring text.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct TextBlockObject {
    float Left = 0, Top = 0, Width = 50, Height = 25;
    QString FontName = QStringLiteral("Arial");
    float FontSize = 10;
    bool FontBold = false, FontItalic = false, FontUnderline = false;
    std::int32_t ForeColor = 0;
    std::int16_t Alignment = 0; // 0 left, 1 right, 2 centred
    std::int16_t VAlign = 0;    // 0 top, 1 middle, 2 bottom
    bool Wrap = true, Shrink = true;
    float MinSize = 6;          // pt, the smallest size shrinking goes to
    float LineSpacing = 1;      // factor of the font's line height
    float StartNumber = 1;      // {#} on the first label of a job
    QStringList Lines;

    bool operator==(const TextBlockObject &) const = default;
};

// Limits of what a block holds; the reader refuses more.
inline constexpr int kMaxBlockLines = 50;
inline constexpr int kMaxBlockLineLength = 1000;

// Text widths and line height at a font size in points, mm; the block's own
// font otherwise.
struct TextBlockMeasure {
    std::function<double(const QString &text, float pointSize)> width;
    std::function<double(float pointSize)> lineHeight;
};

struct TextBlockLine {
    QString text;
    double x = 0, y = 0; // the text cell's top-left, mm from the block's Left, Top
    double width = 0;
};

struct TextBlockLayout {
    float fontSize = 10;
    QList<TextBlockLine> lines;
    int linesLeftOut = 0; // lines given that did not fit and are not drawn
    bool cut() const { return linesLeftOut > 0; }
};

// Lays the lines into the block's box: wrapped between words, the size stepped
// down by 0.5 pt towards MinSize until all fits, then aligned. Lines that
// still do not fit are left out whole, never clipped.
TextBlockLayout layoutTextBlock(const TextBlockObject &b, const QStringList &lines, const TextBlockMeasure &m);
