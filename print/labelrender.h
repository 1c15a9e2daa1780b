#pragma once
// Draws one label of the document at an origin, filling in what changes from
// label to label: running number, print date, asked texts, database fields.

#include <QString>
#include <QVariant>

class DrawingSurface;
class LabelDocument;
class UserPrompts;
namespace dao { class Recordset; }

struct LabelRenderInput {
    double X = 0, Y = 0;            // top-left of the label on the surface, mm
    qint64 number = 1;              // label number within the job, from 1
    const dao::Recordset *record = nullptr; // current record of a linked label
    int SW = 0, SH = 0;             // printable area rounded to whole mm
    bool border = false;            // draw the label's outline
};

// Renders the label. Returns the description of the last step that failed,
// empty when every step succeeded. Variable texts are asked through prompts
// and their answers stay in the document.
QString renderLabel(DrawingSurface &s, LabelDocument &doc, const LabelRenderInput &in, UserPrompts &prompts);

// Running number of label k: the caption's number + k - 1, shortest form, "." as point.
QString runningNumberText(const QString &caption, qint64 k);
// A field value as text in the locale's usual form; Null gives " ".
QString fieldValueText(const QVariant &v);
// Today in the locale's short date form.
QString printDateText();
