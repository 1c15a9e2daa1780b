// SPDX-License-Identifier: GPL-2.0-or-later
#include "datafiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// An installed tree under some prefix, and a system data folder elsewhere.
class TestDataFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix, m_system;

    // The files stay empty because the lookup is judged by path alone. QVERIFY leaves just this
    // function on failure, so the caller carries on although the test is marked as failed.
    static void put(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps the user's own data folders out of the lookup.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_prefix.isValid() && m_system.isValid());
        QVERIFY(QDir().mkpath(m_prefix.filePath(QStringLiteral("bin"))));
        // The help page exists in both trees, so the result shows which is searched first; the
        // example exists in the system folder alone.
        put(m_prefix.filePath(QStringLiteral("share/vellora/help/index.html")));
        put(m_system.filePath(QStringLiteral("vellora/help/index.html")));
        put(m_system.filePath(QStringLiteral("vellora/examples/regal.LBL")));
        // This replaces the machine's own list of data folders, so an installed copy cannot be
        // found by accident.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_system.path()));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("folder"); // beside which bin folder the program runs
        QTest::addColumn<QString>("expected");
        const QString bin = m_prefix.filePath(QStringLiteral("bin"));
        const QString elsewhere = m_system.filePath(QStringLiteral("bin"));
        QTest::newRow("beside the program first") << "help/index.html" << bin
            << m_prefix.filePath(QStringLiteral("share/vellora/help/index.html"));
        QTest::newRow("then the data folders") << "examples/regal.LBL" << bin
            << m_system.filePath(QStringLiteral("vellora/examples/regal.LBL"));
        // There is no share folder beside this bin, so the page must come from the data folders.
        QTest::newRow("program outside a prefix") << "help/index.html" << elsewhere
            << m_system.filePath(QStringLiteral("vellora/help/index.html"));
        // QCOMPARE treats a null and an empty string as equal, so either passes.
        QTest::newRow("nowhere") << "help/missing.html" << bin << QString();
    }
    void lookup()
    {
        QFETCH(QString, relative);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(installedDataFile(relative, folder), expected);
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
