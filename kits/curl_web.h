// Web GET over libcurl's multi interface, advanced by poll() on the frame loop (no thread of ours).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/web.h"

namespace tb {

class CurlWeb : public Web {
  public:
    explicit CurlWeb(Log* log = nullptr, std::string userAgent = {});
    ~CurlWeb() override;  // requests still in flight end as connection errors
    CurlWeb(const CurlWeb&) = delete;
    CurlWeb& operator=(const CurlWeb&) = delete;

    std::shared_ptr<WebRequest> get(std::string url, WebOptions options = {}) override;
    void poll() override;
    std::size_t inFlight() const override { return transfers_.size(); }

  private:
    struct Transfer;
    void finish(Transfer& t, int curlCode);
    void release(std::size_t index);

    Log* log_;
    // The kind of the last failure logged for each address: a request retried against the
    // same unreachable server is logged once, not on every attempt, until it works again.
    std::map<std::string, std::string, std::less<>> lastFailure_;
    std::string userAgent_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tb
