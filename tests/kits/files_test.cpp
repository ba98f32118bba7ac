// Disk files: atomic replacement seen by a concurrent reader, folders, and the default folders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "kits/disk_files.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

// Checks reading, atomic writing, listing and removal against real files, plus the choice of the
// default data folder. Each fixture test gets its own temporary folder and log, so a listing of
// the whole folder also reveals leftovers, and a log check sees only that test's lines. Most tests
// put a path into some state, call DiskFiles and then look at both the result and what remains on
// disk. The default folder test stands apart: it changes environment variables and puts them back.
class DiskFilesTest : public ::testing::Test {
  protected:
    TempDir dir;
    Log log;
    // Declared last because it is built from dir and the address of log; members are destroyed in
    // reverse order, so it also goes first.
    DiskFiles files{dir.file("content"), dir.path(), &log};
};

TEST_F(DiskFilesTest, WriteReadReplaceAndLeaveNoTempFiles) {
    const std::string path = dir.file("LevelConfig.txt");
    // A missing file gives no value, while an empty file gives an empty string, as the last write
    // below shows.
    EXPECT_FALSE(files.readText(path).has_value());
    ASSERT_TRUE(files.writeAtomic(path, "old"));
    EXPECT_EQ(files.readText(path), "old");
    // The length is passed explicitly because the text starts with a zero byte, where a plain C
    // string would end.
    const std::string binary("\0\x01\xff", 3);
    ASSERT_TRUE(files.writeAtomic(path, binary));
    EXPECT_EQ(files.readText(path), binary);
    ASSERT_TRUE(files.writeAtomic(path, ""));
    EXPECT_EQ(files.readText(path), "");
    EXPECT_EQ(files.list(dir.path()), std::vector<std::string>{"LevelConfig.txt"});
}

TEST_F(DiskFilesTest, AReaderSeesTheOldOrTheNewContentNeverAMix) {
    const std::string path = dir.file("cache.txt");
    // Length and letter both differ, so a truncated, overlong or mixed read equals neither string.
    const std::string a(200000, 'a'), b(300000, 'b');
    ASSERT_TRUE(files.writeAtomic(path, a));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        DiskFiles own(dir.path(), dir.path());
        while (!stop) {
            auto text = own.readText(path);
            // No value counts as torn too: the file exists before the thread starts, and a
            // replacement must not make its name vanish even for a moment.
            if (!text || (*text != a && *text != b)) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(files.writeAtomic(path, i % 2 ? a : b));
    while (reads < 50) std::this_thread::yield();
    // The wait above guarantees at least 50 reads, so a torn count of zero cannot come from a
    // reader that hardly ran.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(files.list(dir.path()), std::vector<std::string>{"cache.txt"});
}

TEST_F(DiskFilesTest, AFailedWriteLeavesTheOldContent) {
    const std::string path = dir.file("keep.txt");
    ASSERT_TRUE(files.writeAtomic(path, "old"));
    ASSERT_TRUE(files.createFolders(dir.file("folder")));
    // The write fails in four ways: the target is a folder, its parent is missing, its parent is a
    // plain file, or the path is empty. The final listing shows that no temporary file stays
    // behind.
    EXPECT_FALSE(files.writeAtomic(dir.file("folder"), "over a folder"));
    EXPECT_FALSE(files.writeAtomic(dir.file("missing/child.txt"), "no folder"));
    EXPECT_FALSE(files.writeAtomic(dir.file("keep.txt/child"), "under a file"));
    EXPECT_FALSE(files.writeAtomic("", "no path"));
    EXPECT_EQ(files.readText(path), "old");
    EXPECT_TRUE(files.isFolder(dir.file("folder")));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot write"));
    EXPECT_EQ(files.list(dir.path()), (std::vector<std::string>{"folder", "keep.txt"}));
}

// A named pipe (or a device) where a level text belongs is refused at once with a clear line;
// it never blocks the read (a plain open would wait for a writer forever).
TEST_F(DiskFilesTest, ANamedPipeIsRefusedAtOnceNotReadAndNotWaitedOn) {
    const std::string fifo = dir.file("LevelData.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(files.readText(fifo).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not a regular file (a named pipe)"));
    EXPECT_FALSE(files.readText("/dev/zero").has_value());  // endless: never read
    EXPECT_TRUE(log.contains("not a regular file (a device)"));
    EXPECT_FALSE(files.readText(dir.path()).has_value());
    // Cleared so that the check below judges the missing file alone, without the warnings logged
    // above.
    log.clear();
    EXPECT_FALSE(files.readText(dir.file("missing.txt")).has_value());
    EXPECT_TRUE(log.lines().empty()) << "a missing file is no fault";
}

TEST_F(DiskFilesTest, FoldersAreCreatedListedAndRemoved) {
    const std::string cache = dir.file("VideoCache/inner");
    EXPECT_TRUE(files.createFolders(cache));
    EXPECT_TRUE(files.createFolders(cache));  // already there
    EXPECT_TRUE(files.exists(cache));
    EXPECT_TRUE(files.isFolder(cache));
    // Written b first and expected a first: the listing goes by name, not by creation.
    ASSERT_TRUE(files.writeAtomic(cache + "/b.mp4", "b"));
    ASSERT_TRUE(files.writeAtomic(cache + "/a.mp4", "a"));
    EXPECT_EQ(files.list(cache), (std::vector<std::string>{"a.mp4", "b.mp4"}));
    EXPECT_FALSE(files.readText(cache).has_value());  // a folder is not text
    EXPECT_FALSE(files.remove(cache));                // not empty
    EXPECT_TRUE(files.remove(cache + "/a.mp4"));
    EXPECT_TRUE(files.remove(cache + "/a.mp4"));  // nothing left is success
    EXPECT_TRUE(files.remove(cache + "/b.mp4"));
    EXPECT_TRUE(files.remove(cache));
    EXPECT_FALSE(files.exists(cache));
    EXPECT_TRUE(files.list(cache).empty());
    std::ofstream(dir.file("plain")) << "x";
    EXPECT_FALSE(files.createFolders(dir.file("plain/sub")));
    EXPECT_FALSE(files.exists(""));
}

TEST(DiskFilesPaths, PersistentFolderFollowsXdgDataHome) {
    struct Env {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A string cannot be built from a null pointer, so an unset variable is held as empty, and the
    // restore at the end turns empty back into unset.
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // An absolute XDG_DATA_HOME wins; an unset or relative one falls back to .local/share under
    // HOME. With neither variable the result is an empty path.
    for (const Env& e :
         {Env{"/data", "/home/p", "/data/tipbox"},
          Env{nullptr, "/home/p", "/home/p/.local/share/tipbox"},
          Env{"relative", "/home/p", "/home/p/.local/share/tipbox"}, Env{nullptr, nullptr, ""}}) {
        e.xdg ? setenv("XDG_DATA_HOME", e.xdg, 1) : unsetenv("XDG_DATA_HOME");
        e.home ? setenv("HOME", e.home, 1) : unsetenv("HOME");
        EXPECT_EQ(defaultPersistentFolder(), e.expected);
    }
    savedXdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tb
