// SPDX-License-Identifier: GPL-2.0-or-later
#include "textkinds.h"

#include "labeldocument.h"
#include "labelrender.h"
#include "numberform.h"
#include "placeholders.h"
#include "userprompts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace textkinds {

// Builds the option buttons and the data box for choosing a text kind, and holds the rules that go
// with each kind. One number serves as index into this list, as button id and as the kind, so a
// clicked id can go straight to captionForKind. After a change of kind the box is refilled with
// fillCaptionList. For a database field, key events are tested with editsText and refused with
// refuseTypedField, while the list itself stays usable.
const QStringList &captions()
{
    static const QStringList list = {QStringLiteral("normaler Text"), QStringLiteral("lfd. Nummer"),
                                     QStringLiteral("Druck-Datum"), QStringLiteral("Variabel "),
                                     QStringLiteral("aus Datenbank"), QStringLiteral("Vorlage")};
    return list;
}

KindOptions makeKindOptions(QWidget *parent, const QString &caption, const QString &captionName,
                            const QString &prefix, int count)
{
    KindOptions k;
    k.layout = new QGridLayout;
    k.layout->setContentsMargins(8, 0, 0, 0);
    k.layout->setVerticalSpacing(0);
    auto *label = new QLabel(caption, parent);
    label->setObjectName(captionName);
    k.layout->addWidget(label, 0, 0);
    k.group = new QButtonGroup(parent);
    // Clamped because there are six captions and six button slots, and because option 0 must exist
    // for the buddy and the initial check below. Slots past the count stay null.
    for (int n = 0; n < std::clamp(count, 1, 6); ++n) {
        auto *b = new QRadioButton(captions().at(n), parent);
        b->setObjectName(prefix + QString::number(n));
        b->setAccessibleName(captions().at(n).trimmed());
        k.group->addButton(b, n);
        k.buttons[n] = b;
        // The label holds cell 0,0, so each option moves one place on and the grid fills column by
        // column: option 0 lands in row 1, option 2 at the top of column 1.
        k.layout->addWidget(b, (n + 1) % 3, (n + 1) / 3);
    }
    label->setBuddy(k.buttons[0]);
    k.buttons[0]->setChecked(true);
    return k;
}

QComboBox *makeDataBox(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setEditable(true);
    box->lineEdit()->setAccessibleName(accessibleName);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Whatever is typed is the caption, never a completion of it.
    box->setCompleter(nullptr);
    box->setMinimumWidth(120);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// The old caption is not kept for number and date, so a later switch back to plain text leaves the
// replaced one standing.
QString captionForKind(int kind, const QString &caption)
{
    // Reduced to its leading number as typed: an exponent is no part of it.
    if (kind == TextNumber)
        return placeholders::runningNumber(numberform::leadingDecimal(caption), 0);
    if (kind == TextDate)
        return printDateText();
    return caption;
}

void fillCaptionList(QComboBox &box, const LabelDocument &doc, bool fieldNames)
{
    const QString keep = box.currentText();
    QStringList names;
    if (fieldNames) {
        for (const QString &f : doc.FieldNames)
            if (!f.isEmpty() && !names.contains(f))
                names.append(f);
        // Letters before case, as the lists show names.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
    }
    // Adding items to an empty box selects the first one and changes the edit text. The block
    // hides this from the handlers until the kept text is back.
    const QSignalBlocker block(box);
    box.clear();
    box.addItems(names);
    box.setCurrentIndex(-1);
    box.setEditText(keep);
    // A database field is chosen from the list, not typed, pasted or dropped.
    QLineEdit *edit = box.lineEdit();
    edit->setContextMenuPolicy(fieldNames ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    edit->setAcceptDrops(!fieldNames);
}

bool editsText(const QKeyEvent *k)
{
    // Shortcuts are tested first, since Ctrl+V carries no printable text and would pass the last
    // test.
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Undo)
        || k->matches(QKeySequence::Redo) || k->matches(QKeySequence::Delete))
        return true;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
        return true;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

void refuseTypedField(UserPrompts &prompts)
{
    prompts.message(QStringLiteral("Datenbank-Feld"), QStringLiteral("wählen Sie einen Eintrag aus der Liste"),
                    MsgIcon::Information, MsgButtons::Ok);
}

} // namespace textkinds
