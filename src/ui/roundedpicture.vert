#version 440
// Passes the box position on beside the texture coordinate: a picture in the shared texture atlas
// has coordinates that cover only its own part of the atlas.

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;

layout(location = 0) out vec2 texCoord;
layout(location = 1) out vec2 boxPos;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    float radius;
    vec4 crop;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    texCoord = qt_MultiTexCoord0;
    boxPos = qt_Vertex.xy;
    gl_Position = qt_Matrix * qt_Vertex;
}
