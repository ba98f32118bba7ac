// The world's private state: object ownership, lifecycle queues, sequence runs and tweens.
// Engine code only; game code reaches none of this.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/coroutine.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"

namespace tb {

struct Material;
class Image;
class Text;
class DefaultServices;

namespace detail {

// One started sequence: the root coroutine, the leaf that is suspended now, and its wait.
struct SequenceRun {
    enum class Wait { None, Micros, Frame, Until };

    World* world = nullptr;
    Component* owner = nullptr;
    std::string name;
    Sequence root;
    std::coroutine_handle<> current;  // the coroutine of the run that resumes next
    std::coroutine_handle<> next;     // handed over by the one now running (nested enter/leave)
    Wait wait = Wait::None;
    std::int64_t wakeAt = 0;
    bool realtime = false;           // wakeAt is on the unscaled clock
    std::uint64_t suspendFrame = 0;  // the frame in which it suspended; it resumes only later
    std::function<bool()> cond;
    bool executing = false;  // inside resume(): releasing must wait until it suspends
    bool finished = false;   // ran to its end or failed
    bool stopped = false;    // stopped by name, or its component went away
    bool dead = false;       // frame released; the record is dropped at the next compaction
};

}  // namespace detail

// One tween or delayed call.
struct TweenRecord {
    enum class Kind {
        MoveTo,
        MoveLocalTo,
        MoveLocalBy,
        RotateLocalBy,
        ScaleTo,
        ColorMaterial,
        ColorImage,
        ColorText,
        Value,
        DelayedCall
    };

    std::uint64_t id = 0;
    Kind kind = Kind::Value;
    GameObject* owner = nullptr;
    GameObject* targetObject = nullptr;  // the target's object, when the target is a component
    Transform* transform = nullptr;
    Material* material = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    std::string name;

    std::int64_t startMicros = 0;  // on the tween's clock (scaled or unscaled game time)
    std::int64_t delayMicros = 0;
    std::int64_t durationMicros = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool begun = false;
    bool dead = false;

    Vec3 from{}, to{};
    Color fromColor{}, toColor{};
    float fromValue = 0, toValue = 0;
    Axis axis = Axis::X;
    float by = 0;
    Vec3 byEuler{};
    float lastEased = 0;  // relative tweens apply the change of the eased value
    double applied = 0;   // how much of `by` a relative move has added so far
    std::function<void(float)> apply;
    std::function<void()> call;
    std::function<void()> done;
};

struct World::State {
    explicit State(World& w);
    ~State();

    World& world;

    // Objects: the world owns them all; roots keep their sibling order.
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    std::size_t liveObjects = 0;
    std::uint64_t nextObjectId = 1;
    std::vector<GameObject*> pendingRemoval;  // destroyed, waiting for onDestroy and release
    bool flushing = false;

    // Components in the order they were added; slots of removed ones are null until compacted.
    std::vector<Component*> components;
    std::size_t componentHoles = 0;
    std::vector<Component*> pendingStarts;

    int buildDepth = 0;
    bool buildPending = false;  // something became shown inside a build
    // Engine iterations and user callbacks in progress; objects are released only at zero.
    int dispatchDepth = 0;

    std::map<std::string, SceneBuilder, std::less<>> scenes;
    std::optional<std::string> pendingLoad;

    std::vector<std::unique_ptr<detail::SequenceRun>> runs;
    // Told of every sequence started, by its owner and name (the trace of scripted runs).
    std::function<void(Component&, const std::string&)> sequenceStarted;
    int runsIterating = 0;
    std::size_t deadRuns = 0;

    std::vector<std::unique_ptr<TweenRecord>> tweens;
    std::unordered_map<std::uint64_t, TweenRecord*> tweenById;
    std::uint64_t nextTweenId = 1;
    int tweensIterating = 0;
    std::size_t deadTweens = 0;

    std::int64_t physicsAccumulator = 0;
    std::unique_ptr<Physics> physics;
    Input input;
    Gestures gestures;
    Random random;
    std::unique_ptr<DefaultServices> defaults;

    // Calls posted for the game loop; other threads may post, so the queue has a lock.
    mutable std::mutex postedMutex;
    std::deque<std::function<void()>> posted;
    bool tearingDown = false;

    // Runs a user callback: exceptions are logged, removals wait until the outermost ends.
    template <class F>
    void call(const char* what, F&& f) {
        ++dispatchDepth;
        try {
            f();
        } catch (const std::exception& e) {
            logCallbackError(what, e.what());
        } catch (...) {
            logCallbackError(what, "unknown exception");
        }
        leaveDispatch();
    }
    void logCallbackError(const char* what, const char* message);
    void leaveDispatch();

    // Lifecycle.
    void refreshComponent(Component& c);
    void refreshObject(GameObject& o);
    void refreshTree(GameObject& o);
    void refreshAll();
    void flushRemovals();
    void runPendingStarts();
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    void compactComponents();
    // Destroys the roots not kept across loads and builds the scene (outside frame phases).
    bool loadNow(std::string_view name);

    // Sequences.
    void resumeRun(detail::SequenceRun& run);
    void releaseRun(detail::SequenceRun& run);
    void stopRunsOf(const Component& c, std::string_view name, bool all);
    void stepSequences();
    void compactRuns();

    // Tweens.
    TweenRecord* tween(std::uint64_t id);
    std::int64_t tweenClock(const TweenRecord& t) const;
    void stepTweens();
    void killTweensOfDestroyed();
    void killTween(TweenRecord& t);
    void compactTweens();
};

// RAII hold on the dispatch depth for engine iterations over raw pointers.
class DispatchHold {
  public:
    explicit DispatchHold(World::State& s) : s_(s) { ++s_.dispatchDepth; }
    ~DispatchHold() { s_.leaveDispatch(); }
    DispatchHold(const DispatchHold&) = delete;
    DispatchHold& operator=(const DispatchHold&) = delete;

  private:
    World::State& s_;
};

}  // namespace tb
