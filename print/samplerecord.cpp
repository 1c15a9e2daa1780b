// SPDX-License-Identifier: GPL-2.0-or-later
#include "samplerecord.h"

#include "dataaccess.h"
#include "labeldocument.h"
#include "labelrender.h"
#include "printjob.h"

// Opens the label's linked source and returns the values of the record it then stands on as print
// text, keyed by lower-case field name. An incomplete link, a failed open or an empty table gives
// an empty hash, and the error text is dropped.
QHash<QString, QString> firstRecordSample(const LabelDocument &doc)
{
    QHash<QString, QString> out;
    if (!doc.LinkComplete)
        return out;
    std::unique_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> rs;
    QString error;
    if (openLinkedSource(doc, &db, &rs, &error) && !rs->Eof()) {
        const QStringList &fields = rs->fieldNames();
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = rs->value(i);
            const QString key = fields[i].toLower();
            // A Null gives no data; the first column of a name counts, as when printing.
            if (!out.contains(key))
                out.insert(key, v.isNull() ? QString() : fieldValueText(v));
        }
    }
    // The record set closes before its database; each is tested by itself, as either may be unset.
    if (rs)
        rs->Close();
    if (db)
        db->Close();
    return out;
}
