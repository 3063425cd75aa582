#pragma once

#include "ColorMath.h"

namespace zcolor {

// All tones of one hue at one chroma: tone 0 is black, tone 100 white, and every tone between
// keeps the hue and as much of the chroma as sRGB allows there.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma);
    // A palette of the key colour's own hue and chroma.
    static TonalPalette fromKeyColor(Argb keyColor);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    Argb tone(double tone) const;

private:
    double m_hue;
    double m_chroma;
};

} // namespace zcolor
