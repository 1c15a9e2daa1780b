// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces messages are built from: quoted values cut to a readable length,
// libraries' English words in brackets after a German sentence, never an empty text.
#include "fileproblem.h"
#include "messagetext.h"
#include "outputfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// The tests pin exact German wording, punctuation included, because these strings are put together
// from parts and shown to users.
class TestMessageText : public QObject {
    Q_OBJECT

private slots:
    // Values are cut by UTF-16 units. In the last row the emoji takes units 80 and 81, so a cut
    // after 80 would leave half of it; the result keeps 79 letters and drops the whole character.
    void shortValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString eighty(80, QLatin1Char('a'));
        QTest::newRow("short") << "Müller" << "Müller";
        QTest::newRow("80 stay") << eighty << eighty;
        // The ellipsis comes on top of the 80 characters kept, so the result is 81 long.
        QTest::newRow("81 are cut") << eighty + "b" << eighty + "…";
        // Each control character becomes one blank, which is why CR LF leaves two.
        QTest::newRow("line breaks") << "eins\r\nzwei\tdrei" << "eins  zwei drei";
        // A character outside the BMP is not cut in half.
        QTest::newRow("surrogate at the cut") << QString(79, QLatin1Char('a')) + "😀x" << QString(79, QLatin1Char('a')) + "…";
    }
    void shortValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(shortValue(value), shown);
        QCOMPARE(quotedValue(value), "\"" + shown + "\"");
    }

    // The functions under test are called here, while the rows are built; libraryWords() only
    // compares the finished strings.
    void libraryWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sqlite") << libraryError("SQLite", "no such table: kunden")
                                << "SQLite meldet einen Fehler (no such table: kunden).";
        // The brackets go before the closing full stop. Inner line breaks become blanks and the
        // trailing one is dropped.
        QTest::newRow("libpq, several lines")
            << withOriginal("Keine Verbindung zu \"db:5432\".", "could not connect to server:\nConnection refused\n")
            << "Keine Verbindung zu \"db:5432\" (could not connect to server: Connection refused).";
        // Blanks alone count as nothing said, so no empty brackets appear.
        QTest::newRow("nothing said") << withOriginal("Die Tabelle ist beschädigt.", "  ")
                                      << "Die Tabelle ist beschädigt.";
        QTest::newRow("never empty") << withOriginal("", "") << "Es ist ein Fehler aufgetreten.";
        // Library words may run to 160 characters, twice the limit for quoted values.
        QTest::newRow("long words cut") << withOriginal("X.", QString(300, QLatin1Char('w')))
                                        << "X (" + QString(160, QLatin1Char('w')) + "…).";
        QTest::newRow("Qt: is a directory") << fileErrorText("Is a directory") << "Unter diesem Namen steht ein Ordner.";
        // The known phrase is recognised behind a prefix, and the path is not repeated.
        QTest::newRow("Qt: prefixed") << fileErrorText("Cannot open /x: No space left on device")
                                      << "Auf dem Datenträger ist nicht genug Platz.";
        QTest::newRow("Qt: unknown") << fileErrorText("Strange failure") << "Das System meldet einen Fehler (Strange failure).";
        QTest::newRow("system: full disk") << systemErrorText(ENOSPC) << "Auf dem Datenträger ist nicht genug Platz.";
        QTest::newRow("system: other") << systemErrorText(ELOOP)
                                       << "Das System meldet einen Fehler (Too many levels of symbolic links).";
        // The reasons for a failed opening are clauses to be built into a longer sentence, hence
        // the small first letter and no full stop.
        QTest::newRow("opening: nothing known") << openFailureReason(QString(), QString())
                                                << "sie ist nicht vorhanden";
    }
    void libraryWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // A file that is there and readable but failed anyway keeps Qt's words in brackets.
    void openingFailureKeepsTheSystemsWords()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.txt");
        QFile f(file);
        // Opening for writing creates the file; its content does not matter.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(openFailureReason(file, "Resource temporarily unavailable"),
                 QStringLiteral("das System meldet einen Fehler (Resource temporarily unavailable)"));
        QCOMPARE(openFailureReason(dir.path(), "Is a directory"), QStringLiteral("das ist ein Ordner"));
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "tst_messagetext.moc"
