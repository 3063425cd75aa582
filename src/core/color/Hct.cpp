#include "Hct.h"

#include "Cam16.h"
#include "ViewingConditions.h"

#include <cmath>
#include <optional>

namespace zcolor {

namespace {

// A linear RGB point counts as inside the sRGB cube with this much slack, so a colour found
// exactly on a face is not rejected for floating-point noise.
constexpr double kGamutSlack = 1e-9;

bool inGamut(const Vec3 &linrgb)
{
    for (double channel : linrgb) {
        if (!(channel >= -kGamutSlack && channel <= 100.0 + kGamutSlack))
            return false;
    }
    return true;
}

// For a fixed hue and chroma the luminance grows with CAM16 lightness J; find the J whose colour
// has luminance y. Newton steps on a numerical slope, falling back to bisection whenever a step
// leaves the bracket. `guess` carries the previous answer to speed up a sequence of nearby calls.
std::optional<Vec3> solveForLuminance(double hue, double chroma, double y, double &guess)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const auto luminanceAt = [&](double j) { return Cam16::xyzFromJch(j, chroma, hue, vc)[1]; };

    double lo = 0.0;
    double hi = 100.0;
    while (luminanceAt(hi) < y) {
        lo = hi;
        hi *= 2.0;
        if (hi > 1e4)
            return std::nullopt;
    }

    double j = (guess > lo && guess < hi) ? guess : std::sqrt(y) * 10.0;
    if (!(j > lo && j < hi))
        j = 0.5 * (lo + hi);
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double value = luminanceAt(j) - y;
        if (std::abs(value) < 1e-11 * std::max(1.0, y))
            break;
        if (value < 0.0)
            lo = j;
        else
            hi = j;
        const double step = 1e-6 * std::max(1.0, j);
        const double slope = (luminanceAt(j + step) - luminanceAt(j)) / step;
        double next = slope > 0.0 ? j - value / slope : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (hi - lo < 1e-13)
            break;
        j = next;
    }
    guess = j;
    const Vec3 linrgb = ColorMath::linrgbFromXyz(Cam16::xyzFromJch(j, chroma, hue, vc));
    if (!std::isfinite(linrgb[0]) || !std::isfinite(linrgb[1]) || !std::isfinite(linrgb[2]))
        return std::nullopt;
    return linrgb;
}

} // namespace

Hct Hct::fromArgb(Argb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    return {cam.hue, cam.chroma, ColorMath::lstarFromArgb(argb)};
}

Argb Hct::toArgb(double hue, double chroma, double tone)
{
    // Black, white and greys have no hue to honour.
    if (chroma < 1e-4 || tone < 1e-4 || tone > 100.0 - 1e-4)
        return ColorMath::argbFromLstar(tone);

    hue = ColorMath::sanitizeDegrees(hue);
    const double y = ColorMath::yFromLstar(tone);
    double guess = -1.0;

    if (const auto exact = solveForLuminance(hue, chroma, y, guess); exact && inGamut(*exact))
        return ColorMath::argbFromLinrgb(*exact);

    // Out of gamut: at a fixed hue and luminance the colours form a line leaving the achromatic
    // point, and it crosses the cube's surface once. Bisect on chroma for that crossing.
    auto best = solveForLuminance(hue, 0.0, y, guess);
    if (!best || !inGamut(*best))
        return ColorMath::argbFromLstar(tone);
    double inside = 0.0;
    double outside = chroma;
    while (outside - inside > 1e-9) {
        const double middle = 0.5 * (inside + outside);
        const auto candidate = solveForLuminance(hue, middle, y, guess);
        if (candidate && inGamut(*candidate)) {
            inside = middle;
            best = candidate;
        } else {
            outside = middle;
        }
    }
    return ColorMath::argbFromLinrgb(*best);
}

} // namespace zcolor
