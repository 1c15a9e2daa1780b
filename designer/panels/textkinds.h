// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The five text kinds as texts and barcodes offer them while editing: their
// option captions, what choosing one does to the caption, and the data box that
// offers the linked table's field names and takes no typed keys for them.

#include <QStringList>

class LabelDocument;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QRadioButton;
class QWidget;
class UserPrompts;

namespace textkinds {

// "normaler Text", "lfd. Nummer", "Druck-Datum", "Variabel ", "aus Datenbank",
// and for codes "Vorlage".
const QStringList &captions();
// The options (five; six with the template of codes), named prefix0 on, under a
// caption and beside it, three rows high; option 0 chosen. The group's ids are the kinds.
struct KindOptions {
    QGridLayout *layout = nullptr;
    QButtonGroup *group = nullptr;
    QRadioButton *buttons[6] = {};
};
KindOptions makeKindOptions(QWidget *parent, const QString &caption, const QString &captionName,
                            const QString &prefix, int count = 5);
// An editable box whose text is the caption as typed: nothing inserted, no completion.
QComboBox *makeDataBox(QWidget *parent, const QString &name, const QString &accessibleName);
// The caption after choosing a kind: a running number keeps its leading number
// (the first of the run), a print date stands as today's date; others stay.
QString captionForKind(int kind, const QString &caption);
// The list of the data box: the field names sorted for a database field, else empty.
// The box keeps its text; for field names it takes no paste or drop.
void fillCaptionList(QComboBox &box, const LabelDocument &doc, bool fieldNames);
// A key that would change the text of an edit field.
bool editsText(const QKeyEvent *k);
// Typed keys in a database field's box are refused with this message.
void refuseTypedField(UserPrompts &prompts);

} // namespace textkinds
