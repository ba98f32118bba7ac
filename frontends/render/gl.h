// The OpenGL ES 3.0 / WebGL2 subset the renderer uses, with a tiny loader for desktop GL.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
// Desktop: the same names, reached through pointers that loadGl() fills from the context, so
// this library needs neither SDL nor a link-time GL library.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

// Every GL entry point the renderer calls, and nothing more.
#define TB_GL_FUNCTIONS(X)                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                 \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                     \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLRELEASESHADERCOMPILERPROC, glReleaseShaderCompiler)     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLCULLFACEPROC, glCullFace)                               \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                     \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)           \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                             \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                             \
    X(PFNGLDISABLEPROC, glDisable)                                 \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                           \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)         \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)     \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLFLUSHPROC, glFlush)                                     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                 \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                   \
    X(PFNGLGETERRORPROC, glGetError)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSTRINGPROC, glGetString)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                           \
    X(PFNGLSCISSORPROC, glScissor)                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                     \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                             \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)         \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLVIEWPORTPROC, glViewport)

// One list feeds three expansions that must agree: this one turns the entry for glClear into
// extern PFNGLCLEARPROC tbgl_glClear, and gl.cpp expands the same list once to define the pointers
// as null and once to fill them. A new function needs an entry in the list and an alias below. The
// GL header was included with its prototypes switched off, so without the alias a plain call names
// nothing and does not compile. An alias without an entry fails too, because its pointer is not
// declared.
#define TB_GL_DECLARE(type, name) extern type tbgl_##name;
// The pointers are globals shared by all code that includes this header, and they stay null until
// loadGl() has run, so a GL call made earlier jumps through a null pointer. The aliases below also
// apply where gl.cpp expands the list. That works because the macros there use the name only next
// to # or ##, which take it unexpanded. Passing the name through one more macro would first turn
// glClear into tbgl_glClear, and the loader would be asked for a name that GL does not have.
TB_GL_FUNCTIONS(TB_GL_DECLARE)
#undef TB_GL_DECLARE

#define glActiveTexture tbgl_glActiveTexture
#define glAttachShader tbgl_glAttachShader
#define glBindAttribLocation tbgl_glBindAttribLocation
#define glBindBuffer tbgl_glBindBuffer
#define glBindTexture tbgl_glBindTexture
#define glBindVertexArray tbgl_glBindVertexArray
#define glBlendFuncSeparate tbgl_glBlendFuncSeparate
#define glBufferData tbgl_glBufferData
#define glBufferSubData tbgl_glBufferSubData
#define glClear tbgl_glClear
#define glClearColor tbgl_glClearColor
#define glCompileShader tbgl_glCompileShader
#define glReleaseShaderCompiler tbgl_glReleaseShaderCompiler
#define glCreateProgram tbgl_glCreateProgram
#define glCreateShader tbgl_glCreateShader
#define glCullFace tbgl_glCullFace
#define glDeleteBuffers tbgl_glDeleteBuffers
#define glDeleteProgram tbgl_glDeleteProgram
#define glDeleteShader tbgl_glDeleteShader
#define glDeleteTextures tbgl_glDeleteTextures
#define glDeleteVertexArrays tbgl_glDeleteVertexArrays
#define glDepthFunc tbgl_glDepthFunc
#define glDepthMask tbgl_glDepthMask
#define glDisable tbgl_glDisable
#define glDrawArrays tbgl_glDrawArrays
#define glDrawArraysInstanced tbgl_glDrawArraysInstanced
#define glDrawElements tbgl_glDrawElements
#define glDrawElementsInstanced tbgl_glDrawElementsInstanced
#define glEnable tbgl_glEnable
#define glEnableVertexAttribArray tbgl_glEnableVertexAttribArray
#define glFinish tbgl_glFinish
#define glFlush tbgl_glFlush
#define glGenBuffers tbgl_glGenBuffers
#define glGenTextures tbgl_glGenTextures
#define glGenVertexArrays tbgl_glGenVertexArrays
#define glGenerateMipmap tbgl_glGenerateMipmap
#define glGetError tbgl_glGetError
#define glGetIntegerv tbgl_glGetIntegerv
#define glGetProgramInfoLog tbgl_glGetProgramInfoLog
#define glGetProgramiv tbgl_glGetProgramiv
#define glGetShaderInfoLog tbgl_glGetShaderInfoLog
#define glGetShaderiv tbgl_glGetShaderiv
#define glGetString tbgl_glGetString
#define glGetUniformLocation tbgl_glGetUniformLocation
#define glLinkProgram tbgl_glLinkProgram
#define glPixelStorei tbgl_glPixelStorei
#define glReadPixels tbgl_glReadPixels
#define glScissor tbgl_glScissor
#define glShaderSource tbgl_glShaderSource
#define glTexImage2D tbgl_glTexImage2D
#define glTexParameteri tbgl_glTexParameteri
#define glTexSubImage2D tbgl_glTexSubImage2D
#define glUniform1f tbgl_glUniform1f
#define glUniform1i tbgl_glUniform1i
#define glUniform3f tbgl_glUniform3f
#define glUniform4f tbgl_glUniform4f
#define glUniformMatrix3fv tbgl_glUniformMatrix3fv
#define glUniformMatrix4fv tbgl_glUniformMatrix4fv
#define glUseProgram tbgl_glUseProgram
#define glVertexAttribDivisor tbgl_glVertexAttribDivisor
#define glVertexAttribPointer tbgl_glVertexAttribPointer
#define glViewport tbgl_glViewport
#endif

#include <string>

namespace tb {

// Returns the address of a GL function by name (SDL_GL_GetProcAddress on desktop).
using GlProcLoader = void* (*)(const char* name);

// Fills the function table from the current context. On the web the functions are linked
// directly and this only checks that a context exists. Returns false and names the first
// missing function in `error`.
bool loadGl(GlProcLoader loader, std::string* error);

}  // namespace tb
