#pragma once

#include "ColorMath.h"

namespace zcolor {

// HCT: hue and chroma from CAM16 under the standard viewing conditions, tone = CIELAB L*.
// Tone alone fixes luminance, so colours of equal tone have a predictable contrast whatever
// their hue.
struct Hct
{
    double hue = 0;    // degrees, [0, 360)
    double chroma = 0; // 0 upward; how far the sRGB gamut reaches depends on hue and tone
    double tone = 0;   // 0 (black) to 100 (white)

    static Hct fromArgb(Argb argb);
    // The sRGB colour of the given hue and tone whose chroma is the requested one, or, when sRGB
    // cannot show that much chroma there, the most chroma it can show at that hue and tone.
    static Argb toArgb(double hue, double chroma, double tone);
    Argb toArgb() const { return toArgb(hue, chroma, tone); }
};

} // namespace zcolor
