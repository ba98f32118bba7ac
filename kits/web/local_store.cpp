// localStorage through small JS functions; the values are mirrored in memory for reads.
#include "kits/web/local_store.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// localStorage can be missing or throw (storage disabled, quota): every call is guarded.
// clang-format off
EM_JS(int, tb_ls_available, (), {
    try {
        var s = window.localStorage;
        var k = "tipbox:probe";
        // Storage can be present and still refuse writes, so only a real set and remove prove it
        // usable. The probe goes away again at once: left under the default prefix, its untagged
        // "1" would be counted as an unreadable value at load.
        s.setItem(k, "1");
        s.removeItem(k);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// All keys under the prefix as "key\0value\0..." in one malloc'd block that the caller frees;
// its length in bytes goes to *length. Keys or values holding a NUL are left out.
// clang-format off
EM_JS(char*, tb_ls_dump, (const char* prefix, int* length), {
    var p = UTF8ToString(prefix);
    var nul = String.fromCharCode(0);
    var out = "";
    try {
        var s = window.localStorage;
        for (var i = 0; i < s.length; i++) {
            var k = s.key(i);
            // key(i) gives null past the end. Keys that don't start with the prefix belong to
            // other code on the same origin and are left alone.
            if (k === null || k.indexOf(p) !== 0) continue;
            var v = s.getItem(k);
            if (v === null || k.indexOf(nul) >= 0 || v.indexOf(nul) >= 0) continue;
            // The prefix is cut off here because the memory copy uses bare keys: "tipbox:coins"
            // holding "i:3" becomes "coins", NUL, "i:3", NUL, 10 bytes.
            out += k.substring(p.length) + nul + v + nul;
        }
    } catch (e) {
    }
    var n = lengthBytesUTF8(out);
    HEAP32[length >> 2] = n;
    if (n === 0) return 0;
    var mem = _malloc(n + 1);
    if (!mem) {
        // A failed allocation looks the same to the caller as an empty store: null and length 0.
        HEAP32[length >> 2] = 0;
        return 0;
    }
    // stringToUTF8 writes the NULs inside as bytes; the length tells where the block ends.
    stringToUTF8(out, mem, n + 1);
    return mem;
});
// clang-format on

// clang-format off
EM_JS(int, tb_ls_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, tb_ls_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, tb_ls_clear, (const char* prefix), {
    var p = UTF8ToString(prefix);
    try {
        var s = window.localStorage;
        // Keys are gathered before any is removed, since a removal can shift the indexes: with key
        // 0 gone, the old key 1 could slip to 0 while i moves on to 1.
        var keys = [];
        for (var i = 0; i < s.length; i++) {
            var k = s.key(i);
            if (k !== null && k.indexOf(p) === 0) keys.push(k);
        }
        keys.forEach(function(k) { s.removeItem(k); });
        // clang-format on
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

namespace tb {

// The tag is put in front of whatever the text holds, so the string "i:3" is stored as "s:i:3" and
// comes back as a string, not a number.
std::string LocalStore::encode(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        // Nine significant digits give the same float back.
        char buf[48];
        // 0.1f is written as "f:0.100000001".
        std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(*f));
        return buf;
    }
    return "s:" + std::get<std::string>(value);
}

// Writes `out` only when it returns true. An empty body is a valid string ("s:") but not a valid
// number.
bool LocalStore::decode(std::string_view text, StoreValue& out) {
    if (text.size() < 2 || text[1] != ':') return false;
    std::string body(text.substr(2));
    switch (text[0]) {
        case 'i': {
            if (body.empty()) return false;
            char* end = nullptr;
            // strtoll sets errno on overflow but never clears it, so a leftover error would reject
            // a good number.
            errno = 0;
            long long v = std::strtoll(body.c_str(), &end, 10);
            // The whole body must be a number that fits an int: "i:3x" stops at the x, and
            // "i:3000000000" fits a long long but not an int.
            if (errno != 0 || *end != '\0' || v < std::numeric_limits<int>::min() ||
                v > std::numeric_limits<int>::max())
                return false;
            out = static_cast<int>(v);
            return true;
        }
        case 'f': {
            if (body.empty()) return false;
            char* end = nullptr;
            double v = std::strtod(body.c_str(), &end);
            // strtod also accepts "inf" and "nan", which are refused here. The range check comes
            // before the cast, as a double beyond float's range has no defined conversion.
            if (*end != '\0' || !std::isfinite(v) ||
                std::fabs(v) > std::numeric_limits<float>::max())
                return false;
            out = static_cast<float>(v);
            return true;
        }
        case 's':
            out = std::move(body);
            return true;
        default:
            return false;
    }
}

LocalStore::LocalStore(Log* log, std::string prefix) : log_(log), prefix_(std::move(prefix)) {
    if (!tb_ls_available()) {
        persistent_ = false;
        if (log_)
            log_->warn("store: the browser keeps no local storage; progress lasts this visit");
        return;
    }
    int n = 0;
    char* block = tb_ls_dump(prefix_.c_str(), &n);
    // Null means nothing to load; there is no block to free then.
    if (!block) return;
    std::string_view all(block, static_cast<std::size_t>(n));
    int skipped = 0;
    while (!all.empty()) {
        // One pair per round. For "coins", NUL, "i:3", NUL: a is 5, b is 9, the text is 3 bytes
        // long and the view moves on by 10.
        std::size_t a = all.find('\0');
        if (a == std::string_view::npos) break;
        std::size_t b = all.find('\0', a + 1);
        if (b == std::string_view::npos) break;
        std::string_view key = all.substr(0, a), text = all.substr(a + 1, b - a - 1);
        StoreValue v;
        if (decode(text, v)) {
            // Goes straight to mem_, since the public setters would write each value back to the
            // browser.
            if (const int* i = std::get_if<int>(&v))
                mem_.setInt(key, *i);
            else if (const float* f = std::get_if<float>(&v))
                mem_.setFloat(key, *f);
            else
                mem_.setString(key, std::get<std::string>(v));
        } else {
            ++skipped;
        }
        all.remove_prefix(b + 1);
    }
    // The views above point into this block, so it is freed only after the loop.
    std::free(block);
    if (skipped && log_)
        log_->warn("store: " + std::to_string(skipped) + " stored value(s) could not be read; " +
                   "their defaults are used");
}

// The getters are const for the game's sake; a value that cannot be read is moved aside at
// once (the store is never a const object).
int LocalStore::getInt(std::string_view key, int def) const {
    return const_cast<LocalStore*>(this)->read<int>(key, def);
}

float LocalStore::getFloat(std::string_view key, float def) const {
    return const_cast<LocalStore*>(this)->read<float>(key, def);
}

std::string LocalStore::getString(std::string_view key, std::string_view def) const {
    return const_cast<LocalStore*>(this)->read<std::string>(key, std::string(def));
}

template <typename T>
T LocalStore::read(std::string_view key, T def) {
    const auto& values = mem_.values();
    auto it = values.find(key);
    if (it == values.end()) return def;
    if (auto v = convertStoreValue<T>(it->second)) return *v;
    // Kept under another key, as the desktop store keeps it: a default written over it later
    // destroys nothing.
    std::string base =
        std::string(key) + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    for (int n = 2; values.count(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    StoreValue value = it->second;
    if (log_)
        log_->warn("store: the value of \"" + std::string(key) + "\" cannot be read as " +
                   (std::is_same_v<T, int>     ? "a whole number"
                    : std::is_same_v<T, float> ? "a number"
                                               : "a text") +
                   "; kept as \"" + target + "\", the default is used");
    apply({StoreChange{target, std::move(value)}, StoreChange{std::string(key), std::nullopt}});
    return def;
}

// Warns once per store, whatever fails first. persistent_ stays true, so later changes still try
// the browser.
void LocalStore::failed(const char* what) {
    if (warned_) return;
    warned_ = true;
    if (log_)
        log_->warn(std::string("store: the browser refused to ") + what +
                   "; values are kept in memory this visit");
}

void LocalStore::write(std::string_view key, const StoreValue& value) {
    if (!persistent_) return;
    std::string k = prefix_ + std::string(key);
    std::string text = encode(value);
    // A NUL would cut the text short in JS: such values stay in memory only.
    if (k.find('\0') != std::string::npos || text.find('\0') != std::string::npos) {
        failed("store a text holding a NUL");
        return;
    }
    if (!tb_ls_set(k.c_str(), text.c_str())) failed("store a value");
}

// Memory is set first, so reads see the new value even when the browser refuses it. The other
// setters keep this order.
void LocalStore::setInt(std::string_view key, int value) {
    mem_.setInt(key, value);
    write(key, value);
}

void LocalStore::setFloat(std::string_view key, float value) {
    mem_.setFloat(key, value);
    write(key, value);
}

void LocalStore::setString(std::string_view key, std::string_view value) {
    mem_.setString(key, value);
    write(key, std::string(value));
}

void LocalStore::deleteKey(std::string_view key) {
    mem_.deleteKey(key);
    if (persistent_ && !tb_ls_remove((prefix_ + std::string(key)).c_str()))
        failed("remove a value");
}

void LocalStore::deleteAll() {
    mem_.deleteAll();
    // Only keys under the prefix are removed from the browser.
    if (persistent_ && !tb_ls_clear(prefix_.c_str())) failed("clear the store");
}

}  // namespace tb
