// The native share sheet: a text and a link handed to the player's other apps.
#pragma once

#include <string>

namespace tb {

class ShareSheet {
  public:
    enum class Outcome {
        Offered,      // the device's share sheet is open with them
        Copied,       // no sheet here: they are on the clipboard (the game says so)
        Unavailable,  // this device cannot share at all
    };

    virtual ~ShareSheet() = default;
    virtual Outcome share(const std::string& text, const std::string& link) = 0;
};

}  // namespace tb
