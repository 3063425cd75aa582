/*
 * Pulls one colour's hue toward another's through HCT, then applies that to a scheme's four error
 * roles. Primary is not among the roles changed, so all four turn toward the same colour.
 */
#include "Harmonize.h"

#include "Hct.h"

#include <algorithm>
#include <cmath>

namespace zcolor {

double hueDifference(double a, double b)
{
    return 180.0 - std::abs(std::abs(a - b) - 180.0);
}

Argb harmonize(Argb design, Argb source)
{
    if (design == source)
        return design;
    const Hct from = Hct::fromArgb(design);
    const Hct to = Hct::fromArgb(source);
    const double rotation = std::min(hueDifference(from.hue, to.hue) * 0.5, 15.0);
    // Turn the short way round: forward when the source lies at most half a turn ahead.
    const double direction = ColorMath::sanitizeDegrees(to.hue - from.hue) <= 180.0 ? 1.0 : -1.0;
    return Hct::toArgb(ColorMath::sanitizeDegrees(from.hue + rotation * direction), from.chroma, from.tone);
}

Scheme harmonizeErrorRoles(Scheme scheme)
{
    const Argb primary = scheme.primary();
    for (Role role : {Role::Error, Role::OnError, Role::ErrorContainer, Role::OnErrorContainer})
        scheme.set(role, harmonize(scheme.get(role), primary));
    return scheme;
}

} // namespace zcolor
