// SPDX-License-Identifier: GPL-2.0-or-later
#include "messagetext.h"

#include <QHash>

// Turns raw values and foreign error texts into short German message parts. shortValue() cuts and
// cleans a text, and quotedValue() and withOriginal() build on it. libraryError() passes through
// withOriginal(), and so does fileErrorText() for words its table does not know. Apart from that
// table, built on first use and then only read, nothing is kept between calls.
QString shortValue(const QString &value, int max)
{
    // One character beyond max is enough here, so a huge value is neither copied nor scanned as a
    // whole.
    QString s = value.left(max + 1);
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    if (value.size() <= max)
        return s;
    // The mark comes on top of max: with max 5, "Etikett" becomes "Etike…", six characters.
    s.truncate(max);
    // Not between the halves of a surrogate pair.
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    return s + QStringLiteral("…");
}

QString quotedValue(const QString &value) { return QLatin1Char('"') + shortValue(value) + QLatin1Char('"'); }

QString withOriginal(const QString &germanSentence, const QString &original)
{
    QString sentence = germanSentence.trimmed();
    if (sentence.isEmpty())
        sentence = QStringLiteral("Es ist ein Fehler aufgetreten.");
    const QString said = shortValue(original.simplified(), 2 * kQuotedChars);
    // Words that the sentence already contains are not said twice.
    if (said.isEmpty() || sentence.contains(said))
        return sentence;
    // The full stop moves behind the bracket: "Es fehlt etwas." with "no such table" becomes "Es
    // fehlt etwas (no such table)."
    const bool stop = sentence.endsWith(QLatin1Char('.'));
    if (stop)
        sentence.chop(1);
    return sentence + QStringLiteral(" (") + said + QLatin1Char(')') + (stop ? QStringLiteral(".") : QString());
}

QString libraryError(const QString &library, const QString &original)
{
    return withOriginal(QStringLiteral("%1 meldet einen Fehler.").arg(library), original);
}

// Looks for the whole text first, then for a known text at its end, ignoring case. No key is the
// ending of another, so at most one can match and the hash's arbitrary order does not matter; a
// new key has to keep to that. An empty text matches nothing and gives the general sentence
// without brackets.
QString fileErrorText(const QString &qtErrorString)
{
    // The texts of QFileDevice and the system's (strerror) that reach our messages.
    static const QHash<QString, QString> kKnown = {
        {QStringLiteral("No such file or directory"), QStringLiteral("Die Datei ist nicht vorhanden.")},
        {QStringLiteral("Is a directory"), QStringLiteral("Unter diesem Namen steht ein Ordner.")},
        {QStringLiteral("Not a directory"), QStringLiteral("Ein Teil des Pfades ist kein Ordner.")},
        {QStringLiteral("Permission denied"), QStringLiteral("Es fehlt die Berechtigung.")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("Es fehlt die Berechtigung.")},
        {QStringLiteral("No space left on device"), QStringLiteral("Auf dem Datenträger ist nicht genug Platz.")},
        {QStringLiteral("Disk quota exceeded"), QStringLiteral("Auf dem Datenträger ist nicht genug Platz.")},
        {QStringLiteral("Read-only file system"), QStringLiteral("Der Datenträger ist schreibgeschützt.")},
        {QStringLiteral("Input/output error"), QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.")},
        {QStringLiteral("File name too long"), QStringLiteral("Der Name ist zu lang.")},
        {QStringLiteral("Broken pipe"), QStringLiteral("Der Empfänger der Ausgabe hat sie geschlossen.")},
        {QStringLiteral("Too many open files"), QStringLiteral("Es sind zu viele Dateien geöffnet.")},
        {QStringLiteral("Device or resource busy"), QStringLiteral("Die Datei wird gerade benutzt.")},
        {QStringLiteral("Text file busy"), QStringLiteral("Die Datei wird gerade benutzt.")},
        {QStringLiteral("No file name specified"), QStringLiteral("Es ist kein Dateiname angegeben.")},
        {QStringLiteral("Unknown error"), QStringLiteral("Es ist ein unbekannter Fehler aufgetreten.")},
    };
    const QString said = qtErrorString.trimmed();
    const auto it = kKnown.constFind(said);
    if (it != kKnown.constEnd())
        return *it;
    // Qt prefixes some with what it tried ("Cannot open x: reason").
    for (auto k = kKnown.constBegin(); k != kKnown.constEnd(); ++k)
        if (said.endsWith(k.key(), Qt::CaseInsensitive))
            return *k;
    return withOriginal(QStringLiteral("Das System meldet einen Fehler."), said);
}
