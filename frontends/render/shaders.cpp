// Shader sources and the compile/link helper.
#include "frontends/render/shaders.h"

#include <vector>

namespace tb::render {

const char* shaderVersionLine(bool gles) {
    return gles ? "#version 300 es\n" : "#version 330 core\n";
}

// GLSL 3.30 accepts precision statements and ignores them, so the bodies can carry the ES
// precision line and stay identical for both contexts.
const char* const kMeshVertex = R"(precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    // Mesh uv (0, 0) is the image's bottom left; textures are stored top row first.
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

const char* const kMeshFragment = R"(precision highp float;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (uUnlit < 0.5) {
        float len = length(vNormal);
        vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
        float diffuse = max(dot(n, uToLight), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    fragColor = vec4(min(rgb + uEmission, vec3(1.0)), base.a);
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

const char* const kUiVertex = R"(precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;   // offset from the rectangle's centre, half its size
layout(location = 4) in vec2 aParams;  // corner radius, mode (0 image, 1 coverage atlas)
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vParams;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    vec4 t = texture(uTexture, vUv);
    if (vParams.y > 0.5) {
        c.a *= t.r;  // text glyphs and flat fills read coverage from the R8 atlas
    } else {
        c *= t;
    }
    float radius = vParams.x;
    if (radius > 0.0) {
        // Signed distance to the rounded rectangle, anti-aliased over one pixel.
        vec2 q = abs(vShape.xy) - vShape.zw + vec2(radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        float aa = max(fwidth(d), 0.0001);
        c.a *= clamp(0.5 - d / aa, 0.0, 1.0);
    }
    fragColor = c;
}
)";

namespace {

GLuint compile(GLenum kind, bool gles, const char* body, std::string* error) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {shaderVersionLine(gles), body};
    glShaderSource(s, 2, parts, nullptr);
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

GLuint buildProgram(bool gles, const char* vertexBody, const char* fragmentBody,
                    std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, gles, vertexBody, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, gles, fragmentBody, error);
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
