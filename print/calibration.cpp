// SPDX-License-Identifier: GPL-2.0-or-later
#include "calibration.h"

#include "drawingsurface.h"
#include "units.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws and prints a test page from which a printer's margins can be measured.
// printCalibrationSheet sets the offsets to zero, has drawCalibrationSheet put rulers, crosses and
// instructions on the surface, and ends the document. offsetFromMeasurement then turns the user's
// reading into an offset. All positions are in mm from the corner of the drawable area.
constexpr double kTickShort = 2.5, kTickFive = 4, kTickTen = 6;
constexpr double kLineMm = 0.15; // strong enough to see, thin enough to read
constexpr double kCrossArm = 5;

double tickLength(int mm)
{
    // Tens are tested first, since they are multiples of five as well: 20 gives 6 mm, 15 gives 4
    // and 7 gives 2.5.
    return mm % 10 == 0 ? kTickTen : mm % 5 == 0 ? kTickFive : kTickShort;
}

void font(DrawingSurface &s, float size, bool bold = false)
{
    s.FontName = QStringLiteral("Arial");
    s.FontSize = size;
    s.FontBold = bold;
    s.FontItalic = s.FontUnderline = s.FontStrikethru = false;
}

void textAt(DrawingSurface &s, double x, double y, const QString &text)
{
    s.CurrentX = x;
    s.CurrentY = y;
    s.Print(text, false);
}

} // namespace

QList<QPointF> calibration::crosses()
{
    return {{50, 50}, {150, 50}, {50, 250}, {150, 250}};
}

void drawCalibrationSheet(DrawingSurface &s)
{
    const double pixelMm = s.TwipsPerPixelX() / kTwipsPerMm;
    // DrawWidth counts device pixels. At 600 dpi a pixel is about 0.042 mm, so 0.15 mm becomes 4
    // pixels; at 72 dpi it would round to 0, hence the minimum of 1.
    s.DrawWidth = std::max(1, int(std::lround(kLineMm / pixelMm)));
    s.DrawStyle = 0;
    s.FillStyle = 1;
    s.ForeColor = ColorBlack;
    // Rounded down, so the last mark still lies inside the drawable area.
    const int width = int(std::floor(s.ScaleWidth()));
    const int height = int(std::floor(s.ScaleHeight()));

    // The rulers begin at the printable area's corner; each number stands just
    // right of (top) or below (left) its mark, so the two rulers never meet.
    font(s, 7);
    for (int x = 0; x <= width; ++x)
        s.Line(x, 0, x, tickLength(x), ColorBlack);
    // Numbers stop 5 mm before the edge to leave room for their digits: with a width of 200 the
    // last one is 190.
    for (int x = 10; x <= width - 5; x += 10)
        textAt(s, x + 0.8, kTickFive + 0.5, QString::number(x));
    for (int y = 0; y <= height; ++y)
        s.Line(0, y, tickLength(y), y, ColorBlack);
    for (int y = 10; y <= height - 5; y += 10)
        textAt(s, kTickFive + 0.5, y + 0.8, QString::number(y));

    font(s, 8);
    for (const QPointF &c : calibration::crosses()) {
        // Only the right and bottom edges need testing, as every cross stands at least 50 mm from
        // the left and top.
        if (c.x() + kCrossArm > width || c.y() + kCrossArm > height)
            continue; // a small printable area: only the crosses it holds
        s.Line(c.x() - kCrossArm, c.y(), c.x() + kCrossArm, c.y(), ColorBlack);
        s.Line(c.x(), c.y() - kCrossArm, c.x(), c.y() + kCrossArm, ColorBlack);
        s.Circle(c.x(), c.y(), 2, ColorBlack, 1);
        textAt(s, c.x() + 2.5, c.y() + 1.5, QStringLiteral("%1 / %2 mm").arg(c.x()).arg(c.y()));
    }

    const double left = 25;
    s.CurrentY = 80;
    font(s, 12, true);
    textAt(s, left, 80, QStringLiteral("Testblatt für die Drucker-Ränder"));
    // Print without a line end leaves CurrentY at 80, so this moves on from the title. The height
    // must be taken while the title's 12 point font is still set.
    s.CurrentY += s.TextHeight(QStringLiteral("T")) * 1.5;
    font(s, 9);
    const QStringList lines{
        QStringLiteral("Dieses Blatt ist ohne Drucker-Ränder gedruckt: alles steht dort,"),
        QStringLiteral("wo dieser Drucker es wirklich hinsetzt."),
        QString(),
        QStringLiteral("1. Legen Sie ein Lineal an den linken Papierrand und messen Sie bis"),
        QStringLiteral("   zum Strich 10 des oberen Lineals."),
        QStringLiteral("2. Messen Sie ebenso vom oberen Papierrand bis zum Strich 10 des"),
        QStringLiteral("   linken Lineals."),
        QStringLiteral("3. Der gemessene Wert weniger 10 mm ist der linke bzw. obere Rand."),
        QStringLiteral("   Oder tragen Sie die Messwerte in den Einstellungen unter"),
        QStringLiteral("   \"Drucker-Einstellungen\" ein und lassen die Ränder berechnen."),
        QString(),
        QStringLiteral("Die Kreuze stehen, ohne Rand gerechnet, an den angegebenen Stellen"),
        QStringLiteral("(waagerecht / senkrecht); auch an ihnen lassen sich die Ränder messen."),
    };
    const double lineStep = s.TextHeight(QStringLiteral("T")) * 1.2;
    for (const QString &l : lines) {
        // An empty string prints nothing but still moves down one step, which makes the gap
        // between paragraphs.
        if (!l.isEmpty())
            textAt(s, left, s.CurrentY, l);
        s.CurrentY += lineStep;
    }
}

bool printCalibrationSheet(PrinterOutput printer, QString *error)
{
    PageDocument &pages = printer.pages;
    // Must come before drawing: an offset already in force would shift the marks, and the
    // measurement would no longer give the whole margin.
    pages.setOffsets(0, 0);
    pages.setOrientation(1);
    drawCalibrationSheet(printer.surface);
    const bool ok = pages.EndDoc();
    // On success the text is cleared, so no older message is left in the caller's string.
    if (error)
        *error = ok ? QString() : pages.lastError();
    return ok;
}

// A mark drawn at 10 mm and found at 14.2 mm gives 4.2. The result is negative when the mark lies
// nearer to the edge than it was drawn.
double offsetFromMeasurement(double measuredMm, double markMm)
{
    return measuredMm - markMm;
}
