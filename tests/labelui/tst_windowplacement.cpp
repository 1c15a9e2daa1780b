// SPDX-License-Identifier: GPL-2.0-or-later
// Window positions stored in twips; nothing stored on an axis centres the window there.

#include "settings.h"
#include "windowplacement.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// The tests write twips to a temporary store and compare them with window positions in
// device-independent pixels, at 15 twips each. The expected numbers depend on the scale set in
// main.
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
    // Qt Test calls this before every data row too, so no row sees positions left by another.
    void init() { QFile::remove(SettingsStore::filePath()); }

    void placement_data()
    {
        QTest::addColumn<int>("leftTwips");
        QTest::addColumn<int>("topTwips");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        QTest::newRow("nothing stored") << 0 << 0 << true << true;
        QTest::newRow("x zero: centred horizontally") << 0 << 1500 << true << false;
        // 3000 / 15 = 200 and 1500 / 15 = 100. A window of 300 x 200 fits there on 533 x 400, so
        // it is not shifted.
        QTest::newRow("both stored") << 3000 << 1500 << false << false;
        // Too large for a 16-bit number, so only this axis counts as not stored; the top still
        // applies.
        QTest::newRow("out of 16 bits") << 99999 << 1500 << true << false;
        // A monitor unplugged since: nothing stored on either axis.
        QTest::newRow("right of every screen") << 30000 << 1500 << true << true;
        // -9000 / 15 = -600, so a window 200 high lies wholly above the screen. The left value
        // would fit but is dropped as well.
        QTest::newRow("above every screen") << 1500 << -9000 << true << true;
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
        const double tpp = 15; // per device-independent pixel, whatever the scale
        // Half a pixel goes to the even number: (533 - 300) / 2 = 116.5 gives 116, where qRound
        // would give 117.
        const int cx = roundHalfEvenInt((screen.width() - w.frameGeometry().width()) / 2.0);
        const int cy = roundHalfEvenInt((screen.height() - w.frameGeometry().height()) / 2.0);
        QCOMPARE(w.pos().x(), centredX ? cx : qRound(leftTwips / tpp));
        QCOMPARE(w.pos().y(), centredY ? cy : qRound(topTwips / tpp));
    }

    // The screen is 800 x 600 pixels at scale 1, 533 x 400 at the 1.5 of this test.
    void wholeWindowStaysOnScreen_data()
    {
        QTest::addColumn<int>("leftTwips");
        QTest::addColumn<int>("topTwips");
        QTest::addColumn<QSize>("size");
        QTest::newRow("written at scale 1, low on the screen") << 6000 << 6000 << QSize(300, 200);
        // 7000 / 15 is about 467, and 467 + 300 = 767 passes the right edge at 533.
        QTest::newRow("right edge") << 7000 << 150 << QSize(300, 200);
        // Moving is not enough here: 1000 x 900 can only lie within 533 x 400 if the window is
        // also made smaller.
        QTest::newRow("larger than the screen") << 150 << 150 << QSize(1000, 900);
        QTest::newRow("centred, larger than the screen") << 0 << 0 << QSize(1000, 900);
    }
    void wholeWindowStaysOnScreen()
    {
        QFETCH(int, leftTwips);
        QFETCH(int, topTwips);
        QFETCH(QSize, size);
        // Guards the numbers of the rows, which are chosen for this scale.
        QCOMPARE(qApp->devicePixelRatio(), 1.5);
        SettingsStore::write("Windows", "frmMainLeft", QString::number(leftTwips));
        SettingsStore::write("Windows", "frmMainTop", QString::number(topTwips));
        QWidget w;
        w.resize(size);
        placeWindowFromStore(&w, "frmMain");
        const QRect avail = w.screen()->availableGeometry();
        QVERIFY2(avail.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
    }

    void placementWrite()
    {
        QWidget w;
        w.move(200, 100);
        storeWindowPlacement(&w, "frmLBLSetup");
        const double tpp = 15;
        // The default of -1 makes a missing entry fail. Here 200 x 15 = 3000 is expected, and 1500
        // for the top.
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupLeft", -1), qRound(w.pos().x() * tpp));
        QCOMPARE(SettingsStore::readInt("Windows", "frmLBLSetupTop", -1), qRound(w.pos().y() * tpp));

        // A value the window's position would not give, so any write while maximized shows. The
        // stored position must remain that of the normal window.
        SettingsStore::write("Windows", "frmLBLSetupLeft", "777");
        w.showMaximized();
        storeWindowPlacement(&w, "frmLBLSetup");
        QCOMPARE(SettingsStore::read("Windows", "frmLBLSetupLeft"), QStringLiteral("777"));
    }
};

// Run at a scale factor other than 1, as on a high-dpi desktop.
int main(int argc, char **argv)
{
    // Qt reads this when the application object is created, so it must be set first. That is why
    // the test has its own main instead of QTEST_MAIN.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestWindowPlacement t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_windowplacement.moc"
