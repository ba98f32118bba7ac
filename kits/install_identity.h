// The install's own identifier (made at the first start, kept in the store) and the secret the
// game's server gave it for signing, kept beside it and never written to a log.
#pragma once

#include <cstdint>
#include <string>

namespace tb {

class Store;

inline constexpr const char* kInstallIdKey = "Install.id";
inline constexpr const char* kInstallSinceKey = "Install.firstStart";  // unix seconds, as text
inline constexpr const char* kInstallSecretKey = "Install.secret";

// 32 lower-case hex digits; made and stored (with `nowUnixSeconds` as the first start) when
// the store has none or holds a damaged one.
std::string installId(Store& store, std::int64_t nowUnixSeconds);
// A new identifier in place of the old (its secret went with it).
std::string renewInstallId(Store& store, std::int64_t nowUnixSeconds);
std::int64_t installFirstStart(Store& store);

// `bytes` random bytes as hex, from the system's source of randomness.
std::string randomHexText(std::size_t bytes);

}  // namespace tb
