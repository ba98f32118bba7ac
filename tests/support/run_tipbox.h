// Runs the built tipbox binary as a process for tests: no shell, output captured in files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tb {

struct TipboxRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out, err;
};

// The tipbox binary of this build tree.
std::string tipboxPath();
// Runs tipbox with args, stdout and stderr into files of `dir`, with the extra environment
// variables set in the child only.
TipboxRun runTipbox(const TempDir& dir, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace tb
