// Multicast events without arguments: listeners added and removed by owner or token.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tb {

class Event {
  public:
    using Handler = std::function<void()>;

    // Adds a listener; the token removes it again. An owner removes all of its listeners at once.
    std::uint64_t add(Handler handler, const void* owner = nullptr) {
        listeners_.push_back({++lastToken_, owner, std::move(handler), true});
        return lastToken_;
    }
    void remove(std::uint64_t token) {
        for (auto& l : listeners_)
            if (l.token == token) l.live = false;
        compact();
    }
    void removeOwner(const void* owner) {
        for (auto& l : listeners_)
            if (l.owner == owner) l.live = false;
        compact();
    }
    void clear() {
        for (auto& l : listeners_) l.live = false;
        compact();
    }
    // Calls every listener present when the call began; listeners removed meanwhile are skipped
    // and ones added meanwhile wait for the next call.
    void invoke() {
        ++depth_;
        std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
            if (listeners_[i].live) {
                Handler h = listeners_[i].handler;  // copy: the listener may remove itself
                h();
            }
        }
        --depth_;
        compact();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& l : listeners_) n += l.live ? 1 : 0;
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
    void compact() {
        if (depth_ > 0) return;
        std::erase_if(listeners_, [](const Listener& l) { return !l.live; });
    }
    std::vector<Listener> listeners_;
    std::uint64_t lastToken_ = 0;
    int depth_ = 0;
};

}  // namespace tb
