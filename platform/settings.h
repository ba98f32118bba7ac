// Deployment settings: addresses and identifiers as text, read with typed getters.
#pragma once

#include <cstdint>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace tb {

// Filled at start-up by kits/settings_loader (defaults file, user file, --set overrides).
// A value that does not read as the asked type gives the default, never an error.
class Settings {
  public:
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }

    std::string getString(std::string_view key, std::string_view def = {}) const {
        auto it = values_.find(key);
        return it != values_.end() ? it->second : std::string(def);
    }

    std::int64_t getInt64(std::string_view key, std::int64_t def = 0) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        std::int64_t v = 0;
        return parseInt(it->second, v) ? v : def;
    }

    int getInt(std::string_view key, int def = 0) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        std::int64_t v = 0;
        if (!parseInt(it->second, v) || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return def;
        return static_cast<int>(v);
    }

    float getFloat(std::string_view key, float def = 0.0f) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        // Read with the classic locale so "0.5" means the same everywhere.
        std::istringstream in(it->second);
        in.imbue(std::locale::classic());
        double v = 0;
        in >> v;
        if (in.fail() || !(in >> std::ws).eof()) return def;
        if (v > std::numeric_limits<float>::max() || v < -std::numeric_limits<float>::max())
            return def;
        return static_cast<float>(v);
    }

    // "true", "1", "yes", "on" and "false", "0", "no", "off" (any case); anything else: def.
    bool getBool(std::string_view key, bool def = false) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        std::string v;
        for (char c : it->second)
            v += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
        if (v == "false" || v == "0" || v == "no" || v == "off") return false;
        return def;
    }

    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    void erase(std::string_view key) {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
    }
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

  private:
    // Whole text must be a decimal integer (optional sign); no spaces, no trailing junk.
    static bool parseInt(const std::string& text, std::int64_t& out) {
        if (text.empty()) return false;
        std::size_t i = 0;
        bool negative = false;
        if (text[0] == '+' || text[0] == '-') {
            negative = text[0] == '-';
            i = 1;
        }
        if (i >= text.size()) return false;
        std::uint64_t magnitude = 0;
        const std::uint64_t limit =
            negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                     : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c < '0' || c > '9') return false;
            std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            if (magnitude > (limit - digit) / 10) return false;
            magnitude = magnitude * 10 + digit;
        }
        out = negative ? static_cast<std::int64_t>(0 - magnitude)
                       : static_cast<std::int64_t>(magnitude);
        return true;
    }

    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tb
