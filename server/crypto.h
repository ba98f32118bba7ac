// The server's few uses of libsodium: hashes for ETags, random keys, HMAC checks.
#pragma once

#include <string>
#include <string_view>

namespace tb::server {

// sodium_init, once; false when libsodium cannot start (no entropy source).
bool cryptoReady();

std::string sha256Hex(std::string_view data);
// `bytes` random bytes as lower-case hex.
std::string randomHex(std::size_t bytes);
// HMAC-SHA-256 of `message` under `key`, as hex.
std::string hmacSha256Hex(std::string_view key, std::string_view message);
// Compares two texts without a timing difference that depends on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

// Argon2id (libsodium's string form, salt and parameters inside); empty when out of memory.
std::string hashPassword(std::string_view password);
bool passwordMatches(const std::string& hash, std::string_view password);

}  // namespace tb::server
