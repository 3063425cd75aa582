/*
 * Carries a colour from XYZ to hue, chroma and lightness, and back. Forward, fromXyz takes cone
 * signals, scales and compresses them, then reads the three values off weighted sums of the
 * results. xyzFromJch undoes those steps in reverse order, so a changed constant in one direction
 * needs the same change in the other, and both calls need the same ViewingConditions. Nothing here
 * clamps to sRGB: the XYZ returned may be a colour no display shows.
 */
#include "Cam16.h"

#include "ViewingConditions.h"

#include <cmath>
#include <numbers>

namespace zcolor {

namespace {

// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// 1.64 − 0.29^n raised to 0.73 appears in both directions of the chroma formula.
double chromaBackgroundFactor(const ViewingConditions &vc)
{
    return std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
}

// The cosine keeps the result between 0.7 and 1.2, so it is never zero. The 2.0 is in radians and
// is added after the conversion.
double eccentricity(double hueDegrees)
{
    return 0.25 * (std::cos(hueDegrees / kDegrees + 2.0) + 3.8);
}

} // namespace

Vec3 Cam16::coneResponse(const Vec3 &xyz)
{
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    return {0.401288 * x + 0.650173 * y - 0.051461 * z,
            -0.250268 * x + 1.204414 * y + 0.045854 * z,
            -0.002079 * x + 0.048952 * y + 0.953127 * z};
}

Vec3 Cam16::xyzFromConeResponse(const Vec3 &cone)
{
    // Inverse of M16, solved once by Cramer's rule so it matches the forward matrix to rounding.
    static const auto inverse = [] {
        const double m[3][3] = {{0.401288, 0.650173, -0.051461},
                                {-0.250268, 1.204414, 0.045854},
                                {-0.002079, 0.048952, 0.953127}};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        std::array<Vec3, 3> r{};
        r[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
                (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
        r[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
                (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
        r[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
                (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
        return r;
    }();
    Vec3 xyz{};
    for (int row = 0; row < 3; ++row)
        xyz[row] = inverse[row][0] * cone[0] + inverse[row][1] * cone[1] + inverse[row][2] * cone[2];
    return xyz;
}

// Works on the magnitude and puts the sign back, since pow gives NaN for a negative base with a
// fractional exponent. A signal of 1 gives 400 / 28.13, about 14.2; large signals approach 400.
double Cam16::compress(double signal)
{
    const double p = std::pow(std::abs(signal), 0.42);
    return std::copysign(400.0 * p / (p + 27.13), signal);
}

double Cam16::decompress(double response)
{
    const double magnitude = std::abs(response);
    // The compression saturates at 400; anything beyond has no real preimage.
    const double base = magnitude >= 400.0 ? 0.0 : 27.13 * magnitude / (400.0 - magnitude);
    return std::copysign(std::pow(base, 1.0 / 0.42), response);
}

Cam16 Cam16::fromArgb(Argb argb)
{
    return fromXyz(ColorMath::xyzFromArgb(argb), ViewingConditions::standard());
}

Cam16 Cam16::fromXyz(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Vec3 cone = coneResponse(xyz);
    Vec3 adapted{};
    // XYZ is on the 0..100 scale, so the division brings the cone signal to 0..1 before
    // compression.
    for (int i = 0; i < 3; ++i)
        adapted[i] = compress(vc.fl * vc.rgbD[i] * cone[i] / 100.0);
    const double rA = adapted[0], gA = adapted[1], bA = adapted[2];

    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double achromatic = (40.0 * rA + 20.0 * gA + bA) / 20.0 * vc.nbb;

    Cam16 cam;
    // atan2 answers in -180..180; a hue of -90 becomes 270.
    cam.hue = ColorMath::sanitizeDegrees(std::atan2(b, a) * kDegrees);
    // An achromatic response equal to that of white, vc.aw, gives exactly 100.
    cam.j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);

    const double p1 = 50000.0 / 13.0 * eccentricity(cam.hue) * vc.nc * vc.ncb;
    // For black a, b and u are all 0; the 0.305 keeps the divisor above zero, so t and the chroma
    // come out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * chromaBackgroundFactor(vc);
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    return cam;
}

Vec3 Cam16::xyzFromJch(double j, double chroma, double hue, const ViewingConditions &vc)
{
    // At j = 0 the division would be by zero, so black gets no chroma whatever was asked for.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / chromaBackgroundFactor(vc), 1.0 / 0.9);
    const double hRad = hue / kDegrees;
    const double achromatic = vc.aw * std::pow(j / 100.0, 1.0 / (vc.c * vc.z));
    const double p1 = eccentricity(hue) * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = achromatic / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);

    // The hue fixes the direction of (a, b) and gamma its length, solved from the forward formula
    // for t. With t = 0 gamma is 0, which leaves a grey.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the forward sums for a, b and p2 for the three responses. With a = b = 0 each is 460
    // / 1403 of p2, which is p2 / 3.05, and 3.05 is the forward weight total (40 + 20 + 1) / 20.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;

    const Vec3 adapted{rA, gA, bA};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i)
        cone[i] = decompress(adapted[i]) * 100.0 / vc.fl / vc.rgbD[i];
    return xyzFromConeResponse(cone);
}

} // namespace zcolor
