// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Maxima and tick spacings of the property panel sliders for a label size.

struct SliderRanges {
    int objXMax = 0, objXTick = 1;
    int objYMax = 0, objYTick = 1;
    int lineLenMax = 0, lineLenTick = 1;
    int rahmWMax = 0, rahmWTick = 1;
    int rahmHMax = 0, rahmHTick = 1;
    int rahmBwMax = 30, rahmBwTick = 4;
    bool operator==(const SliderRanges &) const = default;
};
SliderRanges computeSliderRanges(float labelWidth, float labelHeight);
