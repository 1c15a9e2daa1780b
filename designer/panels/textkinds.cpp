#include "textkinds.h"

#include "labeldocument.h"
#include "labelrender.h"
#include "userprompts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace textkinds {

const QStringList &captions()
{
    static const QStringList list = {QStringLiteral("normaler Text"), QStringLiteral("lfd. Nummer"),
                                     QStringLiteral("Druck-Datum"), QStringLiteral("Variabel "),
                                     QStringLiteral("aus Datenbank")};
    return list;
}

QString captionForKind(int kind, const QString &caption)
{
    if (kind == TextNumber)
        return runningNumberText(caption, 1);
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
