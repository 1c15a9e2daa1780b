#include "settings.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {

const QString kApp = QStringLiteral("VELLORA");

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kApp, kApp);
}

// QSettings reads "/" and "\" as group separators; names are kept as typed.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &enc)
{
    QString out;
    for (int i = 0; i < enc.size(); ++i) {
        if (enc[i] == u'%' && i + 2 < enc.size()) {
            const QStringView code = QStringView(enc).mid(i + 1, 2);
            if (code == u"25") { out += u'%'; i += 2; continue; }
            if (code == u"2F") { out += u'/'; i += 2; continue; }
            if (code == u"5C") { out += u'\\'; i += 2; continue; }
        }
        out += enc[i];
    }
    return out;
}

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

void SettingsStore::setFolder(const QString &folder)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString SettingsStore::filePath()
{
    return store().fileName();
}

QString SettingsStore::read(const QString &section, const QString &key, const QString &def)
{
    QSettings s = store();
    s.beginGroup(encodeName(section));
    const QVariant v = s.value(encodeName(key));
    return v.isValid() ? v.toString() : def;
}

void SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    QSettings s = store();
    s.beginGroup(encodeName(section));
    s.setValue(encodeName(key), value);
}

void SettingsStore::removeKey(const QString &section, const QString &key)
{
    QSettings s = store();
    s.beginGroup(encodeName(section));
    s.remove(encodeName(key));
}

void SettingsStore::removeSection(const QString &section)
{
    QSettings s = store();
    s.remove(encodeName(section));
}

QList<QPair<QString, QString>> SettingsStore::keys(const QString &section)
{
    QSettings s = store();
    s.beginGroup(encodeName(section));
    QList<QPair<QString, QString>> out;
    for (const QString &k : s.childKeys())
        out.append({decodeName(k), s.value(k).toString()});
    return out;
}

QString SettingsStore::localeNumber(double v)
{
    return numberLocale().toString(v, 'g', QLocale::FloatingPointShortest);
}

double SettingsStore::readLocaleNumber(const QString &section, const QString &key, double def)
{
    const QString text = read(section, key).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    double v = numberLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v) ? v : def;
}

int SettingsStore::readInt(const QString &section, const QString &key, int def)
{
    const QString text = read(section, key).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        return v;
    const double d = readLocaleNumber(section, key, std::numeric_limits<double>::quiet_NaN());
    if (std::isfinite(d) && std::abs(d) < 2e9)
        return roundHalfEvenInt(d);
    return def;
}

bool SettingsStore::readBool(const QString &section, const QString &key, bool def)
{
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

AppSettings SettingsStore::loadAppSettings()
{
    AppSettings a;
    const QString P = QStringLiteral("Printer"), G = QStringLiteral("General");
    a.BorderTop = readLocaleNumber(P, QStringLiteral("BorderTop"), 6);
    a.BorderLeft = readLocaleNumber(P, QStringLiteral("BorderLeft"), 6);
    a.Font = read(P, QStringLiteral("Font"), QStringLiteral("Arial"));
    a.FontSize = readInt(P, QStringLiteral("FontSize"), 10);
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

void SettingsStore::loadOffsets(double *borderTop, double *borderLeft)
{
    if (borderTop)
        *borderTop = readLocaleNumber(QStringLiteral("Printer"), QStringLiteral("BorderTop"), 6);
    if (borderLeft)
        *borderLeft = readLocaleNumber(QStringLiteral("Printer"), QStringLiteral("BorderLeft"), 6);
}

QStringList SettingsStore::formatNames()
{
    QStringList names;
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
    write(QStringLiteral("Formate"), name, QStringLiteral("True"));
}

void SettingsStore::deleteFormat(const QString &name)
{
    removeSection(QStringLiteral("Fmt_") + name);
    removeKey(QStringLiteral("Formate"), name);
}
