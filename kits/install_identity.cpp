// Install identifiers from std::random_device (the system's entropy, the browser's crypto).
#include "kits/install_identity.h"

#include <random>

#include "platform/store.h"

namespace tb {

namespace {

// Keeps an install's random identifier in the store. installId returns the stored one if it passes
// validId and otherwise has renewInstallId make another, while installFirstStart reads back the
// time noted when the first was made.
bool validId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string randomHexText(std::size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        // Only the low 8 bits of each draw are used, giving exactly two digits per byte.
        unsigned v = device() & 0xffu;
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 0xf]);
    }
    return out;
}

std::string installId(Store& store, std::int64_t nowUnixSeconds) {
    std::string id = store.getString(kInstallIdKey);
    if (validId(id)) return id;
    return renewInstallId(store, nowUnixSeconds);
}

std::string renewInstallId(Store& store, std::int64_t nowUnixSeconds) {
    std::string id = randomHexText(16);
    store.setString(kInstallIdKey, id);
    store.deleteKey(kInstallSecretKey);
    // An earlier first start is kept, so renewing the identifier does not make the install look
    // new.
    if (!store.hasKey(kInstallSinceKey))
        store.setString(kInstallSinceKey, std::to_string(nowUnixSeconds));
    return id;
}

std::int64_t installFirstStart(Store& store) {
    std::string text = store.getString(kInstallSinceKey);
    // At most 18 digits always fit in 64 bits, so stoll cannot throw; anything else gives 0.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

}  // namespace tb
