// SHA-256 (FIPS 180-4) and HMAC (RFC 2104) over it; small and portable, no secret-dependent
// branches or table lookups.
#include "kits/hmac_sha256.h"

#include <cstring>

namespace tb {

namespace {

// Computes SHA-256 digests and builds HMAC from them. Sha256 takes input in pieces of any size
// through update(), gathers them into 64-byte blocks and mixes each full block into its state h
// with compress(); finish() adds the padding and reads the digest out of h. hmacSha256 runs two
// such hashes, the outer one over the digest of the inner, and hmacSha256Hex writes the result as
// text. A Sha256 object serves one message only, since finish() feeds the padding through the same
// state.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

struct Sha256 {
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block[64] = {};
    // Bytes waiting in block; below 64 between calls, because update() compresses and resets as
    // soon as the block is full.
    std::size_t used = 0;
    std::uint64_t length = 0;  // bytes

    void compress() {
        std::uint32_t w[64];
        // Bytes are joined by shifts, highest first, so the result is the same on little-endian
        // and big-endian machines.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
                   std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6],
                      k = h[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                               kRound[i] + w[i];
            std::uint32_t t2 =
                (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The shift runs from the last variable to the first so that each value is read before
            // it is overwritten; e needs the old d, and a comes last.
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The block's result is added to the state instead of replacing it, which chains each
        // block to those before it.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
    }
    void update(const std::uint8_t* data, std::size_t n) {
        length += n;
        while (n > 0) {
            // Takes what still fits: with 60 bytes waiting and 10 arriving, 4 complete the block
            // and the other 6 start the next.
            std::size_t take = std::min(n, sizeof block - used);
            std::memcpy(block + used, data, take);
            used += take;
            data += take;
            n -= take;
            if (used == sizeof block) {
                compress();
                used = 0;
            }
        }
    }
    void update(std::string_view s) {
        update(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    std::array<std::uint8_t, 32> finish() {
        // Read before padding, because update() counts the padding bytes in length too.
        const std::uint64_t bits = length * 8;
        const std::uint8_t one = 0x80, zero = 0;
        // Pads so that the 8 length bytes end a block exactly. After 3 bytes, the 0x80 makes 4, 52
        // zeros reach 56 and the length fills 64. After 60 bytes, the zeros first complete that
        // block and then run to 56 in another.
        update(&one, 1);
        while (used != 56) update(&zero, 1);
        std::uint8_t tail[8];
        for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        update(tail, 8);
        std::array<std::uint8_t, 32> out{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
        return out;
    }
};

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view data) {
    Sha256 s;
    s.update(data);
    return s.finish();
}

std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view message) {
    std::uint8_t k[64] = {};
    // A key of up to 64 bytes is used as it is, with zeros behind it; one of 65 is replaced by its
    // 32-byte digest, again followed by zeros.
    if (key.size() > sizeof k) {
        auto digest = sha256(key);
        std::memcpy(k, digest.data(), digest.size());
    } else {
        std::memcpy(k, key.data(), key.size());
    }
    std::uint8_t pad[64];
    Sha256 inner, outer;
    for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
    inner.update(pad, sizeof pad);
    inner.update(message);
    auto innerDigest = inner.finish();
    for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
    outer.update(pad, sizeof pad);
    outer.update(innerDigest.data(), innerDigest.size());
    std::memset(k, 0, sizeof k);
    std::memset(pad, 0, sizeof pad);
    return outer.finish();
}

std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : hmacSha256(key, message)) {
        // High half first, so 0x5c becomes "5c".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace tb
