// Sends the analytics lines to the game's server in batches: a batch is cut from the head of
// the log into a file of its own (with its idempotency key) before it is sent, and removed
// only when the server took it, so a crash neither loses a line nor sends one twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/web.h"

namespace tb {

struct AnalyticsUploadSettings {
    std::string url;        // the server's analytics address
    std::string installId;  // sent with every batch
    std::size_t maxBatchBytes = 64 * 1024;
    std::size_t maxBatchLines = 500;
    std::int64_t gapMs = 2000;         // between two batches while the log has more
    std::int64_t idleMs = 60000;       // between looks at an empty log
    std::int64_t firstRetryMs = 5000;  // doubled after each failure ...
    std::int64_t maxRetryMs = 600000;  // ... up to this
};

class AnalyticsUploader {
  public:
    static constexpr const char* kBatchFileName = "analytics.batch";
    static constexpr const char* kRejectedFileName = "analytics.rejected.jsonl";

    // `folder` holds the log (`logName`, `rotatedName`); nothing is sent before the first step.
    AnalyticsUploader(std::string folder, std::string logName, std::string rotatedName,
                      AnalyticsUploadSettings settings);

    // Called on the frame loop: takes up an answer, or sends the batch when it is time.
    void step(Web& web, std::int64_t nowMs);
    void cancel();

    bool sending() const { return request_ != nullptr; }
    int failures() const { return failures_; }
    std::int64_t nextAttemptMs() const { return nextMs_; }

    // A crash between writing a batch and taking its lines out of the log leaves them in
    // both: the log's head is cut again when it holds the batch's lines. Run before the first
    // step; also by step() itself the first time.
    void recover();
    // Cuts the next batch from the log into the batch file; false when there is nothing.
    bool cutBatch();

  private:
    std::string path(const char* name) const;
    void send(Web& web);
    void settle(std::int64_t nowMs);

    std::string folder_, logName_, rotatedName_;
    AnalyticsUploadSettings settings_;
    std::shared_ptr<WebRequest> request_;
    bool recovered_ = false;
    int failures_ = 0;
    std::int64_t nextMs_ = 0;
};

}  // namespace tb
