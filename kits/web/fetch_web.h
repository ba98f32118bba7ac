// Web GET over emscripten's fetch (XMLHttpRequest), advanced by poll() on the frame loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/web.h"

namespace tb {

// The same outcomes and bounds as the desktop kit: http(s) only; a connect timeout (no
// answer's headers in time), a low-speed timeout (no new bytes for that long), the overall
// timeout and the body cap, each ending the request as the desktop kit would. The browser
// follows redirects itself (it stops at its own limit) and decodes compressed answers.
// Cross-origin answers need CORS headers, else they end as connection errors.
class FetchWeb : public Web {
  public:
    explicit FetchWeb(Log* log = nullptr);
    ~FetchWeb() override;  // requests still in flight end as connection errors
    FetchWeb(const FetchWeb&) = delete;
    FetchWeb& operator=(const FetchWeb&) = delete;

    std::shared_ptr<WebRequest> get(std::string url, WebOptions options = {}) override;
    void poll() override;
    std::size_t inFlight() const override { return transfers_.size(); }

    struct Transfer;

  private:
    void abort(Transfer& t, WebOutcome outcome, std::string why);
    void report(const Transfer& t, const WebResponse& r);

    Log* log_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tb
