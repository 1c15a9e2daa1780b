// SPDX-License-Identifier: GPL-2.0-or-later
#include "sliderranges.h"

#include "units.h"

SliderRanges computeSliderRanges(float labelWidth, float labelHeight)
{
    SliderRanges r;
    const int w = roundHalfEvenInt(labelWidth), h = roundHalfEvenInt(labelHeight);
    r.objXMax = r.rahmWMax = w;
    r.objXTick = r.rahmWTick = w / 10 + 1;
    r.objYMax = r.rahmHMax = h;
    r.objYTick = r.rahmHTick = h / 10 + 1;
    // The rounded width, replaced by the height only when the unrounded height is greater.
    r.lineLenMax = labelHeight > float(w) ? h : w;
    r.lineLenTick = r.lineLenMax / 10 + 1;
    return r;
}
