// Multicast events, with or without arguments: listeners added and removed by token, by owner,
// or held as a Subscription that ends the listener when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tb {

namespace detail {
// What a Subscription needs of an event, whatever its arguments.
class EventCore {
  public:
    virtual ~EventCore() = default;
    virtual void remove(std::uint64_t token) = 0;
    virtual bool has(std::uint64_t token) const = 0;
};
}  // namespace detail

// One listener on one event, ended when this handle is destroyed or reset. Held as a member of
// the component that listens, it ends with that component. An event that goes first leaves
// the handle empty; nothing dangles either way.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> core, std::uint64_t token)
        : core_(std::move(core)), token_(token) {}
    ~Subscription() { reset(); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : core_(std::move(other.core_)), token_(std::exchange(other.token_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            core_ = std::move(other.core_);
            token_ = std::exchange(other.token_, 0);
        }
        return *this;
    }

    // Removes the listener now (a call in progress skips it).
    void reset() {
        if (auto core = core_.lock()) core->remove(token_);
        core_.reset();
        token_ = 0;
    }
    // The listener is still on its event.
    bool active() const {
        auto core = core_.lock();
        return core && core->has(token_);
    }

  private:
    std::weak_ptr<detail::EventCore> core_;
    std::uint64_t token_ = 0;
};

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    // An event belongs to its component; copies would split its listeners.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a listener; the token removes it again. An owner removes all of its listeners at once.
    std::uint64_t add(Handler handler, const void* owner = nullptr) {
        return core_->add(std::move(handler), owner);
    }
    // Adds a listener that lasts as long as the returned handle.
    [[nodiscard]] Subscription subscribe(Handler handler) {
        std::uint64_t token = core_->add(std::move(handler), nullptr);
        return Subscription(std::weak_ptr<detail::EventCore>(core_), token);
    }
    void remove(std::uint64_t token) { core_->remove(token); }
    void removeOwner(const void* owner) {
        for (auto& l : core_->listeners)
            if (l.owner == owner) l.live = false;
        core_->compact();
    }
    void clear() {
        for (auto& l : core_->listeners) l.live = false;
        core_->compact();
    }
    // Calls every listener present when the call began; listeners removed meanwhile are skipped
    // and ones added meanwhile wait for the next call.
    void invoke(Args... args) {
        std::shared_ptr<Core> core = core_;  // a listener may destroy the event's owner
        ++core->depth;
        std::size_t n = core->listeners.size();
        for (std::size_t i = 0; i < n && i < core->listeners.size(); ++i) {
            if (core->listeners[i].live) {
                Handler h = core->listeners[i].handler;  // copy: the listener may remove itself
                h(args...);
            }
        }
        --core->depth;
        core->compact();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& l : core_->listeners) n += l.live ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }

  private:
    struct Listener {
        std::uint64_t token;
        const void* owner;
        Handler handler;
        bool live;
    };
    struct Core : detail::EventCore {
        std::uint64_t add(Handler handler, const void* owner) {
            listeners.push_back({++lastToken, owner, std::move(handler), true});
            return lastToken;
        }
        void remove(std::uint64_t token) override {
            for (auto& l : listeners)
                if (l.token == token) l.live = false;
            compact();
        }
        bool has(std::uint64_t token) const override {
            for (auto& l : listeners)
                if (l.token == token && l.live) return true;
            return false;
        }
        void compact() {
            if (depth > 0) return;
            std::erase_if(listeners, [](const Listener& l) { return !l.live; });
        }
        std::vector<Listener> listeners;
        std::uint64_t lastToken = 0;
        int depth = 0;
    };
    std::shared_ptr<Core> core_;
};

}  // namespace tb
