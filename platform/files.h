// Files and folders: the installed content folder and the player's persistent data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// Paths are plain strings, used as given (build them from dataFolder() or persistentFolder()).
// Nothing here throws; failures are false, an empty optional or an empty list.
class Files {
  public:
    virtual ~Files() = default;

    // Where the installed content lives (levels, default settings).
    virtual std::string dataFolder() const = 0;
    // Where the player's data is kept across runs (store, caches, log).
    virtual std::string persistentFolder() const = 0;

    // The whole file as bytes; empty when it is missing, a folder, unreadable or too large.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    // Replaces the file as one step: a reader sees the old content or the new, never a mix,
    // also when the write fails half-way. The folder must exist.
    virtual bool writeAtomic(const std::string& path, std::string_view data) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // Creates the folder and any missing parents; true when it exists afterwards.
    virtual bool createFolders(const std::string& path) = 0;
    // Removes a file or an empty folder; true when nothing is left at the path.
    virtual bool remove(const std::string& path) = 0;
    // The names (not paths) in a folder, sorted; empty when it is missing.
    virtual std::vector<std::string> list(const std::string& folder) = 0;
};

}  // namespace tb
