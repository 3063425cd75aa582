#version 440
// A picture cropped to fill its box, with rounded corners smoothed over one pixel.

layout(location = 0) in vec2 texCoord;
layout(location = 1) in vec2 boxPos;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;   // the box, in item units
    float radius;   // its corners' radius, in the same units
    vec4 crop;      // the part of the picture shown: x, y, width, height, as fractions of it
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 halfBox = boxSize * 0.5;
    vec2 fromCentre = abs(boxPos - halfBox);
    // Signed distance to the rounded outline: negative inside.
    vec2 corner = fromCentre - (halfBox - vec2(radius));
    float outside = length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - radius;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);

    // The picture's own part of its texture runs linearly over the box: its size follows from how
    // the coordinate changes across it, and its corner from where this fragment is.
    vec2 unit = boxPos / boxSize;
    vec2 span = vec2(dFdx(texCoord.x) / dFdx(unit.x), dFdy(texCoord.y) / dFdy(unit.y));
    if (!(abs(span.x) < 1e6) || !(abs(span.y) < 1e6) || dFdx(unit.x) == 0.0 || dFdy(unit.y) == 0.0)
        span = vec2(1.0);
    vec2 origin = texCoord - unit * span;
    fragColor = texture(source, origin + (crop.xy + unit * crop.zw) * span) * (coverage * qt_Opacity);
}
