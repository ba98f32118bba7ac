// Work done away from the frame: on a worker thread where one can be had, or a slice of each
// frame's time on the game loop (the page without threads, or a test that asks for it).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace tb {

// The work is a function that does up to n of its steps and says whether all is done. The job's
// owner keeps what the steps work on alive for as long as the job: declare the job after it.
// Dropping the job stops the worker after the batch it is on.
class SteppedJob {
  public:
    using Step = std::function<bool(int steps)>;

    // The share of a frame the work may take where it runs on the game loop.
    static constexpr std::chrono::microseconds kFrameBudget{2000};

    // workerBatch: steps between the worker's looks at a stop; frameBatch: steps between the
    // loop's looks at the clock.
    SteppedJob(Step step, bool onWorker, int workerBatch, int frameBatch)
        : step_(std::move(step)), frameBatch_(frameBatch) {
        if (!onWorker) return;
        try {
            worker_ = std::thread([this, workerBatch] {
                while (!stop_.load(std::memory_order_relaxed) && !step_(workerBatch)) {
                }
                done_.store(true, std::memory_order_release);
            });
        } catch (...) {
            // No thread to be had: the frames do the work instead.
        }
    }
    ~SteppedJob() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }
    SteppedJob(const SteppedJob&) = delete;
    SteppedJob& operator=(const SteppedJob&) = delete;

    // Asked once a frame: true once the work is done.
    bool poll() {
        if (worker_.joinable()) {
            if (!done_.load(std::memory_order_acquire)) return false;
            worker_.join();
            return true;
        }
        if (done_) return true;
        const auto end = std::chrono::steady_clock::now() + kFrameBudget;
        while (!step_(frameBatch_))
            if (std::chrono::steady_clock::now() >= end) return false;
        done_ = true;
        return true;
    }
    // Waits for the worker, or does the rest at once.
    void finish() {
        if (worker_.joinable())
            worker_.join();
        else
            while (!step_(1 << 20)) {
            }
        done_ = true;
    }

  private:
    Step step_;
    int frameBatch_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread worker_;
};

}  // namespace tb
