// A fresh folder under the system's temp folder, removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>

namespace tb {

class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "tipbox-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(std::string_view name) const;

  private:
    std::string path_;
};

// A file's bytes as they are; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace tb
