// Temporary definitions so the library links while the real ones are written.
// Each owner deletes the definition here when adding the real one.
#include "dataaccess.h"
#include "databaselink.h"
#include "drawingsurface.h"
#include "labelpicture.h"
#include "printertarget.h"

#include <QImageReader>

void openLinkedDatabase(LabelDocument &, UserPrompts &) {}

namespace dao {
Recordset::Recordset(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
QVariant Recordset::value(const QString &field, bool *ok) const
{
    const int col = m_fields.indexOf(field, 0);
    const bool good = col >= 0 && !Eof() && !Bof();
    if (ok) *ok = good;
    return good ? m_rows.at(m_pos).value(col) : QVariant();
}
std::unique_ptr<Database> OpenDatabase(const QString &, const QString &, QString *error)
{
    if (error) *error = QStringLiteral("nicht verfügbar");
    return nullptr;
}
QStringList databaseKinds() { return {}; }
void registerBackend(const QString &, BackendFactory) {}
void unregisterBackend(const QString &) {}
}
