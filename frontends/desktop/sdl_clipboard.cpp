// The desktop's clipboard through SDL.
#include "frontends/desktop/sdl_clipboard.h"

#include <SDL.h>

namespace tb {

bool copyToSdlClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace tb
