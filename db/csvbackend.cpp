// Text tables: comma or semicolon separated, a header row, fields in double
// quotes where needed; UTF-8 or else Windows-1252. One file per table in a folder.
#include "dao_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace dao::detail {
namespace {

const QStringList kSuffixes{QStringLiteral("csv"), QStringLiteral("txt")};

QString textOf(const QByteArray &raw)
{
    QByteArray b = raw;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(b);
    if (!utf8.hasError())
        return s;
    return decode(b, 1252);
}

QChar separatorOf(const QString &text)
{
    int commas = 0, semis = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semis;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
    }
    if (tabs > commas && tabs > semis)
        return QLatin1Char('\t');
    return semis > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// Splits the text into rows of fields; an empty unquoted field is Null.
QList<QVariantList> parse(const QString &text, QChar sep)
{
    QList<QVariantList> rows;
    QVariantList row;
    QString field;
    bool quoted = false, wasQuoted = false, any = false;
    auto endField = [&] {
        row.append(field.isEmpty() && !wasQuoted ? QVariant() : QVariant(field));
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        if (!(row.size() == 1 && !row.first().isValid()))
            rows.append(row);
        row.clear();
        any = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        any = true;
        if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field.append(c);
        }
    }
    if (any || !field.isEmpty() || wasQuoted)
        endRow();
    return rows;
}

class CsvDatabase : public FolderDatabase {
public:
    // Field names would need the whole file read; the listing goes without them.
    explicit CsvDatabase(QString folder) : FolderDatabase(std::move(folder), kSuffixes, false) {}

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        const QString path = tableFile(source, error);
        if (path.isEmpty())
            return nullptr;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, f.errorString());
            return nullptr;
        }
        const QString text = textOf(f.readAll());
        QList<QVariantList> rows = parse(text, separatorOf(text));
        if (rows.isEmpty()) {
            *error = QStringLiteral("Die Datei \"%1\" hat keine Kopfzeile mit Feldnamen.").arg(QFileInfo(path).fileName());
            return nullptr;
        }
        QStringList names;
        const QVariantList head = rows.takeFirst();
        for (int i = 0; i < head.size(); ++i) {
            const QString n = head.at(i).toString().trimmed();
            names.append(n.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : n);
        }
        for (QVariantList &r : rows)
            r.resize(names.size());
        return std::make_unique<Recordset>(names, std::move(rows));
    }
};

} // namespace

std::unique_ptr<Database> openCsvFolder(const QString &folder, QString *error)
{
    if (!folderExists(folder, error))
        return nullptr;
    return std::make_unique<CsvDatabase>(folder);
}

} // namespace dao::detail
