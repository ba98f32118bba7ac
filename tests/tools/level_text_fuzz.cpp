// Fuzz target for both level-text readers and the check built on them (clang's libFuzzer).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/check.h"
#include "tools/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace tb::levels;
    for (LevelFormat format : {LevelFormat::LevelText, LevelFormat::TileList}) {
        for (const BoardResult& r : readLevels(text, format)) {
            // Whatever is read must be a board the writers and the solver can take.
            if (r && readLevelLine(writeLevelLine(*r.board)).board != r.board) __builtin_trap();
        }
        (void)checkLevels(text, format);
    }
    (void)detectFormat(text);
    return 0;
}
