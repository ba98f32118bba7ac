// SDL_mixer opened when the sound is, not at load: its codecs pull in some twenty libraries.
//
// The executable defines the few Mix_ functions the desktop sound uses; each goes to the
// library, which the first call opens with dlopen. The game hands it raw samples only, so none
// of the codecs is ever used, and leaving them out of the start keeps the loader's work (and
// the GL driver's symbol lookups, which search every loaded library) small. Without the
// library every call fails as SDL_mixer's own would, and the game plays silently.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>

namespace {

struct Mixer {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_QuerySpec) querySpec = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    bool ok = false;
};

const Mixer& mixer() {
    static Mixer m;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = nullptr;
        for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"})
            if ((lib = dlopen(name, RTLD_LAZY | RTLD_LOCAL))) break;
        if (!lib) return;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) all = false;
        };
        get(m.openAudio, "Mix_OpenAudio");
        get(m.closeAudio, "Mix_CloseAudio");
        get(m.querySpec, "Mix_QuerySpec");
        get(m.allocateChannels, "Mix_AllocateChannels");
        get(m.quickLoadRaw, "Mix_QuickLoad_RAW");
        get(m.freeChunk, "Mix_FreeChunk");
        get(m.haltChannel, "Mix_HaltChannel");
        get(m.volume, "Mix_Volume");
        get(m.playChannel, "Mix_PlayChannel");
        get(m.playChannelTimed, "Mix_PlayChannelTimed");
        get(m.playing, "Mix_Playing");
        m.ok = all;
    });
    return m;
}

}  // namespace

extern "C" {

int SDLCALL Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    if (!mixer().ok) return SDL_SetError("SDL_mixer (libSDL2_mixer-2.0.so.0) could not be loaded");
    return mixer().openAudio(frequency, format, channels, chunksize);
}
void SDLCALL Mix_CloseAudio(void) {
    if (mixer().ok) mixer().closeAudio();
}
int SDLCALL Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    return mixer().ok ? mixer().querySpec(frequency, format, channels) : 0;
}
int SDLCALL Mix_AllocateChannels(int numchans) {
    return mixer().ok ? mixer().allocateChannels(numchans) : 0;
}
Mix_Chunk* SDLCALL Mix_QuickLoad_RAW(Uint8* mem, Uint32 len) {
    return mixer().ok ? mixer().quickLoadRaw(mem, len) : nullptr;
}
void SDLCALL Mix_FreeChunk(Mix_Chunk* chunk) {
    if (mixer().ok) mixer().freeChunk(chunk);
}
int SDLCALL Mix_HaltChannel(int channel) {
    return mixer().ok ? mixer().haltChannel(channel) : 0;
}
int SDLCALL Mix_Volume(int channel, int volume) {
    return mixer().ok ? mixer().volume(channel, volume) : 0;
}
int SDLCALL Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    return mixer().ok ? mixer().playChannel(channel, chunk, loops) : -1;
}
int SDLCALL Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
    return mixer().ok ? mixer().playChannelTimed(channel, chunk, loops, ticks) : -1;
}
int SDLCALL Mix_Playing(int channel) {
    return mixer().ok ? mixer().playing(channel) : 0;
}

}  // extern "C"
