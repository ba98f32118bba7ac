// The renderer's shader programs: one GLSL body each, prefixed with the version line the context
// needs.
#pragma once

#include <string>

#include "frontends/render/gl.h"

namespace tb::render {

// The first line of every shader: "#version 300 es" for GLES / WebGL2, "#version 330 core"
// for desktop GL. The bodies are shared word for word.
const char* shaderVersionLine(bool gles);

// Compiles and links a program; 0 with the compiler's message in `error` on failure.
// `fragmentDefines` go between the version line and the pixel shader's body.
GLuint buildProgram(bool gles, const char* vertexBody, const char* fragmentBody, std::string* error,
                    const char* fragmentDefines = "");

// Lit or unlit meshes, instanced: colour x main texture, a key light and ambient, emission.
// One vertex shader; the pixel shaders light per pixel, take the vertices' light for flat
// faces, or the vertices' whole colour for flat faces without a texture.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFlatFragment;
extern const char* const kPlainFragment;
// Vertex-coloured geometry in world space (trails).
extern const char* const kColorVertex;
extern const char* const kColorFragment;
// UI quads in canvas units: images with rounded corners, text from an R8 atlas, and plain
// fills. The pixel shader is built with the defines of `uiFragmentDefines`: with a texture, or
// without one for the fills.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
const char* uiFragmentDefines(bool textured);

}  // namespace tb::render
