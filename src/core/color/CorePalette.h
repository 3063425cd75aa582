#pragma once

#include "ColorMath.h"

namespace zcolor {

// The five key colours an operating system offers as its tonal palette. Each stands for a whole
// tonal palette of its own hue and chroma.
struct CorePalette
{
    Argb primary = 0;
    Argb secondary = 0;
    Argb tertiary = 0;
    Argb neutral = 0;
    Argb neutralVariant = 0;
};

} // namespace zcolor
