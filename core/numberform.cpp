// SPDX-License-Identifier: GPL-2.0-or-later
#include "numberform.h"
#include "units.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace numberform {

// Converts between numbers and their text form in the label file. Writing takes the digits and the
// exponent from printf and sets the point by hand, in fixed or exponent form. Reading collects the
// characters of the leading number and gives only those to a strtod in the C locale. The to...
// functions then narrow the double that was read and return nothing when it does not fit.
QString formatNumber(float v)
{
    // Both cases go first, as printf would write words for them that the digit loop below cannot
    // take apart.
    if (std::isnan(v))
        v = 0;
    else if (std::isinf(v))
        v = v > 0 ? FLT_MAX : -FLT_MAX;
    const QString sign = std::signbit(v) && v != 0 ? QStringLiteral("-") : QStringLiteral(" ");
    if (v == 0)
        return QStringLiteral(" 0");

    // Seven significant digits, rounded as printf rounds the exact binary value.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(double(v)));
    // buf: d.dddddde[+-]xx
    QString digits;
    digits.append(QChar::fromLatin1(buf[0]));
    // The point is skipped by its place, so a locale that prints a comma does no harm. 12.5 is
    // printed as 1.250000e+01 and leaves the digits 125 and the exponent 1.
    const char *p = buf + 2;
    while (*p && *p != 'e')
        digits.append(QChar::fromLatin1(*p++));
    const int exp = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const int sig = int(digits.size());

    // Fixed form while the value is below 1E+07 and needs at most seven places
    // after the point; otherwise the exponent form.
    const bool fixed = exp < 7 && (exp >= 0 || sig - 1 - exp <= 7);
    QString out;
    // 0.05 has the digit 5 and exponent -2, so one zero goes before it: ".05". 1E-08 would need 0
    // + 8 = 8 places and takes the exponent form.
    if (fixed) {
        if (exp >= 0) {
            // 1200 has the digits 12 and exponent 3, so 3 + 1 - 2 = 2 zeros are added.
            if (sig <= exp + 1) {
                out = digits + QString(exp + 1 - sig, u'0');
            } else {
                out = digits.left(exp + 1) + u'.' + digits.mid(exp + 1);
            }
        } else {
            out = u'.' + QString(-exp - 1, u'0') + digits;
        }
    } else {
        out = digits.left(1);
        if (sig > 1)
            out += u'.' + digits.mid(1);
        out += QStringLiteral("E%1%2")
                   .arg(QChar(exp < 0 ? u'-' : u'+'))
                   .arg(std::abs(exp), 2, 10, QLatin1Char('0'));
    }
    return sign + out;
}

QString formatNumber(int v)
{
    return v < 0 ? QString::number(v) : u' ' + QString::number(v);
}

QString formatFlag(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

QString formatColor(std::int32_t c)
{
    return formatNumber(int(c)) + u' ';
}

// The plain strtod follows the process locale and might expect a comma. The locale object is made
// once and kept for the life of the process.
static double parseC(const QByteArray &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.constData(), nullptr, cLocale);
}

// Copies sign, digits and point one by one, so strtod never sees forms such as "inf" or "0x10";
// the latter reads as 0. "12.5 mm" gives 12.5, and a lone sign or point gives 0.
static double leading(QStringView line, bool exponent)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    QByteArray num;
    if (i < n && (line[i] == u'+' || line[i] == u'-'))
        num.append(char(line[i++].unicode()));
    const auto isDigit = [&](qsizetype k) { return k < n && line[k] >= u'0' && line[k] <= u'9'; };
    bool anyDigit = false;
    while (isDigit(i)) {
        num.append(char(line[i++].unicode()));
        anyDigit = true;
    }
    if (i < n && line[i] == u'.') {
        num.append('.');
        ++i;
        while (isDigit(i)) {
            num.append(char(line[i++].unicode()));
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    if (exponent && i < n && (line[i] == u'E' || line[i] == u'e')) {
        qsizetype k = i + 1;
        // Kept apart until a digit follows, so "3E+" still reads as 3.
        QByteArray ex("e");
        if (k < n && (line[k] == u'+' || line[k] == u'-'))
            ex.append(char(line[k++].unicode()));
        if (isDigit(k)) {
            while (isDigit(k))
                ex.append(char(line[k++].unicode()));
            num.append(ex);
        }
    }
    return parseC(num);
}

double leadingNumber(QStringView line) { return leading(line, true); }
double leadingDecimal(QStringView line) { return leading(line, false); }

template <typename T> static std::optional<T> roundTo(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = roundHalfEven(v);
    // Checked after rounding and before the cast, since casting a double outside the integer's
    // range is undefined. For 16 bits 32767.4 passes as 32767, while 32767.5 rounds to 32768 and
    // is refused.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(r);
}

std::optional<std::int16_t> toInt16(double v) { return roundTo<std::int16_t>(v); }
std::optional<std::int32_t> toInt32(double v) { return roundTo<std::int32_t>(v); }

std::optional<float> toFloat(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return std::nullopt;
    return float(v);
}

bool readFlag(QStringView line)
{
    return leadingNumber(line) != 0;
}

} // namespace numberform
