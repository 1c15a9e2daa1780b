// SPDX-License-Identifier: GPL-2.0-or-later
// The help opens in the desktop's browser only where the desktop has one for
// web pages; elsewhere the designer shows it in its own window.
#include "helpfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHelpFiles : public QObject {
    Q_OBJECT
private slots:
    void desktopBrowserFound_data()
    {
        QTest::addColumn<QByteArray>("answer"); // what xdg-mime says for text/html
        QTest::addColumn<QByteArray>("browser");
        QTest::addColumn<bool>("shows");
        QTest::newRow("no program for web pages") << QByteArray() << QByteArray() << false;
        QTest::newRow("a browser for web pages") << QByteArray("firefox-esr.desktop") << QByteArray() << true;
        QTest::newRow("BROWSER set") << QByteArray() << QByteArray("lynx") << true;
    }
    void desktopBrowserFound()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, browser);
        QFETCH(bool, shows);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QFile tool(bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\necho '" + answer + "'\n");
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH"), oldBrowser = qgetenv("BROWSER");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/bin:/usr/bin");
        qputenv("BROWSER", browser);
        const bool found = desktopShowsHtml();
        qputenv("PATH", path);
        qputenv("BROWSER", oldBrowser);
        QCOMPARE(found, shows);
    }
};

QTEST_GUILESS_MAIN(TestHelpFiles)
#include "tst_helpfiles.moc"
