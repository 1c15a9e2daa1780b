// SPDX-License-Identifier: GPL-2.0-or-later
// The engine front: snapshots, the kind list and choosing a backend by the connect text.
#include "dao_internal.h"

#include "fileproblem.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <iconv.h>

#include <cstring>
#include <map>

namespace dao {

// Runs backwards so that of two equal names the first column wins: for {"A", "B", "A"}, "A" ends
// at 0.
Recordset::Recordset(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
    for (int i = m_fields.size() - 1; i >= 0; --i) {
        m_columnOf.insert(m_fields.at(i), i);
        const QString lower = m_fields.at(i).toLower();
        const auto it = m_columnOfLower.constFind(lower);
        // Names that differ only in letter case make the lower-case entry -1, since it would be
        // ambiguous: with {"Name", "NAME"}, column("name") is -1 while both exact spellings still
        // work. Once -1 it stays so: value(-1) gives an empty string, which differs from any
        // further spelling.
        const bool other = it != m_columnOfLower.constEnd() && m_fields.value(*it) != m_fields.at(i);
        m_columnOfLower.insert(lower, other ? -1 : i);
    }
}

// A streamed set holds one row at a time in m_row and leaves m_rows empty. count is what the table
// is said to hold; fetch() uses it to notice a read that ends early. Zero or less turns that check
// off.
Recordset::Recordset(QStringList fields, std::unique_ptr<RowCursor> cursor, qint64 count)
    : Recordset(std::move(fields), QList<QVariantList>())
{
    m_cursor = std::move(cursor);
    m_streamed = true;
    m_count = std::max<qint64>(0, count);
    // fetch() does nothing while m_end is set, so this has to come first. Starting from -1, the
    // first row gets position 0.
    m_end = false;
    m_pos = -1;
    fetch();
}

// A set of one row with the columns of shape. The lookup maps are copied rather than built again,
// so row must have its values in the same column order.
Recordset::Recordset(const Recordset &shape, QVariantList row)
    : m_fields(shape.m_fields), m_columnOf(shape.m_columnOf), m_columnOfLower(shape.m_columnOfLower),
      m_rows{std::move(row)}
{
}

Recordset::~Recordset() = default;

// Steps the cursor to the next row; past the end, or on failure, the set is at its end.
void Recordset::fetch()
{
    if (m_end || !m_cursor) {
        m_end = true;
        return;
    }
    QString error;
    if (m_cursor->next(&m_row, &error)) {
        ++m_pos;
        return;
    }
    // The position still moves on here, so m_pos then equals the number of rows read. With m_count
    // 10 and a cursor that ends after 7 rows, m_pos goes from 6 to 7 and the set reports 7 of 10.
    // An error from the cursor takes precedence over this check, and more rows than announced are
    // no failure.
    m_end = true;
    m_row.clear();
    ++m_pos;
    if (!error.isEmpty())
        m_failure = error;
    else if (m_pos < m_count)
        m_failure = QStringLiteral("Die Tabelle hat beim Lesen nur noch %1 von %2 Datensätzen; sie wurde "
                                   "inzwischen verändert.").arg(m_pos).arg(m_count);
}

// A streamed set has to restart its cursor to go back, which also clears an earlier failure and
// may bring a new one.
void Recordset::MoveFirst()
{
    if (!m_streamed) {
        m_pos = 0;
        return;
    }
    // Already on the first row, so the cursor need not run again.
    if (m_pos == 0 && !m_end)
        return;
    // After Close() there is no cursor left; the set stays at its end.
    if (!m_cursor)
        return;
    QString error;
    m_failure.clear();
    m_row.clear();
    // The state is reset before the restart, because fetch() counts up from -1 and refuses to run
    // while m_end is set.
    m_pos = -1;
    m_end = false;
    if (!m_cursor->restart(&error)) {
        m_end = true;
        m_failure = error;
        return;
    }
    fetch();
}

// For a streamed set this costs a read of all remaining rows. In an empty snapshot the position
// becomes -1.
void Recordset::MoveLast()
{
    if (!m_streamed) {
        m_pos = m_rows.size() - 1;
        return;
    }
    // Reads through, keeping the last row as the current one; from the end, from the first again.
    if (m_end)
        MoveFirst();
    // fetch() clears m_row when it reaches the end, so a copy of the row and its position is kept
    // from before each step.
    QVariantList last;
    qint64 lastPos = -1;
    while (!m_end) {
        last = m_row;
        lastPos = m_pos;
        fetch();
    }
    // After a failure the last row read is not known to be the last of the table, so the set stays
    // at its end with the failure set. Otherwise m_end is cleared to make the row current,
    // although the cursor is already used up: a following MoveNext() asks it once more and relies
    // on getting no row.
    if (lastPos >= 0 && m_failure.isEmpty()) {
        m_row = std::move(last);
        m_pos = lastPos;
        m_end = false;
    }
}

// Stops one past the last row in a snapshot. In a streamed set, further calls at the end change
// nothing, not even the position.
void Recordset::MoveNext()
{
    if (!m_streamed) {
        if (m_pos < m_rows.size())
            ++m_pos;
        return;
    }
    fetch();
}

void Recordset::Close()
{
    m_rows.clear();
    // clear() may keep the list's memory for reuse; squeeze() gives it back.
    m_rows.squeeze();
    m_pos = 0;
    m_cursor.reset(); // releases the query or the file
    m_row.clear();
    m_count = 0;
    m_end = true;
}

// The current row, or null before the first and after the last. The pointer holds only until the
// next move or Close(), as a streamed set reuses m_row for each row.
const QVariantList *Recordset::current() const
{
    if (Eof() || Bof())
        return nullptr;
    return m_streamed ? &m_row : &m_rows.at(m_pos);
}

// The exact spelling goes first, then the lower-case one. -1 means either that no such column
// exists or that several differ only in letter case.
int Recordset::column(const QString &field) const
{
    const auto exact = m_columnOf.constFind(field);
    return exact != m_columnOf.constEnd() ? *exact : m_columnOfLower.value(field.toLower(), -1);
}

// ok tells a missing column or row from an empty value. A row shorter than the field list still
// gives ok with an invalid QVariant.
QVariant Recordset::value(const QString &field, bool *ok) const
{
    const int col = column(field);
    const QVariantList *row = col >= 0 ? current() : nullptr;
    if (ok)
        *ok = row != nullptr;
    return row ? row->value(col) : QVariant();
}

QVariant Recordset::value(int column) const
{
    const QVariantList *row = column >= 0 ? current() : nullptr;
    return row ? row->value(column) : QVariant();
}

namespace detail {

QString TableBudget::tooLarge() const
{
    return QStringLiteral("Die Tabelle \"%1\" ist zu groß: mehr als %2 Millionen Felder oder %3 MB Daten.")
        .arg(m_table)
        .arg(kMaxTableCells / 1'000'000)
        .arg(kMaxTableBytes >> 20);
}

// Only a forecast: nothing is counted, so take() must still be called for the rows.
bool TableBudget::fits(qint64 rows, qint64 fields, QString *error) const
{
    // Divides instead of multiplying, since rows × fields from a damaged header could overflow.
    // With nothing taken yet and 10 fields, 400,000 rows pass and 400,001 do not. Zero or negative
    // numbers pass, as they announce no cells.
    if (rows <= 0 || fields <= 0 || rows <= (kMaxTableCells - m_cells) / fields)
        return true;
    *error = tooLarge();
    return false;
}

// Each cell costs the size of a QVariant even when empty. The counts are not taken back on
// failure, so a budget once exceeded stays exceeded for later calls of this and take().
bool TableBudget::takeCells(qint64 cells, QString *error)
{
    m_cells += cells;
    m_bytes += cells * qint64(sizeof(QVariant));
    if (m_cells <= kMaxTableCells && m_bytes <= kMaxTableBytes)
        return true;
    *error = tooLarge();
    return false;
}

bool TableBudget::take(const QVariantList &row, QString *error)
{
    // Strings count two bytes per UTF-16 unit, byte arrays their length; other types add nothing
    // beyond their cell. A row of "abc" and a number adds 6 bytes of text and two cells.
    qint64 text = 0;
    for (const QVariant &v : row) {
        if (v.typeId() == QMetaType::QString)
            text += qint64(v.toString().size()) * 2;
        else if (v.typeId() == QMetaType::QByteArray)
            text += v.toByteArray().size();
    }
    // Added before takeCells(), which checks both limits in one go.
    m_bytes += text;
    return takeCells(row.size(), error);
}

} // namespace detail

// Opens the source as a recordset just for its names, so it costs as much as opening it; the
// recordset is released on return.
bool Database::Fields(const QString &source, QStringList *names, QString *error)
{
    auto rs = OpenRecordset(source, error);
    if (!rs)
        return false;
    *names = rs->fieldNames();
    return true;
}

QStringList databaseKinds()
{
    return {QStringLiteral("MS-Access"), QStringLiteral("dBASE III"), QStringLiteral("dBASE IV"),
            QStringLiteral("Paradox 3.x"), QStringLiteral("Paradox 4.x"), QStringLiteral("FoxPro 2.0"),
            QStringLiteral("FoxPro 2.5"), QStringLiteral("FoxPro 2.6"), QStringLiteral("Excel 3.0"),
            QStringLiteral("Excel 4.0"), QStringLiteral("Excel 5.0"), QStringLiteral("SQLite"),
            QStringLiteral("Text (CSV)"), QStringLiteral("PostgreSQL")};
}

// Takes both an entry of databaseKinds() and a whole connect text, of which only the part before
// the first ";" counts. "FoxPro 2.6;x" gives "FoxPro 2.6", then the head "FOX".
KindGroup kindGroup(const QString &kindOrConnect)
{
    // A connect text with no kind before its first ";" means Access. An entirely empty text does
    // not: it ends as None.
    if (kindOrConnect.startsWith(QLatin1Char(';')))
        return KindGroup::Access;
    const QString k = kindOrConnect.section(QLatin1Char(';'), 0, 0).trimmed();
    if (k.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return KindGroup::Sqlite;
    if (k.compare(QLatin1String("Text (CSV)"), Qt::CaseInsensitive) == 0
        || k.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return KindGroup::Csv;
    if (k.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return KindGroup::Postgres;
    // The versioned kinds are told by three letters, so "Excel 3.0" and "Excel 5.0" fall into one
    // group and the version is not looked at.
    const QString head = k.left(3).toUpper();
    if (head == QLatin1String("MS-"))
        return KindGroup::Access;
    if (head == QLatin1String("DBA"))
        return KindGroup::Dbase;
    if (head == QLatin1String("PAR"))
        return KindGroup::Paradox;
    if (head == QLatin1String("FOX"))
        return KindGroup::FoxPro;
    if (head == QLatin1String("EXC"))
        return KindGroup::Excel;
    return KindGroup::None;
}

// For these kinds OpenDatabase() expects the folder of the tables as its name, not a file.
bool isFolderKind(KindGroup g)
{
    return g == KindGroup::Dbase || g == KindGroup::Paradox || g == KindGroup::FoxPro || g == KindGroup::Csv;
}

// The text shown and the patterns are separated by "|", several patterns by ";". PostgreSQL and
// unknown kinds have no file and give an empty string.
QString fileFilter(KindGroup g)
{
    switch (g) {
    case KindGroup::Access: return QStringLiteral("MS Access (*.MDB) |*.MDB");
    case KindGroup::Dbase: return QStringLiteral("dBASE (*.DBF) |*.DBF");
    case KindGroup::Paradox: return QStringLiteral("Paradox (*.DB) |*.DB");
    case KindGroup::FoxPro: return QStringLiteral("FoxPro (*.DBF) |*.DBF");
    case KindGroup::Excel: return QStringLiteral("Excel (*.XLS) |*.XLS");
    case KindGroup::Sqlite: return QStringLiteral("SQLite (*.sqlite *.db *.sqlite3) |*.sqlite;*.db;*.sqlite3");
    case KindGroup::Csv: return QStringLiteral("Text (*.CSV *.TXT) |*.CSV;*.TXT");
    default: return {};
    }
}

// A single pattern per kind, even where fileFilter() accepts several, as for SQLite and CSV.
QString defaultExtension(KindGroup g)
{
    switch (g) {
    case KindGroup::Access: return QStringLiteral("*.MDB");
    case KindGroup::Dbase:
    case KindGroup::FoxPro: return QStringLiteral("*.DBF");
    case KindGroup::Paradox: return QStringLiteral("*.DB");
    case KindGroup::Excel: return QStringLiteral("*.XLS");
    case KindGroup::Sqlite: return QStringLiteral("*.sqlite");
    case KindGroup::Csv: return QStringLiteral("*.CSV");
    default: return {};
    }
}

namespace {
// Built on first use, so a backend may be registered from the initialization of another static
// object without depending on its order.
std::map<QString, BackendFactory> &registry()
{
    static std::map<QString, BackendFactory> r;
    return r;
}
PasswordProvider &passwordProvider()
{
    static PasswordProvider p;
    return p;
}
} // namespace

// The key is compared with the whole connect text, letter case included. Registering the same text
// again replaces the earlier factory.
void registerBackend(const QString &connect, BackendFactory factory) { registry()[connect] = std::move(factory); }
void unregisterBackend(const QString &connect) { registry().erase(connect); }

void setPasswordProvider(PasswordProvider provider) { passwordProvider() = std::move(provider); }
// Without a provider the answer is nullopt, the same type of answer a provider itself can give.
std::optional<QString> askPassword(const QString &server)
{
    if (!passwordProvider())
        return std::nullopt;
    return passwordProvider()(server);
}

// Returns null with the reason in error, which may be null itself; the backends below always get a
// valid string to write to.
std::unique_ptr<Database> OpenDatabase(const QString &name, const QString &connect, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    err.clear();
    // Registered backends come before the built-in kinds and before the check for an empty name,
    // so they can replace a kind and may take an empty name.
    if (auto it = registry().find(connect); it != registry().end())
        return it->second(name, &err);
    if (name.isEmpty()) {
        err = QStringLiteral("Es ist keine Datenbank angegeben.");
        return nullptr;
    }
    // No message of any backend repeats a password it was given.
    struct Masked {
        QString &e;
        // Runs when the function returns, after the backend has written its message, and so covers
        // every return below without a call at each. err refers to the caller's string or to
        // dummy, both of which outlive this object.
        ~Masked() { e = maskSecrets(e); }
    } masked{err};
    switch (kindGroup(connect)) {
    case KindGroup::Access: return detail::openAccess(name, &err);
    case KindGroup::Dbase:
    case KindGroup::FoxPro: return detail::openDbfFolder(name, &err);
    case KindGroup::Paradox: return detail::openParadoxFolder(name, &err);
    case KindGroup::Excel: return detail::openExcel(name, &err);
    case KindGroup::Sqlite: return detail::openSqlite(name, &err);
    case KindGroup::Csv: return detail::openCsvFolder(name, &err);
    case KindGroup::Postgres: return detail::openPostgres(name, &err);
    case KindGroup::None: break;
    }
    err = QStringLiteral("Unbekannte Datenbank-Art \"%1\".").arg(connect);
    return nullptr;
}

namespace detail {

namespace {
// Null marks a code page as unknown, which sends decode() to Windows-1252. A new code page needs
// its entry here.
const char *iconvName(int cp)
{
    switch (cp) {
    case 437: return "CP437";
    case 737: return "CP737";
    case 850: return "CP850";
    case 852: return "CP852";
    case 857: return "CP857";
    case 860: return "CP860";
    case 861: return "CP861";
    case 863: return "CP863";
    case 865: return "CP865";
    case 866: return "CP866";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return nullptr;
    }
}

// One open converter per code page for the whole run (one thread).
iconv_t converterFor(int cp)
{
    // Never destroyed: the converters stay reachable until the very end.
    static auto &open = *new QMap<int, iconv_t>;
    if (auto it = open.constFind(cp); it != open.constEnd())
        return *it;
    const char *name = iconvName(cp);
    iconv_t cd = name ? iconv_open("UTF-16LE", name) : iconv_t(-1);
    // The test for 1252 ends the recursion when even that converter cannot be opened.
    if (cd == iconv_t(-1) && cp != 1252)
        cd = converterFor(1252);
    // A failure is stored too, so it is not tried again for each text. After the fallback two keys
    // share one converter, so closing entries one by one would close it twice.
    open.insert(cp, cd);
    return cd;
}

// Windows-1252 by hand as the last resort (iconv leaves 0x81, 0x8D ... undefined).
QString fromCp1252(const char *data, qsizetype len)
{
    // Only 0x80 to 0x9F differ from Latin-1: 0x80 takes entry 0, the euro sign U+20AC, while 0xE4
    // stays U+00E4. The five undefined bytes map to the control characters of the same number.
    static const char16_t high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                      0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    QString out(len, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}
} // namespace

QString decode(const char *data, qsizetype len, int codepage)
{
    if (len <= 0)
        return {};
    // Most names and values are plain ASCII in practice only if no byte reaches 0x80; the scan
    // stops at the first that does, and such text needs no converter.
    bool ascii = true;
    for (qsizetype i = 0; i < len && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(data, len);
    if (codepage == 65001)
        return QString::fromUtf8(data, len);
    if (codepage == 1252 || !iconvName(codepage))
        return fromCp1252(data, len);
    iconv_t cd = converterFor(codepage);
    if (cd == iconv_t(-1))
        return fromCp1252(data, len);
    // Room for four bytes per input byte, enough for a surrogate pair each; a replacement
    // character needs only two.
    QByteArray out(len * 4 + 8, Qt::Uninitialized);
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(len);
    char *o = out.data();
    size_t outLeft = size_t(out.size());
    // The converter is shared by all calls, so any state left from the previous text is reset
    // first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv moves in, o and both counts as it goes, so after a bad byte the next round resumes
    // behind it. Three bytes of a single-byte code page with the middle one undefined give one
    // character, one U+FFFD and one character.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break;
        // A byte the code page lacks: keep it as a replacement character.
        *o++ = char(0xFD);
        *o++ = char(0xFF);
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    // The unused rest of the buffer is cut off: for those three bytes it has 20 bytes, 14 remain,
    // and (20 - 14) / 2 gives 3 characters.
    return QString(reinterpret_cast<const QChar *>(out.constData()), (out.size() - qsizetype(outLeft)) / 2);
}

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    // A NUL could end the SQL text early where it is passed on as a C string. After that, a"b
    // becomes "a""b".
    inner.remove(QChar(0));
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Cuts at the first dot while suffix() takes what follows the last: "kunden.alt.dbf" is table
// "kunden" with suffix "dbf".
static QString tablePart(const QString &fileName) { return fileName.section(QLatin1Char('.'), 0, 0); }

QString findTableFile(const QString &folder, const QString &table, const QStringList &suffixes)
{
    // table is a bare name that is only compared with the folder's entries; one with a path
    // separator is turned down.
    if (table.isEmpty() || table.contains(QLatin1Char('/')) || table.contains(QLatin1Char('\\')))
        return {};
    // Same filter and order as in tableFilesIn(), so that a name listed there leads to the file it
    // came from. When several files match, the first by name wins.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (tablePart(fi.fileName()).compare(table, Qt::CaseInsensitive) == 0
            && suffixes.contains(fi.suffix().toLower()))
            return fi.absoluteFilePath();
    }
    return {};
}

QStringList tableFilesIn(const QString &folder, const QStringList &suffixes)
{
    QStringList out;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &fi : files) {
        const QString t = tablePart(fi.fileName());
        // Names that differ only in letter case or suffix are listed once, since findTableFile()
        // could reach only the first of them.
        if (!t.isEmpty() && suffixes.contains(fi.suffix().toLower()) && !out.contains(t, Qt::CaseInsensitive))
            out.append(t);
    }
    return out;
}

QString findSibling(const QString &file, const QStringList &suffixes)
{
    const QFileInfo fi(file);
    // Compares up to the last dot, unlike tablePart(): "kunden.alt.dbf" pairs with
    // "kunden.alt.fpt", not with "kunden.fpt".
    const QString base = fi.completeBaseName();
    // Unreadable files are included here, so an existing sibling is found even if opening it will
    // fail. The order of the files decides between several matches, not that of suffixes.
    const QFileInfoList files = fi.dir().entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &s : files) {
        if (s.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && suffixes.contains(s.suffix().toLower()))
            return s.absoluteFilePath();
    }
    return {};
}

FolderDatabase::FolderDatabase(QString folder, QStringList suffixes, bool listFields)
    : m_folder(QDir::cleanPath(folder)), m_suffixes(std::move(suffixes)), m_listFields(listFields)
{
}

QList<TableDef> FolderDatabase::TableDefs()
{
    QList<TableDef> out;
    for (const QString &t : tableFilesIn(m_folder, m_suffixes)) {
        TableDef td;
        td.Name = t;
        QStringList names;
        QString err;
        // A table whose fields cannot be read is still listed, only without fields; the message is
        // dropped so that one bad file does not hide the others.
        if (m_listFields && Fields(t, &names, &err))
            for (const QString &n : std::as_const(names))
                td.Fields.append(FieldDef{n});
        out.append(td);
    }
    return out;
}

QString FolderDatabase::tableFile(const QString &table, QString *error) const
{
    const QString path = findTableFile(m_folder, table, m_suffixes);
    if (path.isEmpty())
        *error = QStringLiteral("Die Tabelle \"%1\" ist im Ordner \"%2\" nicht vorhanden.").arg(table, m_folder);
    return path;
}

bool folderExists(const QString &folder, QString *error)
{
    const QFileInfo fi(folder);
    if (fi.isDir())
        return true;
    *error = fi.exists() ? QStringLiteral("\"%1\" ist kein Ordner, sondern eine Datei; verknüpft wird der Ordner der Tabellen.")
                               .arg(folder)
                         : QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden.").arg(folder);
    return false;
}

QString fileFailure(const QString &file, const QString &systemError)
{
    const QFileInfo fi(file);
    // A link whose target is gone does not exist for exists() but is a link, so it goes on to
    // openFailureReason() instead of being called missing.
    if (!fi.exists() && !fi.isSymLink())
        return QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(file);
    if (fi.isDir())
        return QStringLiteral("\"%1\" ist ein Ordner, keine Datenbankdatei.").arg(file);
    const QString why = openFailureReason(file, systemError);
    return why.isEmpty() ? QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(file)
                         : QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2.").arg(file, why);
}

} // namespace detail
} // namespace dao
