// The batch file is "key\n" then the lines; the log's head is rewritten without them after.
#include "kits/analytics_upload.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "kits/install_identity.h"

namespace tb {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written aside and renamed, so a crash leaves the old file or the new one.
bool writeWhole(const std::string& path, const std::string& text) {
    const std::string aside = path + ".new";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the check, so an error held back by the buffer shows here; the block's
        // end closes the file before the rename.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(aside, path, ec);
    return !ec;
}

// The source without its first `bytes`; removed when nothing is left.
bool dropHead(const std::string& path, const std::string& text, std::size_t bytes) {
    std::error_code ec;
    if (bytes >= text.size()) return fs::remove(path, ec) || !fs::exists(path, ec);
    return writeWhole(path, text.substr(bytes));
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::string folder, std::string logName,
                                     std::string rotatedName, AnalyticsUploadSettings settings)
    : folder_(std::move(folder)),
      logName_(std::move(logName)),
      rotatedName_(std::move(rotatedName)),
      settings_(std::move(settings)) {}

std::string AnalyticsUploader::path(const char* name) const {
    return folder_ + "/" + name;
}

// Covers a stop halfway through cutBatch(), with the batch written but its lines still in the log.
// A file that begins with exactly these lines loses them, or they would be sent twice. Both files
// are tried, as a rotation may have moved the lines.
void AnalyticsUploader::recover() {
    recovered_ = true;
    auto batch = readAll(path(kBatchFileName));
    if (!batch) return;
    std::size_t eol = batch->find('\n');
    if (eol == std::string::npos) return;
    const std::string lines = batch->substr(eol + 1);
    if (lines.empty()) return;
    for (const std::string& name : {rotatedName_, logName_}) {
        const std::string source = path(name.c_str());
        auto text = readAll(source);
        if (text && text->compare(0, lines.size(), lines) == 0)
            dropHead(source, *text, lines.size());
    }
}

// The batch is written before the source is cut: a stop in between leaves the lines in both files
// for recover() to sort out, where the other order could lose them. A batch holds lines of one
// file only.
bool AnalyticsUploader::cutBatch() {
    // The older file first, so lines go in the order they were written.
    for (const std::string& name : {rotatedName_, logName_}) {
        const std::string source = path(name.c_str());
        auto text = readAll(source);
        if (!text || text->empty()) continue;
        std::size_t taken = 0, lines = 0;
        while (lines < settings_.maxBatchLines) {
            std::size_t eol = text->find('\n', taken);
            if (eol == std::string::npos) break;  // a line still being written stays
            // The first line is taken whatever its length, or an oversized one would block the
            // log. With a limit of 100 bytes, two 60-byte lines give a batch of 60, since the
            // second would end at 120.
            if (eol + 1 > settings_.maxBatchBytes && lines > 0) break;
            taken = eol + 1;
            ++lines;
        }
        if (lines == 0) continue;
        const std::string key = "b" + randomHexText(16);
        if (!writeWhole(path(kBatchFileName), key + "\n" + text->substr(0, taken))) return false;
        dropHead(source, *text, taken);
        return true;
    }
    return false;
}

void AnalyticsUploader::send(Web& web) {
    auto batch = readAll(path(kBatchFileName));
    std::size_t eol = batch ? batch->find('\n') : std::string::npos;
    if (eol == std::string::npos) {
        std::error_code ec;
        fs::remove(path(kBatchFileName), ec);  // a damaged batch file holds no whole line
        return;
    }
    WebOptions options;
    options.postBody = batch->substr(eol + 1);
    options.contentType = "application/x-ndjson";
    // The key is stored with the batch, so a resend carries the same one and the receiver can
    // recognise a repeat.
    options.headers = {{"Idempotency-Key", batch->substr(0, eol)},
                       {"X-Tipbox-Install", settings_.installId}};
    options.totalTimeoutMs = 30000;
    options.maxBodyBytes = 64 * 1024;
    options.maxRedirects = 0;
    request_ = web.get(settings_.url, std::move(options));
}

void AnalyticsUploader::settle(std::int64_t nowMs) {
    std::shared_ptr<WebRequest> request = std::move(request_);
    request_.reset();
    const WebResponse& r = request->response();
    std::error_code ec;
    if (r.outcome == WebOutcome::Success) {
        fs::remove(path(kBatchFileName), ec);
        failures_ = 0;
        nextMs_ = nowMs + settings_.gapMs;
        return;
    }
    // 408 (timeout) and 429 (too many requests) may pass with time, so they take the retry path
    // below.
    if (r.outcome == WebOutcome::ProtocolError && r.status >= 400 && r.status < 500 &&
        r.status != 408 && r.status != 429) {
        // The server will never take this batch: set it aside, kept, and go on with the next.
        auto batch = readAll(path(kBatchFileName));
        std::size_t eol = batch ? batch->find('\n') : std::string::npos;
        if (eol != std::string::npos) {
            std::ofstream out(path(kRejectedFileName), std::ios::app | std::ios::binary);
            out << batch->substr(eol + 1);
        }
        fs::remove(path(kBatchFileName), ec);
        nextMs_ = nowMs + settings_.gapMs;
        return;
    }
    // Unreachable, busy or failing: the same batch, with its key, later.
    ++failures_;
    std::int64_t wait = settings_.firstRetryMs;
    // With firstRetryMs 1000 and maxRetryMs 5000, failures 1 to 4 wait 1000, 2000, 4000 and 5000
    // ms. Ending the loop at the cap also keeps wait from growing without bound.
    for (int i = 1; i < failures_ && wait < settings_.maxRetryMs; ++i) wait *= 2;
    nextMs_ = nowMs + std::min(wait, settings_.maxRetryMs);
}

// Called over and over, with one request at a time. A batch file already on disk is sent before a
// new one is cut, which keeps the lines in order. nextMs_ delays only the start of a request, not
// the check on a running one.
void AnalyticsUploader::step(Web& web, std::int64_t nowMs) {
    if (!recovered_) recover();
    if (request_) {
        if (request_->done()) settle(nowMs);
        return;
    }
    if (nowMs < nextMs_) return;
    std::error_code ec;
    if (!fs::exists(path(kBatchFileName), ec) && !cutBatch()) {
        nextMs_ = nowMs + settings_.idleMs;
        return;
    }
    send(web);
}

// The batch file stays on disk, so a later uploader on this folder sends it again under the same
// key.
void AnalyticsUploader::cancel() {
    if (request_) request_->cancel();
    request_.reset();
}

}  // namespace tb
