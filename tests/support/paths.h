// Where the source and build trees are, for tests that read shipped files or run the binaries.
// ctest passes them in the environment; a suite run by hand falls back to the configured paths.
#pragma once

#include <cstdlib>
#include <string>

namespace tb::testpaths {

inline std::string fromEnv(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}
inline std::string sourceDir() {
    return fromEnv("TIPBOX_SOURCE_DIR", TIPBOX_TEST_SOURCE_DIR);
}
inline std::string binaryDir() {
    return fromEnv("TIPBOX_BINARY_DIR", TIPBOX_TEST_BINARY_DIR);
}

}  // namespace tb::testpaths
