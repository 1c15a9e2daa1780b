// SPDX-License-Identifier: GPL-2.0-or-later
// The label view: layout, scrolling in mm, rulers, boundary lines, element order.
#include "support_window.h"

#include "settings.h"
#include "userprompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWheelEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QPaintEvent>
#include <QSet>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Line = QLineF;

// Checks the label view through the geometry of its widgets and the pixels it paints. Most tests
// call start() for a fresh window on a sample label of a given size, change the document, the
// settings or the scroll position, and then read values back or paint the label into an image with
// paintLabel(). Positions in the document are millimetres and those in images are pixels, so
// expected places are converted with LabelView::ppm(), LabelView::px() or rowOf(). The slider
// ranges and ruler marks are also tested as plain functions, without a window.
class TestLabelView : public DesignerTestCase {
    Q_OBJECT

    TestWindow &start(float w, float h, QSize size = QSize(600, 500))
    {
        // Assigning here destroys the window of an earlier call, so a reference returned by
        // start() is valid only until the next one.
        m_win = std::make_unique<TestWindow>(&m_prompts, &m_pickers);
        m_win->startUp(writeSampleLabel(m_files.filePath("l.LBL"), w, h));
        m_win->resize(size);
        m_win->show();
        if (!QTest::qWaitForWindowExposed(m_win.get()))
            qWarning("window not exposed");
        // Lets pending layout and paint events run, so that the tests read settled geometry.
        QCoreApplication::processEvents();
        return *m_win;
    }

    // The label painted into an image of its own size.
    QImage paintLabel(LabelView &view)
    {
        // In RGB32 pixel() reports full alpha, so its result can be compared directly with qRgb()
        // values.
        QImage img(view.picLbl()->size(), QImage::Format_RGB32);
        // A new QImage has undefined content; with black underneath, an area the view leaves
        // unpainted looks the same in each run.
        img.fill(Qt::black);
        QPainter p(&img);
        view.paintLabel(p);
        return img;
    }

    // Rounds down to the pixel that contains the position: at 4 pixels per mm, 2.3 mm is 9.2 and
    // gives 9. Used for columns too.
    static int rowOf(double mm) { return int(std::floor(mm * LabelView::ppm())); }

    static bool rowHasColour(const QImage &img, int y, QRgb c)
    {
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                return true;
        return false;
    }
    static bool columnHasColour(const QImage &img, int x, QRgb c)
    {
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == c)
                return true;
        return false;
    }

private slots:
    void sliderRanges_data()
    {
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        QTest::addColumn<QList<int>>("expected"); // x max/tick, y max/tick, line max/tick
        // The ticks in these rows equal a tenth of the maximum, in whole numbers, plus one: 70
        // gives 8 and 37 gives 4. The line length takes its maximum from the longer side.
        QTest::newRow("70 x 37") << 70.f << 37.f << QList<int>{70, 8, 37, 4, 70, 8};
        // The same two sides swapped: x and y change places while the line length stays at 70.
        QTest::newRow("taller than wide") << 37.f << 70.f << QList<int>{37, 4, 70, 8, 70, 8};
        // Halves go to the even neighbour.
        QTest::newRow("halves") << 12.5f << 13.5f << QList<int>{12, 2, 14, 2, 14, 2};
        // The unrounded height beats the rounded width: 10.4 > 10, so L = round(10.4) = 10.
        QTest::newRow("height just above rounded width") << 9.6f << 10.4f << QList<int>{10, 2, 10, 2, 10, 2};
        QTest::newRow("99 mm") << 99.f << 25.1f << QList<int>{99, 10, 25, 3, 99, 10};
    }
    void sliderRanges()
    {
        QFETCH(float, w);
        QFETCH(float, h);
        QFETCH(QList<int>, expected);
        const SliderRanges r = computeSliderRanges(w, h);
        QCOMPARE((QList<int>{r.objXMax, r.objXTick, r.objYMax, r.objYTick, r.lineLenMax, r.lineLenTick}), expected);
        // The frame's width slider shares the range of x, and its height slider the ticks of y;
        // the border width runs to 30 whatever the size of the label.
        QCOMPARE(r.rahmWMax, r.objXMax);
        QCOMPARE(r.rahmHTick, r.objYTick);
        QCOMPARE(r.rahmBwMax, 30);
        QCOMPARE(r.rahmBwTick, 4);
    }

    void layoutOf70x37()
    {
        TestWindow &w = start(70, 37, QSize(220, 200));
        ScrollContainer *csp = w.view().cspPaper();
        QCOMPARE(csp->VirtualWidth(), 70.0);
        QCOMPARE(csp->VirtualHeight(), 37.0);
        QCOMPARE(csp->HLargeChange(), 15.0);
        // Compared with an explicit 1e-5, because QCOMPARE on doubles allows far less deviation.
        QVERIFY(qAbs(csp->VLargeChange() - 8.4) < 1e-5);
        QCOMPARE(w.sliderRanges(), computeSliderRanges(70, 37));
        // The window is smaller than the label: both scroll bars, in mm.
        QVERIFY(csp->hBar()->isVisible());
        // The bar counts tenths of a millimetre, so a page of 15 mm is 150 there. One page step
        // then brings HValue() to 15.0.
        QCOMPARE(csp->hBar()->pageStep(), 150);
        csp->hBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(csp->HValue(), 15.0);
        // The label moves with the scroll position.
        QCOMPARE(w.view().picLbl()->x(), -LabelView::px(15));

        // Corner box, rulers and paper in their places.
        const QRectF corner = w.view().cornerRectMm();
        const QRectF paper = w.view().paperRectMm();
        // The corner box is 5 mm wide up to the rounding to whole pixels.
        QVERIFY(qAbs(corner.width() - 5) < 0.3);
        // QRect::right() and bottom() name the last pixel inside, so adding 1 gives the first one
        // beyond: rulers and paper join the corner without a gap.
        QCOMPARE(w.view().picHLine()->x(), w.view().picCorner()->geometry().right() + 1);
        QCOMPARE(w.view().picVLine()->y(), w.view().picCorner()->geometry().bottom() + 1);
        QCOMPARE(w.view().picPaper()->pos(), QPoint(w.view().picHLine()->x(), w.view().picVLine()->y()));
        QCOMPARE(w.view().picHLine()->width(), w.view().picPaper()->width());
        QCOMPARE(w.view().picVLine()->height(), w.view().picPaper()->height());
        QVERIFY(paper.width() > 0 && paper.height() > 0);
    }

    void resizeScrollsBack()
    {
        TestWindow &w = start(300, 250, QSize(400, 300));
        ScrollContainer *csp = w.view().cspPaper();
        // Scrolled on both axes first, so that the return to 0 after the resize can be seen.
        csp->setHValue(30);
        csp->setVValue(20);
        w.resize(450, 350);
        // The new layout comes with the resize event, which has to be delivered before the values
        // are read.
        QCoreApplication::processEvents();
        QCOMPARE(csp->HValue(), 0.0);
        QCOMPARE(csp->VValue(), 0.0);
    }

    void wheelScrollsInMm()
    {
        TestWindow &w = start(300, 250, QSize(400, 300));
        ScrollContainer *csp = w.view().cspPaper();
        auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
            // The position only has to lie on the label; the event itself goes to the scroll
            // container.
            const QPointF at(20, 20);
            QWheelEvent ev(at, w.view().picLbl()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, mods,
                           Qt::NoScrollPhase, false);
            QApplication::sendEvent(csp, &ev);
        };
        wheel(QPoint(0, -120), Qt::NoModifier);
        // An angle delta of 120 is one notch of the wheel, and a notch scrolls 3 mm; Shift turns
        // it to the horizontal axis.
        QCOMPARE(csp->VValue(), 3.0);
        wheel(QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(csp->HValue(), 3.0);
        wheel(QPoint(0, 240), Qt::NoModifier);
        // Two notches up from 3 mm would give -3, so the value must stop at 0.
        QCOMPARE(csp->VValue(), 0.0);
    }

    void minimisedLeavesLayout()
    {
        TestWindow &w = start(300, 250, QSize(400, 300));
        ScrollContainer *csp = w.view().cspPaper();
        csp->setHValue(30);
        w.setWindowState(Qt::WindowMinimized);
        // Called directly while the window is minimised: it must leave the scroll position alone,
        // although a layout otherwise sets it back to 0.
        w.LayoutView();
        QCOMPARE(csp->HValue(), 30.0);
        w.setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        // Restoring the window lays it out again, and the position goes back to 0 as after any
        // resize.
        QCOMPARE(csp->HValue(), 0.0);
    }

    void paperReachesBottom_data()
    {
        QTest::addColumn<int>("statusbar");
        QTest::newRow("status bar on") << 1;
        QTest::newRow("status bar off") << 0;
    }
    void paperReachesBottom()
    {
        QFETCH(int, statusbar);
        // Written before start(), so that the new window already finds the setting.
        SettingsStore::write("General", "Statusbar", QString::number(statusbar));
        TestWindow &w = start(70, 37);
        QCOMPARE(w.statusBar()->isVisible(), statusbar == 1);
        const QWidget *client = w.centralWidget();
        const int paperBottom = w.view().picPaper()->geometry().bottom() + 1;
        // In pixels, from the paper's lower edge to that of the central widget.
        const int gap = client->height() - paperBottom;
        // With the status bar a 0.5 mm gap stays above it; without, the paper reaches the edge.
        const double want = statusbar ? 0.5 * LabelView::ppm() : 0;
        // One pixel of difference is allowed for the rounding from millimetres.
        QVERIFY2(qAbs(gap - want) <= 1, qPrintable(QString::number(gap)));
        QVERIFY(!statusbar || w.statusBar()->geometry().top() >= client->geometry().bottom());
    }

    void rulerMarks_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("firstNumberAt"); // i of the first numbered tick
        QTest::addColumn<QString>("firstNumber");
        // The number is the position in centimetres. Scrolled by 23, the tick at i = 7 stands for
        // 30 mm and carries "3"; scrolled by 40, ticks start at i = 1, so the first number comes
        // at 50 mm, "5".
        QTest::newRow("unscrolled") << 0 << 10 << "1";
        QTest::newRow("scrolled 23.4") << int(std::nearbyint(23.4)) << 7 << "3";
        QTest::newRow("scrolled 40") << 40 << 10 << "5";
    }
    void rulerMarks()
    {
        QFETCH(int, scroll);
        QFETCH(int, firstNumberAt);
        QFETCH(QString, firstNumber);
        const double depth = 5;
        // The :: is needed because this test method has the same name and would hide the free
        // function.
        const RulerMarks h = ::rulerMarks(Qt::Horizontal, 30.4, depth, scroll);
        // Every tick hangs from the bottom edge; count the lengths per position.
        QMap<int, QList<double>> ticks;
        // Several lines may share one x, so their lengths are collected per position, in the order
        // they are drawn.
        for (const QLineF &l : h.lines) {
            QCOMPARE(l.x1(), l.x2());
            QCOMPARE(l.y1(), depth);
            ticks[int(l.x1())].append(depth - l.y2());
        }
        QCOMPARE(ticks.firstKey(), 1);
        QCOMPARE(ticks.lastKey(), 30); // n = round(30.4)
        for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
            const int at = it.key() + scroll;
            // Longer ticks are drawn on top of the short one, not in its place: 26 mm has one
            // line, 25 mm has two (1 and 1.5) and 30 mm has three (1, 1.5 and 2).
            QList<double> want{1};
            if (at % 5 == 0) want.append(1.5);
            if (at % 10 == 0) want.append(2);
            QCOMPARE(it.value(), want);
        }
        QVERIFY(!h.texts.isEmpty());
        QCOMPARE(h.texts[0].text, firstNumber);
        // On the horizontal ruler the number starts 1 mm to the left of its tick, at the top edge.
        QCOMPARE(h.texts[0].topLeft, QPointF(firstNumberAt - 1, 0));

        // The vertical ruler: ticks from the right edge, numbers at (0.5, i - 2).
        const RulerMarks v = ::rulerMarks(Qt::Vertical, 30, depth, scroll);
        for (const QLineF &l : v.lines) {
            QCOMPARE(l.y1(), l.y2());
            QCOMPARE(l.x2(), depth);
        }
        QCOMPARE(v.texts[0].text, firstNumber);
        QCOMPARE(v.texts[0].topLeft, QPointF(0.5, firstNumberAt - 2));
    }

    void rulersFollowScrolling()
    {
        TestWindow &w = start(300, 250, QSize(400, 300));
        RulerWidget *hl = w.view().picHLine();
        // Held as a value, so redrawing the ruler later does not change this image.
        const QImage before = hl->buffer();
        QCOMPARE(hl->drawnAt(), 0);
        // Tick pixels: the 10 mm tick reaches 2 mm up, the 11 mm tick only 1 mm.
        const double ppm = LabelView::ppm();
        const int bottom = hl->height() - 1;
        // A pixel row 1.8 mm above the bottom of the 5 mm ruler: only the 2 mm ticks of full
        // centimetres reach it, not those of 1 or 1.5 mm.
        const int up = int(std::floor((5 - 1.8) * ppm));
        auto inkAt = [&](const QImage &img, double mm, int y) {
            return img.pixel(int(std::floor(mm * ppm)), y) == qRgb(0, 0, 0);
        };
        QVERIFY(inkAt(before, 10, bottom));
        QVERIFY(inkAt(before, 10, up));
        QVERIFY(!inkAt(before, 11, up));

        w.view().cspPaper()->setHValue(23.4);
        QCoreApplication::processEvents(); // the label repaints, the ruler follows
        // Not forced: the ruler has to redraw because the scroll position differs from the one it
        // was last drawn at.
        w.view().DrawRulers(false);
        // The ruler works in whole millimetres, so 23.4 is drawn at 23.
        QCOMPARE(hl->drawnAt(), 23);
        QVERIFY(inkAt(hl->buffer(), 7, up)); // 7 + 23 = 30
        // The place that held the 10 mm tick now stands for 33 mm, which has only a short one.
        QVERIFY(!inkAt(hl->buffer(), 10, up));
        // Unchanged position: nothing is drawn again.
        QVERIFY(!hl->draw(23, false));
        // The second argument forces a redraw at an unchanged position.
        QVERIFY(hl->draw(23, true));
    }

    void boundaryLines_data()
    {
        QTest::addColumn<double>("borderTop");
        QTest::addColumn<float>("bTop");
        QTest::addColumn<double>("borderLeft");
        QTest::addColumn<float>("bLeft");
        QTest::addColumn<int>("rowMm");    // -1: no horizontal line
        QTest::addColumn<int>("columnMm"); // -1: no vertical line
        QTest::newRow("top 2 mm in") << 6.0 << 4.f << 0.0 << 0.f << 2 << -1;
        QTest::newRow("top margin covers offset") << 6.0 << 6.f << 0.0 << 0.f << -1 << -1;
        QTest::newRow("top margin beyond offset") << 6.0 << 9.f << 0.0 << 0.f << -1 << -1;
        // 6 - 5.6 = 0.4 rounds to 0, and a line at the very edge is not drawn.
        QTest::newRow("left rounds to 0") << 0.0 << 0.f << 6.0 << 5.6f << -1 << -1;
        QTest::newRow("left 3 mm in") << 0.0 << 0.f << 6.0 << 3.f << -1 << 3;
        // A line stands at the printer's border less the sheet's margin, rounded: 10 - 4.5 = 5.5
        // gives row 6, and 6 - 1 gives column 5. Where the margin reaches the border there is no
        // line.
        QTest::newRow("both") << 10.0 << 4.5f << 6.0 << 1.f << 6 << 5;
    }
    void boundaryLines()
    {
        QFETCH(double, borderTop);
        QFETCH(float, bTop);
        QFETCH(double, borderLeft);
        QFETCH(float, bLeft);
        QFETCH(int, rowMm);
        QFETCH(int, columnMm);
        SettingsStore::write("Printer", "BorderTop", SettingsStore::localeNumber(borderTop));
        SettingsStore::write("Printer", "BorderLeft", SettingsStore::localeNumber(borderLeft));
        TestWindow &w = start(70, 37);
        w.runCommand("Delete"); // a blank label
        m_prompts.messages.clear();
        w.document().sheet.BTop = bTop;
        w.document().sheet.BLeft = bLeft;
        // The margins were assigned straight to the sheet, so the view has to be laid out again
        // before it is painted.
        w.LayoutView();
        const QImage img = paintLabel(w.view());
        const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
        // Rows and columns that carry a (dotted) line: a good part of them grey.
        QList<int> rows, columns;
        for (int y = 0; y < img.height(); ++y) {
            int n = 0;
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == grey;
            // A dotted line colours only part of its row, hence a quarter and not the full width.
            // A vertical line crossing the row adds far too few grey pixels to reach that.
            if (n > img.width() / 4)
                rows.append(y);
        }
        for (int x = 0; x < img.width(); ++x) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                n += img.pixel(x, y) == grey;
            if (n > img.height() / 4)
                columns.append(x);
        }
        // The whole list is compared, so a line in the wrong row, a second one or one that is two
        // pixels thick fails as well.
        QCOMPARE(rows, rowMm >= 0 ? QList<int>{rowOf(rowMm)} : QList<int>{});
        QCOMPARE(columns, columnMm >= 0 ? QList<int>{rowOf(columnMm)} : QList<int>{});
    }

    void elementsInStackingOrder()
    {
        TestWindow &w = start(70, 37);
        w.runCommand("Delete");
        LabelDocument &d = w.document();
        auto frame = [&](OleColor fill) {
            // Both frames get the same corner and differ only in colour, so the colour at a shared
            // point tells which one is in front.
            const int i = d.NewElement(KindFrame);
            d.modify<FrameObject>(i, [fill](FrameObject &f) {
                f.Left = 10;
                f.Top = 10;
                f.FillColor = fill;
                f.BorderColor = fill;
            });
            return i;
        };
        // OleColor keeps red in the lowest byte: 0x0000FF is painted as qRgb(255, 0, 0), and
        // 0xFF0000 as blue.
        const int red = frame(0x0000FF);
        const int blue = frame(0xFF0000);
        const QPoint inside(LabelView::px(15), LabelView::px(15));
        QCOMPARE(paintLabel(w.view()).pixel(inside), qRgb(0, 0, 255)); // the later one in front
        // Sending the front frame back uncovers the red one at the same pixel.
        d.sendToBack({KindFrame, blue});
        QCOMPARE(paintLabel(w.view()).pixel(inside), qRgb(255, 0, 0));
        // Only the frame's top strip (its overlay) is a target, the front one first.
        QCOMPARE(w.view().hitTest(QPointF(15, 11)), (ElementRef{KindFrame, red}));
        // 15 mm is inside both frames but below the strip at their top, so the result is an empty
        // reference.
        QCOMPARE(w.view().hitTest(QPointF(15, 15)), ElementRef{});
        // A hidden element (a picture before its drop) is neither drawn nor hit.
        w.view().setElementHidden({KindFrame, red}, true);
        QCOMPARE(paintLabel(w.view()).pixel(inside), qRgb(0, 0, 255));
        // With the front frame hidden, the same point must find the one behind it.
        QCOMPARE(w.view().hitTest(QPointF(15, 11)), (ElementRef{KindFrame, blue}));
    }

    // A code fills its box in the view as in print; a database code shows a sample symbol.
    void codesFillTheirBox_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("database");
        QTest::newRow("Code 128, 40 x 15 mm") << 20 << "12345678" << QRectF(10, 8, 40, 15) << false;
        QTest::newRow("QR code") << 58 << "Vellora" << QRectF(5, 5, 25, 25) << false;
        QTest::newRow("database field without a link") << 20 << "Artikel" << QRectF(10, 8, 40, 15) << true;
    }
    void codesFillTheirBox()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(QRectF, box);
        QFETCH(bool, database);
        TestWindow &w = start(70, 37);
        LabelDocument &d = w.document();
        // Removes the sample's elements, so that the dark pixels found below belong to the code.
        d.ClearLabel();
        const int c = addBarcode(d, box, data, symbology);
        if (database)
            d.modify<BarcodeObject>(c, [](BarcodeObject &b) { b.Kind = QStringLiteral("4"); });
        const QImage img = paintLabel(w.view());
        // Starts as a null rectangle; uniting it with one-pixel rectangles leaves the bounding box
        // of the dark pixels.
        QRect dark;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    dark |= QRect(x, y, 1, 1);
        const double ppm = LabelView::ppm();
        // Converted back from pixels to millimetres, to compare with the box as it was given.
        const QRectF drawn(dark.x() / ppm, dark.y() / ppm, dark.width() / ppm, dark.height() / ppm);
        // Within a pixel or two of the box (the glyphs of a linear code's text end a little above its bottom).
        const double slack = 2.5 / ppm;
        QVERIFY2(std::abs(drawn.left() - box.left()) < slack && std::abs(drawn.top() - box.top()) < slack
                     && std::abs(drawn.right() - box.right()) < slack && drawn.bottom() < box.bottom() + slack
                     && drawn.bottom() > box.bottom() - 1,
                 qPrintable(QStringLiteral("drawn %1,%2 %3 x %4 mm").arg(drawn.x()).arg(drawn.y()).arg(drawn.width())
                                .arg(drawn.height())));
    }

    // A database code shows the symbol of the first record's value, or of its field's name
    // without a link, inside a dotted box that marks it as a sample.
    void databaseCodesShowASample_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("shows");
        QTest::newRow("no link: the field's name") << false << "Nummer";
        QTest::newRow("linked: the first record") << true << "4711";
    }
    void databaseCodesShowASample()
    {
        QFETCH(bool, linked);
        QFETCH(QString, shows);
        TestWindow &w = start(70, 37);
        LabelDocument &d = w.document();
        d.ClearLabel();
        const QRectF box(10, 8, 40, 15);
        const int c = addBarcode(d, box, QStringLiteral("Nummer"));
        d.modify<BarcodeObject>(c, [](BarcodeObject &b) { b.Kind = QStringLiteral("4"); });
        if (linked) {
            // The folder serves as the database and the file in it as the table, which the link
            // names without its ending.
            QDir(m_files.path()).mkpath(QStringLiteral("daten"));
            QFile table(m_files.filePath(QStringLiteral("daten/artikel.csv")));
            QVERIFY(table.open(QIODevice::WriteOnly));
            table.write("Name;Nummer\nSchraube;4711\nMutter;4712\n");
            table.close();
            d.modifyLink([&](DatabaseLink &l) {
                l = DatabaseLink{QStringLiteral("Text;"), m_files.filePath(QStringLiteral("daten")),
                                 QStringLiteral("artikel")};
            });
            // Must hold before painting: without a complete link the code would show the field's
            // name and not 4711.
            QVERIFY(d.LinkComplete);
        }
        const QImage sample = paintLabel(w.view());
        // Turns the same code into a plain one with the expected value as its caption. Painted
        // again, it is the reference the sample must match.
        d.modify<BarcodeObject>(c, [&](BarcodeObject &b) {
            b.Kind = QStringLiteral("0");
            b.Caption = shows;
        });
        const QImage plain = paintLabel(w.view());
        // The bars are those of the value; the sample differs only by its dotted box.
        const int row = rowOf(box.top() + 5);
        int bars = 0;
        // Two pixels are left out at either side, where the upright edges of the dotted box run.
        for (int x = LabelView::px(box.left()) + 2; x < LabelView::px(box.right()) - 2; ++x) {
            QCOMPARE(sample.pixel(x, row), plain.pixel(x, row));
            // Counts the changes of colour along the row; x > 0 keeps the look at the previous
            // pixel inside the image.
            bars += x > 0 && plain.pixel(x, row) != plain.pixel(x - 1, row);
        }
        // Two blank images would match as well; more than 20 changes show that bars were really
        // drawn.
        QVERIFY(bars > 20);
        // The dotted box's bottom edge, left of the human-readable line.
        auto darkAtBottom = [&](const QImage &img) {
            int n = 0;
            // Three pixel rows around the box's lower edge, because rounding may put the dotted
            // line on any of them.
            for (int y = LabelView::px(box.bottom()) - 2; y <= LabelView::px(box.bottom()); ++y)
                for (int x = LabelView::px(box.left()); x < LabelView::px(box.left() + 4); ++x)
                    n += qGray(img.pixel(x, y)) < 100;
            return n;
        };
        QVERIFY(darkAtBottom(sample) > 3);
        QCOMPARE(darkAtBottom(plain), 0);
    }

    void selectionMarkShowsOnAnyBackground()
    {
        TestWindow &w = start(70, 37);
        LabelDocument &d = w.document();
        d.ClearLabel();
        const int f = addFrame(d, QRectF(30, 5, 30, 20));
        d.modify<FrameObject>(f, [](FrameObject &x) { x.FillColor = ColorBlack; });
        const int t = addText(d, QPointF(2, 2), QStringLiteral("vorn"));
        // A mark half on the white label, half on the black frame, drawn in front of both.
        w.view().setSelectionMark(QRectF(10, 10, 40, 10), 2);
        // Done after the mark is set: the mark has to stay visible over an element that comes to
        // the front later.
        d.bringToFront({KindFrame, f});
        const QImage img = paintLabel(w.view());
        const double ppm = LabelView::ppm();
        auto rowColours = [&](double fromMm, double toMm) {
            QSet<QRgb> c;
            // The upper edge of the mark lies at 10 mm; one row above and one below are read too,
            // to allow for its thickness and rounding.
            const int y = int(10 * ppm);
            for (int x = int(fromMm * ppm); x < int(toMm * ppm); ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    c.insert(img.pixel(x, y + dy));
            return c;
        };
        // The stretches read stay 2 mm clear of the mark's ends at 10 and 50 and of the frame's
        // edge at 30.
        QVERIFY(rowColours(12, 28).contains(qRgb(255, 0, 0)));      // red on white
        // Inverting with (0, 255, 255) gives both expected colours: white turns into (255, 0, 0)
        // and black into (0, 255, 255).
        QVERIFY(rowColours(32, 48).contains(qRgb(0, 255, 255)));    // inverted on black
        Q_UNUSED(t);
    }

    void movedElementRepaintsOnlyWhereItWasAndIs()
    {
        TestWindow &w = start(200, 140, QSize(1000, 800));
        LabelDocument &d = w.document();
        const int f = addFrame(d, QRectF(10, 10, 20, 10));
        // Gets the repaint for the added frame over before the spy starts recording.
        QCoreApplication::processEvents();
        struct PaintSpy : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Adds up the regions of several paint events, since the old and the new place may
                // be painted separately.
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(e)->region();
                // Returning false passes the event on, so the label still paints itself.
                return false;
            }
        } spy;
        QWidget *lbl = w.view().picLbl();
        lbl->installEventFilter(&spy);
        d.modify<FrameObject>(f, [](FrameObject &x) { x.Left = 40; });
        // Changing the element only schedules the repaint, so the test waits until the spy has
        // seen one.
        QTRY_VERIFY(!spy.painted.isEmpty());
        const double ppm = LabelView::ppm();
        auto px = [ppm](QRectF mm) {
            return QRect(QPoint(int(mm.left() * ppm), int(mm.top() * ppm)), QPoint(int(mm.right() * ppm), int(mm.bottom() * ppm)));
        };
        QVERIFY(spy.painted.contains(px(QRectF(10, 10, 20, 10)))); // where it was
        QVERIFY(spy.painted.contains(px(QRectF(40, 10, 20, 10)))); // where it is
        // For a rectangle, QRegion::contains() means overlap, so the negated check says that no
        // part of this area was painted.
        QVERIFY(!spy.painted.contains(px(QRectF(100, 80, 10, 10)))); // not the rest of the label
        lbl->removeEventFilter(&spy);
    }

    void objectPanelFollowsRepaint()
    {
        TestWindow &w = start(70, 37);
        // The count is updated along with a repaint and not at once, hence the waiting comparison.
        // The sample label starts with three elements.
        QTRY_COMPARE(w.statusPanel("Obj")->text(), QStringLiteral("Objekte:  3"));
        w.runCommand("Line");
        // The command adds one line to the label, which takes the count from 3 to 4.
        QTRY_COMPARE(w.statusPanel("Obj")->text(), QStringLiteral("Objekte:  4"));
    }
};

QTEST_MAIN(TestLabelView)
#include "tst_labelview.moc"
