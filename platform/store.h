// The persisted key-value store of whole numbers, floats and texts that holds the player's
// progress.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tb {

// One stored value; the alternative is the type it was stored with.
using StoreValue = std::variant<int, float, std::string>;

// One change of a batch: the value to set, or none to delete the key.
struct StoreChange {
    std::string key;
    std::optional<StoreValue> value;
};
using StoreChanges = std::vector<StoreChange>;

// A stored value read as another kind: 500.0 or "500" read as a whole number is 500, 3 read
// as a float is 3. Empty when the value would not come back the same (500.5 or "many" as a
// whole number, a float that is not finite).
template <typename T>
std::optional<T> convertStoreValue(const StoreValue& value);

// Each set is kept at once (there is no save step); flush() only pushes buffered work to the
// disk sooner. An absent key gives the default; a key stored with another type gives its value
// converted when that loses nothing (convertStoreValue), else the default: the stores on disk
// then keep the value aside under another key and log it, so the default written over it later
// destroys nothing.
// Implementations never throw: a store that cannot write keeps working in memory.
class Store {
  public:
    virtual ~Store() = default;

    virtual int getInt(std::string_view key, int def = 0) const = 0;
    virtual float getFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;

    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    virtual void flush() = 0;

    // Makes the changes together: a store on disk commits them as one, so a crash or a kill
    // keeps all of them or none (a reward paid and its record of being owed never both, or
    // neither). This default makes them one by one, for a store nothing can cut off between
    // two calls.
    virtual void apply(const StoreChanges& changes) {
        for (const StoreChange& change : changes) {
            if (!change.value)
                deleteKey(change.key);
            else if (const int* i = std::get_if<int>(&*change.value))
                setInt(change.key, *i);
            else if (const float* f = std::get_if<float>(&*change.value))
                setFloat(change.key, *f);
            else
                setString(change.key, std::get<std::string>(*change.value));
        }
    }
};

namespace storedetail {

// The whole text as a decimal number, or empty.
inline std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 64 || text.front() == ' ' || text.front() == '+')
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

inline std::optional<int> intOf(double v) {
    if (!std::isfinite(v) || v != std::trunc(v) ||
        v < static_cast<double>(std::numeric_limits<int>::min()) ||
        v > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace storedetail

template <>
inline std::optional<int> convertStoreValue<int>(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return *i;
    if (const float* f = std::get_if<float>(&value))
        return storedetail::intOf(static_cast<double>(*f));
    const std::string& s = std::get<std::string>(value);
    int whole = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return whole;
    if (auto v = storedetail::parseNumber(s)) return storedetail::intOf(*v);
    return std::nullopt;
}

template <>
inline std::optional<float> convertStoreValue<float>(const StoreValue& value) {
    if (const float* f = std::get_if<float>(&value)) return *f;
    if (const int* i = std::get_if<int>(&value)) {
        const float f = static_cast<float>(*i);
        // Above 2^24 not every whole number has a float of its own.
        if (static_cast<double>(f) != static_cast<double>(*i)) return std::nullopt;
        return f;
    }
    auto v = storedetail::parseNumber(std::get<std::string>(value));
    if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*v);
}

template <>
inline std::optional<std::string> convertStoreValue<std::string>(const StoreValue& value) {
    if (const std::string* s = std::get_if<std::string>(&value)) return *s;
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    const float f = std::get<float>(value);
    if (!std::isfinite(f)) return std::nullopt;
    // Nine significant digits give the same float back.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return std::string(buf);
}

// A store that lives only as long as the object: for tools, tests and as the fallback. A value
// that does not convert to the kind read gives the default and stays as it is.
class MemoryStore : public Store {
  public:
    int getInt(std::string_view key, int def = 0) const override { return get<int>(key, def); }
    float getFloat(std::string_view key, float def = 0.0f) const override {
        return get<float>(key, def);
    }
    std::string getString(std::string_view key, std::string_view def = {}) const override {
        return get<std::string>(key, std::string(def));
    }

    void setInt(std::string_view key, int value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        put(key, std::string(value));
    }

    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void deleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
    }
    void deleteAll() override { values_.clear(); }
    void flush() override {}

    const std::map<std::string, StoreValue, std::less<>>& values() const { return values_; }

  private:
    template <typename T>
    T get(std::string_view key, T def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        auto v = convertStoreValue<T>(it->second);
        return v ? *v : def;
    }
    void put(std::string_view key, StoreValue value) {
        auto it = values_.find(key);
        if (it != values_.end())
            it->second = std::move(value);
        else
            values_.emplace(std::string(key), std::move(value));
    }

    std::map<std::string, StoreValue, std::less<>> values_;
};

}  // namespace tb
