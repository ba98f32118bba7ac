// Files in the browser: the preloaded content folder and a persistent folder kept in IndexedDB.
#pragma once

#include <string>

#include "kits/disk_files.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tb {

// Reads and writes go to emscripten's in-memory file system through the disk kit (the same
// atomic replace); every change under the persistent folder is then copied to IndexedDB a
// moment later, and again when the page is hidden. The page mounts and loads that folder
// before the game starts (see frontends/web/pre.js).
class IdbFiles : public Files {
  public:
    IdbFiles(std::string dataFolder, std::string persistentFolder, Log* log = nullptr);

    std::string dataFolder() const override { return disk_.dataFolder(); }
    std::string persistentFolder() const override { return disk_.persistentFolder(); }

    std::optional<std::string> readText(const std::string& path) override {
        return disk_.readText(path);
    }
    bool writeAtomic(const std::string& path, std::string_view data) override;
    bool exists(const std::string& path) override { return disk_.exists(path); }
    bool isFolder(const std::string& path) override { return disk_.isFolder(path); }
    bool createFolders(const std::string& path) override;
    bool remove(const std::string& path) override;
    std::vector<std::string> list(const std::string& folder) override { return disk_.list(folder); }

    // True when the persistent folder is backed by IndexedDB (false: memory only).
    static bool persistentFolderMounted();

  private:
    void changed(const std::string& path);

    DiskFiles disk_;
};

}  // namespace tb
