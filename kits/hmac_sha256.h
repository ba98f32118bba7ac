// SHA-256 and HMAC-SHA-256 in plain C++, for builds without libsodium (the browser build);
// checked against libsodium and RFC 4231's vectors in tests/kits/hmac_test.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tb {

std::array<std::uint8_t, 32> sha256(std::string_view data);
std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view message);
// The MAC as 64 lower-case hex digits, as the server's signature header carries it.
std::string hmacSha256Hex(std::string_view key, std::string_view message);

}  // namespace tb
