/*
 * Derives the CAM16 constants in dependency order: surround factors, per-channel adaptation,
 * luminance level, background terms, and last the white's achromatic response, which is built from
 * the earlier ones.
 */
#include "ViewingConditions.h"

#include "Cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zcolor {

ViewingConditions ViewingConditions::make(const Vec3 &whitePoint, double adaptingLuminance, double backgroundLstar,
                                          double surround, bool discountingIlluminant)
{
    ViewingConditions vc;
    const Vec3 cone = Cam16::coneResponse(whitePoint);

    const double f = 0.8 + surround / 10.0;
    // Piecewise linear in surround: 0, 1 and 2 give f 0.8, 0.9 and 1.0, hence c 0.525, 0.59 and
    // 0.69.
    vc.c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
    vc.nc = f;

    double d = discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // At d = 1 the white's cone responses are scaled to equal its Y; at d = 0 each factor is 1.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (whitePoint[1] / cone[i]) + 1.0 - d;

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);

    // The 0.1 floor keeps n above zero, since nbb divides by a power of it.
    vc.n = ColorMath::yFromLstar(std::max(backgroundLstar, 0.1)) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;

    Vec3 adapted{};
    for (int i = 0; i < 3; ++i)
        adapted[i] = Cam16::compress(vc.fl * vc.rgbD[i] * cone[i] / 100.0);
    vc.aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * vc.nbb;
    return vc;
}

const ViewingConditions &ViewingConditions::standard()
{
    // Built on the first call and shared by later ones.
    static const ViewingConditions vc = make(ColorMath::whitePointD65(),
                                             200.0 / std::numbers::pi * ColorMath::yFromLstar(50.0) / 100.0,
                                             50.0, 2.0, false);
    return vc;
}

} // namespace zcolor
