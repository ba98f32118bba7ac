// Files on the local disk through std::filesystem and POSIX, with atomic replacement.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/log.h"

namespace tb {

// $XDG_DATA_HOME/tipbox, or ~/.local/share/tipbox; empty when neither gives an absolute folder.
std::string defaultPersistentFolder();
// The content folder of the source tree this build came from.
std::string defaultContentFolder();

class DiskFiles : public Files {
  public:
    // Larger files are not read whole (readText gives nothing).
    static constexpr std::size_t kMaxReadBytes = 64u * 1024u * 1024u;

    DiskFiles(std::string dataFolder, std::string persistentFolder, Log* log = nullptr);

    std::string dataFolder() const override { return dataFolder_; }
    std::string persistentFolder() const override { return persistentFolder_; }

    std::optional<std::string> readText(const std::string& path) override;
    bool writeAtomic(const std::string& path, std::string_view data) override;
    bool exists(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    bool createFolders(const std::string& path) override;
    bool remove(const std::string& path) override;
    std::vector<std::string> list(const std::string& folder) override;

  private:
    void warn(const std::string& text);

    std::string dataFolder_;
    std::string persistentFolder_;
    Log* log_;
};

}  // namespace tb
