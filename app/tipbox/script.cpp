// Script steps read from untrusted text, and the runner that plays them into a world.
#include "app/tipbox/script.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

#include "app/tipbox/trace.h"
#include "content/EditorScene.h"
#include "content/aids/DailyCard.h"
#include "content/aids/SharedLevel.h"
#include "core/PlayerControl.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb {

namespace {

// Reads script text into checked steps and plays them into a world frame by frame. parseScript
// returns either the whole list or an error and no steps. ScriptRunner picks up the current step
// before each world frame, goes on to the next once runStep reports it over, and stays stopped
// once error_ is set. Its swipes, taps and keys are put into the world's input, and the hooks tell
// it when the block can take a swipe. UiWatch works apart from the runner: it compares each
// element's shown flag with the one it saw on the call before.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the same text, so it is valid only while that text lives. Input of
// nothing but blanks comes back empty, which is how parseScript knows a blank step.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps messages readable when a script holds junk.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7f ? c : '?');
    }
    if (s.size() > 40) out += "...";
    return out + "'";
}

// Seconds as plain decimal digits ("2", "2.5", ".5"); nothing else.
std::optional<double> parseSeconds(std::string_view s) {
    // Twenty characters keep the value below 1e20, far inside the range of a double.
    if (s.empty() || s.size() > 20) return std::nullopt;
    double whole = 0, scale = 1;
    bool dot = false, digits = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (dot) {
                // For "2.5" the value is 2 when the dot comes, then scale drops to 0.1 and 5 * 0.1
                // is added. A second dot fails the test above and ends in the refusal below.
                scale /= 10;
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // A lone "." gets this far without a digit and is refused here.
    if (!digits || !std::isfinite(whole)) return std::nullopt;
    return whole;
}

std::optional<int> parseTile(std::string_view s) {
    // Two characters at most, so v cannot pass 99: "07" reads as 7, while "007" is refused for its
    // length and "0" for its range.
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kScriptTiles) return std::nullopt;
    return v;
}

// "tap NextLevelBtn": the word and what follows it after blanks.
bool splitWord(std::string_view step, std::string_view word, std::string_view& rest) {
    // The word must be followed by a blank and something more. Steps arrive trimmed, so a bare
    // "tap" fails here and falls through to the later cases, and after a success rest is not
    // empty.
    if (step.size() <= word.size() || step.substr(0, word.size()) != word) return false;
    if (!isBlank(step[word.size()])) return false;
    rest = trimmed(step.substr(word.size()));
    return true;
}

bool validName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
        // test below. With it, UTF-8 names pass, and only ASCII blanks and control bytes are
        // refused.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

GameObject* findButtonIn(GameObject& object, std::string_view name) {
    // A hidden object rules out its whole branch, so no child of it is searched.
    if (!object.shownInTree()) return nullptr;
    // A parent is tried before its children, and the first match wins when names repeat. The
    // RectTransform is required because tapNamed aims at its rectangle.
    if (object.name() == name && object.getComponent<Button>() &&
        object.getComponent<RectTransform>())
        return &object;
    for (GameObject* child : object.children())
        if (GameObject* found = findButtonIn(*child, name)) return found;
    return nullptr;
}

}  // namespace

bool blockBusy(const PlayerControl& pc) {
    // A dead block counts as busy too, not only a moving one.
    if (pc.isTurning || pc.isPlayerDie) return true;
    for (const char* name : PlayerControl::kMoveSequences)
        if (pc.isSequenceRunning(name)) return true;
    return tween::countOf(pc.gameObject()) > 0;
}

bool blockTakesInput(const PlayerControl& pc) {
    return pc.TakesInput();
}

// The play aids' steps, each the tap of its button in the HUD.
static const char* playAidButton(std::string_view step) {
    // These become ordinary Tap steps, so the runner needs no case for them and they get the same
    // wait for a shown button. The whole step must match: "hint 2" is not a hint.
    if (step == "hint") return "HintBulbBtn";
    if (step == "undo") return "UndoBtn";
    if (step == "restart") return "RestartBtn";
    if (step == "map") return "MapBtn";
    return nullptr;
}

ScriptParse parseScript(std::string_view text) {
    ScriptParse out;
    if (text.size() > kMaxScriptBytes) {
        out.error = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
        return out;
    }
    std::size_t from = 0;
    int number = 0;
    // The test is <= because from may equal the size after a closing separator. For "RR;" the
    // second pass starts at 3, finds an empty step, sets from to 4 and the loop ends.
    while (from <= text.size()) {
        std::size_t at = text.find_first_of(";\n", from);
        if (at == std::string_view::npos) at = text.size();
        const std::string_view raw = trimmed(text.substr(from, at - from));
        from = at + 1;
        if (raw.empty()) continue;
        // Blank steps are not counted, so in "RR;;wait x" the message calls the bad one step 2.
        ++number;
        if (out.steps.size() >= kMaxScriptSteps) {
            out.error = "more than " + std::to_string(kMaxScriptSteps) + " steps";
            out.steps.clear();
            return out;
        }
        // Drops the steps already read, so a caller cannot play the first half of a broken script.
        auto fail = [&](const std::string& why) {
            out.error = "step " + std::to_string(number) + " " + quoted(raw) + ": " + why;
            out.steps.clear();
            return out;
        };
        ScriptStep step;
        // A copy, since raw only points into the caller's text and the runner needs the wording
        // later for its errors.
        step.text = std::string(raw);
        std::string_view rest;
        if (const char* button = playAidButton(raw)) {
            step.kind = ScriptStep::Kind::Tap;
            step.name = button;
        } else if (raw == "daily") {
            step.kind = ScriptStep::Kind::Daily;
            // Not tapped straight away: playDaily first brings the card to a playable stage, then
            // taps this button.
            step.name = "DailyPlayBtn";
        } else if (splitWord(raw, "play", rest)) {
            // The code is checked when the step runs, as the game checks a link's.
            if (rest.empty() || rest.size() > 64 || !validName(rest))
                return fail("expected a level code after 'play'");
            step.kind = ScriptStep::Kind::Play;
            step.name = std::string(rest);
        } else if (splitWord(raw, "tap", rest)) {
            if (!validName(rest)) return fail("expected a button name after 'tap'");
            step.kind = ScriptStep::Kind::Tap;
            step.name = std::string(rest);
        } else if (splitWord(raw, "wait", rest)) {
            auto seconds = parseSeconds(rest);
            if (!seconds) return fail("expected seconds after 'wait', like 2.5");
            if (*seconds > kMaxWaitSeconds) return fail("a wait is at most an hour");
            step.kind = ScriptStep::Kind::Wait;
            // "2.5" becomes 2500000. The limit above holds this to 3.6 billion, which is more than
            // 32 bits can take.
            step.waitMicros = std::llround(*seconds * 1e6);
        } else if (splitWord(raw, "tile", rest)) {
            auto tile = parseTile(rest);
            if (!tile) return fail("expected a tile number from 1 to 54 after 'tile'");
            step.kind = ScriptStep::Kind::Tile;
            step.tile = *tile;
        } else if (splitWord(raw, "key", rest)) {
            auto key = keyFromName(rest);
            if (!key)
                return fail(
                    "expected a key after 'key': Up, Down, Left, Right, Enter, Space, Escape, "
                    "Tab or ShiftTab");
            step.kind = ScriptStep::Kind::Key;
            step.key = *key;
            step.name = std::string(rest);
        } else if (auto moves = parseMoves(raw)) {
            step.kind = ScriptStep::Kind::Moves;
            step.moves = std::move(*moves);
        } else {
            return fail(
                "not moves (R, L, U, D), 'tap NAME', 'wait SECONDS', 'tile K', 'key NAME', 'hint', "
                "'undo', 'restart', 'map', 'play CODE' or 'daily'");
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

GameObject* findShownButton(World& world, std::string_view name) {
    // With the same name on two canvases, the canvas that comes first in this order wins.
    for (Canvas* canvas : ui::canvasesInDrawOrder(world))
        if (GameObject* found = findButtonIn(canvas->gameObject(), name)) return found;
    return nullptr;
}

ScriptRunner::ScriptRunner(World& world, std::vector<ScriptStep> steps, ScriptHooks hooks,
                           Tracer* tracer)
    : world_(world), steps_(std::move(steps)), hooks_(std::move(hooks)), tracer_(tracer) {
    // Counts from the member, because the parameter has been moved from by now.
    for (const ScriptStep& s : steps_)
        if (s.kind == ScriptStep::Kind::Moves) movesTotal_ += s.moves.size();
}

void ScriptRunner::beforeFrame() {
    // The first frame loads the level; the script starts after it.
    if (world_.frameCount() == 0) return;
    // Steps that end without a tap run on in the same frame: with "wait 1; tap A; tap B", the
    // frame that ends the wait also taps A, and B follows a frame later.
    while (!finished()) {
        ScriptStep& step = steps_[next_];
        const bool tapped =
            step.kind == ScriptStep::Kind::Tap || step.kind == ScriptStep::Kind::Tile ||
            step.kind == ScriptStep::Kind::Key || step.kind == ScriptStep::Kind::Play ||
            step.kind == ScriptStep::Kind::Daily;
        // False means either not over yet or failed. next_ stays put, so the step is resumed on
        // the next frame unless error_ now makes finished() true.
        if (!runStep(step)) return;
        ++next_;
        // Makes the next step set its own counters and deadline in runStep.
        entered_ = false;
        // One tap a frame, so what each does shows before the next.
        if (tapped) return;
    }
}

bool ScriptRunner::runStep(ScriptStep& step) {
    const bool entering = !entered_;
    if (entering) {
        entered_ = true;
        moveIndex_ = 0;
        stalled_ = 0;
        // One field with two uses: the end of a wait, or the last moment a tap may wait for its
        // button. Entered at 10 s, "wait 2.5" gives 12.5 s and a tap gives 15 s.
        until_ = world_.timeMicros() + (step.kind == ScriptStep::Kind::Wait
                                            ? step.waitMicros
                                            : std::llround(kTapGraceSeconds * 1e6));
    }
    switch (step.kind) {
        case ScriptStep::Kind::Wait:
            return world_.timeMicros() >= until_;
        case ScriptStep::Kind::Tap:
            return tapNamed(step.name, step, "no shown button named '" + step.name + "'");
        case ScriptStep::Kind::Tile:
            return tapNamed(editorTileName(step.tile), step,
                            "the level editor's board is not shown");
        case ScriptStep::Kind::Key:
            pressKeyStep(step);
            return true;
        case ScriptStep::Kind::Play:
            return playCode(step);
        case ScriptStep::Kind::Daily:
            return playDaily(step);
        case ScriptStep::Kind::Moves:
            break;
    }
    // A hook left unset counts as "takes input" here and as "not busy" below.
    const bool takes = !hooks_.takesInput || hooks_.takesInput();
    const bool busy = hooks_.busy && hooks_.busy();
    if (moveIndex_ < step.moves.size()) {
        if (!world_.input().empty()) return false;  // the last swipe is not read yet
        if (takes) {
            // The index advances only when a swipe is queued, so a move met by a refusing block is
            // tried again next frame.
            world_.input().swipe(step.moves[moveIndex_++]);
            ++movesSwiped_;
            stalled_ = 0;
        } else if (!busy && ++stalled_ > kStallFrames && giveUpOnStall_) {
            // Reached on the 601st frame at rest without input taken since the last swipe. Busy
            // frames are not counted, but they do not reset the count either. The numbers span the
            // whole script, not just this step.
            error_ = "the block stopped taking input with " +
                     std::to_string(movesTotal_ - movesSwiped_) + " of " +
                     std::to_string(movesTotal_) + " moves left";
        }
        return false;
    }
    // Every swipe queued: the step is over once the last has been read and played out.
    return world_.input().empty() && !busy;
}

bool ScriptRunner::playCode(const ScriptStep& step) {
    GameObject* root = world_.findAny("SharedLevelRoot");
    auto* shared = root ? root->getComponent<content::SharedLevel>() : nullptr;
    // Fails at once, without the grace time a missing button gets.
    if (!shared) {
        error_ = "script step '" + step.text + "': this scene plays no shared levels";
        return false;
    }
    // A refused code is the game's answer (its notice), not a script error.
    const bool taken = shared->PlayCode(step.name);
    if (tracer_)
        tracer_->emit("play",
                      {{"code", step.name}, {"taken", taken}, {"refusal", shared->refusal()}});
    return true;
}

bool ScriptRunner::playDaily(const ScriptStep& step) {
    GameObject* root = world_.findAny("DailyCardRoot");
    auto* card = root ? root->getComponent<content::DailyCard>() : nullptr;
    if (!card) {
        error_ = "script step '" + step.text + "': this scene has no daily card";
        return false;
    }
    using Stage = content::DailyCard::Stage;
    // The run waits for the worker here, so the script's frames do not race it.
    if (card->stage() == Stage::Making) card->FinishMaking();
    // The stage is read again because FinishMaking may have changed it.
    if (card->stage() == Stage::WaitingForDate) {
        // until_ is game time. At 60 frames a second the 5 s are 300 frames, and 300 sleeps of 16
        // ms last about 4.8 s. Without the sleep, fast frames could use up the grace before an
        // answer can arrive.
        if (world_.timeMicros() >= until_) {
            error_ = "script step '" + step.text + "': the server's date did not come (offline?)";
            return false;
        }
        // The date comes over the web in real time: the waiting frames keep about its pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        return false;
    }
    if (card->stage() == Stage::NoLevel) {
        error_ = "script step '" + step.text + "': no daily level for " + card->date();
        return false;
    }
    // The deadline is still the one set on entry, so a date that took 4 s leaves the button 1 s to
    // show.
    return tapNamed(step.name, step, "the daily card's Play is not shown (a guest level on?)");
}

bool ScriptRunner::tapNamed(const std::string& name, const ScriptStep& step,
                            const std::string& missing) {
    // Looked up by name afresh each frame, and before the deadline is tested, so a button that
    // shows on the last frame is still tapped.
    GameObject* target = findShownButton(world_, name);
    if (!target) {
        if (world_.timeMicros() >= until_) error_ = "script step '" + step.text + "': " + missing;
        return false;
    }
    const Vec2 at = target->getComponent<RectTransform>()->screenRect().center();
    if (tracer_) {
        // The tap goes to a point, not to the button, so something lying over it may be hit
        // instead. "took" then differs from "name" in the trace.
        ui::HitResult hit = ui::hitTest(world_, at);
        Tracer::Json fields{{"name", name},
                            {"x", traceNumber(at.x)},
                            {"y", traceNumber(at.y)},
                            {"took", hit.object ? hit.object->name() : std::string()}};
        tracer_->emit("tap", fields);
    }
    world_.input().tap(at);
    return true;
}

void ScriptRunner::pressKeyStep(const ScriptStep& step) {
    if (tracer_) {
        // Where the ring stood when the key went, and whether the keys work the buttons.
        Button* focused = ui::focusedButton(world_);
        tracer_->emit("key", {{"name", step.name},
                              {"key", keyName(step.key)},
                              {"focus", focused ? focused->gameObject().name() : std::string()},
                              {"buttons", ui::keysOnButtons(world_)}});
    }
    world_.input().key(step.key);
}

void UiWatch::observe() {
    // Every UI element under a canvas, by its own shown flag: what the game shows or hides,
    // not the children that go along with a panel. New elements are taken as they come.
    std::function<void(GameObject&, bool)> walk = [&](GameObject& object, bool underCanvas) {
        if (underCanvas && object.getComponent<RectTransform>()) {
            const bool now = object.shown();
            // Keyed by id, so elements that share a name are kept apart.
            auto it = shown_.find(object.id());
            if (it == shown_.end()) {
                shown_.emplace(object.id(), now);
            } else if (it->second != now) {
                it->second = now;
                // Only the states at two calls are compared: an element hidden and shown again in
                // between leaves no line.
                tracer_.emit(now ? "shown" : "hidden", {{"name", object.name()}});
            }
        }
        // Passed down even through hidden objects, so the flags inside a closed panel are followed
        // too.
        const bool inner = underCanvas || object.getComponent<Canvas>() != nullptr;
        for (GameObject* child : object.children()) walk(*child, inner);
    };
    for (GameObject* root : world_.roots())
        if (!root->isDestroyed()) walk(*root, false);
}

}  // namespace tb
