// SPDX-License-Identifier: GPL-2.0-or-later
#include "sheetjson.h"

#include <charconv>
#include <cstdlib>

// Builds the JSON form of a sheet, passing its float measurements through decimal text while
// counts, paper mode and paper name go in directly.
QJsonValue jsonNumber(float f)
{
    char buf[64];
    // to_chars writes no terminator, so one byte is held back for the one strtod needs.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

QJsonObject sheetJson(const SheetFormat &s)
{
    const auto num = jsonNumber;
    return {{"BTop", num(s.BTop)},         {"BBottom", num(s.BBottom)},
            {"BLeft", num(s.BLeft)},       {"BRight", num(s.BRight)},
            {"LabelsX", s.LabelsX},        {"LabelsY", s.LabelsY},
            {"DifX", num(s.DifX)},         {"DifY", num(s.DifY)},
            {"LabelWidth", num(s.LabelWidth)}, {"LabelHeight", num(s.LabelHeight)},
            {"PaperMode", s.PaperMode},    {"Paper", paperName(s.Paper.kind)},
            {"PaperWidth", num(s.PaperWidth)}, {"PaperHeight", num(s.PaperHeight)}};
}
