/*
 * Chains small conversions between packed sRGB, linear RGB, XYZ and L*. The two matrices are built
 * on first use, the second by inverting the first, so a round trip agrees to rounding. Values stay
 * unclamped as doubles until delinearized turns them into 8-bit channels, which lets callers test
 * a linear colour for gamut before packing it.
 */
#include "ColorMath.h"

#include <algorithm>
#include <cmath>

namespace zcolor::ColorMath {

namespace {

using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Cofactors divided by the determinant. The matrix must be invertible, as a zero determinant is
// not caught.
Mat3 inverse(const Mat3 &m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {Vec3{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
            Vec3{(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
            Vec3{(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
}

// Linear sRGB to XYZ. The middle row is sRGB's luminance weighting; the X and Z rows follow from
// the primaries' chromaticities (X = x/y·Y, Z = z/y·Y per primary), each row then scaled so that
// sRGB white lands exactly on the D65 white the appearance model adapts to, so the display's white
// and the model's reference white are one and the same colour.
Mat3 makeSrgbToXyz()
{
    const double xs[3] = {0.64, 0.30, 0.15};
    const double ys[3] = {0.33, 0.60, 0.06};
    const Vec3 luminance{0.2126, 0.7152, 0.0722};
    const Vec3 &white = whitePointD65();
    Mat3 m{};
    double sumX = 0.0, sumZ = 0.0;
    for (int k = 0; k < 3; ++k) {
        // For red, 0.64 / 0.33 * 0.2126 is about 0.4123 before scaling.
        m[0][k] = xs[k] / ys[k] * luminance[k];
        m[1][k] = luminance[k];
        m[2][k] = (1.0 - xs[k] - ys[k]) / ys[k] * luminance[k];
        sumX += m[0][k];
        sumZ += m[2][k];
    }
    for (int k = 0; k < 3; ++k) {
        // After scaling the X row sums to 0.95047 and the Z row to 1.08883. The Y row already sums
        // to 1, so linear RGB (100, 100, 100) lands on the white point.
        m[0][k] *= white[0] / 100.0 / sumX;
        m[2][k] *= white[2] / 100.0 / sumZ;
    }
    return m;
}

const Mat3 &srgbToXyz()
{
    static const Mat3 m = makeSrgbToXyz();
    return m;
}

const Mat3 &xyzToSrgb()
{
    static const Mat3 m = inverse(srgbToXyz());
    return m;
}

// The ratio Y/100 at which L* changes from a straight line to a cube root. Both pieces meet there:
// kKappa * kEpsilon = 216 / 27 = 8, so the join is at L* = 8.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

} // namespace

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    if (normalized <= 0.04045)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Negative input takes the straight branch, so pow never sees a negative base. Out-of-range
// colours are clamped per channel: -1 encodes to about -33 and becomes 0.
int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    double encoded = 0.0;
    if (normalized <= 0.0031308)
        encoded = normalized * 12.92;
    else
        encoded = 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(encoded * 255.0)), 0, 255);
}

const Vec3 &whitePointD65()
{
    static const Vec3 white{95.047, 100.0, 108.883};
    return white;
}

Vec3 xyzFromLinrgb(const Vec3 &linrgb)
{
    return multiply(srgbToXyz(), linrgb);
}

Vec3 linrgbFromXyz(const Vec3 &xyz)
{
    return multiply(xyzToSrgb(), xyz);
}

// Alpha is ignored here, and argbFromRgb writes it back as 0xFF, so a round trip always ends
// opaque.
Vec3 xyzFromArgb(Argb argb)
{
    return xyzFromLinrgb({linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))});
}

Argb argbFromLinrgb(const Vec3 &linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Argb argbFromXyz(const Vec3 &xyz)
{
    return argbFromLinrgb(linrgbFromXyz(xyz));
}

double yFromLstar(double lstar)
{
    // For L* = 50 this is 66 / 116, whose cube is about 0.184, giving Y of about 18.4.
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    return 100.0 * (ft3 > kEpsilon ? ft3 : lstar / kKappa);
}

double lstarFromY(double y)
{
    const double ratio = y / 100.0;
    if (ratio <= kEpsilon)
        return kKappa * ratio;
    return 116.0 * std::cbrt(ratio) - 16.0;
}

double lstarFromArgb(Argb argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Argb argbFromLstar(double lstar)
{
    const int channel = delinearized(yFromLstar(lstar));
    return argbFromRgb(channel, channel, channel);
}

double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which is outside the
    // promised range.
    return degrees >= 360.0 ? 0.0 : degrees;
}

} // namespace zcolor::ColorMath
