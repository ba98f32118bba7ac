// Timed sequences: C++20 coroutines that the frame loop resumes after their waits.
//
//   Sequence Game::Blink() {
//       while (true) { light.show(); co_await wait(0.5); light.hide(); co_await wait(0.5); }
//   }
//   startSequence("Blink", Blink());
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/coroutine.h"

namespace tb {

namespace detail {
struct SequenceRun;
// Implemented by the engine: park the running sequence until a wake condition.
void sequenceWaitMicros(SequenceRun* run, std::coroutine_handle<> h, std::int64_t micros);
// The same in unscaled (real) time: it ends while the game is paused or its time scale is 0.
void sequenceWaitRealtimeMicros(SequenceRun* run, std::coroutine_handle<> h, std::int64_t micros);
void sequenceWaitFrame(SequenceRun* run, std::coroutine_handle<> h);
void sequenceWaitUntil(SequenceRun* run, std::coroutine_handle<> h, std::function<bool()> cond);
// Hands control to h (a nested sequence being entered, or the outer one when the nested
// one ends): the engine resumes h as soon as the coroutine now running has suspended.
// All resumption goes through the engine's trampoline, never by one coroutine resuming
// another (WebAssembly without the tail-call feature has no symmetric transfer).
void sequenceContinueWith(SequenceRun* run, std::coroutine_handle<> h);
// The root coroutine finished, or failed with an exception (logged, the run ends).
void sequenceFinished(SequenceRun* run);
void sequenceFailed(SequenceRun* run, std::exception_ptr error);
}  // namespace detail

// A coroutine that runs on a component. Created suspended; started with
// Component::startSequence (first step at once) or awaited by another sequence (nested:
// the inner one starts at once and the outer resumes when it ends).
class [[nodiscard]] Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::SequenceRun* run = nullptr;
        std::coroutine_handle<> continuation;  // the sequence awaiting this one

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept {
                auto& p = h.promise();
                if (p.continuation)
                    detail::sequenceContinueWith(p.run, p.continuation);
                else
                    detail::sequenceFinished(p.run);
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // The failure ends the whole run: an outer sequence is not resumed after it.
        void unhandled_exception() {
            continuation = {};
            detail::sequenceFailed(run, std::current_exception());
        }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence runs it nested, inside the awaiting sequence's run.
    bool await_ready() const noexcept { return done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> outer) {
        auto& inner = handle_.promise();
        inner.run = outer.promise().run;
        inner.continuation = outer;
        detail::sequenceContinueWith(inner.run, handle_);
    }
    void await_resume() const noexcept {}

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace detail {
// Seconds of a wait as whole microseconds: negative or NaN waits end at the next frame;
// absurdly long ones are capped (no overflow).
inline std::int64_t waitMicros(double seconds) {
    double us = seconds * 1e6 + 0.5;
    return us >= 1 ? (us < 9e15 ? static_cast<std::int64_t>(us) : 9000000000000000) : 0;
}
}  // namespace detail

// co_await wait(s): resumes at the first frame whose game time has reached now + s,
// never in the frame that started the wait.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) {
        detail::sequenceWaitMicros(h.promise().run, h, detail::waitMicros(seconds));
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) {
    return {seconds};
}

// co_await waitRealtime(s): as wait(s), in real time (overlays that count down while the game
// is paused).
struct WaitRealtimeSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) {
        detail::sequenceWaitRealtimeMicros(h.promise().run, h, detail::waitMicros(seconds));
    }
    void await_resume() const noexcept {}
};
inline WaitRealtimeSeconds waitRealtime(double seconds) {
    return {seconds};
}

// co_await nextFrame(): resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { detail::sequenceWaitFrame(h.promise().run, h); }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() {
    return {};
}

// co_await until(cond): resumes in the first later frame in which cond() holds.
// Use it for a web request's completion: co_await until([&] { return request->done(); }).
// A condition that owns something (captures a shared_ptr or a string by copy) is bound to a
// local first, `auto done = [request] {...}; co_await until(done);`: g++ 12 mishandles such a
// lambda written as a temporary inside the co_await (it was seen both kept alive for ever
// and released twice). Captures of `this`, references and plain pointers are safe inline.
struct WaitUntil {
    std::function<bool()> cond;
    bool await_ready() const { return cond && cond(); }
    void await_suspend(Sequence::Handle h) {
        detail::sequenceWaitUntil(h.promise().run, h, std::move(cond));
    }
    void await_resume() const noexcept {}
};
inline WaitUntil until(std::function<bool()> cond) {
    return {std::move(cond)};
}

}  // namespace tb
