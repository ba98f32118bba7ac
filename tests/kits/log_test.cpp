// The log: a bounded ring, sinks that may fail, and the log file with one line per entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "kits/log_sinks.h"
#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

// Tests the Log by itself, then with its file sink. Entries are kept in memory up to a fixed count
// and also handed to the attached sinks, so the tests read back both sides: the kept lines, and
// what a sink or the file received. The file tests each work in a temporary folder of their own
// and cover level filtering, escaping, rotation and targets that cannot be used.
TEST(Log, KeepsTheLatestLinesUpToItsCapacity) {
    Log log(3);
    for (int i = 1; i <= 5; ++i) log.info("line " + std::to_string(i));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
    EXPECT_FALSE(log.contains("line 2"));
    EXPECT_TRUE(log.contains("ne 4"));
    log.warn("w");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "w"));
    EXPECT_FALSE(log.contains(LogLevel::Error, "w"));
    // An overlong line is cut to the limit, not dropped.
    log.info(std::string(10000, 'x'));
    EXPECT_EQ(log.lines().back().size(), Log::kMaxLineBytes);
    log.clear();
    EXPECT_TRUE(log.lines().empty());
}

// The throwing sink is added first, so the entries in got show that the sinks after it are still
// called.
TEST(Log, SinksGetEveryLineAndAFailingOrLoggingSinkDoesNotHurt) {
    Log log;
    std::vector<std::pair<LogLevel, std::string>> got;
    log.addSink([](LogLevel, std::string_view) { throw std::runtime_error("sink broke"); });
    log.addSink([&](LogLevel level, std::string_view text) {
        got.emplace_back(level, std::string(text));
        log.debug("from inside a sink");  // must not recurse forever
    });
    auto token = log.addSink(
        [&](LogLevel, std::string_view) { got.emplace_back(LogLevel::Debug, "third"); });
    log.error("boom");
    log.removeSink(token);
    log.debug("quiet");
    ASSERT_GE(got.size(), 3u);
    // The second sink records its entry before it logs again, so "boom" comes ahead of the nested
    // line.
    EXPECT_EQ(got[0], (std::pair<LogLevel, std::string>{LogLevel::Error, "boom"}));
    EXPECT_TRUE(log.contains("from inside a sink"));
    // Two entries are logged while the third sink is attached, "boom" and the one from inside the
    // second sink; "quiet" comes after its removal.
    EXPECT_EQ(std::count(got.begin(), got.end(),
                         std::pair<LogLevel, std::string>{LogLevel::Debug, "third"}),
              2);
}

TEST(LogFile, AppendsOneEscapedLinePerEntryAndRotates) {
    TempDir dir;
    Log log;
    ASSERT_TRUE(addFileSink(log, dir.path(), LogLevel::Info, 400));
    log.debug("not written");
    log.info("first");
    log.error("two\nlines\x1b[31m");
    std::string text = tb::readWholeFile(dir.file("tipbox.log"));
    EXPECT_NE(text.find("[info] first\n"), std::string::npos);
    EXPECT_NE(text.find("[error] two\\nlines\\x1b[31m\n"), std::string::npos);
    EXPECT_EQ(text.find("not written"), std::string::npos);
    // The line break inside the second entry is written as a backslash and an n, so two entries
    // make exactly two line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // The texts alone come to 410 bytes, over the limit of 400, so at least one rotation must
    // happen.
    for (int i = 0; i < 20; ++i) log.info("filler line number " + std::to_string(i));
    EXPECT_LE(tb::readWholeFile(dir.file("tipbox.log")).size(), 400u);
    EXPECT_NE(tb::readWholeFile(dir.file("tipbox.log.1")).find("filler"), std::string::npos);
}

TEST(LogFile, AnUnwritableFolderIsReportedAndLoggingGoesOn) {
    TempDir dir;
    std::ofstream(dir.file("plain")) << "x";
    Log log;
    // A plain file stands where the parent folder should be, which fails even for a root user,
    // whom permission bits would not stop.
    EXPECT_FALSE(addFileSink(log, dir.file("plain/sub")));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "tipbox.log"));
    log.info("still fine");
    EXPECT_TRUE(log.contains("still fine"));
}

// A named pipe in the log file's place would block a plain open until something read it.
TEST(LogFile, ANamedPipeInPlaceOfTheFileIsRefusedAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("tipbox.log").c_str(), 0644), 0);
    Log log;
    EXPECT_FALSE(addFileSink(log, dir.path()));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "tipbox.log (not a regular file)"));
}

}  // namespace
}  // namespace tb
