// The persisted key-value store of whole numbers, floats and texts that holds the player's
// progress.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tb {

// Each set is kept at once (there is no save step); flush() only pushes buffered work to the
// disk sooner. An absent key, or a key stored with another type, gives the default.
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
};

// One stored value; the alternative is the type it was stored with.
using StoreValue = std::variant<int, float, std::string>;

// A store that lives only as long as the object: for tools, tests and as the fallback.
class MemoryStore : public Store {
  public:
    int getInt(std::string_view key, int def = 0) const override { return get<int>(key, def); }
    float getFloat(std::string_view key, float def = 0.0f) const override {
        return get<float>(key, def);
    }
    std::string getString(std::string_view key, std::string_view def = {}) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::string(def);
        const auto* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(def);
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
        const auto* v = std::get_if<T>(&it->second);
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
