// The portable HMAC-SHA-256 against RFC 4231's vectors and against libsodium's on many sizes.
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <string>

#include "kits/hmac_sha256.h"

namespace tb {
namespace {

// Checks hmacSha256Hex in two ways: against fixed published digests, and against libsodium given
// the same key and message. The published cases go through both comparisons. The second test then
// feeds pseudo-random bytes through the libsodium comparison alone, for seven key sizes with each
// message length from 0 to 200, and ends with one long message.
std::string unhex(const std::string& hex) {
    std::string out;
    // Takes two digits a byte, so "0102" gives the bytes 1 and 2; an odd last digit is dropped by
    // the bound.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Uses the init, update and final calls because they take a key of any length, while libsodium's
// one-call form expects a fixed 32-byte key.
std::string sodiumHmacHex(const std::string& key, const std::string& message) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // Two digits for each of the 32 bytes and one place for the closing zero that sodium_bin2hex
    // writes: 65 characters.
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

TEST(HmacSha256, MatchesTheRfc4231Vectors) {
    struct Case {
        const char* name;
        std::string key, data, mac;  // mac may be cut short (case 5 gives 128 bits)
    };
    // Longer than SHA-256's 64-byte block, so the key itself must be hashed first.
    const std::string key131(131, '\xaa');
    for (const Case& c : {
             Case{"1", std::string(20, '\x0b'), "Hi There",
                  "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
             Case{"2", "Jefe", "what do ya want for nothing?",
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
             Case{"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
                  "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
             Case{"4", unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
                  std::string(50, '\xcd'),
                  "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
             Case{"5", std::string(20, '\x0c'), "Test With Truncation",
                  "a3b6167473100ee06e0c796c2955552b"},
             Case{"6", key131, "Test Using Larger Than Block-Size Key - Hash Key First",
                  "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
             Case{"7", key131,
                  "This is a test using a larger than block-size key and a larger than "
                  "block-size data. The key needs to be hashed before being used by the HMAC "
                  "algorithm.",
                  "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
         }) {
        // Compares only as many digits as the case gives: 32 of the 64 in case 5.
        EXPECT_EQ(hmacSha256Hex(c.key, c.data).substr(0, c.mac.size()), c.mac) << "case " << c.name;
        // Covers the full digest too, including the half that case 5 leaves out above.
        EXPECT_EQ(hmacSha256Hex(c.key, c.data), sodiumHmacHex(c.key, c.data)) << "case " << c.name;
    }
}

TEST(HmacSha256, AgreesWithLibsodiumOnEverySizeAroundTheBlocks) {
    ASSERT_GE(sodium_init(), 0);
    // A fixed seed gives the same bytes on each run, so a failing size can be repeated.
    std::mt19937 random(29);
    auto bytes = [&](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(random() & 0xff);
        return s;
    };
    // Padding changes at 55/56 bytes a block, keys at 64: cover both sides of each.
    for (std::size_t keySize : {0u, 1u, 32u, 63u, 64u, 65u, 200u})
        for (std::size_t size = 0; size <= 200; ++size) {
            const std::string key = bytes(keySize), message = bytes(size);
            ASSERT_EQ(hmacSha256Hex(key, message), sodiumHmacHex(key, message))
                << "key " << keySize << ", message " << size;
        }
    // 1,048,576 bytes, or 16,384 message blocks.
    const std::string big = bytes(1 << 20);
    EXPECT_EQ(hmacSha256Hex("k", big), sodiumHmacHex("k", big));
}

}  // namespace
}  // namespace tb
