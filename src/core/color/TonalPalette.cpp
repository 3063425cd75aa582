/*
 * Keeps one hue and chroma and works out a colour per requested tone, caching none.
 */
#include "TonalPalette.h"

#include "Hct.h"

namespace zcolor {

// Only the hue is normalised; the chroma is stored as given.
TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(ColorMath::sanitizeDegrees(hue))
    , m_chroma(chroma)
{
}

TonalPalette TonalPalette::fromKeyColor(Argb keyColor)
{
    const Hct hct = Hct::fromArgb(keyColor);
    return TonalPalette(hct.hue, hct.chroma);
}

Argb TonalPalette::tone(double tone) const
{
    return Hct::toArgb(m_hue, m_chroma, tone);
}

} // namespace zcolor
