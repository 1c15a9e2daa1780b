// SPDX-License-Identifier: GPL-2.0-or-later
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

QChar separatorOf(const QString &text)
{
    int commas = 0, semis = 0, tabs = 0, colons = 0;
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
        else if (!quoted && c == QLatin1Char(':'))
            ++colons;
    }
    // Colons separate only where nothing else does (gLabels writes such tables).
    if (commas == 0 && semis == 0 && tabs == 0 && colons > 0)
        return QLatin1Char(':');
    if (tabs > commas && tabs > semis)
        return QLatin1Char('\t');
    return semis > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// Reads a text table row by row from the file, a chunk at a time; an empty
// unquoted field is Null, blank lines are no rows. Structure characters (quote,
// separator, line ends) are ASCII, so rows split the same in either code page.
class CsvReader {
public:
    // false with a German description when the file does not open.
    bool open(const QString &path, const QString &table, QString *error)
    {
        m_table = table;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = fileFailure(path, m_file.errorString());
            return false;
        }
        return rewind(error);
    }
    bool rewind(QString *error)
    {
        if (!m_file.seek(0)) {
            *error = fileFailure(m_file.fileName(), m_file.errorString());
            return false;
        }
        m_badUtf8 = false;
        m_carry.clear();
        m_text.clear();
        m_at = 0;
        m_ended = false;
        m_first = true;
        return true;
    }
    void setUtf8(bool utf8) { m_isUtf8 = utf8; }
    void setSeparator(QChar sep) { m_sep = sep; }
    // Whether all text read so far was valid UTF-8.
    bool validUtf8() const { return !m_badUtf8; }
    // The first chunk of text, for guessing the separator.
    QString peekText()
    {
        fill();
        return m_text.mid(m_at);
    }

    // The next non-blank row, cut to width fields (width < 0: all); false at the
    // end or with *error (a field or row over what one row may hold).
    bool next(QVariantList *row, int width, QString *error)
    {
        row->clear();
        QString field;
        bool quoted = false, wasQuoted = false, any = false;
        qint64 cells = 0;
        bool blank = false; // one field only, and that Null: a blank line
        auto endField = [&] {
            const bool null = field.isEmpty() && !wasQuoted;
            blank = cells == 0 && null;
            if (width < 0 || row->size() < width)
                row->append(null ? QVariant() : QVariant(field));
            ++cells;
            field.clear();
            wasQuoted = false;
        };
        QChar c;
        while (get(&c)) {
            if (field.size() > kMaxFieldChars || cells > kMaxTableCells) {
                *error = TableBudget(m_table).tooLarge();
                return false;
            }
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    if (peek() == QLatin1Char('"')) {
                        field.append(c);
                        ++m_at;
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
            } else if (c == m_sep) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (c == QLatin1Char('\r') && peek() == QLatin1Char('\n'))
                    ++m_at;
                endField();
                if (!(cells == 1 && blank))
                    return true;
                row->clear();
                cells = 0;
                any = false;
            } else {
                field.append(c);
            }
        }
        if (any || !field.isEmpty() || wasQuoted) {
                endField();
                if (!(cells == 1 && blank))
                    return true;
        }
        return false;
    }

private:
    static constexpr qsizetype kMaxFieldChars = kMaxTableBytes / 16;
    static constexpr qint64 kChunk = 1 << 16;

    void fill()
    {
        if (m_at < m_text.size() || m_ended)
            return;
        QByteArray b = m_carry + m_file.read(kChunk);
        m_carry.clear();
        if (b.isEmpty()) {
            m_ended = true;
            m_text.clear();
            m_at = 0;
            return;
        }
        if (m_first && b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        m_first = false;
        // A character cut by the chunk's end waits for the next chunk.
        if (!m_file.atEnd()) {
            for (qsizetype back = 1; back <= 3 && back <= b.size(); ++back) {
                const uchar u = uchar(b.at(b.size() - back));
                if (u < 0x80)
                    break;
                if (u >= 0xC0) {
                    const int len = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
                    if (len > back) {
                        m_carry = b.right(back);
                        b.chop(back);
                    }
                    break;
                }
            }
        }
        // Decoded as UTF-8 always, to learn whether the file is; the rows take the chosen code page.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString asUtf8 = utf8.decode(b);
        m_badUtf8 = m_badUtf8 || utf8.hasError();
        m_text = m_isUtf8 ? std::move(asUtf8) : decode(b, 1252);
        m_at = 0;
    }
    bool get(QChar *c)
    {
        fill();
        if (m_at >= m_text.size())
            return false;
        *c = m_text.at(m_at++);
        return true;
    }
    QChar peek()
    {
        fill();
        return m_at < m_text.size() ? m_text.at(m_at) : QChar();
    }

    QFile m_file;
    QString m_table;
    QByteArray m_carry;
    bool m_badUtf8 = false;
    bool m_isUtf8 = true;
    QChar m_sep = QLatin1Char(',');
    QString m_text;
    qsizetype m_at = 0;
    bool m_ended = false;
    bool m_first = true;
};

// The header row's names: blank ones numbered.
QStringList headerNames(const QVariantList &head)
{
    QStringList names;
    for (int i = 0; i < head.size(); ++i) {
        const QString n = head.at(i).toString().trimmed();
        names.append(n.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : n);
    }
    return names;
}

QString noHeader(const QString &path)
{
    return QStringLiteral("Die Datei \"%1\" hat keine Kopfzeile mit Feldnamen.").arg(QFileInfo(path).fileName());
}

class CsvCursor : public RowCursor {
public:
    explicit CsvCursor(int width) : m_width(width) {}
    CsvReader reader;
    bool restart(QString *error) override
    {
        QVariantList head;
        return restart(error, &head);
    }
    bool restart(QString *error, QVariantList *head)
    {
        if (!reader.rewind(error))
            return false;
        reader.next(head, -1, error); // the header
        return error->isEmpty();
    }
    bool next(QVariantList *row, QString *error) override { return reader.next(row, m_width, error); }

private:
    int m_width;
};

class CsvDatabase : public FolderDatabase {
public:
    // The listing goes without field names (a file each to open).
    explicit CsvDatabase(QString folder) : FolderDatabase(std::move(folder), kSuffixes, false) {}

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        const QString path = tableFile(source, error);
        CsvReader reader;
        if (path.isEmpty() || !reader.open(path, source, error))
            return nullptr;
        // Each byte of text becomes at least two of a value; cells cost more.
        if (QFileInfo(path).size() > kMaxTableBytes / 4) {
            *error = TableBudget(source).tooLarge();
            return nullptr;
        }
        reader.setSeparator(separatorOf(reader.peekText()));
        // UTF-8 if the whole file is, else Windows-1252.
        QVariantList head, row;
        while (reader.next(&row, 0, error)) {
        }
        if (!error->isEmpty())
            return nullptr;
        reader.setUtf8(reader.validUtf8());
        if (!reader.rewind(error) || !reader.next(&head, -1, error)) {
            if (error->isEmpty())
                *error = noHeader(path);
            return nullptr;
        }
        const QStringList names = headerNames(head);
        // Short rows stay short (missing fields read as Null); longer ones are cut.
        QList<QVariantList> rows;
        TableBudget budget(source);
        while (reader.next(&row, int(names.size()), error)) {
            if (!budget.take(row, error))
                return nullptr;
            rows.append(row);
        }
        if (!error->isEmpty())
            return nullptr;
        return std::make_unique<Recordset>(names, std::move(rows));
    }

    // Only the header line is read.
    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        const QString path = tableFile(source, error);
        CsvReader reader;
        if (path.isEmpty() || !reader.open(path, source, error))
            return false;
        const QString start = reader.peekText();
        reader.setSeparator(separatorOf(start));
        QVariantList head;
        bool found = reader.next(&head, -1, error);
        if (found && !reader.validUtf8()) { // not UTF-8 as far as read: Windows-1252
            reader.setUtf8(false);
            found = reader.rewind(error) && reader.next(&head, -1, error);
        }
        if (!found) {
            if (error->isEmpty())
                *error = noHeader(path);
            return false;
        }
        *names = headerNames(head);
        return true;
    }

    // A counting pass keeps no rows and learns the code page; then the rows come as they are parsed.
    std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        const QString path = tableFile(source, error);
        if (path.isEmpty())
            return nullptr;
        CsvReader counter;
        if (!counter.open(path, source, error))
            return nullptr;
        const QChar sep = separatorOf(counter.peekText());
        counter.setSeparator(sep);
        QVariantList head, row;
        if (!counter.next(&head, -1, error)) {
            if (error->isEmpty())
                *error = noHeader(path);
            return nullptr;
        }
        qint64 count = 0;
        while (counter.next(&row, 0, error))
            ++count;
        if (!error->isEmpty())
            return nullptr;
        auto cursor = std::make_unique<CsvCursor>(int(head.size()));
        if (!cursor->reader.open(path, source, error))
            return nullptr;
        cursor->reader.setSeparator(sep);
        cursor->reader.setUtf8(counter.validUtf8());
        if (!cursor->restart(error, &head))
            return nullptr;
        return std::make_unique<Recordset>(headerNames(head), std::move(cursor), count);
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
