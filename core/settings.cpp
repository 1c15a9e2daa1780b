// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings.h"

#include "codepage1252.h"
#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kApp = QStringLiteral("VELLORA");
// First line of a file of ours that would look like an earlier version's (a
// value starting with a quote, "%20" in a name): it is never taken over, so
// what was written reads back as written and a file is taken over only once.
const QString kOwnFileMark = QStringLiteral("; VELLORA: Namen und Werte wie geschrieben");
QString g_folder; // empty: the user's configuration folder

// The store is a plain INI file that people and administrators write by hand as
// well: "[Section]" lines, "Key=Value" lines, ";" or "#" comments. Every line is
// kept as read, so comments, blank lines, unknown keys and their order survive a
// write; only the lines of the keys written change.
struct IniSection {
    QString name;        // as between the brackets
    bool header = true;  // false for the lines before the first header
    QStringList lines;   // the lines after the header, as read
};

struct IniEntry {
    QString key, value;
};

// Splits at the first "=", so "a=b=c" gives the key "a" and the value "b=c". Blank lines, comments
// and lines without "=" give nothing, which is how callers pass over them while the lines stay in
// the file.
std::optional<IniEntry> parseEntry(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    QString key = line.left(eq);
    const QString rest = line.mid(eq + 1);
    // "Key = Value" as people write it; a key written by us keeps its own
    // trailing blanks ("Zweckform =True"), since names are kept as typed.
    if (!rest.isEmpty() && rest.front().isSpace())
        while (!key.isEmpty() && key.back().isSpace())
            key.chop(1);
    return IniEntry{key, rest.trimmed()};
}

// Takes the text between the first "[" and the last "]", so a name may hold brackets itself:
// "[Fmt_A[1]]" gives "Fmt_A[1]". Blanks inside the brackets are kept. Without a closing bracket
// the line is no header and is stored like any other line of the current section.
std::optional<QString> parseHeader(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = line.lastIndexOf(u']');
    if (close <= open)
        return std::nullopt;
    return line.mid(open + 1, close - open - 1);
}

bool sameName(const QString &stored, const QString &wanted)
{
    return stored.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// Undoes the escapes of the INI files earlier versions wrote through QSettings:
// "%20", "%U00DF" and "\" for "/" in names; their own "%2F", "%5C", "%25" on top.
QString unescapeOldName(const QString &s)
{
    const auto hex = [](QStringView v, bool *ok) { return v.toUInt(ok, 16); };
    // One decoding pass over a name; it runs twice, since escapes are nested. "%252F" becomes
    // "%2F" in the first pass and "/" in the second. The second pass accepts only the three codes
    // listed below, so "%2520" ends as the literal text "%20" and not as a blank.
    const auto pass = [&](const QString &in, bool qtPass) {
        QString out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QChar c = in[i];
            bool ok = false;
            if (qtPass && c == u'\\') {
                out += u'/';
                continue;
            }
            if (c == u'%') {
                // "%U" needs four hex digits after it. If they are missing, the two-digit form is
                // tried next, and if that fails too the "%" is copied as it stands.
                if (qtPass && i + 5 < in.size() && in[i + 1] == u'U') {
                    const uint u = hex(QStringView(in).mid(i + 2, 4), &ok);
                    if (ok) {
                        out += QChar(char16_t(u));
                        // Five characters beyond the "%" are used up; the loop's own step passes
                        // the "%" itself.
                        i += 5;
                        continue;
                    }
                }
                if (i + 2 < in.size()) {
                    const QStringView code = QStringView(in).mid(i + 1, 2);
                    const uint u = hex(code, &ok);
                    if (ok && (qtPass || code == u"25" || code == u"2F" || code == u"5C")) {
                        out += QChar(char16_t(u));
                        i += 2;
                        continue;
                    }
                }
            }
            out += c;
        }
        return out;
    };
    return pass(pass(s, true), false);
}

// A value as QSettings wrote it: quotes around text with commas or blanks at its
// ends, backslash escapes, "@@" for a leading "@".
QString unescapeOldValue(const QString &v)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        // Bare quotes only delimit and are dropped; a quote that belongs to the text comes as \"
        // and is handled as an escape below.
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i + 1 < v.size()) {
            const QChar e = v[++i];
            switch (e.unicode()) {
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'x': {
                qsizetype j = i + 1;
                uint u = 0;
                // Takes at most four hex digits, so a digit that belongs to the following text is
                // not drawn in after a full code.
                while (j < v.size() && j < i + 5 && isxdigit(v[j].toLatin1())) {
                    u = u * 16 + QStringView(v).mid(j, 1).toUInt(nullptr, 16);
                    ++j;
                }
                out += QChar(char16_t(u));
                // Back to the last digit used, as the loop steps on by one.
                i = j - 1;
                break;
            }
            default: out += e; break;
            }
        } else {
            out += c;
        }
    }
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    return out;
}

class IniFile {
public:
    explicit IniFile(const QString &path) : m_path(path) { load(); }

    std::optional<QString> value(const QString &section, const QString &key) const
    {
        // The exact pass runs over the whole file before the lenient one starts, so an exact match
        // further down wins over an earlier one in another case. Sections that repeat a name are
        // all searched, so a key in the second of them is still found.
        for (int pass = 0; pass < 2; ++pass) {
            for (const IniSection &s : m_sections) {
                if (!matches(s.name, section, pass) || !hasHeader(s))
                    continue;
                for (const QString &line : s.lines)
                    if (const auto e = parseEntry(line); e && matches(e->key, key, pass))
                        return e->value;
            }
        }
        return std::nullopt;
    }

    // Lists the first matching section only, in file order and with keys as written there.
    QList<QPair<QString, QString>> entries(const QString &section) const
    {
        QList<QPair<QString, QString>> out;
        if (const IniSection *s = find(section))
            for (const QString &line : s->lines)
                if (const auto e = parseEntry(line))
                    out.append({e->key, e->value});
        return out;
    }

    void set(const QString &section, const QString &key, QString value)
    {
        // An entry is one line, so a line break in the value would start another one. CR LF is
        // replaced first so that it becomes one blank and not two.
        value.replace(QLatin1String("\r\n"), QLatin1String(" "));
        value.replace(u'\n', u' ').replace(u'\r', u' ');
        IniSection *s = find(section);
        if (!s) {
            // Separates a new section from the text above it with a blank line, unless one is
            // there already or nothing precedes it.
            if (!m_sections.isEmpty() && !m_sections.back().lines.isEmpty()
                && !m_sections.back().lines.back().trimmed().isEmpty())
                m_sections.back().lines.append(QString());
            m_sections.append({section, true, {}});
            // Taken only after the append, which may move the list's elements.
            s = &m_sections.back();
        }
        const qsizetype at = keyLine(*s, key);
        if (at >= 0) {
            // The key keeps the spelling it has in the file: writing "FontSize" over "fontsize=9"
            // leaves "fontsize=" with the new value. keyLine returns only lines that parse, so the
            // entry is there to be dereferenced.
            s->lines[at] = parseEntry(s->lines[at])->key + u'=' + value;
            return;
        }
        // After the section's last line that is not blank, so a blank line
        // before the next section stays where it is.
        qsizetype pos = s->lines.size();
        while (pos > 0 && s->lines[pos - 1].trimmed().isEmpty())
            --pos;
        s->lines.insert(pos, key + u'=' + value);
    }

    // Removes every match in every section of that name, ignoring case and outer blanks. If one
    // duplicate were left, the next read would find it and the key would seem to come back.
    void removeKey(const QString &section, const QString &key)
    {
        for (IniSection &s : m_sections)
            if (hasHeader(s) && matches(s.name, section, 1))
                for (qsizetype at; (at = keyLine(s, key)) >= 0;)
                    s.lines.removeAt(at);
    }

    void removeSection(const QString &section)
    {
        m_sections.removeIf([&](const IniSection &s) { return hasHeader(s) && matches(s.name, section, 1); });
    }

    bool save() const
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QString text;
        if (!marked() && looksOld())
            text = kOwnFileMark + u'\n';
        for (const IniSection &s : m_sections) {
            if (hasHeader(s))
                text += u'[' + s.name + QLatin1String("]\n");
            else if (s.lines.isEmpty())
                continue;
            for (const QString &line : s.lines)
                text += line + u'\n';
        }
        // A settings file kept as a link elsewhere (a dotfiles folder) stays one.
        return writeOutputFile(m_path, text.toUtf8(), nullptr, OutputName::Chosen);
    }

    bool migrated() const { return m_migrated; }

private:
    static bool hasHeader(const IniSection &s) { return s.header; }

    bool marked() const { return m_sections.front().lines.contains(kOwnFileMark); }

    // Files of earlier versions went through QSettings: "[%General]" for the
    // section General, escaped names and quoted values.
    bool looksOld() const
    {
        // Qt escapes every blank and every character beyond Latin-1 in names.
        static const QRegularExpression qtEscaped(QStringLiteral("%20|%U[0-9A-F]{4}"));
        // One sign is enough: the special section name, an escape in a section or key name, or a
        // value that starts with a quote.
        for (const IniSection &s : m_sections) {
            if (hasHeader(s) && (s.name == QLatin1String("%General") || qtEscaped.match(s.name).hasMatch()))
                return true;
            for (const QString &line : s.lines)
                if (const auto e = parseEntry(line); e && (e->value.startsWith(u'"') || qtEscaped.match(e->key).hasMatch()))
                    return true;
        }
        return false;
    }

    // pass 0: the name as written; pass 1: as Windows takes INI names, without
    // blanks at the ends and in any letter case.
    static bool matches(const QString &stored, const QString &wanted, int pass)
    {
        return pass == 0 ? stored == wanted : sameName(stored, wanted);
    }

    IniSection *find(const QString &section)
    {
        // The cast only takes back the const added on this line; the object itself is not const
        // here.
        return const_cast<IniSection *>(std::as_const(*this).find(section));
    }
    // Exact names are tried over all sections first, so "[Fmt_A]" and "[Fmt_a]" can stand side by
    // side and each be reached.
    const IniSection *find(const QString &section) const
    {
        for (int pass = 0; pass < 2; ++pass)
            for (const IniSection &s : m_sections)
                if (hasHeader(s) && matches(s.name, section, pass))
                    return &s;
        return nullptr;
    }

    // Index of the key's line in the section, or -1. An exact key further down wins over an
    // earlier one in another case.
    static qsizetype keyLine(const IniSection &s, const QString &key)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (qsizetype i = 0; i < s.lines.size(); ++i)
                if (const auto e = parseEntry(s.lines[i]); e && matches(e->key, key, pass))
                    return i;
        return -1;
    }

    void load()
    {
        // Set up before the file is opened, so a missing or unreadable file acts as an empty
        // store.
        m_sections = {IniSection{QString(), false, {}}};
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = f.readAll();
        // Removed from the bytes, before decoding, so that the code page fallback does not turn it
        // into three visible characters.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The error state is known only after decoding. One invalid sequence makes the whole file
        // count as 8-bit text, not just the line it is in.
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) // written on Windows in its 8-bit code page
            text = fromCp1252(bytes);
        // A mark left after the one taken off would come back as the file's
        // mark on the next write and change what its first line is.
        while (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // A lone CR ends a line as well: values never hold one, since a write
        // turns line breaks into blanks, so a value read must not either.
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = text.split(lineEnd);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // "a=1\n" splits into "a=1" and an empty string. Kept as a line, that string would add
            // one more blank line to the file with every save.
            if (i == lines.size() - 1 && line.isEmpty())
                break; // the final line end
            if (const auto name = parseHeader(line)) {
                m_sections.append({*name, true, {}});
            } else {
                m_sections.back().lines.append(line);
            }
        }
        migrate();
    }

    // An earlier version's file is taken over once; saved, it is either no
    // longer taken for one or carries the mark.
    void migrate()
    {
        if (marked() || !looksOld())
            return;
        for (IniSection &s : m_sections) {
            // "%General" needs its own case: "%Ge" is not a hex code, so unescaping would leave
            // the name unchanged.
            if (hasHeader(s))
                s.name = s.name == QLatin1String("%General") ? QStringLiteral("General") : unescapeOldName(s.name);
            // Only lines that parse as entries are rewritten; comments and blank lines stay as
            // read.
            for (QString &line : s.lines)
                if (const auto e = parseEntry(line))
                    line = unescapeOldName(e->key) + u'=' + unescapeOldValue(e->value);
        }
        m_migrated = true;
    }

    QString m_path;
    QList<IniSection> m_sections;
    bool m_migrated = false;
};

// Loads the store and saves a converted file right away, so even a read may write to disk. If that
// save fails, the caller still gets the converted values and the conversion is repeated at the
// next opening.
IniFile openStore()
{
    IniFile ini(SettingsStore::filePath());
    if (ini.migrated())
        ini.save();
    return ini;
}

QLocale numberLocale()
{
    // Grouping is left out so that 1234.5 is written as "1234,5" under a German locale, with no
    // separator that another locale could take for a decimal sign.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

void SettingsStore::setFolder(const QString &folder)
{
    g_folder = folder;
}

QString SettingsStore::filePath()
{
    const QString base = g_folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : g_folder;
    return base + u'/' + kApp + u'/' + kApp + QLatin1String(".ini");
}

QString SettingsStore::read(const QString &section, const QString &key, const QString &def)
{
    // The default applies only when the key is absent; a key with nothing after "=" gives an empty
    // string.
    return openStore().value(section, key).value_or(def);
}

void SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    IniFile ini = openStore();
    ini.set(section, key, value);
    ini.save();
}

void SettingsStore::removeKey(const QString &section, const QString &key)
{
    IniFile ini = openStore();
    ini.removeKey(section, key);
    ini.save();
}

void SettingsStore::removeSection(const QString &section)
{
    IniFile ini = openStore();
    ini.removeSection(section);
    ini.save();
}

QList<QPair<QString, QString>> SettingsStore::keys(const QString &section)
{
    return openStore().entries(section);
}

QString SettingsStore::localeNumber(double v)
{
    // The shortest form still reads back as the same double, so saving and loading does not shift
    // a value.
    return numberLocale().toString(v, 'g', QLocale::FloatingPointShortest);
}

// Tries the current locale, then the C locale, then the text with commas turned into points, so a
// file survives a change of locale. Absent, empty, unreadable and non-finite values give def.
double SettingsStore::readLocaleNumber(const QString &section, const QString &key, double def)
{
    const QString text = read(section, key).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    double v = numberLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    if (!ok) // "6,5" typed by hand under another locale; no group separators are written
        v = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
    return ok && std::isfinite(v) ? v : def;
}

int SettingsStore::readInt(const QString &section, const QString &key, int def)
{
    const QString text = read(section, key).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        return v;
    // NaN serves as the default so that "no number found" can be told from every real value,
    // including def itself.
    const double d = readLocaleNumber(section, key, std::numeric_limits<double>::quiet_NaN());
    // The bound keeps the rounded value inside the range of int. A text such as "10,5" is accepted
    // and becomes 10, the even neighbour.
    if (std::isfinite(d) && std::abs(d) < 2e9)
        return roundHalfEvenInt(d);
    return def;
}

bool SettingsStore::readBool(const QString &section, const QString &key, bool def)
{
    // The words are tried first, in any case, then numbers, where anything but 0 is true, so "-1"
    // reads as true. Empty or unreadable text gives def.
    const QString text = read(section, key).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = numberLocale().toDouble(text, &ok);
    if (ok)
        return v != 0;
    const double c = QLocale::c().toDouble(text, &ok);
    return ok ? c != 0 : def;
}

// The defaults given here repeat the initialisers of AppSettings, so a change to one must be made
// in the other as well.
AppSettings SettingsStore::loadAppSettings()
{
    AppSettings a;
    const QString P = QStringLiteral("Printer"), G = QStringLiteral("General");
    a.BorderTop = readLocaleNumber(P, QStringLiteral("BorderTop"), 6);
    a.BorderLeft = readLocaleNumber(P, QStringLiteral("BorderLeft"), 6);
    a.Font = read(P, QStringLiteral("Font"), QStringLiteral("Arial"));
    a.FontSize = readInt(P, QStringLiteral("FontSize"), 10);
    // A size outside 1 to 1000 is replaced by the default, not moved to the nearest limit.
    if (a.FontSize <= 0 || a.FontSize > 1000)
        a.FontSize = 10;
    a.FontBold = readBool(P, QStringLiteral("FontBold"), false);
    a.FontItalic = readBool(P, QStringLiteral("FontItalic"), false);
    a.Autosave = readInt(G, QStringLiteral("Autosave"), 0);
    a.Statusbar = readInt(G, QStringLiteral("Statusbar"), 1);
    a.Overwrite = readInt(G, QStringLiteral("Overwrite"), 1);
    a.Delete = readInt(G, QStringLiteral("Delete"), 1);
    return a;
}

void SettingsStore::saveAppSettings(const AppSettings &a)
{
    // Each write below loads and saves the whole file by itself. The order matters for a new file,
    // where keys are appended as they come; existing keys keep their lines.
    const QString P = QStringLiteral("Printer"), G = QStringLiteral("General");
    write(P, QStringLiteral("BorderTop"), localeNumber(a.BorderTop));
    write(P, QStringLiteral("BorderLeft"), localeNumber(a.BorderLeft));
    write(P, QStringLiteral("Font"), a.Font);
    write(P, QStringLiteral("FontSize"), QString::number(a.FontSize));
    write(P, QStringLiteral("FontBold"), boolText(a.FontBold));
    write(P, QStringLiteral("FontItalic"), boolText(a.FontItalic));
    write(G, QStringLiteral("Autosave"), QString::number(a.Autosave));
    write(G, QStringLiteral("Statusbar"), QString::number(a.Statusbar));
    write(G, QStringLiteral("Overwrite"), QString::number(a.Overwrite));
    write(G, QStringLiteral("Delete"), QString::number(a.Delete));
}

// Either pointer may be null, and its value is then not read.
void SettingsStore::loadOffsets(double *borderTop, double *borderLeft)
{
    if (borderTop)
        *borderTop = readLocaleNumber(QStringLiteral("Printer"), QStringLiteral("BorderTop"), 6);
    if (borderLeft)
        *borderLeft = readLocaleNumber(QStringLiteral("Printer"), QStringLiteral("BorderLeft"), 6);
}

void SettingsStore::loadWholeOffsets(int *borderTop, int *borderLeft)
{
    double top = 6, left = 6;
    loadOffsets(&top, &left);
    // The magnitude is tested before rounding, since the result must fit an int. 2.5 becomes 2 and
    // 1500 becomes 999, but 3e9 becomes 0.
    const auto whole = [](double v) {
        if (!std::isfinite(v) || std::abs(v) > 2e9)
            return 0;
        return std::clamp(roundHalfEvenInt(v), -999, 999);
    };
    if (borderTop)
        *borderTop = whole(top);
    if (borderLeft)
        *borderLeft = whole(left);
}

QStringList SettingsStore::formatNames()
{
    QStringList names;
    // Each key of the section counts as a format name; the value beside it is not looked at.
    for (const auto &kv : keys(QStringLiteral("Formate")))
        names.append(kv.first);
    names.sort(Qt::CaseInsensitive);
    return names;
}

SavedFormat SettingsStore::loadFormat(const QString &name)
{
    const QString sec = QStringLiteral("Fmt_") + name;
    SavedFormat f;
    f.BTop = readLocaleNumber(sec, QStringLiteral("BTop"), 0);
    f.BBottom = readLocaleNumber(sec, QStringLiteral("BBottom"), 0);
    f.BLeft = readLocaleNumber(sec, QStringLiteral("BLeft"), 0);
    f.BRight = readLocaleNumber(sec, QStringLiteral("BRight"), 0);
    f.LabelsX = readLocaleNumber(sec, QStringLiteral("LabelsX"), 1);
    f.LabelsY = readLocaleNumber(sec, QStringLiteral("LabelsY"), 1);
    f.DifX = readLocaleNumber(sec, QStringLiteral("DifX"), 0);
    f.DifY = readLocaleNumber(sec, QStringLiteral("DifY"), 0);
    f.PaperMode = readInt(sec, QStringLiteral("PaperMode"), 0);
    // A paper this program cannot use leaves the format on A4.
    if (const auto kind = paperKindFromName(read(sec, QStringLiteral("Paper")))) {
        const double w = readLocaleNumber(sec, QStringLiteral("PaperWidth"), 0);
        const double h = readLocaleNumber(sec, QStringLiteral("PaperHeight"), 0);
        const bool sized = w >= 1 && w <= kMaxPaperMm && h >= 1 && h <= kMaxPaperMm;
        if (sized || (*kind != PaperKind::Custom && *kind != PaperKind::Roll))
            f.Paper = standardPaper(*kind, float(w), float(h));
    }
    return f;
}

void SettingsStore::saveFormat(const QString &name, const SavedFormat &f)
{
    const QString sec = QStringLiteral("Fmt_") + name;
    write(sec, QStringLiteral("BTop"), localeNumber(f.BTop));
    write(sec, QStringLiteral("BBottom"), localeNumber(f.BBottom));
    write(sec, QStringLiteral("BLeft"), localeNumber(f.BLeft));
    write(sec, QStringLiteral("BRight"), localeNumber(f.BRight));
    write(sec, QStringLiteral("LabelsX"), localeNumber(f.LabelsX));
    write(sec, QStringLiteral("LabelsY"), localeNumber(f.LabelsY));
    write(sec, QStringLiteral("DifY"), localeNumber(f.DifY));
    write(sec, QStringLiteral("DifX"), localeNumber(f.DifX));
    write(sec, QStringLiteral("PaperMode"), QString::number(f.PaperMode));
    if (f.Paper == SheetPaper{}) {
        for (const char *key : {"Paper", "PaperWidth", "PaperHeight"})
            removeKey(sec, QString::fromLatin1(key));
    } else {
        write(sec, QStringLiteral("Paper"), paperName(f.Paper.kind));
        // Hundredths of a mm, not the float's binary tail.
        const auto mm = [](float v) { return localeNumber(std::round(double(v) * 100) / 100); };
        write(sec, QStringLiteral("PaperWidth"), mm(f.Paper.width));
        write(sec, QStringLiteral("PaperHeight"), mm(f.Paper.height));
    }
    write(QStringLiteral("Formate"), name, QStringLiteral("True"));
}

QString SettingsStore::formatNameProblem(const QString &name)
{
    const QString t = name.trimmed();
    // "A=B" would be stored as "A=B=True" and read back as the key "A" with the value "B=True".
    if (name.contains(u'=') || name.contains(u'\n') || name.contains(u'\r'))
        return QStringLiteral("Die Bezeichnung darf kein \"=\" und keinen Zeilenumbruch enthalten.");
    // Tested on the trimmed name because parseEntry and parseHeader trim the line before they look
    // at its first character.
    if (t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return QStringLiteral("Die Bezeichnung darf nicht mit \";\", \"#\" oder \"[\" beginnen.");
    return {};
}

void SettingsStore::deleteFormat(const QString &name)
{
    // The values and the list entry are separate, so both must go: a name left in the list would
    // still be offered and load as defaults.
    removeSection(QStringLiteral("Fmt_") + name);
    removeKey(QStringLiteral("Formate"), name);
}
