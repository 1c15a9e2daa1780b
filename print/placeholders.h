// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Placeholders in the lines of a text block and in a code's template:
// {Feld} a field of the record, {#} / {#0000} the running number, {!Datum} /
// {!Datum+30} the print date, {?Frage} asked at print time, {{ and }} a brace.
// Anything else in braces stays as typed.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace placeholders {

struct Piece {
    enum Kind { Text, Field, Number, Date, Ask } kind = Text;
    QString text; // Text: as shown; Field: the name; Ask: the prompt
    int digits = 0; // Number: pad to this many digits
    int days = 0;   // Date: days after the print date
};

struct Line {
    QList<Piece> pieces;
    bool hasPlaceholder() const;
};

// unknown: gets every brace that is no placeholder, as typed.
Line parse(const QString &line, QStringList *unknown = nullptr);
// Unknown placeholders of all the lines, each once, in order.
QStringList unknownIn(const QStringList &lines);

// What fills the placeholders on one label.
struct Values {
    std::function<QString(const QString &field)> field; // a Null gives an empty string
    std::function<QString(const QString &prompt)> ask;
    double number = 1; // the running number of this label
    QDate today; // invalid: today's, looked up only for a date placeholder
};

// The line filled in. A blank left next to an empty value closes up, so
// "{Vorname} {Name}" without a first name starts at the name.
QString fill(const Line &line, const Values &v);
// The block's lines for one label, filled. A line whose placeholders are all
// empty or blank, with only blanks and punctuation between them, has nothing
// to show and is dropped; a line typed empty stays.
QStringList fillLines(const QStringList &lines, const Values &v);

// The running number as shown: shortest form, whole numbers padded with zeros.
QString runningNumber(double n, int digits);

} // namespace placeholders
