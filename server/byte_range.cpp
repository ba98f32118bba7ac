// A single byte range by hand: the HTTP library's own range handling trusts ranges past the
// end of a streamed body and announces a wrong length.
#include "server/byte_range.h"
#include "server/requests.h"

namespace tb::server {

namespace {

// Decimal digits only, at most 18 of them, so no overflow.
bool number(std::string_view s, std::uint64_t& out) {
    if (s.empty() || s.size() > 18) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

ByteRange parseByteRange(std::string_view header, std::uint64_t size) {
    ByteRange whole;
    header = trimBlanks(header);
    constexpr std::string_view unit = "bytes=";
    if (header.substr(0, unit.size()) != unit) return whole;
    std::string_view wanted = trimBlanks(header.substr(unit.size()));
    if (wanted.find(',') != std::string_view::npos) return whole;  // several: the whole file
    std::size_t dash = wanted.find('-');
    if (dash == std::string_view::npos) return whole;
    std::string_view a = trimBlanks(wanted.substr(0, dash));
    std::string_view b = trimBlanks(wanted.substr(dash + 1));
    ByteRange r;
    r.kind = ByteRange::Kind::Part;
    std::uint64_t x = 0, y = 0;
    if (a.empty()) {
        // The last y bytes.
        if (!number(b, y)) return whole;
        if (y == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable, 0, 0};
        r.first = y >= size ? 0 : size - y;
        r.last = size - 1;
        return r;
    }
    if (!number(a, x)) return whole;
    if (b.empty()) {
        y = size == 0 ? 0 : size - 1;
    } else {
        if (!number(b, y) || y < x) return whole;
        if (size > 0 && y >= size) y = size - 1;
    }
    if (x >= size) return {ByteRange::Kind::Unsatisfiable, 0, 0};
    r.first = x;
    r.last = y;
    return r;
}

}  // namespace tb::server
