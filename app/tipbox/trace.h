// The headless run's trace: one JSON object per line for each thing the game does, from
// wrapped services (store writes, sounds, haptic pulses) and from watching the block.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/store.h"

class PlayerControl;

namespace tb {

class World;

// Writes {"frame":F,"time":T,"event":...} lines; silent when not enabled.
class Tracer {
  public:
    using Json = nlohmann::ordered_json;

    Tracer(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    void attach(World& world) { world_ = &world; }
    bool enabled() const { return enabled_; }

    // An event line; `fields` (an object) follow the event name.
    void emit(std::string_view event, const Json& fields = Json::object());

  private:
    std::ostream& out_;
    bool enabled_;
    World* world_ = nullptr;
};

// Passes everything to the real store and reports each write.
class TracingStore : public Store {
  public:
    TracingStore(Store& inner, Tracer& tracer) : inner_(inner), tracer_(tracer) {}

    int getInt(std::string_view key, int def) const override { return inner_.getInt(key, def); }
    float getFloat(std::string_view key, float def) const override {
        return inner_.getFloat(key, def);
    }
    std::string getString(std::string_view key, std::string_view def) const override {
        return inner_.getString(key, def);
    }
    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void flush() override { inner_.flush(); }
    // Passed on as one batch, so the real store keeps it whole; reported change by change once
    // it is written.
    void apply(const StoreChanges& changes) override;

  private:
    Store& inner_;
    Tracer& tracer_;
};

// Plays through another backend and reports each play; `onPlay` sees every source played.
class TracingAudio : public Audio {
  public:
    TracingAudio(Audio& inner, Tracer& tracer) : inner_(inner), tracer_(tracer) {}
    std::function<void(AudioSource&)> onPlay;

    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override { inner_.stop(source); }
    bool isPlaying(const AudioSource& source) const override { return inner_.isPlaying(source); }
    void update(AudioSource& source) override { inner_.update(source); }

  private:
    Audio& inner_;
    Tracer& tracer_;
};

// Reports each pulse (there is no device to rumble).
class TracingHaptics : public Haptics {
  public:
    explicit TracingHaptics(Tracer& tracer) : tracer_(tracer) {}
    void pulse(HapticKind kind) override;

  private:
    Tracer& tracer_;
};

// Rounds away float noise in positions (rolls snap to the lattice; halves are exact).
double traceNumber(float value);

}  // namespace tb
