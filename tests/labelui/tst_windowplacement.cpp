// Window positions stored in twips; nothing stored on an axis centres the window there.

#include "settings.h"
#include "windowplacement.h"

#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Positions pass through SettingsStore under the window's name plus "Left" or "Top". The tests
// work out the expected pixels with the same twips factor, so they do not depend on the screen's
// resolution.
class TestWindowPlacement : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        SettingsStore::setFolder(m_dir.path());
    }
    // Runs before each data row as well, so no row sees values stored by another.
    void init() { QFile::remove(SettingsStore::filePath()); }

    void placement_data()
    {
        QTest::addColumn<int>("leftTwips");
        QTest::addColumn<int>("topTwips");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        // A stored zero counts as nothing stored, on each axis separately.
        QTest::newRow("nothing stored") << 0 << 0 << true << true;
        QTest::newRow("x zero: centred horizontally") << 0 << 1500 << true << false;
        QTest::newRow("both stored") << 3000 << 1500 << false << false;
        // 99999 is above 32767, the largest signed 16-bit value, so this axis is centred as if it
        // were empty.
        QTest::newRow("out of 16 bits") << 99999 << 1500 << true << false;
    }
    void placement()
    {
        QFETCH(int, leftTwips);
        QFETCH(int, topTwips);
        QFETCH(bool, centredX);
        QFETCH(bool, centredY);
        SettingsStore::write("Windows", "frmMainLeft", QString::number(leftTwips));
        SettingsStore::write("Windows", "frmMainTop", QString::number(topTwips));
        QWidget w;
        w.resize(300, 200);
        placeWindowFromStore(&w, "frmMain");
        const QSize screen = w.screen()->geometry().size();
        // At 15 twips per pixel, for example, 3000 and 1500 twips give the position 200, 100.
        const double tpp = screenTwipsPerPixel();
        const int cx = qRound((screen.width() - w.frameGeometry().width()) / 2.0);
        const int cy = qRound((screen.height() - w.frameGeometry().height()) / 2.0);
        QCOMPARE(w.pos().x(), centredX ? cx : qRound(leftTwips / tpp));
        QCOMPARE(w.pos().y(), centredY ? cy : qRound(topTwips / tpp));
    }

    void placementWrite()
    {
        QWidget w;
        w.move(200, 100);
        storeWindowPlacement(&w, "frmLBLSetup");
        const double tpp = screenTwipsPerPixel();
        // The fallback -1 makes a missing key fail the comparison.
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupLeft", -1), qRound(w.pos().x() * tpp));
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupTop", -1), qRound(w.pos().y() * tpp));

        // A marker value: storing a maximised window must leave the last normal position
        // untouched.
        SettingsStore::write("Windows", "frmLBLSetupLeft", "777");
        w.showMaximized();
        storeWindowPlacement(&w, "frmLBLSetup");
        QCOMPARE(SettingsStore::read("Windows", "frmLBLSetupLeft"), QStringLiteral("777"));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
