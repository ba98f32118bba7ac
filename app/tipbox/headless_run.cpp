// The headless run: builds the real main scene (or the editor's) on the host's services, plays
// the script (swipes whenever the block takes input, taps, waits), and traces what the game
// does frame by frame.
#include "app/tipbox/headless_run.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/tipbox/host.h"
#include "app/tipbox/script.h"
#include "app/tipbox/trace.h"
#include "content/EditorScene.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "content/aids/DailyCard.h"
#include "content/aids/HintButton.h"
#include "content/aids/UndoRestart.h"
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
constexpr long long kBaseFrameCap = 3600;
constexpr long long kFramesPerMove = 120;

const char* const kDirectionNames[4] = {"right", "left", "up", "down"};
const auto& kRollNames = PlayerControl::kRollSequences;
const auto& kWobbleNames = PlayerControl::kWobbleSequences;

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
        // A fall undone ends without a restart: the undo's own line says what happened.
        if (falling_ && !pc_.isPlayerDie && !fallUndone_)
            tracer_.emit("restart", {{"level", level()}});
        if (!pc_.isPlayerDie) fallUndone_ = false;
        falling_ = pc_.isPlayerDie;
    }

    // An undo tapped: while the block drops, it takes the fall back instead of the restart.
    void noteUndo() {
        if (pc_.isPlayerDie) fallUndone_ = true;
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
    bool fallUndone_ = false;
};

// The game flow's sequences by name, as they start (the block's rolls have events of their own).
void traceSequences(World& world, Tracer& tracer) {
    if (!tracer.enabled()) return;
    world.onSequenceStarted([&tracer](Component& owner, const std::string& name) {
        if (dynamic_cast<Game*>(&owner)) tracer.emit("sequence", {{"name", name}});
    });
}

// Frames a script may take without --frames: a minute of slack, two seconds a move, its waits,
// and each tap's grace for its button to appear.
long long frameCapOf(const std::vector<ScriptStep>& script) {
    long long cap = kBaseFrameCap;
    for (const ScriptStep& step : script) {
        switch (step.kind) {
            case ScriptStep::Kind::Moves:
                cap += kFramesPerMove * static_cast<long long>(step.moves.size());
                break;
            case ScriptStep::Kind::Wait:
                cap += step.waitMicros / 16666 + 1;
                break;
            case ScriptStep::Kind::Tap:
            case ScriptStep::Kind::Tile:
            case ScriptStep::Kind::Daily:
                cap += static_cast<long long>(ScriptRunner::kTapGraceSeconds * 60) + 2;
                break;
            case ScriptStep::Kind::Key:
            case ScriptStep::Kind::Play:
                cap += 2;
                break;
        }
    }
    return cap;
}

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
    // Nobody can close a review card here: the request fails, as without a review service.
    services.review = nullptr;

    // Before the scene, so the controller's creation reads it; not a game event, not traced.
    // The editor opens its level without touching the player's progress; the gold mode keeps
    // its level under a key of its own.
    if (options.level && !options.editor)
        host.store().setInt(
            options.scene == kGoldSceneName ? GameControl::kLevelKey : "UIShowLevelCount",
            *options.level);

    World world(services, options.seed);
    current = &world;
    tracer.attach(world);
    traceSequences(world, tracer);

    // One build around the scene's, so the pass listener is in place before the controller's
    // own: the trace shows the pass before what the controller does about it.
    world.beginBuild();
    registerScenes(world);
    EditorSceneOptions editorOptions;
    editorOptions.level = options.level.value_or(1);
    editorOptions.levelFile = options.levelFile;
    registerEditorScene(world, editorOptions);
    const bool built = world.loadScene(options.editor ? kEditorSceneName : options.scene);
    // The block of the scene on screen; a script that switches scenes (the gold mode's way in
    // and back) gets the new scene's block, its pass and its loads watched in turn.
    PlayerControl* pc = nullptr;
    std::optional<BlockWatch> watch;
    Subscription goldLoads, hintShown, aidUsed, dailyReady, dailyPlayed, dailyPassed;
    bool loadPending = false;
    auto watchScene = [&] {
        pc = nullptr;
        watch.reset();
        if (GameObject* block = world.findAny("Player")) pc = block->getComponent<PlayerControl>();
        if (pc) {
            pc->PassLevelEvent.add([&tracer, pc] {
                tracer.emit("pass", {{"level", pc->game ? pc->game->CurrentLevelNumber() : 0}});
            });
            watch.emplace(*pc, tracer);
        }
        hintShown = Subscription();
        if (GameObject* root = world.findAny("HintRoot"))
            if (auto* hint = root->getComponent<content::HintButton>())
                hintShown = hint->HintShownEvent.subscribe([&tracer](char move) {
                    tracer.emit("hint", {{"move", std::string(1, move)}});
                });
        aidUsed = Subscription();
        if (GameObject* root = world.findAny("UndoRestartRoot"))
            if (auto* aids = root->getComponent<content::UndoRestart>())
                aidUsed = aids->UsedEvent.subscribe([&tracer, &pc, &watch](const char* what) {
                    if (watch && std::string(what) == "undo") watch->noteUndo();
                    tracer.emit(what,
                                {{"level", pc && pc->game ? pc->game->CurrentLevelNumber() : 0}});
                });
        dailyReady = Subscription();
        dailyPlayed = Subscription();
        dailyPassed = Subscription();
        if (GameObject* root = world.findAny("DailyCardRoot"))
            if (auto* daily = root->getComponent<content::DailyCard>()) {
                dailyReady = daily->ReadyEvent.subscribe([&tracer, daily](const std::string& date,
                                                                          const std::string& code) {
                    tracer.emit("daily_ready", {{"date", date},
                                                {"code", code},
                                                {"par", daily->level() ? daily->level()->par : 0}});
                });
                dailyPlayed = daily->PlayedEvent.subscribe(
                    [&tracer](const std::string& date, const std::string& code) {
                        tracer.emit("daily", {{"date", date}, {"code", code}});
                    });
                dailyPassed = daily->PassedEvent.subscribe(
                    [&tracer](const std::string& date, int moves, int best, int streak) {
                        tracer.emit(
                            "daily_pass",
                            {{"date", date}, {"moves", moves}, {"best", best}, {"streak", streak}});
                    });
            }
    };
    // The gold controller has no music: its board builds mark the loads (it exists once the
    // build has ended).
    auto watchGoldLoads = [&] {
        goldLoads = GameControl::instance ? GameControl::instance->ResetColorEvent.subscribe(
                                                [&loadPending] { loadPending = true; })
                                          : Subscription();
    };
    watchScene();
    world.endBuild();
    watchGoldLoads();
    if (!built || !pc) {
        err << "tipbox: the scene " << options.scene << " did not build a block\n";
        return 1;
    }
    std::string sceneShown = world.sceneName();
    UiWatch ui(world, tracer);
    if (options.trace) ui.observe();

    // Every level load restarts the background music: that play marks the load.
    audio.onPlay = [&loadPending](AudioSource& source) {
        if (Game::instance && &source == Game::instance->BGAudioSource) loadPending = true;
    };

    ScriptHooks hooks;
    hooks.takesInput = [&pc] { return pc && blockTakesInput(*pc); };
    hooks.busy = [&watch] { return watch && watch->busy(); };
    ScriptRunner script(world, options.script, hooks, &tracer);
    const bool fixedFrames = options.frames.has_value();
    script.setGiveUpOnStall(!fixedFrames);
    const long long cap = fixedFrames ? *options.frames : frameCapOf(options.script);
    long long ran = 0;
    int result = 0;
    while (ran < cap) {
        if (!fixedFrames && ran > 0 && script.finished() && world.input().empty() &&
            !(watch && watch->busy()))
            break;  // the script played out and the block at rest
        script.beforeFrame();
        if (script.failed() && !fixedFrames) break;
        world.frame(kFrameSeconds);
        ++ran;
        if (world.sceneName() != sceneShown) {
            sceneShown = world.sceneName();
            tracer.emit("scene_loaded", {{"scene", sceneShown}});
            watchScene();
            watchGoldLoads();
        }
        if (watch) watch->observe();
        if (options.trace) ui.observe();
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
    if (script.failed()) {
        err << "tipbox: " << script.error() << "\n";
        result = 1;
    } else if (!fixedFrames && ran >= cap) {
        err << "tipbox: stopped after " << cap << " frames: the block did not come to rest\n";
        result = 1;
    }
    if (fixedFrames && script.movesSwiped() < script.movesTotal())
        err << "tipbox: " << script.movesTotal() - script.movesSwiped() << " of "
            << script.movesTotal() << " moves were not swiped in " << *options.frames
            << " frames\n";

    if (!options.trace && pc) {
        Vec3 p = pc->transform().position();
        out << "tipbox: " << ran << " frames, " << script.movesSwiped() << " of "
            << script.movesTotal() << " moves swiped, block " << stateName(pc->currentPlayState)
            << " at (" << p.x << ", " << p.y << ", " << p.z << "), level "
            << (pc->game ? pc->game->CurrentLevelNumber() : 0) << "\n";
    }
    return result;
}

}  // namespace tb
