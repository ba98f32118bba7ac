// Temp folders for tests: mkdtemp under $TMPDIR (or /tmp), removed recursively afterwards.
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace tb {

TempDir::TempDir(std::string_view prefix) {
    // TMPDIR is used only when it is an absolute path; an unset, empty or relative value gives
    // /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    std::string pattern = base + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy, and
    // path_ is read back from that buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temp folder in " + base);
    path_ = buf.data();
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw a filesystem_error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tb
