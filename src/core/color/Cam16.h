#pragma once

#include "ColorMath.h"

namespace zcolor {

class ViewingConditions;

// The CAM16 colour appearance model (Li et al., 2017): how a colour looks under given viewing
// conditions, as lightness J, chroma C and hue angle h.
class Cam16
{
public:
    double hue = 0;    // degrees, [0, 360)
    double chroma = 0;
    double j = 0;      // lightness

    static Cam16 fromArgb(Argb argb);
    static Cam16 fromXyz(const Vec3 &xyz, const ViewingConditions &vc);
    // The inverse model: the XYZ of the colour with lightness j, chroma and hue under vc.
    static Vec3 xyzFromJch(double j, double chroma, double hue, const ViewingConditions &vc);

    // The CAM16 cone space (matrix M16) and the post-adaptation compression of one cone signal.
    static Vec3 coneResponse(const Vec3 &xyz);
    static Vec3 xyzFromConeResponse(const Vec3 &cone);
    static double compress(double signal);
    static double decompress(double response);
};

} // namespace zcolor
