// libsodium behind the four helpers the server needs.
#include "server/crypto.h"

#include <sodium.h>

#include <vector>

namespace tb::server {

namespace {

// Wraps libsodium so that callers pass string views and get strings, with digests and random bytes
// as lower-case hex. Functions that hash or draw random bytes call cryptoReady first, so callers
// need no start-up order of their own.
std::string hex(const unsigned char* data, std::size_t n) {
    // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and dropping the last
    // leaves 64.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, n);
    out.pop_back();
    return out;
}

}  // namespace

bool cryptoReady() {
    // A function-local static is initialised once, even when threads arrive together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string sha256Hex(std::string_view data) {
    cryptoReady();
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return hex(out, sizeof out);
}

std::string randomHex(std::size_t bytes) {
    cryptoReady();
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    return hex(buf.data(), buf.size());
}

std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    cryptoReady();
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, out);
    // Wipes the state, which is derived from the key, off the stack.
    sodium_memzero(&state, sizeof state);
    return hex(out, sizeof out);
}

bool sameSecret(std::string_view a, std::string_view b) {
    // sodium_memcmp reads one length from both sides, so the sizes must match first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password) {
    cryptoReady();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool passwordMatches(const std::string& hash, std::string_view password) {
    cryptoReady();
    // An empty hash, hashPassword's result on failure, matches no password.
    return !hash.empty() &&
           crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace tb::server
