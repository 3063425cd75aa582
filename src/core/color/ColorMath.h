#pragma once

#include <array>
#include <cstdint>

// Conversions between 8-bit sRGB, linear RGB, CIE XYZ and CIELAB lightness, plus the small angle
// helpers the colour code shares. Linear RGB and XYZ use the 0..100 scale (white has Y = 100).
namespace zcolor {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;

constexpr Argb argbFromRgb(int red, int green, int blue)
{
    return 0xFF000000u | (Argb(red & 0xFF) << 16) | (Argb(green & 0xFF) << 8) | Argb(blue & 0xFF);
}
constexpr int redOf(Argb argb) { return int((argb >> 16) & 0xFF); }
constexpr int greenOf(Argb argb) { return int((argb >> 8) & 0xFF); }
constexpr int blueOf(Argb argb) { return int(argb & 0xFF); }

namespace ColorMath {

// sRGB transfer function: an 8-bit channel to its linear value on 0..100, and back (rounded, clamped).
double linearized(int channel);
int delinearized(double linear);

// D65 white of the 2° observer on the 0..100 scale.
const Vec3 &whitePointD65();

Vec3 xyzFromLinrgb(const Vec3 &linrgb);
Vec3 linrgbFromXyz(const Vec3 &xyz);
Vec3 xyzFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3 &linrgb);
Argb argbFromXyz(const Vec3 &xyz);

// CIELAB L* (0..100) and relative luminance Y (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
// The neutral grey of lightness L*.
Argb argbFromLstar(double lstar);

// An angle in degrees reduced into [0, 360).
double sanitizeDegrees(double degrees);

} // namespace ColorMath
} // namespace zcolor
