// SPDX-License-Identifier: GPL-2.0-or-later
#include "units.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

// Density and rounding rest on two sources: the primary screen's logical dpi, with 96 dpi when
// there is no GUI application, no screen or no positive value, and std::remainder for ties to
// even.
double screenPixelsPerMm()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *s = QGuiApplication::primaryScreen())
            if (s->logicalDotsPerInchX() > 0)
                return pixelsPerMm(s->logicalDotsPerInchX());
    return pixelsPerMm(96);
}

double screenTwipsPerPixel() { return kTwipsPerInch / (screenPixelsPerMm() * kMmPerInch); }

double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    // remainder() rounds its quotient to nearest with ties to even by definition.
    const double r = v - std::remainder(v, 1.0);
    return r == 0 ? 0.0 : r; // no negative zero
}

int roundHalfEvenInt(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The clamp runs on the double, as casting an out-of-range double to int is undefined;
    // infinities end at the int limits.
    return int(std::clamp(roundHalfEven(v), lo, hi));
}
