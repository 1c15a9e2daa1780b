// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The programs' numeric edit field: holds a number with a fixed count of decimals,
// shown and typed with the decimal separator of the user's locale. Only characters
// that can make up a number get in; the range does not clamp the value: the owner
// checks it when the field is left.

#include <QLineEdit>

class NumberField : public QLineEdit {
    Q_OBJECT
public:
    NumberField(int decimals, double minimum, double maximum, QWidget *parent = nullptr);

    int decimals() const { return m_decimals; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    bool inRange() const;
    void setRange(double minimum, double maximum);
    // Only unsigned whole numbers of at most maxDigits digits get in (counts, positions).
    void setDigitsOnly(int maxDigits);

    // The number the text stands for; text that is no number counts as 0.
    double value() const;
    int intValue() const; // rounded
    // Shows v with the field's decimals (what is shown is what value() returns).
    void setValue(double v);
    // Takes the typed text as a number and shows it in the field's form.
    void normalise();

    // The field's text for a number, and the number for a text, in the current locale.
    static QString format(double v, int decimals);
    static double parse(const QString &text);

signals:
    // The focus went to another control of the same window.
    void left();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    int m_decimals;
    double m_min, m_max;
    class NumberValidator *m_validator;
};
