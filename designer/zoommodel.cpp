// SPDX-License-Identifier: GPL-2.0-or-later
#include "zoommodel.h"

#include "settings.h"

#include <algorithm>
#include <cmath>

namespace zoom {

namespace {
// Turns zoom percentages into other percentages for the label view and keeps the user's choice in
// the settings store. The functions are independent calculations, and what they return stays
// within Min and Max.
const QString kSection = QStringLiteral("Ansicht");
const QString kKey = QStringLiteral("Zoom");
} // namespace

const QList<int> &steps()
{
    static const QList<int> s{50, 75, 100, 150, 200, 300, 400, 800};
    return s;
}

int clamp(int percent) { return std::clamp(percent, Min, Max); }

int stepIn(int percent)
{
    // The list ascends, so the first larger step is the nearest: 120 gives 150, 150 gives 200.
    for (int s : steps())
        if (s > percent)
            return s;
    return Max;
}

int stepOut(int percent)
{
    const QList<int> &s = steps();
    for (auto it = s.crbegin(); it != s.crend(); ++it)
        if (*it < percent)
            return *it;
    // Min is no step itself: from 60 the zoom goes to 50, from 50 to 25.
    return Min;
}

int fitting(QSizeF labelMm, QSizeF availablePx, double screenPpm)
{
    if (labelMm.width() <= 0 || labelMm.height() <= 0 || screenPpm <= 0)
        return RealSize;
    const double fx = availablePx.width() / (labelMm.width() * screenPpm);
    const double fy = availablePx.height() / (labelMm.height() * screenPpm);
    const double f = std::min(fx, fy) * 100;
    if (!std::isfinite(f))
        return RealSize;
    // Rounding down keeps the label inside the window: 187.9 gives 187.
    return clamp(int(std::floor(f)));
}

int wheeled(int percent, double notches)
{
    const double f = percent * std::pow(1.1, notches);
    if (!std::isfinite(f))
        return clamp(percent);
    // One notch from 100 gives 110, two give 121, one back gives 91.
    return clamp(int(std::lround(f)));
}

int load()
{
    const int v = SettingsStore::readInt(kSection, kKey, RealSize);
    // A stored value out of range is dropped, not clamped: 900 gives 100.
    return v >= Min && v <= Max ? v : RealSize;
}

void save(int percent) { SettingsStore::write(kSection, kKey, QString::number(clamp(percent))); }

} // namespace zoom
