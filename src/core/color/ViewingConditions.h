#pragma once

#include "ColorMath.h"

namespace zcolor {

// The surround in which CAM16 judges a colour. All derived constants are computed once from the
// physical parameters so that forward and inverse transforms share them exactly.
class ViewingConditions
{
public:
    // adaptingLuminance in cd/m², backgroundLstar the L* of the background, surround 0 (dark) to 2 (average).
    static ViewingConditions make(const Vec3 &whitePoint, double adaptingLuminance, double backgroundLstar,
                                  double surround, bool discountingIlluminant);
    // The conditions HCT is defined in: D65 white, a grey world of L* 50 lit at 200/π × Y(50) cd/m²,
    // average surround, illuminant not discounted.
    static const ViewingConditions &standard();

    double n = 0;     // background relative luminance
    double aw = 0;    // achromatic response of the white
    double nbb = 0;   // background induction factor
    double ncb = 0;   // chromatic induction factor
    double c = 0;     // impact of surround
    double nc = 0;    // chromatic induction of the surround
    double fl = 0;    // luminance adaptation factor
    double flRoot = 0;
    double z = 0;     // base exponent of lightness
    Vec3 rgbD{};      // degree of adaptation per cone channel
};

} // namespace zcolor
