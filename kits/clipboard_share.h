// The share sheet where the device has none (the desktop): the text and the link go to the
// clipboard as one line, and the game tells the player so.
#pragma once

#include <functional>
#include <string>

#include "platform/share.h"

namespace tb {

class ClipboardShareSheet : public ShareSheet {
  public:
    // Puts text on the system clipboard; false when it could not. None: nothing can be shared.
    using CopyText = std::function<bool(const std::string&)>;

    explicit ClipboardShareSheet(CopyText copy = {}) : copy_(std::move(copy)) {}

    Outcome share(const std::string& text, const std::string& link) override;

    // The text and the link as they go to the clipboard.
    static std::string lineOf(const std::string& text, const std::string& link);
    const std::string& lastCopied() const { return lastCopied_; }

  private:
    CopyText copy_;
    std::string lastCopied_;
};

}  // namespace tb
