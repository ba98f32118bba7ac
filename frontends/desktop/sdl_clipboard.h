// The desktop's clipboard through SDL (the share sheet's fallback puts its line there).
#pragma once

#include <string>

namespace tb {

// True when SDL took the text; needs SDL's video part (a window is open).
bool copyToSdlClipboard(const std::string& text);

}  // namespace tb
