// The include rules between the game's folders, read from the sources themselves: the block
// knows nothing of the main controller, and game code sees the engine only through platform/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace fs = std::filesystem;

namespace {

struct Rule {
    const char* folder;                  // sources under this folder of the tree
    std::vector<std::string> forbidden;  // include prefixes they must not use
    std::vector<std::string> allowed;    // exceptions to those prefixes
};

// The quoted includes of one file, in order.
std::vector<std::string> QuotedIncludes(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
        std::size_t open = line.find('"', at);
        std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST(Layering, IncludeRulesBetweenFolders) {
    const fs::path root = tb::testpaths::sourceDir();
    ASSERT_TRUE(fs::is_directory(root / "core")) << root;
    const std::vector<std::string> engineSide = {"engine/", "kits/", "frontends/", "content/",
                                                 "app/"};
    const Rule rules[] = {
        // The block talks to its controller through core/LevelController.h. The static holders
        // of flow/shared/ are shared by every part of the game and include no game folder.
        {"core", {"flow/", "services/", "goldflow/"}, {"flow/shared/"}},
        {"flow/shared",
         {"core/", "flow/", "services/", "time/", "presentation/", "goldflow/"},
         {"flow/shared/"}},
        {"core", engineSide, {}},
        {"flow", engineSide, {}},
        {"services", engineSide, {}},
        {"time", engineSide, {}},
        {"presentation", engineSide, {}},
        {"goldflow", engineSide, {}},
    };
    int files = 0;
    for (const Rule& rule : rules) {
        const fs::path folder = root / rule.folder;
        if (!fs::is_directory(folder)) continue;  // a folder not written yet
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            for (const std::string& include : QuotedIncludes(entry.path())) {
                bool bad = false;
                for (const auto& prefix : rule.forbidden) bad = bad || StartsWith(include, prefix);
                for (const auto& prefix : rule.allowed) bad = bad && !StartsWith(include, prefix);
                EXPECT_FALSE(bad) << fs::relative(entry.path(), root).string() << " includes "
                                  << include;
            }
        }
    }
    EXPECT_GT(files, 10) << "the sources were not found";
}
