// The headless run: builds the real main scene on the host's services, feeds the moves as
// swipes whenever the block takes input, and traces what the game does frame by frame.
#include "app/tipbox/headless_run.h"

#include <cstddef>
#include <ostream>
#include <string>

#include "app/tipbox/host.h"
#include "app/tipbox/trace.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "engine/defaults.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "kits/clipboard_share.h"
#include "kits/sqlite_store.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace tb {

namespace {

using State = PlayerControl::PlayerState;
using Json = Tracer::Json;

constexpr double kFrameSeconds = 1.0 / 60.0;
// Frames the block may refuse input (a tip or panel waiting for a tap) before the run gives up.
constexpr int kStallFrames = 600;
// Frames allowed without --frames: a minute of slack plus two seconds per move.
constexpr long long kBaseFrameCap = 3600;
constexpr long long kFramesPerMove = 120;

const char* const kDirectionNames[4] = {"right", "left", "up", "down"};
const char* const kRollNames[4] = {"TurningRight", "TurningLeft", "TurningUp", "TurningDown"};
const char* const kWobbleNames[4] = {"CanNotTurnRight", "CanNotTurnLeft", "CanNotTurnUp",
                                     "CanNotTurnDown"};

const char* stateName(State s) {
    switch (s) {
        case State::NotSure:
            return "NotSure";
        case State::Stand:
            return "Stand";
        case State::LieLeftRight:
            return "LieLeftRight";
        case State::LieUpDown:
            return "LieUpDown";
    }
    return "NotSure";
}

Json centreOf(const PlayerControl& pc) {
    Vec3 p = pc.transform().position();
    return Json{{"x", traceNumber(p.x)}, {"y", traceNumber(p.y)}, {"z", traceNumber(p.z)}};
}

// Turns the block's fields and running sequences into start and finish events.
class BlockWatch {
  public:
    BlockWatch(PlayerControl& pc, Tracer& tracer) : pc_(pc), tracer_(tracer) {}

    // After each frame.
    void observe() {
        track(kRollNames, rolling_, rollFrom_, "roll_start", "roll_finish", true);
        track(kWobbleNames, wobbling_, wobbleFrom_, "wobble_start", "wobble_finish", false);
        if (!falling_ && pc_.isPlayerDie) tracer_.emit("fall", {{"centre", centreOf(pc_)}});
        if (falling_ && !pc_.isPlayerDie) tracer_.emit("restart", {{"level", level()}});
        falling_ = pc_.isPlayerDie;
    }

    // A roll, wobble, pass or fall is under way (sequences or tweens on the block).
    bool busy() const {
        if (pc_.isTurning || pc_.isPlayerDie || pc_.isSequenceRunning("MovingUp")) return true;
        for (int d = 0; d < 4; ++d)
            if (pc_.isSequenceRunning(kRollNames[d]) || pc_.isSequenceRunning(kWobbleNames[d]))
                return true;
        return tween::countOf(pc_.gameObject()) > 0;
    }

    int level() const { return pc_.game ? pc_.game->CurrentLevelNumber() : 0; }

  private:
    void track(const char* const names[4], int& running, State& from, const char* startEvent,
               const char* finishEvent, bool roll) {
        if (running >= 0 && !pc_.isSequenceRunning(names[running])) {
            Json fields{{"direction", kDirectionNames[running]},
                        {"from", stateName(from)},
                        {"to", stateName(pc_.currentPlayState)},
                        {"centre", centreOf(pc_)}};
            if (roll) fields["landed"] = !pc_.isPlayerDie;  // false: it went over the edge
            tracer_.emit(finishEvent, fields);
            running = -1;
        }
        if (running >= 0) return;
        for (int d = 0; d < 4; ++d) {
            if (!pc_.isSequenceRunning(names[d])) continue;
            running = d;
            from = pc_.currentPlayState;
            tracer_.emit(startEvent,
                         {{"direction", kDirectionNames[d]}, {"from", stateName(from)}});
            return;
        }
    }

    PlayerControl& pc_;
    Tracer& tracer_;
    int rolling_ = -1, wobbling_ = -1;
    State rollFrom_ = State::Stand, wobbleFrom_ = State::Stand;
    bool falling_ = false;
};

}  // namespace

int runHeadless(Host& host, const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    Tracer tracer(out, options.trace);
    TracingStore store(host.store(), tracer);
    World* current = nullptr;
    SilentAudio silent([&current] { return current ? current->unscaledTimeMicros() : 0; });
    TracingAudio audio(silent, tracer);
    TracingHaptics haptics(tracer);
    Services services = host.services();
    services.store = &store;
    services.audio = &audio;
    services.haptics = &haptics;
    // No clipboard without a window: the shared line goes to the trace.
    ClipboardShareSheet share([&tracer](const std::string& line) {
        tracer.emit("clipboard", {{"text", line}});
        return true;
    });
    services.share = &share;

    // Before the scene, so the controller's creation reads it; not a game event, not traced.
    const bool gold = options.scene == kGoldSceneName;
    if (options.level)
        host.store().setInt(gold ? GameControl::kLevelKey : "UIShowLevelCount", *options.level);

    World world(services, options.seed);
    current = &world;
    tracer.attach(world);

    // One build around the scene's, so the pass listener is in place before the controller's
    // own: the trace shows the pass before what the controller does about it.
    world.beginBuild();
    registerScenes(world);
    const bool built = world.loadScene(options.scene);
    PlayerControl* pc = nullptr;
    if (GameObject* block = world.findAny("Player")) pc = block->getComponent<PlayerControl>();
    if (pc)
        pc->PassLevelEvent.add([&tracer, pc] {
            tracer.emit("pass", {{"level", pc->game ? pc->game->CurrentLevelNumber() : 0}});
        });
    world.endBuild();
    if (!built || !pc) {
        err << "tipbox: the scene " << options.scene << " did not build a block\n";
        return 1;
    }
    BlockWatch watch(*pc, tracer);

    // Every level load restarts the background music: that play marks the load.
    bool loadPending = false;
    audio.onPlay = [&loadPending](AudioSource& source) {
        if (Game::instance && &source == Game::instance->BGAudioSource) loadPending = true;
    };
    // The gold controller has no music: its board builds mark the loads.
    Subscription goldLoads;
    if (GameControl::instance)
        goldLoads = GameControl::instance->ResetColorEvent.subscribe(
            [&loadPending] { loadPending = true; });

    const std::vector<SwipeDirection>& moves = options.moves;
    const bool fixedFrames = options.frames.has_value();
    const long long cap =
        fixedFrames ? *options.frames
                    : kBaseFrameCap + kFramesPerMove * static_cast<long long>(moves.size());
    std::size_t next = 0;
    long long ran = 0;
    int stalled = 0;
    int result = 0;
    while (ran < cap) {
        if (!fixedFrames && ran > 0 && next == moves.size() && world.input().empty() &&
            !watch.busy())
            break;  // every move played and the block at rest
        // The first frame loads the level; moves wait for it.
        if (ran > 0 && next < moves.size() && world.input().empty()) {
            if (!pc->isTurning && MyData::CanTouch) {
                world.input().swipe(moves[next++]);
                stalled = 0;
            } else if (!watch.busy() && ++stalled > kStallFrames && !fixedFrames) {
                err << "tipbox: the block stopped taking input with " << moves.size() - next
                    << " of " << moves.size() << " moves left\n";
                result = 1;
                break;
            }
        }
        world.frame(kFrameSeconds);
        ++ran;
        watch.observe();
        if (loadPending) {
            loadPending = false;
            Game* game = Game::instance;
            if (GameControl* control = GameControl::instance)
                tracer.emit("level_loaded", {{"level", control->UIShowLevelCount},
                                             {"line", MyData::CurrentLevelCount}});
            else
                tracer.emit("level_loaded", {{"level", game ? game->UIShowLevelCount : 0},
                                             {"line", game ? game->CurrentloadLevelCount : 0}});
        }
    }
    if (!fixedFrames && ran >= cap && result == 0) {
        err << "tipbox: stopped after " << cap << " frames: the block did not come to rest\n";
        result = 1;
    }
    if (fixedFrames && next < moves.size())
        err << "tipbox: " << moves.size() - next << " of " << moves.size()
            << " moves were not swiped in " << *options.frames << " frames\n";

    if (!options.trace) {
        Vec3 p = pc->transform().position();
        out << "tipbox: " << ran << " frames, " << next << " of " << moves.size()
            << " moves swiped, block " << stateName(pc->currentPlayState) << " at (" << p.x << ", "
            << p.y << ", " << p.z << "), level " << (pc->game ? pc->game->CurrentLevelNumber() : 0)
            << "\n";
    }
    return result;
}

}  // namespace tb
