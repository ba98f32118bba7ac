// Who a request comes from (the socket's peer, or past trusted proxies X-Forwarded-For) and
// per-address counts of requests over fixed windows, kept by the process.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::server {

// Addresses and networks ("10.0.0.0/8", "::1", "fd00::/8") whose X-Forwarded-For is believed.
class TrustedProxies {
  public:
    // False (and `why`) when an entry is no address or network.
    bool add(std::string_view entry, std::string* why);
    bool contains(std::string_view address) const;
    bool empty() const { return networks_.empty(); }

  private:
    struct Network {
        std::array<unsigned char, 16> bytes{};
        int bits = 0;
    };
    std::vector<Network> networks_;
};

// The client of a request: the peer itself unless it is a trusted proxy; then, walking the
// X-Forwarded-For list from its end (each proxy appends the peer it saw), the first address
// that is not a trusted proxy. A list that cannot be read leaves the peer.
std::string clientAddress(std::string_view peer, std::string_view forwardedFor,
                          const TrustedProxies& proxies);

// The key an address is counted under: an IPv4 address (also one written as IPv6-mapped), or
// an IPv6 address's /64, which one subscriber usually holds whole; none for no address.
std::optional<std::string> addressKey(std::string_view address);

// Counts per address and kind over fixed windows. Kept in memory: each process counts its own
// share, so behind a balancer of N processes an address gets at most N times the limit.
class AddressLimits {
  public:
    struct Verdict {
        bool allowed = true;
        int retryAfterSeconds = 0;  // when refused: till the window ends
    };
    // Counts one request of `kind` from `address` at `now`; refused past `limit` in a window
    // of `windowSeconds` (refused ones count too). A limit of 0 or less lets everything by.
    Verdict take(std::string_view kind, std::string_view address, int limit, int windowSeconds,
                 std::int64_t now);

  private:
    struct Count {
        std::int64_t windowEnd = 0;
        int count = 0;
    };
    static constexpr std::size_t kMaxTracked = 200000;
    std::mutex mutex_;
    std::map<std::string, Count, std::less<>> counts_;
};

}  // namespace tb::server
