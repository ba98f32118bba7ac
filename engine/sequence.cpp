// Sequences: starting, parking and resuming coroutine runs, and stopping them by name.
#include <algorithm>

#include "engine/world_state.h"

namespace tb {

namespace detail {

void sequenceWaitMicros(SequenceRun* run, std::coroutine_handle<> h, std::int64_t micros) {
    if (!run) return;  // a coroutine resumed outside any run stays parked with its owner
    run->current = h;
    run->wait = SequenceRun::Wait::Micros;
    run->wakeAt = run->world->timeMicros() + std::max<std::int64_t>(micros, 0);
    run->realtime = false;
    run->suspendFrame = run->world->frameCount();
}

void sequenceWaitRealtimeMicros(SequenceRun* run, std::coroutine_handle<> h, std::int64_t micros) {
    if (!run) return;
    run->current = h;
    run->wait = SequenceRun::Wait::Micros;
    run->wakeAt = run->world->unscaledTimeMicros() + std::max<std::int64_t>(micros, 0);
    run->realtime = true;
    run->suspendFrame = run->world->frameCount();
}

void sequenceWaitFrame(SequenceRun* run, std::coroutine_handle<> h) {
    if (!run) return;
    run->current = h;
    run->wait = SequenceRun::Wait::Frame;
    run->suspendFrame = run->world->frameCount();
}

void sequenceWaitUntil(SequenceRun* run, std::coroutine_handle<> h, std::function<bool()> cond) {
    if (!run) return;
    run->current = h;
    run->wait = cond ? SequenceRun::Wait::Until : SequenceRun::Wait::Frame;
    run->cond = std::move(cond);
    run->suspendFrame = run->world->frameCount();
}

void sequenceContinueWith(SequenceRun* run, std::coroutine_handle<> h) {
    if (run) run->next = h;
}

void sequenceFinished(SequenceRun* run) {
    if (run) run->finished = true;
}

void sequenceFailed(SequenceRun* run, std::exception_ptr error) {
    if (!run) return;
    std::string what = "unknown exception";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    run->world->log().error("sequence '" + run->name + "' failed: " + what);
    run->finished = true;
}

}  // namespace detail

using detail::SequenceRun;

void World::State::resumeRun(SequenceRun& run) {
    DispatchHold hold(*this);  // the component cannot be released while its code runs
    run.wait = SequenceRun::Wait::None;
    run.cond = nullptr;
    run.executing = true;
    try {
        // The trampoline: a coroutine entering or leaving a nested one hands over through
        // `next` instead of resuming it itself, so the stack never grows with the nesting.
        while (true) {
            run.next = {};
            run.current.resume();
            if (!run.next || run.finished || run.stopped) break;
            run.current = run.next;
        }
    } catch (const std::exception& e) {
        // Only an awaiter can throw this far (the body's exceptions end in the promise).
        world.log().error("sequence '" + run.name + "' failed: " + e.what());
        run.finished = true;
    } catch (...) {
        world.log().error("sequence '" + run.name + "' failed");
        run.finished = true;
    }
    run.executing = false;
    if (run.finished || run.stopped) releaseRun(run);
}

void World::State::releaseRun(SequenceRun& run) {
    if (run.dead) return;
    run.dead = true;
    run.stopped = true;
    ++deadRuns;
    run.current = {};
    run.next = {};
    run.cond = nullptr;
    // Destroying the root frame destroys the nested ones it awaits; the locals' destructors
    // run now and may start or stop other sequences.
    DispatchHold hold(*this);
    Sequence root = std::move(run.root);
}

void World::State::stopRunsOf(const Component& c, std::string_view name, bool all) {
    // By index: destructors of released locals may start new runs.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SequenceRun& r = *runs[i];
        if (r.dead || r.owner != &c || (!all && r.name != name)) continue;
        r.stopped = true;
        if (!r.executing) releaseRun(r);  // else released when it next suspends
    }
}

void World::State::stepSequences() {
    DispatchHold hold(*this);
    ++runsIterating;
    // Runs started during this pass are not resumed again in it.
    std::size_t n = runs.size();
    for (std::size_t i = 0; i < n; ++i) {
        SequenceRun& r = *runs[i];
        if (r.dead || r.executing || r.stopped || r.finished) continue;
        if (world.frameCount_ <= r.suspendFrame) continue;  // never in the frame it waited in
        bool due = false;
        switch (r.wait) {
            case SequenceRun::Wait::Micros:
                due = (r.realtime ? world.unscaledMicros_ : world.timeMicros_) >= r.wakeAt;
                break;
            case SequenceRun::Wait::Until:
                try {
                    due = r.cond();
                } catch (const std::exception& e) {
                    world.log().error("sequence '" + r.name +
                                      "' failed in its condition: " + e.what());
                    releaseRun(r);
                    continue;
                } catch (...) {
                    world.log().error("sequence '" + r.name + "' failed in its condition");
                    releaseRun(r);
                    continue;
                }
                break;
            case SequenceRun::Wait::Frame:
            case SequenceRun::Wait::None:  // parked by a foreign awaiter: treat as next frame
                due = true;
                break;
        }
        if (due) resumeRun(r);
    }
    --runsIterating;
}

void World::State::compactRuns() {
    if (runsIterating > 0 || deadRuns == 0) return;
    std::erase_if(runs, [](const std::unique_ptr<SequenceRun>& r) { return r->dead; });
    deadRuns = 0;
}

void Component::startSequence(std::string name, Sequence sequence) {
    if (!sequence.valid() || sequence.done()) return;
    if (!object_ || object_->isDestroyed()) return;  // the frame is released with `sequence`
    World::State& s = object_->world().state();
    auto run = std::make_unique<SequenceRun>();
    run->world = &object_->world();
    run->owner = this;
    run->name = std::move(name);
    Sequence::Handle h = sequence.handle();
    h.promise().run = run.get();
    run->current = h;
    run->root = std::move(sequence);
    SequenceRun& r = *run;
    s.runs.push_back(std::move(run));
    if (s.sequenceStarted) s.sequenceStarted(*this, r.name);
    s.resumeRun(r);  // the first step runs at once
}

void Component::stopSequence(std::string_view name) {
    if (object_) object_->world().state().stopRunsOf(*this, name, false);
}

void Component::stopAllSequences() {
    if (object_) object_->world().state().stopRunsOf(*this, {}, true);
}

bool Component::isSequenceRunning(std::string_view name) const {
    return runningSequenceCount(name) > 0;
}

int Component::runningSequenceCount(std::string_view name) const {
    if (!object_) return 0;
    int n = 0;
    for (const auto& r : object_->world().state().runs)
        if (!r->dead && !r->stopped && !r->finished && r->owner == this && r->name == name) ++n;
    return n;
}

}  // namespace tb
