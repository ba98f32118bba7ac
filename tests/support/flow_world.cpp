// The game-flow fixture: the main scene on a seeded store, taps by name, solved boards.
#include "tests/support/flow_world.h"

#include <memory>
#include "content/MainScene.h"
#include "flow/shared/MyData.h"

#include "kits/sqlite_store.h"
#include "services/Ads.h"
#include "tools/level_text.h"
#include "tools/solver.h"

using namespace tb;

namespace flowtest {

namespace {
// Depth-first search that drops a whole branch at the first object not shown, so a match under a
// hidden parent is never returned. An object is tested before its children, so where names repeat
// the outermost shown one wins, then the earliest in child order.
GameObject* findShown(GameObject& o, const std::string& name) {
    if (!o.shownInTree()) return nullptr;
    if (o.name() == name) return &o;
    for (GameObject* c : o.children())
        if (GameObject* hit = findShown(*c, name)) return hit;
    return nullptr;
}
}  // namespace

FlowWorld::FlowWorld(StoreSeed seed, std::uint64_t randomSeed) {
    HeadlessWorld::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.seed = randomSeed;
    // The seed is the store's first state: a reopen finds what the run before it left.
    auto seeded = std::make_shared<bool>(false);
    // The flag sits behind a shared pointer because the hook is stored and may be copied: every
    // copy then sees the same value, and this non-mutable lambda can still change it.
    o.beforeScene = [seed, seeded](HeadlessWorld& h) {
        if (*seeded) return;
        *seeded = true;
        for (const auto& [k, v] : seed.ints) h.store().setInt(k, v);
        for (const auto& [k, v] : seed.texts) h.store().setString(k, v);
    };
    // Runs last, so the caller can override anything set above. Replacing beforeScene here would
    // also drop the store seeding.
    if (seed.options) seed.options(o);
    hw_ = std::make_unique<HeadlessWorld>(std::move(o));
    hw_->setSwipeReady(
        [] { return PlayerControl::instance && !PlayerControl::instance->isTurning; });
    hw_->stepFrames(1);
    ads_ = Ads::instance;
    // Passes are counted rather than flagged, so playToPass can tell a new pass from an earlier
    // one. block() dereferences PlayerControl::instance unchecked, so the block must exist once
    // the frame above has run.
    block().PassLevelEvent.add([this] { ++passes_; }, this);
}

// Drops the world while passes_ still exists, since the handler added in the constructor writes to
// it through this.
FlowWorld::~FlowWorld() {
    hw_.reset();
}

int FlowWorld::storedInt(const std::string& key, int fallback) {
    return hw_->store().getInt(key, fallback);
}

std::string FlowWorld::storedText(const std::string& key) {
    return hw_->store().getString(key, "");
}

GameObject* FlowWorld::shown(const std::string& name) {
    for (GameObject* root : world().roots())
        if (GameObject* hit = findShown(*root, name)) return hit;
    return nullptr;
}

// An empty result can mean no shown object, an object without a Text, or a label that is blank.
std::string FlowWorld::shownText(const std::string& name) {
    GameObject* o = shown(name);
    Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

std::string FlowWorld::labelText(const std::string& name) {
    GameObject* o = named(name);
    Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

bool FlowWorld::tap(const std::string& name) {
    GameObject* o = shown(name);
    if (!o || !o->getComponent<Button>()) return false;
    return hw_->tapButton(*o);
}

std::string FlowWorld::solution() {
    Game& g = game();
    // The level count is 1-based: 1 reads Levels[0]. A value outside 1 to size gives an empty
    // string, which playToPass answers with false.
    const int line = g.CurrentloadLevelCount;
    if (line < 1 || line > static_cast<int>(g.Levels.size())) return {};
    levels::BoardResult board = levels::readLevelLine(g.Levels[line - 1]);
    if (!board) return {};
    return levels::solve(*board.board).moves;
}

// Breadth-first search over block states, so the first path found with the wanted ending is also a
// shortest one. Here 'R' asks for a refused move and has nothing to do with a swipe to the right.
std::string FlowWorld::movesEndingIn(char outcome) {
    Game& g = game();
    const int line = g.CurrentloadLevelCount;
    if (line < 1 || line > static_cast<int>(g.Levels.size())) return {};
    levels::BoardResult board = levels::readLevelLine(g.Levels[line - 1]);
    if (!board) return {};
    const levels::Outcome want = outcome == 'R'   ? levels::Outcome::Refused
                                 : outcome == 'F' ? levels::Outcome::Fell
                                                  : levels::Outcome::Rolled;
    struct Node {
        levels::BlockState state;
        std::string path;
    };
    std::vector<Node> frontier{{levels::startState(*board.board), ""}};
    std::vector<levels::BlockState> seen{frontier[0].state};
    // The vector doubles as the queue: i walks it while new nodes are appended and none are
    // removed. At most 2000 states are expanded before the search gives up with an empty string.
    for (std::size_t i = 0; i < frontier.size() && i < 2000; ++i) {
        // A copy, because the push_back below can reallocate frontier and leave a reference
        // dangling.
        const Node node = frontier[i];
        for (levels::Move m : levels::kMoves) {
            levels::Step step = levels::applyMove(*board.board, node.state, m);
            std::string path = node.path + levels::letterOf(m);
            // Tested before the filter below, since a refusal or a fall ends a path and is never
            // queued.
            if (step.outcome == want) return path;
            if (step.outcome != levels::Outcome::Rolled) continue;
            bool known = false;
            for (const auto& s : seen) known = known || s == step.state;
            if (known) continue;
            seen.push_back(step.state);
            frontier.push_back({step.state, path});
        }
    }
    return {};
}

bool FlowWorld::playToPass(const std::string& moves) {
    if (moves.empty()) return false;
    // Read before the swipes, so a pass raised while they are still being played counts too.
    const int before = passes_;
    if (!hw_->swipe(moves)) return false;
    return hw_->runUntil([&] { return passes_ > before; }, 400);
}

void FlowWorld::earnReward(int placement) {
    if (!Ads::instance) return;
    // Set before the event is raised, so a listener that reads currentAdPlacement finds this
    // placement. The int is cast without a range check.
    Ads::instance->currentAdPlacement = static_cast<AdPlacement>(placement);
    Ads::instance->OnUserEarnedRewardEvent.invoke();
}

}  // namespace flowtest
