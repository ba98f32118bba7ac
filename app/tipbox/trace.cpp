// Trace lines and the service wrappers that produce them.
#include "app/tipbox/trace.h"

#include <cmath>
#include <ostream>

#include "platform/scene.h"

namespace tb {

// Writes events as JSON lines and wraps the store, audio and haptics so that their calls become
// such events. All lines go through Tracer::emit, which stamps them with the attached world's
// frame and time. The store wrapper changes the inner store first and reports afterwards, while
// the audio wrapper reports before it plays. Haptics are only reported.
void Tracer::emit(std::string_view event, const Json& fields) {
    if (!enabled_) return;
    Json line = Json::object();
    // Until attach() is called, lines carry frame 0 and time 0.
    line["frame"] = world_ ? world_->frameCount() : 0;
    line["time"] = world_ ? std::round(world_->time() * 1e6) / 1e6 : 0.0;
    line["event"] = std::string(event);
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Lines go out at once, so a run that is cut short still shows how far it came.
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
}

double traceNumber(float value) {
    if (!std::isfinite(value)) return 0.0;
    // Rounded as a double to four places, so 0.1f, which widens to 0.10000000149, is written as
    // 0.1.
    double v = std::round(static_cast<double>(value) * 1e4) / 1e4;
    return v == 0.0 ? 0.0 : v;  // no "-0"
}

void TracingStore::setInt(std::string_view key, int value) {
    inner_.setInt(key, value);
    tracer_.emit("store_write", {{"key", std::string(key)}, {"value", value}});
}

void TracingStore::setFloat(std::string_view key, float value) {
    inner_.setFloat(key, value);
    // Only the trace gets the rounded number; the store above keeps the exact one.
    tracer_.emit("store_write", {{"key", std::string(key)}, {"value", traceNumber(value)}});
}

void TracingStore::setString(std::string_view key, std::string_view value) {
    inner_.setString(key, value);
    tracer_.emit("store_write", {{"key", std::string(key)}, {"value", std::string(value)}});
}

void TracingStore::deleteKey(std::string_view key) {
    inner_.deleteKey(key);
    tracer_.emit("store_delete", {{"key", std::string(key)}});
}

void TracingStore::deleteAll() {
    inner_.deleteAll();
    tracer_.emit("store_delete_all");
}

void TracingStore::apply(const StoreChanges& changes) {
    inner_.apply(changes);
    for (const StoreChange& change : changes) {
        // A change without a value is a deletion.
        if (!change.value) {
            tracer_.emit("store_delete", {{"key", change.key}});
            continue;
        }
        Tracer::Json value;
        if (const int* i = std::get_if<int>(&*change.value))
            value = *i;
        else if (const float* f = std::get_if<float>(&*change.value))
            value = traceNumber(*f);
        else
            value = std::get<std::string>(*change.value);
        tracer_.emit("store_write", {{"key", change.key}, {"value", value}});
    }
}

void TracingAudio::play(AudioSource& source, float delaySeconds) {
    // A source without a clip is reported with an empty name.
    tracer_.emit("sound", {{"clip", source.clip ? source.clip->name : std::string()},
                           {"volume", traceNumber(source.volume)},
                           {"delay", traceNumber(delaySeconds)}});
    inner_.play(source, delaySeconds);
    // Called after the backend has been told to play; the test is needed because calling an empty
    // std::function throws.
    if (onPlay) onPlay(source);
}

void TracingHaptics::pulse(HapticKind kind) {
    tracer_.emit("haptic", {{"kind", hapticName(kind)}});
}

}  // namespace tb
