// The bare reference: an SDL2 window, a GL 3.3 core context, one baked font atlas and one
// line of text a frame. What any game pays at least; bench/ratio.sh compares the game with it.
//
//   text_window [--frames N] [--width W] [--height H] [--audio] [--font path] [--pace]
//
// --pace waits out each frame's sixtieth of a second after its work, as the game paces a
// window (the wait is not in the frame's time).
//
// It shares no code with the game on purpose. Prints "first frame presented X ms after start"
// and "N frames drawn (median X ms)" to stdout, as the game logs them.
#include <SDL.h>

// Turns off the header's own function prototypes and leaves its types, constants and PFN pointer
// types. The entry points are looked up at run time instead, so nothing has to link against a GL
// library.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The one list of GL calls used here, expanded twice: once to declare the pointers and once to
// load them. A new GL call needs only a line here to get both.
#define REF_GL(X)                                                  \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                 \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                           \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLVIEWPORTPROC, glViewport)

// The trailing underscore marks the loaded pointer: glClear_ is called where GL's own name is
// glClear. Each is null until loadGl has run.
#define REF_DECLARE(type, name) type name##_ = nullptr;
REF_GL(REF_DECLARE)
#undef REF_DECLARE

bool loadGl() {
    bool ok = true;
// Stringizes the name for the lookup, so glClear is asked for by that text and stored in glClear_.
// A missing entry point clears ok but does not stop the loading, so one run names every one that
// is absent.
#define REF_LOAD(type, name)                                        \
    name##_ = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!name##_) {                                                 \
        std::fprintf(stderr, "text_window: no %s\n", #name);        \
        ok = false;                                                 \
    }
    REF_GL(REF_LOAD)
#undef REF_LOAD
    return ok;
}

// Positions come in pixels with y growing downwards; the shader scales them to clip space and
// flips y. On a 540 x 960 surface, pixel (40, 120) becomes about (-0.85, 0.75).
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uScreen * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// The atlas has one channel, the glyph's coverage, which becomes the alpha of plain white; the
// text therefore needs blending on. uAtlas is never set and keeps its default of 0, the texture
// unit the atlas is bound to.
const char* const kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0, 1.0, 1.0, texture(uAtlas, vUv).r);
}
)";

GLuint shader(GLenum kind, const char* src) {
    GLuint s = glCreateShader_(kind);
    glShaderSource_(s, 1, &src, nullptr);
    glCompileShader_(s);
    return s;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before any set-up, so the first frame's figure includes SDL, the window, the context
    // and the font baking.
    const auto start = std::chrono::steady_clock::now();
    int frames = 150, width = 540, height = 960;
    bool audio = false, pace = false;
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (int i = 1; i < argc; ++i) {
        // Steps i past the value, so it is not then read as an option. An option at the end of the
        // line gets "0": a bare --frames becomes 0 and is refused below.
        auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
        if (!std::strcmp(argv[i], "--frames"))
            frames = std::atoi(next());
        else if (!std::strcmp(argv[i], "--width"))
            width = std::atoi(next());
        else if (!std::strcmp(argv[i], "--height"))
            height = std::atoi(next());
        else if (!std::strcmp(argv[i], "--font"))
            fontPath = next();
        else if (!std::strcmp(argv[i], "--audio"))
            audio = true;
        else if (!std::strcmp(argv[i], "--pace"))
            pace = true;
    }
    // Exit code 2 means bad arguments, 1 a failed set-up. At least one frame is also what keeps
    // the median and slowest lookups at the end in range.
    if (frames < 1 || width < 16 || height < 16) return 2;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_AudioDeviceID device = 0;
    // Sound is optional: if it cannot start, device stays 0 and the run goes on without it.
    if (audio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device) SDL_PauseAudioDevice(device, 0);  // silence, played
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The order matters: creating the context also makes it current, and loadGl's lookups need a
    // current context.
    if (!context || !loadGl()) return 1;

    // One atlas: printable ASCII at 48 px.
    std::vector<unsigned char> ttf;
    if (FILE* f = std::fopen(fontPath, "rb")) {
        unsigned char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) ttf.insert(ttf.end(), buf, buf + n);
        std::fclose(f);
    }
    if (ttf.empty()) return 1;
    // Glyph c sits at index c - 32 in chars, so 'A' (65) is entry 33; the drawing loop relies on
    // the same offset and atlas size.
    constexpr int kAtlas = 512;
    std::vector<unsigned char> bitmap(kAtlas * kAtlas);
    stbtt_bakedchar chars[96];
    stbtt_BakeFontBitmap(ttf.data(), 0, 48.0f, bitmap.data(), kAtlas, kAtlas, 32, 96, chars);
    GLuint atlas = 0;
    glGenTextures_(1, &atlas);
    glBindTexture_(GL_TEXTURE_2D, atlas);
    // The bitmap's rows are packed without padding. GL's default of 4 happens to suit a width of
    // 512, but 1 holds for any kAtlas.
    glPixelStorei_(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D_(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                  bitmap.data());
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this
    // line the texture would be incomplete and the text would not show.
    glTexParameteri_(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri_(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    GLuint program = glCreateProgram_();
    glAttachShader_(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader_(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram_(program);
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays_(1, &vao);
    glGenBuffers_(1, &vbo);
    // A core profile draws only with a vertex array bound, and the attribute pointers below record
    // whichever buffer is bound when they are set, so both binds come first.
    glBindVertexArray_(vao);
    glBindBuffer_(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray_(0);
    // A vertex is four floats, x, y, u, v: 16 bytes apart, with the texture coordinates starting
    // at byte 8.
    glVertexAttribPointer_(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray_(1);
    glVertexAttribPointer_(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    glUseProgram_(program);
    glEnable_(GL_BLEND);
    glBlendFunc_(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<double> frameMs;
    std::vector<float> vertices;
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    for (int frame = 0; frame < frames; ++frame) {
        const auto t0 = std::chrono::steady_clock::now();
        SDL_Event e;
        // Events are drained and dropped; only the frame count ends the loop.
        while (SDL_PollEvent(&e)) {
        }
        char line[64];
        std::snprintf(line, sizeof line, "Frame %d of the reference", frame + 1);
        vertices.clear();
        float x = 40, y = 120;
        for (const char* p = line; *p; ++p) {
            // Keeps the index *p - 32 within the 96 baked glyphs.
            if (*p < 32 || *p >= 128) continue;
            stbtt_aligned_quad q;
            // Moves x on by the glyph's advance, which places the next character; y is the
            // baseline and stays the same.
            stbtt_GetBakedQuad(chars, kAtlas, kAtlas, *p - 32, &x, &y, &q, 1);
            // Two triangles per glyph, sharing the top-left to bottom-right diagonal.
            const float quad[6][4] = {{q.x0, q.y0, q.s0, q.t0}, {q.x1, q.y0, q.s1, q.t0},
                                      {q.x1, q.y1, q.s1, q.t1}, {q.x0, q.y0, q.s0, q.t0},
                                      {q.x1, q.y1, q.s1, q.t1}, {q.x0, q.y1, q.s0, q.t1}};
            for (const auto& v : quad) vertices.insert(vertices.end(), v, v + 4);
        }
        glViewport_(0, 0, drawW, drawH);
        glClearColor_(0.1f, 0.1f, 0.12f, 1);
        glClear_(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUniform2f_(glGetUniformLocation_(program, "uScreen"), static_cast<float>(drawW),
                     static_cast<float>(drawH));
        glBufferData_(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                      vertices.data(), GL_STREAM_DRAW);
        // Four floats make a vertex: "Frame 1 of the reference" has 24 characters, so 576 floats
        // and 144 vertices.
        glDrawArrays_(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
        SDL_GL_SwapWindow(window);
        glFinish_();  // offscreen swaps do not wait for the rasteriser; the game finishes too
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        if (frame == 0) std::printf("first frame presented %.1f ms after start\n", msSince(start));
        // The deadline counts from the frame's start, so 4 ms of work leaves about 12.7 ms to
        // wait, and a frame over a sixtieth of a second does not wait at all.
        if (pace) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this takes the upper of the two middle values: index 75 of 150.
    std::printf("%d frames drawn (median %.2f ms, slowest %.2f ms)\n", frames,
                sorted[sorted.size() / 2], sorted.back());
    if (device) SDL_CloseAudioDevice(device);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
