// Shader sources and the compile/link helper.
#include "frontends/render/shaders.h"

#include <vector>

namespace tb::render {

const char* shaderVersionLine(bool gles) {
    return gles ? "#version 300 es\n" : "#version 330 core\n";
}

// GLSL 3.30 accepts precision statements and ignores them, so the bodies can carry the ES
// precision line and stay identical for both contexts.
// Meshes are drawn instanced: one instance per object, carrying its pose and its material's
// colours, so every object sharing a mesh and a texture goes in one draw call. The light term
// is worked out per vertex too, for the meshes whose faces are flat (every vertex of a triangle
// has its normal): there it is the same at every pixel of the face, so the pixel shader of those
// meshes only multiplies.
const char* const kMeshVertex = R"(precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;  // the model matrix, by columns
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;  // inverse transpose of its upper 3x3, by columns
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aEmission;  // rgb, and w = 1 for unlit
uniform mat4 uViewProj;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
out vec3 vLight;
out vec4 vPlain;  // the whole colour of an untextured flat face
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    // Mesh uv (0, 0) is the image's bottom left; textures are stored top row first.
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
    vEmission = aEmission;
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
    vLight = aEmission.w > 0.5 ? vec3(1.0)
                               : uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    vPlain = vec4(min(aColor.rgb * vLight + aEmission.rgb, vec3(1.0)), aColor.a);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Per pixel lighting, for meshes with smooth normals.
const char* const kMeshFragment = R"(precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in vec3 vLight;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (vEmission.w < 0.5) {
        float len = length(vNormal);
        vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
        float diffuse = max(dot(n, uToLight), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    fragColor = vec4(min(rgb + vEmission.rgb, vec3(1.0)), base.a);
}
)";

// Flat faces with a texture: the light from the vertices.
const char* const kFlatFragment = R"(precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in vec3 vLight;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTexture, vUv);
    fragColor = vec4(min(base.rgb * vLight + vEmission.rgb, vec3(1.0)), base.a);
}
)";

// Flat faces without a texture: the vertices worked the colour out, the pixel only takes it.
const char* const kPlainFragment = R"(precision highp float;
in vec4 vPlain;
out vec4 fragColor;
void main() {
    fragColor = vPlain;
}
)";

const char* const kColorVertex = R"(precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* const kColorFragment = R"(precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// One instance per quad: the corner attribute picks which of its four corners this vertex is.
const char* const kUiVertex = R"(precision highp float;
layout(location = 0) in vec2 aCorner;   // 0 or 1 along each edge
layout(location = 1) in vec2 aOrigin;   // the bottom left corner, canvas units
layout(location = 2) in vec4 aEdges;    // the edges along x and along y, canvas units
layout(location = 3) in vec4 aUv;       // uv at the bottom left, uv at the top right
layout(location = 4) in vec4 aBottom;   // colour at the bottom edge
layout(location = 5) in vec4 aTop;      // colour at the top edge
layout(location = 6) in vec4 aOffset;   // the corner's offset from the shape's centre, area size
layout(location = 7) in vec4 aShape;    // half the shape's size, corner radius, mode
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec2 vPlace;      // the pixel's offset from the shape's centre
flat out vec4 vShape;  // half the shape's size, corner radius, mode: the same all over a quad
void main() {
    vec2 p = aOrigin + aEdges.xy * aCorner.x + aEdges.zw * aCorner.y;
    vUv = mix(aUv.xy, aUv.zw, aCorner);
    vColor = aCorner.y > 0.5 ? aTop : aBottom;
    vPlace = aOffset.xy + aOffset.zw * aCorner;
    vShape = aShape;
    gl_Position = uMatrix * vec4(p, 0.0, 1.0);
}
)";

// Built in two variants: with a texture, and without one for plain fills (TEXTURED 0), whose
// pixels then sample nothing. Software GL pays for a filtered sample at every pixel even when
// it reads the one white texel, and the fills are most of the UI's pixels.
const char* const kUiFragment = R"(precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vPlace;
flat in vec4 vShape;
#if TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if TEXTURED
    vec4 t = texture(uTexture, vUv);
    if (vShape.w > 0.5) {
        c.a *= t.r;  // text glyphs and flat fills read coverage from the R8 atlas
    } else {
        c *= t;
    }
#endif
    float radius = vShape.z;
    if (radius > 0.0) {
        // Signed distance to the rounded rectangle, anti-aliased over one pixel.
        vec2 q = abs(vPlace) - vShape.xy + vec2(radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        float aa = max(fwidth(d), 0.0001);
        c.a *= clamp(0.5 - d / aa, 0.0, 1.0);
    }
    fragColor = c;
}
)";

const char* uiFragmentDefines(bool textured) {
    return textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n";
}

namespace {

GLuint compile(GLenum kind, bool gles, const char* defines, const char* body, std::string* error) {
    GLuint s = glCreateShader(kind);
    const char* parts[3] = {shaderVersionLine(gles), defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error)
            *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(bool gles, const char* vertexBody, const char* fragmentBody, std::string* error,
                    const char* fragmentDefines) {
    GLuint vs = compile(GL_VERTEX_SHADER, gles, "", vertexBody, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, gles, fragmentDefines, fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace tb::render
