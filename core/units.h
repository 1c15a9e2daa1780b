// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Units shared by every program: millimetres on the label, twips (1/1440 inch)
// of window positions and mouse offsets, screen pixels, and the one rounding rule.

// Millimetres per inch, twips per inch.
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kTwipsPerInch = 1440.0;
// Mouse offsets inside elements are converted with this round factor, not 1440 / 25.4.
inline constexpr double kTwipsPerMm = 56.7;

inline constexpr double twipsToMm(double twips) { return twips / kTwipsPerMm; }
inline constexpr double mmToTwips(double mm) { return mm * kTwipsPerMm; }

// The screen's logical pixels per millimetre: the one density of the label view,
// the rulers, the previews, text measurement, picture sizes and the bitmap export.
// 96 dpi when there is no screen.
double screenPixelsPerMm();
// Twips per screen pixel, from the same density (15 at 96 dpi).
double screenTwipsPerPixel();
// Device pixels per mm at a resolution in dots per inch.
inline constexpr double pixelsPerMm(double dpi) { return dpi / kMmPerInch; }

// Nearest whole number, halves to the even neighbour, whatever the FPU's rounding
// mode. NaN and infinities come back unchanged.
double roundHalfEven(double v);
// The same as an int, clamped to the int range; NaN gives 0.
int roundHalfEvenInt(double v);
