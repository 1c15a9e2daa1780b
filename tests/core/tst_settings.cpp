// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings.h"

#include <QLocale>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks the settings store by writing values or whole files through it or past it, then comparing
// typed results and the exact file text. The test cases share one ini file below m_dir:
// initTestCase points the store there, and init deletes the file and resets the default locale
// before each case. Cases that expect decimal commas in the file set the German locale themselves.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The result of remove is ignored on purpose: before the first case there is no file to
    // delete.
    static void clearStore() { QFile::remove(SettingsStore::filePath()); }
    // A missing file gives the same empty string as an empty one. It is opened without Text mode,
    // so a carriage return left in the file shows up in the exact comparisons.
    static QString fileText()
    {
        QFile f(SettingsStore::filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Takes raw bytes so that a case can plant byte order marks, lone CRs and percent escapes
    // untouched by the store. The destructor of f closes and flushes it before the caller reads
    // through the store.
    static void writeFile(const QByteArray &text)
    {
        // QFile creates no directories, so the folder has to exist before the open.
        QDir().mkpath(QFileInfo(SettingsStore::filePath()).absolutePath());
        QFile f(SettingsStore::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        SettingsStore::setFolder(m_dir.path());
        // Guards what init deletes: if the store's path lay outside the temporary folder,
        // clearStore would remove some other settings file. A failure here keeps Qt Test from
        // running the cases.
        QVERIFY(SettingsStore::filePath().startsWith(m_dir.path()));
    }
    // Qt Test calls this before every data row too, so rows cannot see each other's stored values.
    void init() { clearStore(); QLocale::setDefault(QLocale::c()); }

    void defaultsOnEmptyStore()
    {
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a, AppSettings{});
        // The comparison with AppSettings{} would still pass if a default changed in the struct,
        // so these literals pin a few of them.
        QCOMPARE(a.BorderTop, 6.0);
        QCOMPARE(a.Font, QStringLiteral("Arial"));
        QCOMPARE(a.Statusbar, 1);
        QCOMPARE(a.Autosave, 0);
    }

    void roundTripUnderGermanLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppSettings a;
        // Each value set here differs from its default, so a field lost in saving or loading makes
        // the final comparison fail.
        a.BorderTop = 6.5;
        // Above a thousand, so that German formatting with grouping would show: it would give
        // 1.234,25 instead of 1234,25.
        a.BorderLeft = 1234.25;
        a.Font = QStringLiteral("Liberation Serif");
        a.FontSize = 12;
        a.FontBold = true;
        a.Autosave = 1;
        a.Delete = 0;
        SettingsStore::saveAppSettings(a);
        QCOMPARE(SettingsStore::read("Printer", "BorderTop"), QStringLiteral("6,5"));
        QCOMPARE(SettingsStore::read("Printer", "BorderLeft"), QStringLiteral("1234,25")); // no group separator
        QCOMPARE(SettingsStore::read("Printer", "FontBold"), QStringLiteral("True"));
        QCOMPARE(SettingsStore::read("Printer", "FontItalic"), QStringLiteral("False"));
        QCOMPARE(SettingsStore::loadAppSettings(), a);
    }

    void booleanForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("true lower") << "true" << true;
        QTest::newRow("TRUE upper") << "TRUE" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("garbage keeps default") << "vielleicht" << true;
    }
    // The fallback passed is true, so "vielleicht" gives true, while "False" and "0" must override
    // it to give false.
    void booleanForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        SettingsStore::write("Printer", "FontBold", stored);
        QCOMPARE(SettingsStore::readBool("Printer", "FontBold", true), expected);
    }

    // Each unreadable value falls back to its own field's default, here 10 and 6.0, without
    // failing the load as a whole.
    void badValuesFallBack()
    {
        SettingsStore::write("Printer", "FontSize", "groß");
        SettingsStore::write("Printer", "BorderTop", "abc");
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a.FontSize, 10);
        QCOMPARE(a.BorderTop, 6.0);
    }

    // Pins the layout byte for byte: sections and keys stand in the order they were first written,
    // with one blank line between sections. A format is written as its own Fmt_ section first and
    // then listed under Formate.
    void newFileIsPlainIniInOrder()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppSettings a;
        a.BorderTop = 6.5;
        SettingsStore::saveAppSettings(a);
        SavedFormat f;
        f.BTop = 1.5;
        // The comma and blanks in the name must come out unescaped, both in a section header and
        // as a key.
        SettingsStore::saveFormat(QStringLiteral("A4, 3 x 8"), f);
        SettingsStore::write("Windows", "frmMainLeft", "1440");
        QCOMPARE(fileText(), QStringLiteral(
            "[Printer]\nBorderTop=6,5\nBorderLeft=6\nFont=Arial\nFontSize=10\nFontBold=False\nFontItalic=False\n\n"
            "[General]\nAutosave=0\nStatusbar=1\nOverwrite=1\nDelete=1\n\n"
            "[Fmt_A4, 3 x 8]\nBTop=1,5\nBBottom=0\nBLeft=0\nBRight=0\nLabelsX=1\nLabelsY=1\nDifY=0\nDifX=0\nPaperMode=0\n\n"
            "[Formate]\nA4, 3 x 8=True\n\n"
            "[Windows]\nfrmMainLeft=1440\n"));
    }

    void handWrittenFileIsReadAndKept()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Mixes what a person may type: a section in lower case, blanks around the equals sign,
        // comments of both kinds, an unknown key and CRLF line ends.
        const QByteArray text =
            "; Vorgabe der IT\r\n"
            "[printer]\r\n"
            "BorderTop = 6,5\r\n"
            "Font=Liberation Sans\r\n"
            "Drucker=Halle 2 ; bleibt\r\n"
            "\r\n"
            "[General]\r\n"
            "# Statuszeile aus\r\n"
            "Statusbar=0\r\n";
        writeFile(text);
        AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a.BorderTop, 6.5);
        QCOMPARE(a.Font, QStringLiteral("Liberation Sans"));
        QCOMPARE(a.Statusbar, 0);
        // Delete is not in the file, so it takes its default.
        QCOMPARE(a.Delete, 1);
        // A decimal comma is read whatever the locale: the store never writes group separators.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(SettingsStore::loadAppSettings().BorderTop, 6.5);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        // Saving rewrites BorderTop where it stands and adds missing keys at the end of their
        // section, before the blank line. Comments, the unknown key and the section's spelling
        // stay, while line ends become LF.
        a.BorderTop = 7.25;
        SettingsStore::saveAppSettings(a);
        QCOMPARE(fileText(), QStringLiteral(
            "; Vorgabe der IT\n"
            "[printer]\n"
            "BorderTop=7,25\n"
            "Font=Liberation Sans\n"
            "Drucker=Halle 2 ; bleibt\n"
            "BorderLeft=6\nFontSize=10\nFontBold=False\nFontItalic=False\n"
            "\n"
            "[General]\n"
            "# Statuszeile aus\n"
            "Statusbar=0\n"
            "Autosave=0\nOverwrite=1\nDelete=1\n"));
        // Index 2 follows file order, BorderTop, Font, Drucker. The semicolon inside a value
        // starts no comment, so it belongs to the text returned.
        QCOMPARE(SettingsStore::keys("Printer").at(2), (QPair<QString, QString>("Drucker", "Halle 2 ; bleibt")));
        SettingsStore::removeKey("Printer", "Drucker");
        QVERIFY(!fileText().contains("Drucker"));
        QVERIFY(fileText().contains("; Vorgabe der IT"));
    }

    // Whatever a hand-edited file holds, what is saved from it reads back as saved.
    void handEditedFileSavesBackAsRead_data()
    {
        // In the first row the lone CR ends the line, so Font is "Ari" and the leftover "l" is a
        // line without an equals sign. Misspelt keys are not matched to real ones.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("borderTop");
        QTest::addColumn<QString>("font");
        QTest::newRow("lone CR inside a line, misspelt keys, line without =")
            << QByteArray("[Printer]\r\nBorderTop=6,5\r\nBrreoedLft=4\r\nFont=Ari\rl\nFaontSize=05\r\n"
                          "Fo[tBold=True\r\n[General]\r\nAutosave=1\r\nStatus\r\n"
                          "LabelsY=/_Zweckform 3475]\r\nBTop$5\r\nLabelsX=3\r\nPaperMode=0\r\n")
            << 6.5 << "Ari";
        QTest::newRow("CR line ends only") << QByteArray("[Printer]\rFont=Mac\rBorderTop=2\r") << 2.0 << "Mac";
        // All three marks must go before the header is parsed; otherwise [Printer] would not be
        // recognised and BorderTop would stay at 6 instead of 1.
        QTest::newRow("byte order mark repeated")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[Printer]\nBorderTop=1\n") << 1.0 << "Arial";
        // One unescaping turns the stored Font into "A" with its quotes. A second one on the next
        // read would strip those as well, which the comparison after saving catches.
        QTest::newRow("old file taken over once, a value still quoted after it")
            << QByteArray("[Printer]\nBorderTop=\"1\"\nFont=\"\\\"A\\\"\"\n") << 1.0 << "\"A\"";
    }
    void handEditedFileSavesBackAsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, borderTop);
        QFETCH(QString, font);
        writeFile(text);
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a.BorderTop, borderTop);
        QCOMPARE(a.Font, font);
        SettingsStore::saveAppSettings(a);
        QCOMPARE(SettingsStore::loadAppSettings(), a);
    }

    // A value of ours that starts with a quote is no sign of an earlier version's file.
    void quotedValueIsKept()
    {
        // In QSettings' escaping \x41 stands for the letter A, so the path changes as soon as the
        // file is mistaken for an old one and unescaped.
        SettingsStore::write("Printer", "Path", "C:\\Daten\\x41.mdb");
        SettingsStore::write("Printer", "Font", "\"Courier\"");
        QCOMPARE(SettingsStore::read("Printer", "Font"), QStringLiteral("\"Courier\""));
        QCOMPARE(SettingsStore::read("Printer", "Path"), QStringLiteral("C:\\Daten\\x41.mdb"));
        // This rewrite takes the quoted value out of the file again; Path has to survive that too.
        SettingsStore::write("Printer", "Font", "Courier");
        QCOMPARE(SettingsStore::read("Printer", "Path"), QStringLiteral("C:\\Daten\\x41.mdb"));
    }

    // A file as earlier versions wrote it through QSettings.
    void oldFileIsTakenOverOnce()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // QSettings writes a group named General as [%General]. %DF is the Latin-1 ß, and %252F
        // needs two steps: %25 gives a percent sign, then %2F gives the slash, so the name becomes
        // "Zweckform 3/8 " with its trailing blank.
        writeFile("[%General]\nAutosave=1\nStatusbar=0\n\n"
                  "[Printer]\nBorderTop=\"6,5\"\nFont=Liberation Serif\nFontBold=True\nZ=a\\\\b\\\"q\n\n"
                  "[Formate]\nStra%DFe=True\nZweckform%203%252F8%20=True\n\n"
                  "[Fmt_Zweckform%203%252F8%20]\nLabelsY=8\nBTop=\"10,5\"\n");
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a.Autosave, 1);
        QCOMPARE(a.Statusbar, 0);
        QCOMPARE(a.BorderTop, 6.5);
        QCOMPARE(a.Font, QStringLiteral("Liberation Serif"));
        QVERIFY(a.FontBold);
        QCOMPARE(SettingsStore::formatNames(), (QStringList{QString::fromUtf8("Straße"), "Zweckform 3/8 "}));
        QCOMPARE(SettingsStore::read("Printer", "Z"), QStringLiteral("a\\b\"q"));
        QCOMPARE(SettingsStore::loadFormat("Zweckform 3/8 ").LabelsY, 8.0);
        QCOMPARE(SettingsStore::loadFormat("Zweckform 3/8 ").BTop, 10.5);
        // The case has saved nothing, so the new text shows that reading alone converts the file
        // on disk.
        const QString now = fileText();
        QVERIFY(now.startsWith("[General]\nAutosave=1\n"));
        QVERIFY(now.contains("BorderTop=6,5\n"));
        QVERIFY(now.contains("[Fmt_Zweckform 3/8 ]\n"));
        QVERIFY(!now.contains(QLatin1String("\"6,5\"")) && !now.contains(u'%'));
    }

    // The batch printer and lbltool print take the stored offsets in whole mm.
    void wholeOffsets_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // Halves go to the even neighbour, 6,5 to 6 but 7,5 to 8, and 5000 is cut to 999. Text
        // that is no number gives the default 6.
        QTest::newRow("half to even, down") << "6,5" << 6;
        QTest::newRow("half to even, up") << "7,5" << 8;
        QTest::newRow("fraction") << "-2,6" << -3;
        QTest::newRow("beyond the field") << "5000" << 999;
        QTest::newRow("no number: default") << "abc" << 6;
    }
    void wholeOffsets()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SettingsStore::write("Printer", "BorderTop", stored);
        // Both start at 0, so the 6 expected in left, which has no stored value, must come from
        // the default.
        int top = 0, left = 0;
        SettingsStore::loadWholeOffsets(&top, &left);
        QCOMPARE(top, expected);
        QCOMPARE(left, 6);
    }

    void formatNamesKeepBlanksAndSlashes()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SavedFormat f;
        f.BTop = 10.5;
        f.LabelsX = 3;
        f.LabelsY = 8;
        f.PaperMode = 1;
        // The second name holds a literal %2F, which must not be decoded to a slash, as well as a
        // leading blank and a backslash.
        const QString names[] = {QStringLiteral("Zweckform 3/8 "), QStringLiteral(" a\\b%2F")};
        for (const QString &n : names)
            SettingsStore::saveFormat(n, f);
        QStringList expected{names[0], names[1]};
        // formatNames returns the names sorted without regard to case, not in the order they were
        // saved.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(SettingsStore::formatNames(), expected);
        const SavedFormat back = SettingsStore::loadFormat(names[0]);
        QCOMPARE(back.BTop, 10.5);
        QCOMPARE(back.LabelsY, 8.0);
        QCOMPARE(back.PaperMode, 1);
        QCOMPARE(SettingsStore::read("Fmt_" + names[0], "BTop"), QStringLiteral("10,5"));
        QCOMPARE(SettingsStore::read("Formate", names[0]), QStringLiteral("True"));
        // Names stand in the file as typed.
        QVERIFY(fileText().contains(QStringLiteral("[Fmt_Zweckform 3/8 ]\nBTop=10,5\n")));
        QVERIFY(fileText().contains(QStringLiteral("\nZweckform 3/8 =True\n")));

        // Deleting must remove both the entry under Formate and the Fmt_ section. Loading the name
        // afterwards gives defaults, LabelsX 1 instead of the saved 3.
        SettingsStore::deleteFormat(names[0]);
        QCOMPARE(SettingsStore::formatNames(), QStringList{names[1]});
        QVERIFY(SettingsStore::keys("Fmt_" + names[0]).isEmpty());
        QCOMPARE(SettingsStore::loadFormat(names[0]).LabelsX, 1.0); // defaults
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
