// SPDX-License-Identifier: GPL-2.0-or-later
// The designer's label view under load: a label with many elements of every
// kind (texts, pictures, lines, frames, a background picture), repainted whole,
// and a text dragged across it step by step, each step with its repaint.
//   view_repaint [ELEMENTS] [STEPS] [ZOOM]   (default 500 elements, 200 drag steps,
//                                            at 100 % and at 400 %)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "benchsetup.h"
#include "dragcontroller.h"
#include "labelview.h"
#include "mainwindow.h"
#include "userprompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

LabelPicture samplePicture()
{
    QImage img(96, 64, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0x40, 0x80, 0xC0));
    p.setPen(Qt::white);
    p.drawEllipse(img.rect().adjusted(8, 8, -8, -8));
    p.end();
    return LabelPicture::fromImage(img);
}

// Lays count elements over a full-size background picture: n % 4 picks text, picture, line or
// frame, so 500 elements give 125 of each. The fixed seed repeats the same positions on each run,
// which keeps timings comparable. The sheet size is read here, so it has to be set beforehand.
void fill(LabelDocument &d, int count)
{
    QRandomGenerator rnd(4711);
    const float w = d.sheet.LabelWidth, h = d.sheet.LabelHeight;
    // A random corner in mm that leaves margin free to the right and below. On a 200 x 140 mm
    // label a margin of 25 gives x below 175 and y below 115, so lines and frames, 20 mm wide,
    // stay inside. The label must be larger than the margin both ways.
    auto at = [&](float margin) {
        return QPointF(rnd.bounded(double(w - margin)), rnd.bounded(double(h - margin)));
    };
    const LabelPicture pic = samplePicture();
    d.modifyBackground([&](BackgroundPicture &b) {
        b.FileName = QStringLiteral("hinten.bmp");
        b.picture = pic;
        b.Stretch = true;
        b.Left = 0;
        b.Top = 0;
        b.Width = w;
        b.Height = h;
    });
    for (int n = 0; n < count; ++n) {
        const QPointF p = at(25);
        switch (n % 4) {
        case 0: {
            const int i = d.NewElement(KindText);
            d.modify<TextObject>(i, [&](TextObject &t) {
                t.Caption = QStringLiteral("Text %1 Müller").arg(n);
                t.Left = float(p.x());
                t.Top = float(p.y());
                t.FontBold = n % 8 == 0;
            });
            break;
        }
        case 1: {
            const int i = d.NewElement(KindPicture);
            d.modify<PictureObject>(i, [&](PictureObject &b) {
                b.FileName = QStringLiteral("bild.bmp");
                b.picture = pic;
                // Among the pictures n is 1, 5, 9, 13 and so on, so 9 and 21 are stretched: one in
                // three.
                b.Stretch = n % 3 == 0;
                b.Width = b.Stretch ? 20 : float(pic.naturalSizeMm().width());
                b.Height = b.Stretch ? 12 : float(pic.naturalSizeMm().height());
                b.Left = float(p.x());
                b.Top = float(p.y());
            });
            break;
        }
        case 2: {
            const int i = d.NewElement(KindLine);
            d.modify<LineObject>(i, [&](LineObject &l) {
                l.X1 = float(p.x());
                l.Y1 = float(p.y());
                l.X2 = l.X1 + 20;
                l.Y2 = l.Y1;
                // Runs through the styles 1 to 5: n = 2, 6, 10, 14, 18 gives 3, 2, 1, 5, 4.
                l.BorderStyle = std::int16_t(1 + n % 5);
            });
            break;
        }
        default: {
            const int i = d.NewElement(KindFrame);
            d.modify<FrameObject>(i, [&](FrameObject &f) {
                f.Left = float(p.x());
                f.Top = float(p.y());
                f.Width = 20;
                f.Height = 10;
                f.Shape = std::int16_t(n % 8 == 3 ? 2 : 0);
                f.FillColor = n % 12 == 3 ? 0x00E0E0 : ColorWhite;
            });
            break;
        }
        }
    }
}

// Sends one mouse event straight to the canvas at a point in label mm, converted with the view's
// current scale, so callers need not know the zoom. sendEvent returns only when the event has been
// handled, which lets the caller time it. buttons is the state after the event: left on press and
// move, none on release.
void mouse(MainWindow &w, QEvent::Type type, QPointF mm, Qt::MouseButtons buttons)
{
    LabelCanvas *lbl = w.view().picLbl();
    const QPointF px = mm * w.view().labelPpm();
    QMouseEvent e(type, px, lbl->mapToGlobal(px), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(lbl, &e);
}

} // namespace

int run(int count, int steps, int zoom);

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform when constructed.
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir store;
    bench::keepSettingsIn(store.path());

    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const int steps = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    const QList<int> zooms = argc > 3 ? QList<int>{QString::fromLocal8Bit(argv[3]).toInt()} : QList<int>{100, 400};
    int status = 0;
    // A failure at one zoom does not stop the next; it still ends up in the exit code.
    for (int zoom : zooms)
        status |= run(count, steps, zoom);
    return status;
}

// Measures one zoom in a window and document of its own: builds the label, times whole repaints,
// then a drag, and undoes it. Returns 1 if the drag does not start on the text or the undo does
// not put it back at 10, 10.
int run(int count, int steps, int zoom)
{

    RecordingPrompts prompts;
    MainWindow w(&prompts);
    w.startUp(QString());
    LabelDocument &d = w.document();
    d.modifySheet([](SheetFormat &s) {
        s.LabelWidth = 200;
        s.LabelHeight = 140;
    });
    fill(d, count);
    // A text to drag, on top, where the drag starts.
    const int dragged = d.NewElement(KindText);
    d.modify<TextObject>(dragged, [](TextObject &t) {
        t.Caption = QStringLiteral("gezogen");
        t.Left = 10;
        t.Top = 10;
    });
    // Drops the steps recorded while building the label, so the single undo at the end meets the
    // drag and not the setup.
    w.history().clear();
    w.resize(1100, 800);
    w.ShowLabel();
    w.show();
    w.LayoutView();
    w.setZoom(zoom);
    QCoreApplication::processEvents();

    LabelCanvas *lbl = w.view().picLbl();
    std::printf("zoom %d %%: label %.0f x %.0f mm, %d px x %d px (%d x %d shown), %d elements and a background picture\n",
                w.zoomPercent(), double(d.sheet.LabelWidth), double(d.sheet.LabelHeight), lbl->width(), lbl->height(),
                w.view().cspPaper()->viewport()->width(), w.view().cspPaper()->viewport()->height(), count + 1);

    // Whole repaints, as after scrolling or uncovering.
    const int repaints = 40;
    QElapsedTimer t;
    // One repaint outside the timing, so first-time work does not weigh on the average. repaint()
    // paints at once, whereas repeated update() calls could be merged into one.
    lbl->repaint();
    t.start();
    for (int i = 0; i < repaints; ++i)
        lbl->repaint();
    const double perRepaint = t.nsecsElapsed() / 1e6 / repaints;
    std::printf("whole repaint:            %7.2f ms\n", perRepaint);

    // A drag: each move changes the document, records into the drag's step and repaints.
    // Press where the text itself, not an overlay over it, takes the press.
    QPointF grab(11, 11);
    const QRectF b = d.bounds({KindText, dragged});
    for (double y = b.top() + 0.5; y < b.bottom(); y += 0.5)
        for (double x = b.left() + 0.5; x < b.right(); x += 0.5)
            if (w.view().hitTest(QPointF(x, y)) == ElementRef{KindText, dragged}) {
                grab = QPointF(x, y);
                // break leaves only the inner loop; moving y to the bottom edge ends the outer one
                // too. If no grid point hits the text, grab stays at 11, 11 and the source check
                // below decides.
                y = b.bottom();
                break;
            }
    mouse(w, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (w.drag().source() != ElementRef{KindText, dragged}) {
        std::fprintf(stderr, "the drag did not start on the text\n");
        return 1;
    }
    // Only steps that moved the text count: over another element it stands still.
    const double k = 100.0 / w.zoomPercent();
    qint64 handling = 0, painting = 0;
    int moved = 0;
    // The second bound ends the loop if the text keeps standing still: 200 steps allow at most
    // 3999 moves.
    for (int i = 1; moved < steps && i < steps * 20; ++i) {
        // Zoomed, the path shrinks so it stays in the part of the label shown.
        const QPointF at(11 + (i % 150) * k, 11 + (i % 100) * 0.9 * k);
        const QPointF before(d.lbl_Text[dragged].Left, d.lbl_Text[dragged].Top);
        t.restart();
        mouse(w, QEvent::MouseMove, at, Qt::LeftButton);
        const qint64 h = t.nsecsElapsed();
        t.restart();
        QCoreApplication::processEvents(); // the repaint the move asked for
        const qint64 p = t.nsecsElapsed();
        if (QPointF(d.lbl_Text[dragged].Left, d.lbl_Text[dragged].Top) == before)
            continue;
        ++moved;
        handling += h;
        painting += p;
    }
    // Keeps the averages from dividing by zero when no move counted.
    const int stepsDone = qMax(1, moved);
    // The button goes up before the undo, so the drag is over by then. If each move counted, this
    // is the last move's point again: 200 steps at 100 % end at 61, 11.
    mouse(w, QEvent::MouseButtonRelease, QPointF(11 + (steps % 150) * k, 11 + (steps % 100) * 0.9 * k), Qt::NoButton);
    const double perMove = handling / 1e6 / stepsDone, perPaint = painting / 1e6 / stepsDone;
    std::printf("drag steps that moved the text: %d\n", moved);
    std::printf("drag step, move handling: %7.2f ms (document, history, feedback)\n", perMove);
    std::printf("drag step, repaint:       %7.2f ms\n", perPaint);
    std::printf("drag step, total:         %7.2f ms   (target below 8 ms per frame)\n", perMove + perPaint);
    // The whole drag is one step: one undo puts the text back.
    w.history().undo();
    const bool back = d.lbl_Text[dragged].Left == 10 && d.lbl_Text[dragged].Top == 10;
    std::printf("one undo puts the dragged text back: %s\n\n", back ? "yes" : "no");
    return back ? 0 : 1;
}
