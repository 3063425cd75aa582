#version 440
// Passes the position in the box on to the sheen.

layout(location = 0) in vec4 qt_Vertex;
// Given by every shader effect's geometry; the sheen has no use for it.
layout(location = 1) in vec2 qt_MultiTexCoord0;

layout(location = 0) out vec2 boxPos;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    float radius;
    float sweep;
    vec2 offset;
    vec2 area;
    vec4 baseColor;
    vec4 highlightColor;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    boxPos = qt_Vertex.xy;
    gl_Position = qt_Matrix * qt_Vertex;
}
