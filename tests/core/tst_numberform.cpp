// SPDX-License-Identifier: GPL-2.0-or-later
#include "numberform.h"

#include <QStandardPaths>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace numberform;

// Checks the number text routines in both directions: values to text, text back to values, and
// doubles to narrower types that come back empty when out of range. A slot ending in _data fills
// the table that the slot of the same name then runs through row by row, so column names and types
// must agree with its QFETCH lines. numberForm also reads its own written text back, which ties
// the writer to the reader.
class TestNumberForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The first character is the sign's place: a blank for zero and above, a minus below. At most
    // seven significant digits are written, and the exponent form starts where fixed notation
    // would need more than seven digits before or after the point: .0000001 still fits, while
    // .00000015 becomes 1.5E-07.
    void numberForm_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << 12.5f << " 12.5";
        QTest::newRow("10") << 10.0f << " 10";
        QTest::newRow("fraction without leading zero") << 0.5f << " .5";
        QTest::newRow("negative, no blank") << -3.25f << "-3.25";
        QTest::newRow("negative fraction") << -0.25f << "-.25";
        QTest::newRow("zero") << 0.0f << " 0";
        // Negative zero compares equal to zero but has its sign bit set, so the sign has to come
        // from a comparison with zero.
        QTest::newRow("negative zero") << -0.0f << " 0";
        QTest::newRow("float 0.1 prints short") << 0.1f << " .1";
        QTest::newRow("70.5") << 70.5f << " 70.5";
        QTest::newRow("2.54") << 2.54f << " 2.54";
        QTest::newRow("third, seven digits") << 1.0f / 3.0f << " .3333333";
        QTest::newRow("seven digits rounded") << 123.45678f << " 123.4568";
        QTest::newRow("largest fixed") << 9999999.0f << " 9999999";
        QTest::newRow("1E+07") << 1e7f << " 1E+07";
        QTest::newRow("eight digits take exponent") << 12345678.0f << " 1.234568E+07";
        QTest::newRow("eighth digit rounded, half to even") << 1234567.5f << " 1234568";
        QTest::newRow("1E+30") << 1e30f << " 1E+30";
        QTest::newRow("-1E+30") << -1e30f << "-1E+30";
        QTest::newRow("seven places fixed") << 1e-7f << " .0000001";
        QTest::newRow("eight places take exponent") << 1.5e-7f << " 1.5E-07";
        QTest::newRow("1E-08") << 1e-8f << " 1E-08";
        QTest::newRow("small with digits") << 0.01234567f << " 1.234567E-02";
        QTest::newRow("largest float") << FLT_MAX << " 3.402823E+38";
        QTest::newRow("smallest normal") << FLT_MIN << " 1.175494E-38";
        // Infinity and NaN have no digits a reader could take back, so they are written as the
        // largest float and as zero.
        QTest::newRow("infinity clamps") << std::numeric_limits<float>::infinity() << " 3.402823E+38";
        QTest::newRow("NaN writes zero") << std::numeric_limits<float>::quiet_NaN() << " 0";
    }
    void numberForm()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value), text);
        // Whatever is written reads back as a number (7 digits: within rounding).
        const double back = leadingNumber(text);
        // Seven digits are off by at most half a unit in the last, which is 5e-7 of the value when
        // it starts with 1, so 1e-6 leaves room. Infinity must stay out, since its distance to the
        // clamped text is infinite.
        if (std::isfinite(value) && value != 0)
            QVERIFY2(std::fabs(back - value) <= std::fabs(value) * 1e-6, qPrintable(text));
    }

    // The forms differ in their blanks: numbers have one in front, flags none, colours one in
    // front and one behind.
    void otherForms()
    {
        QCOMPARE(formatNumber(3), QStringLiteral(" 3"));
        QCOMPARE(formatNumber(-1), QStringLiteral("-1"));
        QCOMPARE(formatFlag(true), QStringLiteral("-1"));
        QCOMPARE(formatFlag(false), QStringLiteral("0"));
        QCOMPARE(formatColor(0), QStringLiteral(" 0 "));
        QCOMPARE(formatColor(0xFFFFFF), QStringLiteral(" 16777215 "));
        // The smallest int is written as a subtraction because 2147483648 itself does not fit an
        // int.
        QCOMPARE(formatColor(-2147483647 - 1), QStringLiteral("-2147483648 "));
    }

    // Reading skips leading blanks and tabs and stops at the first character that cannot continue
    // the number. With no digit at all the result is 0.
    void leading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("value");
        QTest::newRow("blank and .5") << " .5" << 0.5;
        QTest::newRow("colour with blanks") << " 255 " << 255.0;
        QTest::newRow("negative") << "-3.25" << -3.25;
        QTest::newRow("negative fraction") << "-.5" << -0.5;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("tab skipped") << "\t7" << 7.0;
        QTest::newRow("trailing text") << "  12abc" << 12.0;
        QTest::newRow("second point ends") << "1.2.3" << 1.2;
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        QTest::newRow("blank ends the number") << "12 34" << 12.0;
        QTest::newRow("exponent") << "1.234568E+07" << 12345680.0;
        QTest::newRow("small exponent") << " 1E-08" << 1e-8;
        QTest::newRow("lower-case exponent") << "2e3x" << 2000.0;
        // An E belongs to the number just when a digit follows it or its sign, so both rows keep
        // the 1 read before it.
        QTest::newRow("E without digits") << "1E" << 1.0;
        QTest::newRow("E with sign only") << "1E+" << 1.0;
        QTest::newRow("point without digits") << "7." << 7.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("exponent only") << "E5" << 0.0;
        QTest::newRow("underflow") << "1E-400" << 0.0;
        // Overflow stays visible as infinity, which toFloat refuses, instead of turning into a
        // plausible number.
        QTest::newRow("overflow") << "1E400" << std::numeric_limits<double>::infinity();
        QTest::newRow("negative overflow") << "-1E400" << -std::numeric_limits<double>::infinity();
    }
    void leading()
    {
        QFETCH(QString, line);
        QFETCH(double, value);
        QCOMPARE(leadingNumber(line), value);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("value");
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("blank and 1") << " 1" << true;
        // A half is true although it would round to the integer 0.
        QTest::newRow("fraction") << " .5" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("True is no number") << "True" << false;
    }
    void flags()
    {
        QFETCH(QString, line);
        QFETCH(bool, value);
        QCOMPARE(readFlag(line), value);
    }

    void int16_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("result");
        const double inf = std::numeric_limits<double>::infinity();
        // A tie goes to the even neighbour, and the range is judged after rounding: 32767.5
        // becomes 32768 and is out, -32768.5 becomes -32768 and is in.
        QTest::newRow("0.5 to even 0") << 0.5 << true << 0;
        QTest::newRow("1.5 to even 2") << 1.5 << true << 2;
        QTest::newRow("2.5 to even 2") << 2.5 << true << 2;
        QTest::newRow("3.5 to even 4") << 3.5 << true << 4;
        QTest::newRow("-2.5 to even -2") << -2.5 << true << -2;
        QTest::newRow("-3.5 to even -4") << -3.5 << true << -4;
        QTest::newRow("2.51 up") << 2.51 << true << 3;
        QTest::newRow("max") << 32767.0 << true << 32767;
        QTest::newRow("just below max half") << 32767.4 << true << 32767;
        QTest::newRow("max half rounds out") << 32767.5 << false << 0;
        QTest::newRow("min half rounds to even min") << -32768.5 << true << -32768;
        QTest::newRow("below min") << -32769.0 << false << 0;
        QTest::newRow("huge") << 1e30 << false << 0;
        QTest::newRow("infinite") << inf << false << 0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    }
    void int16()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(int, result);
        const auto r = toInt16(value);
        QCOMPARE(r.has_value(), fits);
        // Rows that do not fit carry a 0 as filler, and an empty optional must not be
        // dereferenced.
        if (fits)
            QCOMPARE(int(*r), result);
    }

    void int32AndFloat()
    {
        // An empty result becomes 0 through value_or and so fails the comparison.
        QCOMPARE(toInt32(2147483647.0).value_or(0), 2147483647);
        QVERIFY(!toInt32(2147483647.5)); // rounds to 2^31
        QCOMPARE(toInt32(-2147483648.5).value_or(0), std::numeric_limits<std::int32_t>::min());
        QCOMPARE(toInt32(16777215.5).value_or(0), 16777216);
        QCOMPARE(toFloat(1e30).value_or(0), 1e30f);
        QVERIFY(!toFloat(1e39));
        QVERIFY(!toFloat(-1e39));
        QVERIFY(!toFloat(std::numeric_limits<double>::infinity()));
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestNumberForm)
#include "tst_numberform.moc"
