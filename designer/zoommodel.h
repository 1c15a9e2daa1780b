// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The label view's zoom, in per cent of the label's real size: 25 to 800,
// the steps of Ctrl++ and Ctrl+-, the zoom that fits a label into a window
// and the zoom kept per user in the settings store (never in the label file).

#include <QList>
#include <QSizeF>

namespace zoom {

inline constexpr int Min = 25;
inline constexpr int Max = 800;
inline constexpr int RealSize = 100;

// 50, 75, 100, 150, 200, 300, 400, 800
const QList<int> &steps();
int clamp(int percent);
// The next step above or below the zoom (from between two steps: the nearer one that way).
int stepIn(int percent);
int stepOut(int percent);
// The largest zoom at which a label of `labelMm` fits into `availablePx` at `screenPpm` pixels per mm.
int fitting(QSizeF labelMm, QSizeF availablePx, double screenPpm);
// The zoom after `notches` of the Ctrl+wheel (each a tenth more or less).
int wheeled(int percent, double notches);

// The user's zoom in the settings store; 100 when none or unreadable.
int load();
void save(int percent);

} // namespace zoom
