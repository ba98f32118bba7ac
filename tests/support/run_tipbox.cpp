// Runs the built tipbox binary as a process for tests.
#include "tests/support/run_tipbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/paths.h"

namespace tb {

namespace {
// Forks a child that points its stdout and stderr at two files in the caller's folder and then
// becomes the tipbox binary. The parent waits for that child and reads both files back whole into
// the result. A child that cannot open its files or start the binary exits with 127.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

std::string tipboxPath() {
    return testpaths::binaryDir() + "/app/tipbox/tipbox";
}

TipboxRun runTipbox(const TempDir& dir, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env) {
    TipboxRun run;
    const std::string exe = tipboxPath();
    const std::string outPath = dir.file("stdout.txt"), errPath = dir.file("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // A run given no --data-dir keeps its progress and log in this test's folder, not in
        // the user's: two runs of the suite at once must not share a store.
        setenv("XDG_DATA_HOME", dir.file("xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.file("xdg-config").c_str(), 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}

}  // namespace tb
