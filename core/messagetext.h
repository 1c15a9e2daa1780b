// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pieces every message is built from, so that all say things alike: a
// value quoted from a file or from the user is cut to a readable length, and
// what a library said in English stands in brackets after a German sentence.

#include <QString>

// About this many characters of a quoted value are shown.
constexpr int kQuotedChars = 80;

// The value cut to kQuotedChars with "…" at the cut; line breaks and other
// control characters become spaces, so a value cannot break the message apart.
QString shortValue(const QString &value, int max = kQuotedChars);
// shortValue() in double quotes.
QString quotedValue(const QString &value);

// A German sentence with a library's own words in brackets: "Die Datenbank
// meldet einen Fehler (no such table: x)." The words are put on one line and
// cut to twice kQuotedChars; empty words give the sentence alone; the result
// is never empty.
QString withOriginal(const QString &germanSentence, const QString &original);

// What a library said, in a German sentence naming it ("SQLite", "PostgreSQL").
QString libraryError(const QString &library, const QString &original);

// Qt's English text for a file that could not be opened, read or written, in
// German; words it does not know stay in brackets.
QString fileErrorText(const QString &qtErrorString);
