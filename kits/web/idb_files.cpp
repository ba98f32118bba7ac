// IndexedDB-backed files: the disk kit on emscripten's file system, synced out after changes.
#include "kits/web/idb_files.h"

#include <emscripten.h>

namespace {

// One sync at a time; changes during a sync run one more after it. The short delay folds a
// burst of writes into one copy.
// clang-format off
EM_JS(void, tb_idb_sync_soon, (), {
    var st = Module["tbIdbSync"];
    if (!st || !st.mounted) return;
    st.dirty = true;
    if (st.timer || st.running) return;
    st.timer = setTimeout(st.run, 150);
});
// clang-format on

// clang-format off
EM_JS(int, tb_idb_mounted, (), {
    var st = Module["tbIdbSync"];
    return st && st.mounted ? 1 : 0;
});
// clang-format on

}  // namespace

namespace tb {

IdbFiles::IdbFiles(std::string dataFolder, std::string persistentFolder, Log* log)
    : disk_(std::move(dataFolder), std::move(persistentFolder), log) {
    if (!persistentFolderMounted() && log)
        log->warn("files: IndexedDB is not available; saved files last this visit");
}

bool IdbFiles::persistentFolderMounted() {
    return tb_idb_mounted() != 0;
}

void IdbFiles::changed(const std::string& path) {
    const std::string& root = disk_.persistentFolder();
    if (path.compare(0, root.size(), root) == 0) tb_idb_sync_soon();
}

bool IdbFiles::writeAtomic(const std::string& path, std::string_view data) {
    bool ok = disk_.writeAtomic(path, data);
    changed(path);
    return ok;
}

bool IdbFiles::createFolders(const std::string& path) {
    bool ok = disk_.createFolders(path);
    changed(path);
    return ok;
}

bool IdbFiles::remove(const std::string& path) {
    bool ok = disk_.remove(path);
    changed(path);
    return ok;
}

}  // namespace tb
