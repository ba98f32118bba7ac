// Writes from many requests committed together: one transaction (one sync) for all that queued
// while the previous one committed, each caller answered only after the commit holding its write.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace tb::server {

// `Context` is what a write works on inside the open transaction (a connection, a transaction
// object). The store gives `transaction`: it opens one, runs the body, commits, and throws
// (having rolled back) when any of it fails.
template <class Context>
class GroupCommit {
  public:
    using Write = std::function<void(Context&)>;
    using Transaction = std::function<void(const std::function<void(Context&)>& body)>;

    explicit GroupCommit(Transaction transaction, std::size_t most = 256)
        : transaction_(std::move(transaction)), most_(most) {}

    // Runs `write` in a transaction shared with the writes queued beside it and returns once
    // that transaction committed; throws what the write (or its commit) threw, nothing of it
    // kept. A write may run twice (the group's try, then its own), so it must set its results
    // afresh each time.
    void run(Write write) {
        Pending mine;
        mine.write = std::move(write);
        std::unique_lock lock(mutex_);
        queue_.push_back(&mine);
        while (!mine.done) {
            if (leading_) {
                // Woken when its group committed, or when it is first in line to lead.
                mine.woken.wait(lock);
                continue;
            }
            // Nobody is committing: this caller commits what is queued (its own write among
            // them), the others wait for it.
            leading_ = true;
            std::vector<Pending*> group;
            const std::size_t n = std::min(queue_.size(), most_);
            group.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            lock.unlock();
            commit(group);
            lock.lock();
            leading_ = false;
            // Only the group's callers and the next to lead are woken, not every waiter.
            for (Pending* p : group) {
                p->done = true;
                if (p != &mine) p->woken.notify_one();
            }
            if (!queue_.empty()) queue_.front()->woken.notify_one();
        }
        if (mine.error) std::rethrow_exception(mine.error);
    }

  private:
    struct Pending {
        Write write;
        std::exception_ptr error = nullptr;
        bool done = false;
        std::condition_variable woken;
    };

    void commit(const std::vector<Pending*>& group) {
        try {
            transaction_([&](Context& c) {
                for (Pending* p : group) p->write(c);
            });
            return;
        } catch (...) {
            if (group.size() == 1) {
                group.front()->error = std::current_exception();
                return;
            }
        }
        // One write failed (a full store, a bad row) or the commit did: nothing of the group
        // was kept, so each goes again on its own and gets its own answer.
        for (Pending* p : group) {
            try {
                transaction_([&](Context& c) { p->write(c); });
            } catch (...) {
                p->error = std::current_exception();
            }
        }
    }

    Transaction transaction_;
    std::size_t most_;
    std::mutex mutex_;
    std::vector<Pending*> queue_;
    bool leading_ = false;
};

}  // namespace tb::server
