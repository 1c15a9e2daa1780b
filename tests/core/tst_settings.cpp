#include "settings.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static void clearStore() { QFile::remove(SettingsStore::filePath()); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        SettingsStore::setFolder(m_dir.path());
        QVERIFY(SettingsStore::filePath().startsWith(m_dir.path()));
    }
    void init() { clearStore(); QLocale::setDefault(QLocale::c()); }

    void defaultsOnEmptyStore()
    {
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a, AppSettings{});
        QCOMPARE(a.BorderTop, 6.0);
        QCOMPARE(a.Font, QStringLiteral("Arial"));
        QCOMPARE(a.Statusbar, 1);
        QCOMPARE(a.Autosave, 0);
    }

    void roundTripUnderGermanLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppSettings a;
        a.BorderTop = 6.5;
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
    void booleanForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        SettingsStore::write("Printer", "FontBold", stored);
        QCOMPARE(SettingsStore::readBool("Printer", "FontBold", true), expected);
    }

    void badValuesFallBack()
    {
        SettingsStore::write("Printer", "FontSize", "groß");
        SettingsStore::write("Printer", "BorderTop", "abc");
        const AppSettings a = SettingsStore::loadAppSettings();
        QCOMPARE(a.FontSize, 10);
        QCOMPARE(a.BorderTop, 6.0);
    }

    void formatNamesKeepBlanksAndSlashes()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SavedFormat f;
        f.BTop = 10.5;
        f.LabelsX = 3;
        f.LabelsY = 8;
        f.PaperMode = 1;
        const QString names[] = {QStringLiteral("Zweckform 3/8 "), QStringLiteral(" a\\b%2F")};
        for (const QString &n : names)
            SettingsStore::saveFormat(n, f);
        QStringList expected{names[0], names[1]};
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(SettingsStore::formatNames(), expected);
        const SavedFormat back = SettingsStore::loadFormat(names[0]);
        QCOMPARE(back.BTop, 10.5);
        QCOMPARE(back.LabelsY, 8.0);
        QCOMPARE(back.PaperMode, 1);
        QCOMPARE(SettingsStore::read("Fmt_" + names[0], "BTop"), QStringLiteral("10,5"));
        QCOMPARE(SettingsStore::read("Formate", names[0]), QStringLiteral("True"));
        // A "/" must not have made a subgroup.
        QSettings raw(SettingsStore::filePath(), QSettings::IniFormat);
        QVERIFY(!raw.childGroups().contains(QStringLiteral("Fmt_Zweckform 3")));

        SettingsStore::deleteFormat(names[0]);
        QCOMPARE(SettingsStore::formatNames(), QStringList{names[1]});
        QVERIFY(SettingsStore::keys("Fmt_" + names[0]).isEmpty());
        QCOMPARE(SettingsStore::loadFormat(names[0]).LabelsX, 1.0); // defaults
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
