// Writes from many requests committed together: one transaction (one sync) for all that queued
// while the previous one committed, each caller answered only after the commit holding its write.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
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

    // `lanes`: how many groups may commit at once (each on a connection of its own).
    explicit GroupCommit(Transaction transaction, int lanes = 1, std::size_t most = 256)
        : transaction_(std::move(transaction)), lanes_(std::max(1, lanes)), most_(most) {}

    // Runs `write` in a transaction shared with the writes queued beside it and returns once
    // that transaction committed; throws what the write (or its commit) threw, nothing of it
    // kept. A write may run twice (the group's try, then its own), so it must set its results
    // afresh each time. A group runs its writes in the order of their `order` (the row lock
    // each takes first): groups committing side by side then take their locks in one order
    // and never wait on each other in a circle.
    void run(Write write, std::string order = {}) {
        Pending mine;
        mine.write = std::move(write);
        mine.order = std::move(order);
        std::unique_lock lock(mutex_);
        queue_.push_back(&mine);
        while (!mine.done) {
            if (mine.taken || leading_ >= lanes_) {
                // Woken when its group committed, or when it is first in line to lead.
                mine.woken.wait(lock);
                continue;
            }
            // A lane is free: this caller commits what is queued (its own write among them),
            // the others wait for it.
            ++leading_;
            std::vector<Pending*> group;
            const std::size_t n = std::min(queue_.size(), most_);
            group.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            for (Pending* p : group) p->taken = true;
            lock.unlock();
            std::stable_sort(group.begin(), group.end(), [](const Pending* a, const Pending* b) {
                return a->order < b->order;
            });
            commit(group);
            lock.lock();
            --leading_;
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
        std::string order;
        std::exception_ptr error = nullptr;
        bool taken = false;  // in a group being committed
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
    int lanes_;
    std::size_t most_;
    std::mutex mutex_;
    std::vector<Pending*> queue_;
    int leading_ = 0;  // groups being committed
};

}  // namespace tb::server
