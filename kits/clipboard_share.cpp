// Sharing by clipboard: one line of text and link.
#include "kits/clipboard_share.h"

namespace tb {

std::string ClipboardShareSheet::lineOf(const std::string& text, const std::string& link) {
    if (text.empty()) return link;
    if (link.empty()) return text;
    return text + " " + link;
}

ShareSheet::Outcome ClipboardShareSheet::share(const std::string& text, const std::string& link) {
    const std::string line = lineOf(text, link);
    if (!copy_ || line.empty() || !copy_(line)) return Outcome::Unavailable;
    lastCopied_ = line;
    return Outcome::Copied;
}

}  // namespace tb
