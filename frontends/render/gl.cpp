// The desktop GL function table, filled from the current context.
#include "frontends/render/gl.h"

#if !defined(__EMSCRIPTEN__)
#define TB_GL_DEFINE(type, name) type tbgl_##name = nullptr;
TB_GL_FUNCTIONS(TB_GL_DEFINE)
#undef TB_GL_DEFINE
#endif

namespace tb {

bool loadGl(GlProcLoader loader, std::string* error) {
#if defined(__EMSCRIPTEN__)
    (void)loader;
    (void)error;
    return true;
#else
    if (!loader) {
        if (error) *error = "no GL function loader given";
        return false;
    }
    bool ok = true;
    // #name is not macro-expanded, so each function is asked for by its GL name.
#define TB_GL_LOAD(type, name)                                            \
    tbgl_##name = reinterpret_cast<type>(loader(#name));                  \
    if (!tbgl_##name && ok) {                                             \
        ok = false;                                                       \
        if (error) *error = std::string("the GL context lacks ") + #name; \
    }
    TB_GL_FUNCTIONS(TB_GL_LOAD)
#undef TB_GL_LOAD
    return ok;
#endif
}

}  // namespace tb
