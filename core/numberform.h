// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The value forms of the label file: numbers as the old BASIC Str$ of a Single
// prints them, flags, colours, and the reading rule for a line's leading number.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace numberform {

// " 12.5", "-3.25", " .5", " 0", " 1.234568E+07": a blank in place of the sign when
// not negative, "." always, no leading zero, no trailing zeros, 7 significant digits.
// A NaN is written as " 0" and an infinity as the largest float of its sign, so
// the file always reads back.
QString formatNumber(float v);
QString formatNumber(int v);
// "-1" / "0".
QString formatFlag(bool b);
// " 255 ", "-1 ": like an integer number, with a trailing blank.
QString formatColor(std::int32_t c);

// The leading number of a line: blanks skipped, then sign, digits, "." and digits,
// exponent, up to the first character that cannot continue it. No number: 0.
// May be infinite when the exponent is out of range, never NaN.
double leadingNumber(QStringView line);
// The same without an exponent: what the user types as a running number or a
// size ("1e3" is 1).
double leadingDecimal(QStringView line);

// Rounding to the nearest integer, halves to the even neighbour. Nothing when the
// value is NaN, infinite or does not fit the type.
std::optional<std::int16_t> toInt16(double v);
std::optional<std::int32_t> toInt32(double v);
// The value as a float; nothing when it is not finite in single precision.
std::optional<float> toFloat(double v);

// Flag reading: true when the leading number is not 0.
bool readFlag(QStringView line);

} // namespace numberform
