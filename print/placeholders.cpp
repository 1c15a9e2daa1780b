// SPDX-License-Identifier: GPL-2.0-or-later
#include "placeholders.h"

#include "labelrender.h"

#include <QLocale>

#include <cmath>

namespace placeholders {

namespace {

// The inside of {...}: a placeholder, or Text when it is none.
Piece classify(const QString &inner)
{
    Piece p;
    if (inner.startsWith(u'#')) {
        // {#} leaves pad empty, which passes the test and gives digits 0, so nothing is padded;
        // {#0000} gives 4. Over 20 zeros or another character after the # ends as Text.
        const QString pad = inner.mid(1);
        if (pad.size() <= 20 && std::all_of(pad.begin(), pad.end(), [](QChar c) { return c == u'0'; }))
            return {Piece::Number, {}, int(pad.size()), 0};
    } else if (inner.startsWith(u'!')) {
        const QString rest = inner.mid(1);
        if (rest.compare(QLatin1String("Datum"), Qt::CaseInsensitive) == 0)
            return {Piece::Date, {}, 0, 0};
        // The size test guarantees a character after the sign, which front() below relies on;
        // {!Datum+} therefore stays text.
        if (rest.size() > 6 && rest.left(5).compare(QLatin1String("Datum"), Qt::CaseInsensitive) == 0
            && (rest[5] == u'+' || rest[5] == u'-')) {
            bool ok = false;
            // toInt accepts a sign of its own, so the digit test below is what turns {!Datum+-5}
            // away. {!Datum-7} gives days = -7.
            const int days = rest.mid(6).toInt(&ok);
            // Beyond a few thousand years QDate has no date to give.
            if (ok && rest.mid(6).front().isDigit() && std::abs(days) <= 1000000)
                return {Piece::Date, {}, 0, rest[5] == u'-' ? -days : days};
        }
    } else if (inner.startsWith(u'?')) {
        if (!inner.mid(1).trimmed().isEmpty())
            return {Piece::Ask, inner.mid(1), 0, 0};
    } else if (!inner.trimmed().isEmpty()) {
        // No list of fields is consulted here: a misspelt name is still a Field and is not
        // reported as unknown by parse.
        return {Piece::Field, inner, 0, 0};
    }
    p.kind = Piece::Text;
    return p;
}

// True for an empty string too, so an empty stretch of text never keeps a line alive in fillLine.
bool onlyBlanksAndPunctuation(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace() || c.isPunct() || c.isSymbol(); });
}

QString value(const Piece &p, const Values &v)
{
    switch (p.kind) {
    // A callback that is not set counts as an empty value, which fillLine closes up like an empty
    // field.
    case Piece::Field: return v.field ? v.field(p.text) : QString();
    case Piece::Number: return runningNumber(v.number, p.digits);
    case Piece::Date:
        // Looked up here, not for every label: the clock's time zone is read under a process-wide lock.
        return shortDateText((v.today.isValid() ? v.today : QDate::currentDate()).addDays(p.days), QLocale());
    case Piece::Ask: return v.ask ? v.ask(p.text) : QString();
    case Piece::Text: break;
    }
    return p.text;
}

} // namespace

bool Line::hasPlaceholder() const
{
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece &p) { return p.kind != Piece::Text; });
}

Line parse(const QString &line, QStringList *unknown)
{
    Line out;
    QString text;
    // Typed text, escaped braces and unknown placeholders gather in text and become one piece,
    // written out just before a placeholder and at the end.
    const auto flush = [&] {
        if (!text.isEmpty())
            out.pieces.append({Piece::Text, text, 0, 0});
        text.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Doubled braces are tested before placeholders, so {{Name}} becomes the text {Name} and
        // is not looked up. A single } falls through as ordinary text.
        if ((c == u'{' || c == u'}') && i + 1 < line.size() && line[i + 1] == c) {
            text += c;
            ++i;
            continue;
        }
        if (c != u'{') {
            text += c;
            continue;
        }
        // Without a closing brace the rest of the line is taken as typed, and the default Piece,
        // being Text, sends it to unknown.
        const qsizetype close = line.indexOf(u'}', i + 1);
        const QString typed = close < 0 ? line.mid(i) : line.mid(i, close - i + 1);
        const Piece p = close < 0 ? Piece{} : classify(line.mid(i + 1, close - i - 1));
        if (p.kind == Piece::Text) {
            text += typed;
            if (unknown)
                unknown->append(typed);
        } else {
            flush();
            out.pieces.append(p);
        }
        // The loop's own ++i takes the last character: {#} at i = 4 has three characters, so i
        // becomes 6 here and 7 on the next round.
        i += typed.size() - 1;
    }
    flush();
    return out;
}

QStringList unknownIn(const QStringList &lines)
{
    QStringList all;
    for (const QString &l : lines)
        parse(l, &all);
    all.removeDuplicates();
    return all;
}

QString runningNumber(double n, int digits)
{
    // As a running number text shows it: plain digits while a double holds them exactly.
    const char form = std::fabs(n) < 1e15 ? 'f' : 'g';
    // The comparison also holds for -0.0, so a zero is shown without a sign.
    QString s = n == 0 ? QStringLiteral("0") : QString::number(n, form, QLocale::FloatingPointShortest);
    // The limit is the one used for form, so the padded string has no exponent. With 4 digits 7
    // becomes 0007, -7 becomes -0007, and 2.5 and 12345 stay as they are.
    if (digits > 0 && n == std::floor(n) && std::fabs(n) < 1e15) {
        const bool negative = s.startsWith(u'-');
        QString d = negative ? s.mid(1) : s;
        if (d.size() < digits)
            d = QString(digits - d.size(), u'0') + d;
        s = negative ? u'-' + d : d;
    }
    return s;
}

namespace {

// The line filled in, and whether it has nothing to show. Every value is taken
// once: an asked text is asked once per line.
QString fillLine(const Line &line, const Values &v, bool *closes)
{
    QString out;
    bool emptied = false, skipBlank = false;
    // Starts true only with a placeholder, so a line typed empty or with dashes alone is never
    // dropped.
    bool nothing = line.hasPlaceholder();
    for (const Piece &p : line.pieces) {
        QString s = value(p, v);
        if (p.kind != Piece::Text) {
            if (s.trimmed().isEmpty()) {
                emptied = true;
                // An empty value at the start or after a blank takes one blank from the text
                // behind it: "A {X} B" gives "A B", not two blanks in a row.
                skipBlank = out.isEmpty() || out.back().isSpace();
                continue;
            }
            nothing = false;
        } else {
            // Letters or digits in the typed text keep the line: "Tel. {X}" with X empty stays as
            // "Tel.", while "({X})" is dropped.
            nothing = nothing && onlyBlanksAndPunctuation(s);
            if (skipBlank && !s.isEmpty() && s.front().isSpace())
                s.remove(0, 1);
        }
        skipBlank = false;
        out += s;
    }
    if (closes)
        *closes = nothing;
    // Trimmed only when a value was empty; otherwise blanks typed at either end survive.
    return emptied ? out.trimmed() : out;
}

} // namespace

QString fill(const Line &line, const Values &v) { return fillLine(line, v, nullptr); }

QStringList fillLines(const QStringList &lines, const Values &v)
{
    QStringList out;
    for (const QString &l : lines) {
        bool closes = false;
        const QString filled = fillLine(parse(l), v, &closes);
        if (!closes)
            out.append(filled);
    }
    return out;
}

} // namespace placeholders
