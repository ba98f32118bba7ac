// The key-value store in the browser's localStorage: read once at start, written at every set.
#pragma once

#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace tb {

// Keys live in localStorage under `prefix` + key, each value tagged with its type
// ("i:3", "f:0.5", "s:text"), so a reload gives back the same type. Values that do not read
// back (edited by hand, another build) are skipped with a log line. When the browser refuses
// to store (private mode, quota), the game goes on with the values in memory.
class LocalStore : public Store {
  public:
    explicit LocalStore(Log* log = nullptr, std::string prefix = "tipbox:");

    bool persistent() const { return persistent_; }

    // A value of another kind is converted when nothing is lost; else it is kept aside under
    // its key + ".corrupt-<time>" with a log line, and the default is read.
    int getInt(std::string_view key, int def = 0) const override;
    float getFloat(std::string_view key, float def = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view def = {}) const override;

    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override { return mem_.hasKey(key); }
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void flush() override {}  // every set is written at once

    // The tagged form of a value and back; false for text that is not one.
    static std::string encode(const StoreValue& value);
    static bool decode(std::string_view text, StoreValue& out);

  private:
    template <typename T>
    T read(std::string_view key, T def);
    void write(std::string_view key, const StoreValue& value);
    void failed(const char* what);

    Log* log_;
    std::string prefix_;
    MemoryStore mem_;
    bool persistent_ = true;
    bool warned_ = false;
};

}  // namespace tb
