// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Draws one label of the document at an origin, filling in what changes from
// label to label: running number, print date, asked texts, database fields.

#include "printanswers.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QVariant>

class BarcodeEncoder;
class DrawingSurface;
class LabelDocument;
class UserPrompts;
namespace dao { class Recordset; }

struct LabelRenderInput {
    double X = 0, Y = 0;            // top-left of the label on the surface, mm
    qint64 number = 1;              // label number within the job, from 1
    const dao::Recordset *record = nullptr; // current record of a linked label
    qint64 recordNumber = 0;        // its number in the table (from 1), for messages
    int SW = 0, SH = 0;             // printable area rounded to whole mm
    bool border = false;            // draw the label's outline
    BarcodeEncoder *encoder = nullptr; // the job's symbols, each value encoded once; null: per label
    // The job's answers to what is asked at print time: each the default of the
    // next label. Null: each label starts from the label's captions.
    PrintAnswers *answers = nullptr;
    double codeDotMm = 0;           // > 0: code bars on whole printer dots of this size
};

// Renders the label. Returns the description of the last step that failed,
// empty when every step succeeded. Variable texts are asked through prompts;
// their answers go into in.answers, the document is only read. A code whose data it cannot show is
// left out and described in *codeFailure (naming the label file and the value),
// apart from the other failures: the job tells it once. *blockCut: a text
// block left lines out that did not fit.
QString renderLabel(DrawingSurface &s, const LabelDocument &doc, const LabelRenderInput &in, UserPrompts &prompts,
                    QString *codeFailure = nullptr, bool *blockCut = nullptr);

// The message for data a code cannot show.
QString codeFailureText(const LabelDocument &doc, const QString &data, const QString &reason);

// Running number of label k: the caption's number + k - 1, shortest form, "." as point.
QString runningNumberText(const QString &caption, qint64 k);
// A field value as text in the locale's usual form; Null gives " ".
QString fieldValueText(const QVariant &v);
// Today in the locale's short date form, with a four-digit year.
QString printDateText();
// The locale's short date with a four-digit year ("20.12.2026"), as the desktop
// shows dates; Qt's own short form has two digits for German.
QString shortDateText(const QDate &d, const QLocale &loc);
// A date or time format with every one- or two-digit year made four digits.
QString withFourDigitYear(QString format);
// v with at most the given significant digits, the locale's decimal point, no
// group separators, an exponent as "E+20".
QString numberText(double v, int significantDigits, const QLocale &loc);
