#pragma once

#include "ColorMath.h"
#include "Scheme.h"

namespace zcolor {

// Shortest distance between two hues, 0 to 180 degrees.
double hueDifference(double a, double b);

// `design` turned in hue toward `source` by half their hue difference, but never by more than
// 15 degrees, keeping the chroma and tone of `design`. Equal colours come back unchanged.
Argb harmonize(Argb design, Argb source);

// The scheme with error, onError, errorContainer and onErrorContainer each harmonised toward
// the scheme's primary, so a system palette's error red sits well beside its accent.
Scheme harmonizeErrorRoles(Scheme scheme);

} // namespace zcolor
