// SPDX-License-Identifier: GPL-2.0-or-later
#include "numberfield.h"

#include <QFocusEvent>
#include <QLocale>
#include <QValidator>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Keeps a number as the text of a line edit and converts it on demand; no separate double is
// stored. The validator filters characters during typing, parse() reads the text and format()
// writes it, all by this locale. Group separators are left out because the validator would refuse
// them. The range is only tested by inRange().
QLocale fieldLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

// Sign, digits and at most one decimal separator; a "." typed under a locale with
// decimal comma becomes the comma (the keypad's key). Digits only, when so limited.
class NumberValidator : public QValidator {
public:
    NumberValidator(int decimals, QObject *parent) : QValidator(parent), m_decimals(decimals) {}
    int maxDigits = 0; // > 0: unsigned, at most this many digits

    State validate(QString &input, int &) const override
    {
        // Empty text passes here as well as below, so the field can be cleared; it then counts as
        // 0.
        if (maxDigits > 0) {
            if (input.size() > maxDigits)
                return Invalid;
            for (const QChar c : input)
                if (!c.isDigit() || c.unicode() >= 128)
                    return Invalid;
            return Acceptable;
        }
        const QChar point = fieldLocale().decimalPoint().at(0);
        if (point != u'.')
            input.replace(u'.', point);
        bool seenPoint = false;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit() && c.unicode() < 128)
                continue;
            if ((c == u'-' || c == u'+') && i == 0)
                continue;
            // Only the separator is limited, not the digits after it: with two decimals "1,2345"
            // can be typed, and normalise() makes it "1,23".
            if (c == point && m_decimals > 0 && !seenPoint) {
                seenPoint = true;
                continue;
            }
            return Invalid;
        }
        return Acceptable;
    }

private:
    int m_decimals;
};

NumberField::NumberField(int decimals, double minimum, double maximum, QWidget *parent)
    : QLineEdit(parent), m_decimals(decimals), m_min(minimum), m_max(maximum)
{
    m_validator = new NumberValidator(decimals, this);
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

bool NumberField::inRange() const
{
    const double v = value();
    return v >= m_min && v <= m_max;
}

void NumberField::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void NumberField::setDigitsOnly(int maxDigits)
{
    // Text already in the field is not checked again; 0 returns to signed decimals.
    m_validator->maxDigits = maxDigits;
}

double NumberField::value() const
{
    return parse(text());
}

int NumberField::intValue() const
{
    // Clamped before rounding so the result fits an int. Halves go away from zero: 2.5 gives 3,
    // -2.5 gives -3.
    return int(std::lround(std::clamp(value(), double(INT_MIN), double(INT_MAX))));
}

void NumberField::setValue(double v)
{
    setText(format(v, m_decimals));
}

void NumberField::normalise()
{
    // setText() clears the modified flag, so it is saved and put back; otherwise tidying the text
    // would hide that the user had edited it.
    const bool wasModified = isModified();
    setValue(value());
    setModified(wasModified);
}

QString NumberField::format(double v, int decimals)
{
    if (!std::isfinite(v))
        v = 0;
    const QLocale l = fieldLocale();
    QString s = l.toString(v, 'f', decimals);
    // Tests the rounded text, not v: -0.04 with one decimal would show as "-0,0".
    if (l.toDouble(s) == 0) // no "-0,0"
        s = l.toString(0.0, 'f', decimals);
    return s;
}

double NumberField::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    double v = fieldLocale().toDouble(t, &ok);
    // Text the locale cannot read gets a second try with a point as decimal separator.
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

void NumberField::focusOutEvent(QFocusEvent *e)
{
    // The base class goes first, so any editingFinished signal is sent before left().
    QLineEdit::focusOutEvent(e);
    // Another window coming to the front (a message box, the font dialog) or a
    // popup does not leave the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    emit left();
}
