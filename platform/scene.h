// Scene tree: objects with transforms and components, the world that runs them, templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace tb {

class World;
class GameObject;
class Component;
class Sequence;
class Physics;
class Input;
class Gestures;
class Random;
class Store;
class Files;
class Web;
class Device;
class Log;
class Settings;
class Audio;
class Haptics;
class ShareSheet;
class AdsKit;
class GameAnalytics;
class CloudMessaging;
class AppAnalytics;
class Social;
class GameServices;
class RemoteSettings;
class Review;
class VideoDecoder;
class WorldKit;

namespace detail {
struct SequenceRun;  // the engine's record of one started sequence
// Shared by an object or component and every Ref to it; dead from the moment it is destroyed.
struct LifeAnchor {
    bool alive = true;
};
}  // namespace detail

// Physics layers by index; names are mapped by Physics::nameToLayer.
namespace layers {
constexpr int Default = 0;
constexpr int Ground = 8;
constexpr int Player = 9;
constexpr int UI = 5;
}  // namespace layers

// Position, rotation and scale of one object relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World position; for a UI element (an object with a RectTransform) its canvas point, so
    // moves to another element's position land on it.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 lossyScale() const;

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const;

    // Moves by a world-space offset.
    void translate(Vec3 worldDelta);
    // Turns the object about the line through `point` along `axis` (world space) by `degrees`:
    // position and orientation turn alike.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    // Turns about the object's own axes (local rotation times Quat::euler(deg)).
    void rotateLocal(Vec3 eulerDeg);

    Transform* parent() const;
    // keepWorldPose true keeps the world position and rotation; false keeps the local values.
    void setParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const;
    Transform& child(int index) const;
    // Descendant by a '/'-separated path of child names, e.g. "Panel/NextBtn".
    Transform* find(std::string_view path) const;

  private:
    friend class World;
    friend class GameObject;
    void markDirty();

    GameObject* owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    mutable Mat4 worldMatrix_{};
    mutable Quat worldRotation_{};
    bool onCanvas_ = false;  // has a RectTransform: positions are canvas points
};

// A scene object. Created by World::createObject or World::instantiate, owned by the world,
// removed at the end of the frame in which World::destroy was called.
class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    // Sets the layer of this object and all of its descendants.
    void setLayerInTree(int layer);

    // The object's own shown flag (what "is X shown" reads).
    bool shown() const { return shownSelf_; }
    // Shown in the tree: the own flag and every parent's are set, and not destroyed.
    bool shownInTree() const;
    void setShown(bool shown);
    void show() { setShown(true); }
    void hide() { setShown(false); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void setParent(GameObject* parent, bool keepWorldPose = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    // Descendant by a '/'-separated path of child names.
    GameObject* findChild(std::string_view path) const;
    // First descendant (depth first, this object excluded) with the name.
    GameObject* findInTree(std::string_view name) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        if constexpr (requires { T::kPlacesOnCanvas; }) transform_.onCanvas_ = true;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then descendants depth first; hidden ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeHidden = false) const {
        if (!includeHidden && !shownInTree()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeHidden = false) const {
        std::vector<T*> out;
        collectComponents<T>(out, includeHidden);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // True once World::destroy was called on it or an ancestor.
    bool isDestroyed() const { return destroyed_; }
    // Roots marked so survive World::loadScene.
    bool keepAcrossLoads() const { return keepAcrossLoads_; }
    void setKeepAcrossLoads(bool keep) { keepAcrossLoads_ = keep; }

    // The flag every Ref to this object shares (made on first use).
    const std::shared_ptr<detail::LifeAnchor>& lifeAnchor() const {
        if (!anchor_)
            anchor_ = std::make_shared<detail::LifeAnchor>(detail::LifeAnchor{!destroyed_});
        return anchor_;
    }

  private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> component);
    template <class T>
    void collectComponents(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !shownInTree()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* c : children_) c->collectComponents<T>(out, includeHidden);
    }

    World* world_;
    std::uint64_t id_;
    std::string name_;
    int layer_ = layers::Default;
    bool shownSelf_ = true;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::shared_ptr<detail::LifeAnchor> anchor_;
};

// Behaviour attached to an object. The engine calls the operations at fixed moments:
// onCreate once, when first shown in the tree (deferred to the end of a scene or template
// build, so references set by the build are in place); onShow each time it becomes shown in
// the tree (right after onCreate too); onHide each time it stops being shown, and before
// destruction; onStart once before its first frame while shown; onPhysicsStep each fixed
// step of 0.02 s; onFrame each frame; trigger begin/end with the other object.
class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }
    // Added to an object (gameObject(), transform() and world() are usable).
    bool attached() const { return object_ != nullptr; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    virtual void onCreate() {}
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onTriggerBegin(GameObject& other) {}
    virtual void onTriggerEnd(GameObject& other) {}
    virtual void onDestroy() {}

    // Starts a sequence under a name, running its first step at once. Sequences go on while
    // the object is hidden and end (without completing) when the component is destroyed.
    void startSequence(std::string name, Sequence sequence);
    // Stops every running instance of that name on this component; their frames are released
    // (a sequence stopping itself is released when it next suspends).
    void stopSequence(std::string_view name);
    void stopAllSequences();
    bool isSequenceRunning(std::string_view name) const;
    int runningSequenceCount(std::string_view name) const;

    // The flag every Ref to this component shares (made on first use).
    const std::shared_ptr<detail::LifeAnchor>& lifeAnchor() const {
        if (!anchor_)
            anchor_ = std::make_shared<detail::LifeAnchor>(
                detail::LifeAnchor{!object_ || !object_->isDestroyed()});
        return anchor_;
    }

  private:
    friend class World;
    friend class GameObject;
    mutable std::shared_ptr<detail::LifeAnchor> anchor_;
    GameObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool shownState_ = false;     // onShow delivered and not yet undone by onHide
    bool startQueued_ = false;    // waiting in the world's start queue
    bool destroyCalled_ = false;  // onDestroy delivered
    std::size_t slot_ = static_cast<std::size_t>(-1);  // index in the world's component list
};

// A weak reference to an object or a component: empty from the moment World::destroy is
// called on its target (or an ancestor of it), so a component kept across scene loads can
// hold a reference into a scene and find out that the scene has gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) anchor_ = anchorOf(*target);
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : target_(other.target_), anchor_(other.anchor_) {}

    // The target while it lives, else null.
    T* get() const { return anchor_ && anchor_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        target_ = nullptr;
        anchor_.reset();
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    template <class U>
    friend class Ref;
    template <class U>
    static std::shared_ptr<const detail::LifeAnchor> anchorOf(const U& target) {
        return target.lifeAnchor();
    }
    T* target_ = nullptr;
    std::shared_ptr<const detail::LifeAnchor> anchor_;
};

// A template: a named recipe for an object tree, built by World::instantiate. The build
// function fills the fresh root (children, components, references between them).
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// A scene set-up: builds the scene's objects into the world.
using SceneBuilder = std::function<void(World&)>;

// What the world reaches the device and the outside through. The host (game, test, tool)
// fills it; a missing part is replaced by a harmless default.
struct Services {
    Store* store = nullptr;
    Files* files = nullptr;
    Web* web = nullptr;
    Device* device = nullptr;
    Log* log = nullptr;
    Settings* settings = nullptr;
    Audio* audio = nullptr;
    Haptics* haptics = nullptr;
    ShareSheet* share = nullptr;
    // The service kits; a missing one is a quiet stand-in (no ads fill, nothing is sent).
    AdsKit* ads = nullptr;
    GameAnalytics* analytics = nullptr;
    CloudMessaging* cloudMessaging = nullptr;
    AppAnalytics* appAnalytics = nullptr;
    Social* social = nullptr;
    GameServices* gameServices = nullptr;
    RemoteSettings* remoteSettings = nullptr;
    Review* review = nullptr;
    // What plays the video surfaces, also asked whether a downloaded file is a video at all;
    // none where nothing plays them (headless runs, tools).
    VideoDecoder* video = nullptr;
};

// The UI canvas on this screen, in canvas units: 1080 across and taller on a screen narrower
// than 9:16, 1920 high and wider on a wider one (ui::canvasShapeFor); and the safe area's insets
// (notches, rounded corners) from each edge. The frontends set it from the window.
struct CanvasShape {
    float width = 1080.0f, height = 1920.0f;
    float safeLeft = 0, safeRight = 0, safeTop = 0, safeBottom = 0;
};

// The world: the object tree, the frame loop, game time and the engine's parts.
class World {
  public:
    static constexpr std::int64_t kPhysicsStepMicros = 20000;
    static constexpr int kMaxPhysicsStepsPerFrame = 5;
    // A longer frame (a stall, a tab in the background) counts as this long, so game time
    // never leaps; a whole number of steps beyond the physics cap is dropped.
    static constexpr std::int64_t kMaxFrameMicros = 333333;

    explicit World(Services services = {}, std::uint64_t randomSeed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& tmpl, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& tmpl, Vec3 position, const Quat& rotation,
                            GameObject* parent = nullptr);
    // Hides nothing at once; the object and its subtree get onHide and onDestroy and are
    // removed at the end of the frame (at once when called outside a frame).
    void destroy(GameObject& object);
    // First object shown in the tree with the name (depth first over the roots).
    GameObject* find(std::string_view name) const;
    // Any object with the name, shown or not.
    GameObject* findAny(std::string_view name) const;
    std::vector<GameObject*> roots() const;
    std::size_t objectCount() const;

    // Builds run their components' creation operations when the outermost build ends.
    void beginBuild();
    void endBuild();

    // Scenes.
    void registerScene(std::string name, SceneBuilder builder);
    // Destroys every root not kept across loads and builds the named scene; inside a frame
    // this happens at the frame's end. Returns false for an unknown name.
    bool loadScene(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }

    // One frame: input, physics steps and trigger contacts, frame operations, sequences,
    // tweens and delayed calls, removal of destroyed objects. dt in seconds of real time.
    void frame(double dtSeconds);
    // Game time (scaled), in microseconds and seconds.
    std::int64_t timeMicros() const { return timeMicros_; }
    double time() const { return static_cast<double>(timeMicros_) / 1e6; }
    // Scaled length of the current frame in seconds.
    double deltaTime() const { return static_cast<double>(deltaMicros_) / 1e6; }
    std::int64_t unscaledTimeMicros() const { return unscaledMicros_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFrame() const { return inFrame_; }
    // Nothing needs the next frame: no sequence waiting for a frame or a condition, no tween
    // past its delay, no queued input, no pending start, removal or scene load. Timed waits,
    // tween delays and delayed calls may remain: frontends may then sleep until
    // nextWakeMicros() (game time) or the next event. Work done in onFrame is not seen here.
    bool isIdle() const;
    // Earliest game time at which a waiting sequence or timer is due; -1 when none.
    std::int64_t nextWakeMicros() const;
    // Earliest unscaled time at which a real-time wait or timer is due; -1 when none. The
    // frontends wake for it also while the time scale is 0.
    std::int64_t nextRealtimeWakeMicros() const;
    // Idle apart from sequences waiting on conditions (a request's end, typically): at least
    // one such wait, none of them met already, every other sequence in a timed wait, no tween
    // past its delay, no pending start, removal or scene load. Input is not looked at.
    bool idleButForConditionWaits() const;
    // The earliest timed wait (on either clock), tween start or delayed call; -1 when none.
    std::int64_t earliestTimerMicros() const;
    // Told of every sequence started, by its owner and name (the trace of scripted runs); an
    // empty one stops it.
    void onSequenceStarted(std::function<void(Component& owner, const std::string& name)> listener);

    // Engine parts.
    Physics& physics();
    Input& input();
    Gestures& gestures();
    Random& random();

    // Device parts and services.
    Store& store();
    Files& files();
    Web& web();
    Device& device();
    Log& log();
    Settings& settings();
    Audio& audio();
    Haptics& haptics();
    ShareSheet& share();
    AdsKit& ads();
    GameAnalytics& analytics();
    CloudMessaging& cloudMessaging();
    AppAnalytics& appAnalytics();
    Social& social();
    GameServices& gameServices();
    RemoteSettings& remoteSettings();
    Review& review();
    // Null when the host plays no video.
    VideoDecoder* videoDecoder() { return services_.video; }
    const Services& services() const { return services_; }

    // Queues a call for the game loop: it runs in the next frame, beside the web poll (a
    // call posted from inside a frame waits for the next one). Kits deliver their callbacks
    // so; other threads may post too.
    void post(std::function<void()> call);
    std::size_t postedCount() const;

    // Game time stops while paused (an app sent to the background); unscaled time, real-time
    // waits and unscaled tweens go on. The time scale is left as it is.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The player is away (the window minimised or unfocused, the page hidden): game time stops
    // as when paused, on a flag of its own, so the window's coming back never undoes a pause
    // of the game's or a kit's (an ad over the game), nor theirs the window's.
    void setAway(bool away) { away_ = away; }
    bool away() const { return away_; }
    // Game time stands still: paused or away.
    bool timeStopped() const { return paused_ || away_; }

    // What the game asks of the display: a frame rate (-1: the platform's own) and how long
    // the screen may stay lit without a touch (-1: never dims). The frontends read these.
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setSleepTimeout(int seconds) { sleepTimeout_ = seconds; }
    int sleepTimeout() const { return sleepTimeout_; }
    // The canvas's shape on the screen it is drawn on; 1080 x 1920 with no insets until a
    // frontend says otherwise.
    void setCanvasShape(const CanvasShape& shape) { canvasShape_ = shape; }
    const CanvasShape& canvasShape() const { return canvasShape_; }

    // Engine internals reach their own state through this; game code never uses it.
    struct State;
    State& state() { return *state_; }

  private:
    friend class GameObject;
    friend class Component;
    std::vector<WorldKit*> kits() const;
    Services services_;
    std::unique_ptr<State> state_;
    std::string sceneName_;
    std::int64_t timeMicros_ = 0;
    std::int64_t deltaMicros_ = 0;
    std::int64_t unscaledMicros_ = 0;
    float timeScale_ = 1.0f;
    bool paused_ = false;
    bool away_ = false;
    int targetFrameRate_ = -1;
    int sleepTimeout_ = -2;  // the system's own setting
    CanvasShape canvasShape_;
    std::uint64_t frameCount_ = 0;
    bool inFrame_ = false;
};

}  // namespace tb
