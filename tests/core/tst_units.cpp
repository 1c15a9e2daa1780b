// SPDX-License-Identifier: GPL-2.0-or-later
#include "units.h"

#include <QtTest>

#include <cfenv>
#include <cmath>
#include <limits>

// Checks the rounding and unit helpers against worked values. The table of halves and near-halves
// feeds one test that compares the double and the int form of the rounding, then repeats the
// double form under two other FPU modes. The remaining tests cover out-of-range input and the ties
// between twips, millimetres and pixels.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half down to even") << 2.5 << 2.0;
        QTest::newRow("half up to even") << 1.5 << 2.0;
        QTest::newRow("zero half") << 0.5 << 0.0;
        QTest::newRow("negative half") << -2.5 << -2.0;
        QTest::newRow("negative small half has no sign") << -0.5 << 0.0;
        QTest::newRow("below half") << 8.4999 << 8.0;
        QTest::newRow("above half") << 8.5001 << 9.0;
        QTest::newRow("whole") << 37.0 << 37.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(::roundHalfEven(value), rounded);
        // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit is checked separately: -0.5 must
        // give plain 0.
        QVERIFY(!std::signbit(::roundHalfEven(value)) || rounded < 0);
        QCOMPARE(roundHalfEvenInt(value), int(rounded));
        // The FPU's rounding mode does not matter.
        const int mode = std::fegetround();
        std::fesetround(FE_UPWARD);
        const double up = ::roundHalfEven(value);
        std::fesetround(FE_TOWARDZERO);
        const double zero = ::roundHalfEven(value);
        // The mode goes back before the comparisons, because a failing QCOMPARE leaves the
        // function and would pass the changed mode on to the next row.
        std::fesetround(mode);
        QCOMPARE(up, rounded);
        QCOMPARE(zero, rounded);
    }

    void roundHalfEvenIntLimits()
    {
        // NaN gives 0; values beyond int stop at its nearest limit.
        QCOMPARE(roundHalfEvenInt(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(roundHalfEvenInt(1e300), std::numeric_limits<int>::max());
        QCOMPARE(roundHalfEvenInt(-std::numeric_limits<double>::infinity()), std::numeric_limits<int>::min());
    }

    void conversions()
    {
        // A press 283.5 by 113.4 twips inside an element is 5 by 2 mm.
        QCOMPARE(twipsToMm(283.5), 5.0);
        QCOMPARE(twipsToMm(113.4), 2.0);
        QCOMPARE(mmToTwips(10), 567.0);
        // Twips per pixel and pixels per mm are one density.
        QCOMPARE(screenTwipsPerPixel() * screenPixelsPerMm() * kMmPerInch, kTwipsPerInch);
        QCOMPARE(pixelsPerMm(96) * 70, 96 * 70 / 25.4);
    }
};

QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
