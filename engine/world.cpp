// The world: object tree and ownership, the component lifecycle, scenes and the frame loop.
#include <algorithm>
#include <cmath>

#include "engine/defaults.h"
#include "engine/world_state.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/cloud_messaging.h"
#include "platform/game_services.h"
#include "platform/haptics.h"
#include "platform/remote_settings.h"
#include "platform/review.h"
#include "platform/social.h"
#include "platform/ui.h"

namespace tb {

namespace {

// Lists the object first and then each child's subtree, so A with children B and C, where B holds
// D, comes out as A, B, D, C. destroy() relies on this order to hide a parent before its children.
void collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.children()) collectSubtree(*c, out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State

World::State::State(World& w) : world(w) {}
World::State::~State() = default;

void World::State::logCallbackError(const char* what, const char* message) {
    world.log().error(std::string("exception in ") + what + ": " + message);
}

// Only the outermost level flushes. Inside a frame the removals are left for frame() to flush at
// its end, so objects destroyed there keep their memory until the handlers are done.
void World::State::leaveDispatch() {
    if (--dispatchDepth == 0 && !world.inFrame_ && !flushing && !pendingRemoval.empty())
        flushRemovals();
}

// Brings one component in line with its object's shown-in-tree state. Idempotent, so nested
// changes made by the callbacks settle whatever order they come in.
void World::State::refreshComponent(Component& c) {
    // While this hold lasts, a callback that destroys the object only queues it, so `c` and `o`
    // stay valid to the end of the function.
    DispatchHold hold(*this);
    GameObject& o = *c.object_;
    bool desired = o.shownInTree();
    if (desired && !c.shownState_) {
        // Only showing is put off during a build. A component that has to hide still gets onHide
        // at once, and one that was never shown needs nothing.
        if (buildDepth > 0) {
            buildPending = true;  // created and shown when the outermost build ends
            return;
        }
        // The flag goes up before the call, so a refresh caused by onCreate itself does not create
        // the component twice.
        if (!c.created_) {
            c.created_ = true;
            call("onCreate", [&] { c.onCreate(); });
        }
        // Both conditions are read again because onCreate may have hidden the object, or shown
        // this component already through a nested refresh.
        if (!c.shownState_ && o.shownInTree()) {
            c.shownState_ = true;
            // onStart comes once in a component's life. The queued flag keeps one that is hidden
            // and shown again before its start from entering the list twice.
            if (!c.started_ && !c.startQueued_) {
                c.startQueued_ = true;
                pendingStarts.push_back(&c);
            }
            call("onShow", [&] { c.onShow(); });
        }
    } else if (!desired && c.shownState_) {
        // Cleared before the callback, so a nested refresh made by onHide sees the new state and
        // does not call it again.
        c.shownState_ = false;
        call("onHide", [&] { c.onHide(); });
    }
}

void World::State::refreshObject(GameObject& o) {
    DispatchHold hold(*this);
    // By index: callbacks may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) refreshComponent(*o.components_[i]);
}

// Parents are settled before their children. The copied list holds plain pointers, which stay
// valid because the hold delays freeing; a child destroyed meanwhile is still visited and simply
// ends up hidden.
void World::State::refreshTree(GameObject& o) {
    DispatchHold hold(*this);
    refreshObject(o);
    if (o.children_.empty()) return;
    std::vector<GameObject*> kids = o.children_;  // callbacks may reparent or add children
    for (GameObject* k : kids) refreshTree(*k);
}

void World::State::refreshAll() {
    DispatchHold hold(*this);
    std::vector<GameObject*> rs = roots;
    for (GameObject* r : rs) refreshTree(*r);
}

// Frees destroyed objects in batches: onDestroy for the whole batch, then the end of its sequences
// and tweens, then the links, then the memory. Objects that a callback destroys meanwhile land in
// pendingRemoval and go in the next turn of the loop.
void World::State::flushRemovals() {
    if (flushing) return;
    flushing = true;
    // Raised by hand so that dispatch levels opened and closed by the callbacks below do not bring
    // the depth to zero.
    ++dispatchDepth;
    while (!pendingRemoval.empty()) {
        // A moved-from vector has no promised contents, so the explicit clear is what makes the
        // list surely empty before callbacks add to it.
        std::vector<GameObject*> batch = std::move(pendingRemoval);
        pendingRemoval.clear();
        for (GameObject* g : batch)
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                // A component that was never shown never had onCreate, and so gets no onDestroy
                // either.
                if (c.created_ && !c.destroyCalled_) {
                    c.destroyCalled_ = true;
                    call("onDestroy", [&] { c.onDestroy(); });
                }
            }
        // Whatever onDestroy started on these objects ends with them.
        for (GameObject* g : batch)
            for (auto& c : g->components_) stopRunsOf(*c, {}, true);
        killTweensOfDestroyed();
        // Links inside the batch go first so no destructor reaches a freed neighbour.
        for (GameObject* g : batch) {
            // Only a surviving parent needs its list cleaned; a destroyed one drops its children
            // by itself. With both links cut, ~GameObject has no neighbour left to touch.
            if (g->parent_ && !g->parent_->destroyed_) std::erase(g->parent_->children_, g);
            g->parent_ = nullptr;
            g->children_.clear();
        }
        for (GameObject* g : batch) objects.erase(g);
    }
    --dispatchDepth;
    flushing = false;
    // Inside a frame the component list must keep its positions, since the loops there go by
    // index; frame() compacts it at its end.
    if (!world.inFrame_) compactComponents();
}

// The round limit keeps starts that go on showing new objects from holding up the frame forever.
// Whatever is left stays queued for the next call.
void World::State::runPendingStarts() {
    DispatchHold hold(*this);
    // Starts may show further objects; their starts run in this same pass.
    for (int round = 0; round < 64 && !pendingStarts.empty(); ++round) {
        std::vector<Component*> batch = std::move(pendingStarts);
        pendingStarts.clear();
        for (Component* c : batch) {
            // Cleared even when the start is skipped: a component hidden before its start can then
            // be queued again the next time it is shown.
            c->startQueued_ = false;
            if (c->started_ || !c->shownState_ || c->object_->destroyed_) continue;
            c->started_ = true;
            call("onStart", [&] { c->onStart(); });
        }
    }
}

// The slot remembers the position in the list, so unregisterComponent finds the entry without a
// search.
void World::State::registerComponent(Component& c) {
    c.slot_ = components.size();
    components.push_back(&c);
}

// Leaves a null in the list instead of erasing the entry, so a loop running over it by index
// neither skips nor repeats a component. compactComponents() closes the holes later.
void World::State::unregisterComponent(Component& c) {
    if (c.slot_ < components.size() && components[c.slot_] == &c) {
        components[c.slot_] = nullptr;
        ++componentHoles;
    }
    // This is the largest size_t value, so the range check above fails for a component that is no
    // longer registered.
    c.slot_ = static_cast<std::size_t>(-1);
    if (c.startQueued_) {
        std::erase(pendingStarts, &c);
        c.startQueued_ = false;
    }
}

// Must not run while a loop walks the list by index. From A, null, C it makes A, C, and C's slot
// goes from 2 to 1; without the renumbering, unregistering C would miss its entry.
void World::State::compactComponents() {
    if (componentHoles == 0) return;
    std::erase(components, nullptr);
    for (std::size_t i = 0; i < components.size(); ++i) components[i]->slot_ = i;
    componentHoles = 0;
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(World& world, std::string name)
    : world_(&world),
      id_(world.state().nextObjectId++),
      name_(std::move(name)),
      transform_(*this) {}

GameObject::~GameObject() {
    if (anchor_) anchor_->alive = false;
    // From the back, so a component's destructor still finds the ones added before it.
    while (!components_.empty()) {
        // Taken out of the list before it is destroyed, so a lookup made by the destructor cannot
        // return the half-destroyed component.
        std::unique_ptr<Component> c = std::move(components_.back());
        components_.pop_back();
        c.reset();
    }
    for (GameObject* k : children_)
        if (k->parent_ == this) k->parent_ = nullptr;
    if (parent_)
        std::erase(parent_->children_, this);
    else
        std::erase(world_->state().roots, this);
}

void GameObject::setLayerInTree(int layer) {
    layer_ = layer;
    for (GameObject* c : children_) c->setLayerInTree(layer);
}

// One hidden or destroyed ancestor is enough to hide the object, whatever its own flag says.
bool GameObject::shownInTree() const {
    for (const GameObject* p = this; p; p = p->parent_)
        if (!p->shownSelf_ || p->destroyed_) return false;
    return true;
}

// Sets only this object's own flag. Under a hidden parent the refresh finds nothing to change, and
// the flag takes effect once the parent is shown. On a destroyed object the flag changes without
// callbacks.
void GameObject::setShown(bool shown) {
    if (shownSelf_ == shown) return;
    shownSelf_ = shown;
    if (!destroyed_) world_->state().refreshTree(*this);
}

// Gives -1 when the object is in no list, as for a destroyed root.
int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->state().roots;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The index counts positions in the list after this object has been taken out. With A, B, C,
// moving A to 5 leaves B, C, clamps 5 to 2 and ends as B, C, A. A negative index means first.
void GameObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->state().roots;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::setAsLastSibling() {
    // Any index beyond the list is clamped to its end.
    setSiblingIndex(1 << 30);
}

// Each part between slashes names a direct child of the object reached so far, hidden ones
// included, and the first of several equal names wins without a second try. An empty path, or a
// leading, doubled or trailing slash, leaves an empty part and gives null.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (true) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part.empty()) return nullptr;
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) return const_cast<GameObject*>(at);
        path = path.substr(slash + 1);
    }
}

// Depth first, hidden objects included: a child's whole subtree is searched before its next
// sibling. The object itself is not a candidate.
GameObject* GameObject::findInTree(std::string_view name) const {
    for (GameObject* c : children_) {
        if (c->name_ == name) return c;
        if (GameObject* g = c->findInTree(name)) return g;
    }
    return nullptr;
}

// The object pointer and the slot must be set before the refresh, which reads the object and may
// call onCreate and onShow before this returns. During a build those calls wait.
void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    World::State& s = world_->state();
    s.registerComponent(c);
    if (!destroyed_) s.refreshComponent(c);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() {
    // Refs see the component as gone before its sequences end, since releasing their frames runs
    // destructors of their locals.
    if (anchor_) anchor_->alive = false;
    if (!object_) return;
    World::State& s = object_->world().state();
    // Runs keep a plain pointer to their owner, so they must be stopped before the component's
    // memory goes.
    s.stopRunsOf(*this, {}, true);
    s.unregisterComponent(*this);
}

// ---------------------------------------------------------------------------------------------
// World

World::World(Services services, std::uint64_t randomSeed)
    : services_(services), state_(std::make_unique<State>(*this)) {
    State& s = *state_;
    s.random.setSeed(randomSeed);
    // Sounds run in real time, so the silent default follows unscaled time.
    s.defaults = std::make_unique<DefaultServices>([this] { return unscaledMicros_; });
    DefaultServices& d = *s.defaults;
    if (!services_.store) services_.store = &d.store;
    if (!services_.files) services_.files = &d.files;
    if (!services_.web) services_.web = &d.web;
    if (!services_.device) services_.device = &d.device;
    if (!services_.log) services_.log = &d.log;
    if (!services_.settings) services_.settings = &d.settings;
    if (!services_.audio) services_.audio = &d.audio;
    if (!services_.haptics) services_.haptics = &d.haptics;
    if (!services_.share) services_.share = &d.share;
    if (!services_.ads) services_.ads = &d.ads;
    if (!services_.analytics) services_.analytics = &d.analytics;
    if (!services_.cloudMessaging) services_.cloudMessaging = &d.cloudMessaging;
    if (!services_.appAnalytics) services_.appAnalytics = &d.appAnalytics;
    if (!services_.social) services_.social = &d.social;
    if (!services_.gameServices) services_.gameServices = &d.gameServices;
    if (!services_.remoteSettings) services_.remoteSettings = &d.remoteSettings;
    if (!services_.review) services_.review = &d.review;
    // Comes after the defaults are in place, because the list from kits() is dereferenced without
    // a null check.
    for (WorldKit* kit : kits()) kit->attach(*this);
    s.physics = std::make_unique<Physics>(*this);
}

World::~World() {
    State& s = *state_;
    s.tearingDown = true;
    struct DetachKits {  // after the objects are gone: their onDestroy may still call a kit
        World& w;
        ~DetachKits() {
            for (WorldKit* kit : w.kits()) kit->detach();
        }
    } detachKits{*this};
    // A scene still waiting for the end of a frame is dropped rather than built into a world that
    // is going away.
    s.pendingLoad.reset();
    // Everything gets onHide and onDestroy while the world is still whole. Callbacks that
    // create objects meanwhile get a few more rounds; whatever is left then is just freed.
    for (int round = 0; round < 8 && !s.roots.empty(); ++round) {
        {
            DispatchHold hold(s);
            std::vector<GameObject*> rs = s.roots;
            for (GameObject* r : rs) destroy(*r);
        }
        s.flushRemovals();
    }
    s.flushRemovals();
    // The map frees objects in its own order, and ~GameObject reaches for its parent and children.
    // Cutting every link first keeps it from touching one that is already freed.
    for (auto& [ptr, obj] : s.objects) {
        obj->parent_ = nullptr;
        obj->children_.clear();
    }
    s.roots.clear();
    s.objects.clear();
    for (auto& r : s.runs) s.releaseRun(*r);
    s.runs.clear();
    s.tweens.clear();
    s.tweenById.clear();
}

// The world owns each object through its map, and the tree holds only plain pointers. A parent
// from another world is refused with a warning, and the object becomes a root.
GameObject& World::createObject(std::string name, GameObject* parent) {
    State& s = *state_;
    if (parent && &parent->world() != this) {
        log().warn("createObject: parent of '" + name + "' belongs to another world");
        parent = nullptr;
    }
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* g = owned.get();
    s.objects.emplace(g, std::move(owned));
    g->parent_ = parent;
    (parent ? parent->children_ : s.roots).push_back(g);
    if (parent && parent->destroyed_) {
        // Made under an object that is going away: it goes with it, never shown.
        g->destroyed_ = true;
        // destroy() will not queue it, since it returns early for objects already marked. Such an
        // object is not counted as live either, which keeps the count in step with destroy().
        s.pendingRemoval.push_back(g);
    } else {
        ++s.liveObjects;
    }
    return *g;
}

namespace {
// Ends the build even when the template's code throws.
struct BuildScope {
    World& w;
    explicit BuildScope(World& world) : w(world) { w.beginBuild(); }
    ~BuildScope() { w.endBuild(); }
};
}  // namespace

// onCreate and onShow wait until the outermost build ends, so components first run with the
// template's whole subtree in place.
GameObject& World::instantiate(const Template& tmpl, GameObject* parent) {
    BuildScope build(*this);
    GameObject& root = createObject(tmpl.name, parent);
    if (tmpl.build)
        state_->call("template build", [&] { tmpl.build(root); });
    else
        log().warn("instantiate: template '" + tmpl.name + "' has no build function");
    return root;
}

GameObject& World::instantiate(const Template& tmpl, Vec3 position, const Quat& rotation,
                               GameObject* parent) {
    // This outer scope keeps the inner instantiate from ending the build, so onCreate and onShow
    // already see the requested position and rotation.
    BuildScope build(*this);
    GameObject& root = instantiate(tmpl, parent);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    return root;
}

// Ends the object's life but not its memory: the subtree is marked, hidden and queued here, and
// flushRemovals() calls onDestroy and frees it later. Destroying an object twice, or one from
// another world, does nothing.
void World::destroy(GameObject& object) {
    State& s = *state_;
    if (&object.world() != this || object.destroyed_) return;
    {
        DispatchHold hold(s);
        std::vector<GameObject*> subtree;
        collectSubtree(object, subtree);
        // Only the top object leaves its parent's list. Links inside the subtree stay until the
        // flush, so callbacks can still walk it.
        auto& from = object.parent_ ? object.parent_->children_ : s.roots;
        std::erase(from, &object);
        // The whole subtree is marked before the first callback, so an onHide finds no part of it
        // that still counts as alive.
        for (GameObject* g : subtree) {
            g->destroyed_ = true;
            --s.liveObjects;
            s.pendingRemoval.push_back(g);
            // Refs go empty now, before any onHide or onDestroy could reach through them.
            if (g->anchor_) g->anchor_->alive = false;
            for (auto& c : g->components_)
                if (c->anchor_) c->anchor_->alive = false;
        }
        // The whole subtree stops being shown first, then its sequences and tweens end.
        for (GameObject* g : subtree) s.refreshObject(*g);
        for (GameObject* g : subtree)
            for (std::size_t i = 0; i < g->components_.size(); ++i)
                s.stopRunsOf(*g->components_[i], {}, true);
        s.killTweensOfDestroyed();
    }
}

// Depth first over shown objects only, roots in their order; the first match wins. findAny()
// searches the hidden ones too.
GameObject* World::find(std::string_view name) const {
    struct Walk {
        static GameObject* in(GameObject* o, std::string_view n) {
            if (!o->shown()) return nullptr;  // nothing below a hidden object is shown
            if (o->name() == n) return o;
            for (GameObject* c : o->children())
                if (GameObject* g = in(c, n)) return g;
            return nullptr;
        }
    };
    for (GameObject* r : state_->roots)
        if (GameObject* g = Walk::in(r, name)) return g;
    return nullptr;
}

GameObject* World::findAny(std::string_view name) const {
    for (GameObject* r : state_->roots) {
        if (r->name() == name) return r;
        if (GameObject* g = r->findInTree(name)) return g;
    }
    return nullptr;
}

// Returns a copy, so the caller may create or destroy roots while going through it.
std::vector<GameObject*> World::roots() const {
    return state_->roots;
}

std::size_t World::objectCount() const {
    return state_->liveObjects;
}

void World::beginBuild() {
    ++state_->buildDepth;
}

void World::endBuild() {
    State& s = *state_;
    if (s.buildDepth <= 0) {
        log().warn("endBuild without beginBuild");
        return;
    }
    if (--s.buildDepth == 0 && s.buildPending) {
        // Cleared before the refresh because callbacks may run builds of their own, which set it
        // again. The refresh covers the whole world, and components already in the right state are
        // left alone.
        s.buildPending = false;
        s.refreshAll();
    }
}

// An existing name is replaced, and an empty builder removes the scene.
void World::registerScene(std::string name, SceneBuilder builder) {
    if (!builder) {
        state_->scenes.erase(name);
        return;
    }
    state_->scenes[std::move(name)] = std::move(builder);
}

bool World::loadScene(std::string_view name) {
    State& s = *state_;
    if (s.scenes.find(name) == s.scenes.end()) {
        log().warn("loadScene: no scene named '" + std::string(name) + "'");
        return false;
    }
    // During a frame the load waits for the frame's end, and a later request in the same frame
    // replaces this one. True then means only that the scene exists; a failed build is just
    // logged.
    if (inFrame_) {
        s.pendingLoad = std::string(name);
        return true;
    }
    return s.loadNow(name);
}

bool World::State::loadNow(std::string_view name) {
    State& s = *this;
    World& w = world;
    auto it = s.scenes.find(name);
    if (it == s.scenes.end()) return false;
    SceneBuilder builder = it->second;  // a copy: the builder may register scenes
    {
        DispatchHold hold(s);
        std::vector<GameObject*> rs = s.roots;
        for (GameObject* r : rs)
            if (!r->keepAcrossLoads()) w.destroy(*r);
    }
    // The old scene is gone (onDestroy included) before the new one is built, in a frame too.
    if (dispatchDepth == 0) flushRemovals();
    // Set before the builder runs, so its code already sees the new scene's name.
    w.sceneName_ = std::string(name);
    bool ok = true;
    {
        // The build scope is declared after the hold and so ends first: onCreate and onShow run
        // while the hold still delays removals. After a failed build, the objects made so far stay
        // in the world.
        DispatchHold hold(s);
        BuildScope build(w);
        try {
            builder(w);
        } catch (const std::exception& e) {
            w.log().error("scene '" + w.sceneName_ + "' failed to build: " + e.what());
            ok = false;
        } catch (...) {
            w.log().error("scene '" + w.sceneName_ + "' failed to build");
            ok = false;
        }
    }
    return ok;
}

void World::setTimeScale(float scale) {
    // Clamp would let NaN through, and the clock sums would then be computed from it. Negative
    // scales become 0 and infinity becomes 100.
    if (std::isnan(scale)) return;
    timeScale_ = std::clamp(scale, 0.0f, 100.0f);
}

void World::frame(double dtSeconds) {
    State& s = *state_;
    if (inFrame_) {
        log().error("frame() called from inside a frame; ignored");
        return;
    }
    // While this is set, destroyed objects are not freed and loadScene() only notes its request;
    // both are dealt with after the frame's work.
    inFrame_ = true;
    ++frameCount_;
    std::int64_t dt = 0;
    // Zero, negative, NaN and infinite steps all count as no time. The cut at 10 seconds comes
    // before the rounding, so a huge value cannot overflow it; 0.016 seconds gives 16000 before
    // the frame limit applies.
    if (dtSeconds > 0 && std::isfinite(dtSeconds))
        dt = std::min<std::int64_t>(std::llround(std::min(dtSeconds, 10.0) * 1e6), kMaxFrameMicros);
    unscaledMicros_ += dt;
    // The unscaled clock above moves even when game time stands still. With 16000 microseconds and
    // a scale of 0.5, game time moves by 8000.
    deltaMicros_ =
        timeStopped() ? 0 : std::llround(static_cast<double>(dt) * static_cast<double>(timeScale_));
    timeMicros_ += deltaMicros_;

    // What was posted before this frame began; posts made during it wait for the next.
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(s.postedMutex);
        // Swapped out so the calls run without the lock; a posted call may then call post() itself
        // without deadlock.
        posted.swap(s.posted);
    }
    {
        DispatchHold hold(s);
        s.runPendingStarts();

        s.call("web poll", [&] { services_.web->poll(); });
        for (auto& call : posted) s.call("posted call", call);
        posted.clear();

        // Keys queued before this frame, then taps; ones queued by handlers wait for the next.
        std::size_t keys = s.input.keys_.size();
        // The queue is also checked for being empty, since a handler may have cleared it. Each key
        // is taken out before its handler runs.
        for (std::size_t i = 0; i < keys && !s.input.keys_.empty(); ++i) {
            Key k = s.input.keys_.front();
            s.input.keys_.pop_front();
            s.call("key", [&] { ui::pressKey(*this, k); });
        }
        // A finger or the mouse puts the focus ring away and gives the arrows back to the block.
        if (!s.input.taps_.empty()) s.input.focus_ = {};
        std::size_t taps = s.input.taps_.size();
        for (std::size_t i = 0; i < taps && !s.input.taps_.empty(); ++i) {
            Vec2 p = s.input.taps_.front();
            s.input.taps_.pop_front();
            s.call("tap", [&] {
                // Tested afresh for each tap, so a second tap in the same frame meets the screen
                // as the first one's click left it.
                ui::HitResult hit = ui::hitTest(*this, p);
                if (hit.button) hit.button->onClick.invoke();
            });
        }

        // A swipe made while game time stands still is dropped: played later it would move
        // the block behind a closed ad or a paused panel's back.
        if (timeStopped() || timeScale_ <= 0.0f) s.input.swipes_.clear();

        // Time left over carries to the next frame. If a step were 20000 and each frame 16000, the
        // first frame would run no step, and the second would reach 32000, run one and keep 12000.
        s.physicsAccumulator += deltaMicros_;
        int steps = 0;
        while (s.physicsAccumulator >= kPhysicsStepMicros && steps < kMaxPhysicsStepsPerFrame) {
            s.physicsAccumulator -= kPhysicsStepMicros;
            ++steps;
            // One swipe per step: it is reported for exactly this step.
            while (s.gestures.current_ == SwipeDirection::None && !s.input.swipes_.empty()) {
                s.gestures.current_ = s.input.swipes_.front();
                s.input.swipes_.pop_front();
            }
            // Components added during the step wait for the next one. Those removed leave a null,
            // and those whose onStart is still to come are skipped.
            std::size_t n = s.components.size();
            for (std::size_t i = 0; i < n; ++i) {
                Component* c = s.components[i];
                if (!c || !c->shownState_ || !c->started_) continue;
                s.call("onPhysicsStep", [&] { c->onPhysicsStep(); });
            }
            s.call("trigger contacts", [&] { s.physics->updateContacts(); });
            // Cleared after each step, so the next one starts without a swipe and onFrame does not
            // see it.
            s.gestures.current_ = SwipeDirection::None;
        }
        // Reached only when the step limit stopped the loop: the whole steps still owed are
        // dropped and just the remainder is kept, so a slow frame does not burden the ones after
        // it. With a step of 20000, 70000 becomes 10000.
        if (s.physicsAccumulator >= kPhysicsStepMicros) s.physicsAccumulator %= kPhysicsStepMicros;

        std::size_t n = s.components.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = s.components[i];
            if (!c || !c->shownState_ || !c->started_) continue;
            s.call("onFrame", [&] { c->onFrame(); });
        }

        s.stepSequences();
        s.stepTweens();
    }

    // The hold above did not flush when it ended, because the frame is still marked as running.
    s.flushRemovals();
    if (s.pendingLoad) {
        std::string name = std::move(*s.pendingLoad);
        // Emptied before the load, so a loadScene() call made by the builder is kept as a new
        // request for the end of the next frame.
        s.pendingLoad.reset();
        s.loadNow(name);
        s.flushRemovals();
    }
    s.compactComponents();
    s.compactRuns();
    s.compactTweens();
    inFrame_ = false;
}

// Idle means that only the passing of time can bring more work: timed waits, delayed calls and
// tweens still in their delay do not count against it. Frame and condition waits do, as they need
// a frame to move on.
bool World::isIdle() const {
    const State& s = *state_;
    if (!s.input.empty() || !s.pendingStarts.empty() || !s.pendingRemoval.empty() || s.pendingLoad)
        return false;
    if (postedCount() > 0) return false;
    for (const auto& r : s.runs) {
        if (r->dead || r->finished || r->stopped) continue;
        if (r->wait != detail::SequenceRun::Wait::Micros) return false;
    }
    for (const auto& t : s.tweens) {
        if (t->dead) continue;
        if (t->kind == TweenRecord::Kind::DelayedCall) continue;  // a timer, on either clock
        if (t->unscaled) return false;
        // A tween started at 1000 with a delay of 500 leaves the world idle at 1400 but not at
        // 1500.
        if (timeMicros_ >= t->startMicros + t->delayMicros) return false;  // animating now
    }
    return true;
}

// The answer is on the game clock, with -1 for nothing to wait for. Work that needs frames right
// away counts as due now, while real-time timers are left to nextRealtimeWakeMicros().
std::int64_t World::nextWakeMicros() const {
    const State& s = *state_;
    std::int64_t best = -1;
    auto consider = [&](std::int64_t at) {
        if (best < 0 || at < best) best = at;
    };
    for (const auto& r : s.runs) {
        if (r->dead || r->finished || r->stopped) continue;
        if (r->wait == detail::SequenceRun::Wait::Micros) {
            if (!r->realtime) consider(r->wakeAt);
        } else {
            consider(timeMicros_);
        }
    }
    for (const auto& t : s.tweens) {
        if (t->dead) continue;
        if (t->unscaled) {
            if (t->kind == TweenRecord::Kind::DelayedCall) continue;  // a real-time timer
            consider(timeMicros_);
            continue;
        }
        // With a begin of 1500, a tween gives 1500 when asked at 1200, and 1800 when asked at
        // 1800, since it then needs every frame.
        std::int64_t begin = t->startMicros + t->delayMicros;
        if (t->kind == TweenRecord::Kind::DelayedCall)
            consider(begin + t->durationMicros);
        else
            consider(std::max(begin, timeMicros_));
    }
    return best;
}

// The answer is on the unscaled clock, so it must be compared with that one and not with game
// time; -1 means there is no such timer.
std::int64_t World::nextRealtimeWakeMicros() const {
    const State& s = *state_;
    std::int64_t best = -1;
    auto consider = [&](std::int64_t at) {
        if (best < 0 || at < best) best = at;
    };
    for (const auto& r : s.runs)
        if (!r->dead && !r->finished && !r->stopped && r->realtime &&
            r->wait == detail::SequenceRun::Wait::Micros)
            consider(r->wakeAt);
    for (const auto& t : s.tweens)
        if (!t->dead && t->unscaled && t->kind == TweenRecord::Kind::DelayedCall)
            consider(t->startMicros + t->delayMicros + t->durationMicros);
    return best;
}

// What the desktop loop asks before it sleeps with web requests in flight: nothing on screen
// changes until a transfer ends, so waiting on the network is no reason to draw. isIdle()
// counts such waits as work.
bool World::idleButForConditionWaits() const {
    const State& s = *state_;
    if (!s.pendingStarts.empty() || !s.pendingRemoval.empty() || s.pendingLoad) return false;
    bool conditions = false;
    for (const auto& r : s.runs) {
        if (r->dead || r->finished || r->stopped) continue;
        if (r->wait == detail::SequenceRun::Wait::Until) {
            // A condition met already is due at the next frame: no waiting for it.
            try {
                // This calls the conditions outside stepSequences(), so they run more often than
                // once a frame and should have no side effects that count on that.
                if (!r->cond || r->cond()) return false;
            } catch (...) {
                return false;  // the frame reports it
            }
            conditions = true;
        } else if (r->wait != detail::SequenceRun::Wait::Micros) {
            return false;
        }
    }
    // With no condition wait at all the answer is false, even when the world is idle; isIdle()
    // covers that case.
    if (!conditions) return false;
    for (const auto& t : s.tweens) {
        if (t->dead || t->kind == TweenRecord::Kind::DelayedCall) continue;
        if (t->unscaled || timeMicros_ >= t->startMicros + t->delayMicros) return false;
    }
    return true;
}

// Takes in timed waits and tweens on either clock, and a tween already under way gives its begin,
// which may lie in the past. Frame and condition waits are left out.
std::int64_t World::earliestTimerMicros() const {
    const State& s = *state_;
    std::int64_t best = -1;
    auto consider = [&](std::int64_t at) {
        if (best < 0 || at < best) best = at;
    };
    for (const auto& r : s.runs)
        if (!r->dead && !r->finished && !r->stopped && r->wait == detail::SequenceRun::Wait::Micros)
            consider(r->wakeAt);
    for (const auto& t : s.tweens) {
        if (t->dead) continue;
        std::int64_t begin = t->startMicros + t->delayMicros;
        consider(t->kind == TweenRecord::Kind::DelayedCall ? begin + t->durationMicros : begin);
    }
    return best;
}

// There is one listener: a new one replaces the last, and an empty one turns the reports off. It
// is told before the sequence's first step runs.
void World::onSequenceStarted(std::function<void(Component&, const std::string&)> listener) {
    state_->sequenceStarted = std::move(listener);
}

// The lock lets other threads post while a frame runs. The call itself runs inside a later
// frame(), before that frame's keys and taps.
void World::post(std::function<void()> call) {
    if (!call) return;
    std::lock_guard<std::mutex> lock(state_->postedMutex);
    state_->posted.push_back(std::move(call));
}

std::size_t World::postedCount() const {
    std::lock_guard<std::mutex> lock(state_->postedMutex);
    return state_->posted.size();
}

void World::setPaused(bool paused) {
    paused_ = paused;
}

// The constructor attaches the kits and the destructor detaches them in this same order.
std::vector<WorldKit*> World::kits() const {
    return {
        services_.ads,    services_.analytics,    services_.cloudMessaging, services_.appAnalytics,
        services_.social, services_.gameServices, services_.remoteSettings, services_.review};
}

// Created at the very end of the constructor, so a kit's attach() runs before there is any physics
// to use.
Physics& World::physics() {
    return *state_->physics;
}
Input& World::input() {
    return state_->input;
}
Gestures& World::gestures() {
    return state_->gestures;
}
Random& World::random() {
    return state_->random;
}
// The constructor put a default in place of each null service, so the accessors from here on
// dereference without a check.
Store& World::store() {
    return *services_.store;
}
Files& World::files() {
    return *services_.files;
}
Web& World::web() {
    return *services_.web;
}
Device& World::device() {
    return *services_.device;
}
Log& World::log() {
    return *services_.log;
}
Settings& World::settings() {
    return *services_.settings;
}
Audio& World::audio() {
    return *services_.audio;
}
Haptics& World::haptics() {
    return *services_.haptics;
}
AdsKit& World::ads() {
    return *services_.ads;
}
GameAnalytics& World::analytics() {
    return *services_.analytics;
}
CloudMessaging& World::cloudMessaging() {
    return *services_.cloudMessaging;
}
AppAnalytics& World::appAnalytics() {
    return *services_.appAnalytics;
}
Social& World::social() {
    return *services_.social;
}
GameServices& World::gameServices() {
    return *services_.gameServices;
}
RemoteSettings& World::remoteSettings() {
    return *services_.remoteSettings;
}
Review& World::review() {
    return *services_.review;
}

ShareSheet& World::share() {
    return *services_.share;
}

}  // namespace tb
