// Client addresses behind trusted proxies and the per-address request counts.
#include "server/client_address.h"
#include "server/requests.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace tb::server {

namespace {

// An address as 16 bytes (IPv4 as IPv6-mapped); none when it is not one.
std::optional<std::array<unsigned char, 16>> parseAddress(std::string_view text) {
    text = trimBlanks(text);
    // "[::1]" as some proxies write it.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // The longest text form of an IPv6 address, one ending in a dotted IPv4 part, has 45
    // characters, so longer input is refused before it is copied.
    if (text.empty() || text.size() > 45) return std::nullopt;
    // inet_pton needs a terminated string, which a view into a longer header is not.
    const std::string s(text);
    std::array<unsigned char, 16> out{};
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        // The ::ffff:a.b.c.d form: with both families in the same 16 bytes, one comparison serves
        // either.
        out[10] = out[11] = 0xff;
        std::memcpy(out.data() + 12, &v4, 4);
        return out;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return out;
    }
    return std::nullopt;
}

bool mappedV4(const std::array<unsigned char, 16>& a) {
    for (int i = 0; i < 10; ++i)
        if (a[static_cast<std::size_t>(i)] != 0) return false;
    return a[10] == 0xff && a[11] == 0xff;
}

}  // namespace

// A refused entry leaves the list as it was; `why` is written only then.
bool TrustedProxies::add(std::string_view entry, std::string* why) {
    entry = trimBlanks(entry);
    std::string_view address = entry;
    int bits = -1;
    if (std::size_t slash = entry.find('/'); slash != std::string_view::npos) {
        address = entry.substr(0, slash);
        std::string_view b = entry.substr(slash + 1);
        // Digits only and at most three of them, so the stoi below can neither throw nor overflow.
        if (b.empty() || b.size() > 3 ||
            b.find_first_not_of("0123456789") != std::string_view::npos) {
            if (why) *why = "'" + std::string(entry) + "' has no prefix length after /";
            return false;
        }
        bits = std::stoi(std::string(b));
    }
    std::optional<std::array<unsigned char, 16>> bytes = parseAddress(address);
    if (!bytes) {
        if (why) *why = "'" + std::string(entry) + "' is no address or network";
        return false;
    }
    const bool v4 = mappedV4(*bytes) && address.find(':') == std::string_view::npos;
    const int most = v4 ? 32 : 128;
    // Without a slash the entry is a single host.
    if (bits < 0) bits = most;
    if (bits > most) {
        if (why) *why = "'" + std::string(entry) + "' has a prefix longer than its address";
        return false;
    }
    networks_.push_back({*bytes, v4 ? bits + 96 : bits});
    return true;
}

bool TrustedProxies::contains(std::string_view address) const {
    std::optional<std::array<unsigned char, 16>> a = parseAddress(address);
    if (!a) return false;
    for (const Network& n : networks_) {
        int bits = n.bits;
        bool same = true;
        // Compares whole bytes, then the remaining high bits. A kept length of 116 (an IPv4 /20)
        // takes 14 full bytes and masks the next with 0xf0.
        for (std::size_t i = 0; i < 16 && bits > 0 && same; ++i, bits -= 8) {
            const unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
            same = ((*a)[i] & mask) == (n.bytes[i] & mask);
        }
        if (same) return true;
    }
    return false;
}

std::string clientAddress(std::string_view peer, std::string_view forwardedFor,
                          const TrustedProxies& proxies) {
    // Any client can send the header itself, so it counts only when the direct peer is a listed
    // proxy.
    if (proxies.empty() || !proxies.contains(peer) || trimBlanks(forwardedFor).empty())
        return std::string(peer);
    std::string_view rest = forwardedFor;
    while (!rest.empty()) {
        const std::size_t comma = rest.rfind(',');
        std::string_view hop =
            trimBlanks(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        if (!parseAddress(hop)) return std::string(peer);  // not a list a proxy of ours wrote
        if (!proxies.contains(hop)) {
            if (hop.front() == '[') hop = hop.substr(1, hop.size() - 2);  // read as an address
            return std::string(hop);
        }
    }
    // Proxies all the way: the first one is as near the client as the list goes.
    const std::size_t comma = forwardedFor.find(',');
    return std::string(trimBlanks(forwardedFor.substr(0, comma)));
}

std::optional<std::string> addressKey(std::string_view address) {
    std::optional<std::array<unsigned char, 16>> a = parseAddress(address);
    if (!a) return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    // An IPv4 client gets the same key whether its address arrives dotted or mapped.
    if (mappedV4(*a)) {
        inet_ntop(AF_INET, a->data() + 12, text, sizeof text);
        return std::string(text);
    }
    // Only the first 8 bytes are kept, so a client changing addresses within its /64 stays under
    // one count.
    std::array<unsigned char, 16> prefix{};
    std::copy(a->begin(), a->begin() + 8, prefix.begin());
    inet_ntop(AF_INET6, prefix.data(), text, sizeof text);
    return std::string(text) + "/64";
}

AddressLimits::Verdict AddressLimits::take(std::string_view kind, std::string_view address,
                                           int limit, int windowSeconds, std::int64_t now) {
    if (limit <= 0 || windowSeconds <= 0) return {};
    std::string key(kind);
    key += ' ';
    // Text that is no address is its own key, cut to 64 characters to bound the memory it takes.
    key += addressKey(address).value_or(std::string(address.substr(0, 64)));
    std::lock_guard lock(mutex_);
    if (counts_.size() >= kMaxTracked) {
        // Ended windows go first; a table still full of live ones starts over rather than
        // grow without bound.
        for (auto it = counts_.begin(); it != counts_.end();)
            it = it->second.windowEnd <= now ? counts_.erase(it) : std::next(it);
        if (counts_.size() >= kMaxTracked) counts_.clear();
    }
    Count& c = counts_[key];
    if (c.windowEnd <= now) {
        // Windows end on multiples of their length, not a full length after the first request: at
        // 130 with 60 seconds, the end is 180.
        c.windowEnd = (now / windowSeconds + 1) * windowSeconds;
        c.count = 0;
    }
    // Refused requests are counted too, but windowEnd stays put, so retrying does not lengthen the
    // wait.
    ++c.count;
    if (c.count <= limit) return {};
    // The seconds left in the window: 50 in the case of 130 and 180.
    return {false, static_cast<int>(std::max<std::int64_t>(1, c.windowEnd - now))};
}

}  // namespace tb::server
