#version 440
// A rounded box in the sheen's base shade, with a band of the highlight across it. The band sweeps
// over an area that holds the box (a poster's own box, or a whole loading placeholder): along the
// line from the area's top-left corner towards the middle of its right edge, shifted by `sweep`
// widths; base up to 35 % of the way, the highlight at half way, base again from 65 %.

layout(location = 0) in vec2 boxPos;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;        // the box, in item units
    float radius;        // its corners' radius, in the same units
    float sweep;         // -1 (the band a width before the area) to 1 (a width past its start)
    vec2 offset;         // the box's top-left corner in the area
    vec2 area;           // the area the band sweeps over, in item units
    vec4 baseColor;
    vec4 highlightColor;
};

void main()
{
    vec2 halfBox = boxSize * 0.5;
    float r = min(radius, min(halfBox.x, halfBox.y));
    vec2 corner = abs(boxPos - halfBox) - (halfBox - vec2(r));
    // Signed distance to the rounded outline, negative inside; the edge is smoothed over a pixel.
    float outside = length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - r;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);

    vec2 along = vec2(area.x, area.y * 0.5);
    float t = dot(boxPos + offset - vec2(sweep * area.x, 0.0), along) / max(dot(along, along), 1e-6);
    float light = 1.0 - clamp(abs(t - 0.5) / 0.15, 0.0, 1.0);
    fragColor = mix(baseColor, highlightColor, light) * (coverage * qt_Opacity);
}
