// tipbox: the game's executable. Parses the command line, builds the host services and runs
// the game in a window, or headless with --headless.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/tipbox/desktop_run.h"
#include "app/tipbox/headless_run.h"
#include "app/tipbox/host.h"
#include "app/tipbox/script.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "kits/settings_loader.h"

#ifndef TIPBOX_CONTENT_DIR
// With no folder from the build, contentDir starts empty and has to come from --content-dir.
#define TIPBOX_CONTENT_DIR ""
#endif

namespace {

// Exit code for a refused command line, and also for a host whose services could not be built.
constexpr int kBadArguments = 2;

}  // namespace

// Everything that can be refused from the command line alone is refused before a Host is built, so
// a mistyped option creates no services. After that the exit code is whatever the windowed or
// headless run returns.
int main(int argc, char** argv) {
    CLI::App app{"Tipbox: tip the box across the board onto the hole."};
    app.set_version_flag("--version", "tipbox 0.1.0");

    tb::HostOptions host;
    host.contentDir = TIPBOX_CONTENT_DIR;
    bool headless = false;
    bool trace = false;
    std::optional<int> level;
    // Optional, so that "not given" differs from a number: --frames 0 is accepted and still makes
    // the run a scripted one.
    std::optional<int> frames;
    std::string moves;
    std::string scriptText;
    std::string playCode;
    bool editor = false;
    std::string levelFile;
    // A fixed default, so two runs without --seed start from the same seed.
    std::uint64_t seed = 1;
    tb::WindowedOptions window;

    app.add_option("--data-dir", host.dataDir,
                   "Folder for the player's data (default $XDG_DATA_HOME/tipbox)");
    app.add_option("--content-dir", host.contentDir, "The installed content folder")
        ->capture_default_str();
    // An option bound to a vector would otherwise take the arguments after it as further values.
    // Here each --set takes exactly one, and repeating it adds to the list in the order given.
    app.add_option("--set", host.settingOverrides, "Override a setting: key=value (repeatable)")
        ->type_size(1)
        ->allow_extra_args(false)
        ->check(
            [](const std::string& pair) -> std::string {
                // Only the first '=' counts and the key must not be empty: "a=1", "a=" and "a=b=c"
                // pass, "a" and "=1" do not.
                auto eq = pair.find('=');
                return eq == std::string::npos || eq == 0 ? "expected key=value, got '" + pair + "'"
                                                          : std::string();
            },
            "KEY=VALUE");
    std::string server;
    app.add_option("--server", server,
                   "A tipbox-server (http://host:port): every live address points at it; --set "
                   "still overrides one");
    app.add_flag("--headless", headless, "Run without a window (scripted moves, trace)");
    app.add_option("--level", level, "Start at this level (stored as the current level)")
        ->check(CLI::Range(1, 1000000));
    // An empty string from the check means valid; other text becomes the parse error, so a wrong
    // letter ends the program during parsing.
    app.add_option("--moves", moves, "Swipes to play, e.g. RRDL (R, L, U, D)")
        ->check(
            [](const std::string& text) -> std::string {
                return tb::parseMoves(text) ? std::string()
                                            : "moves are letters R, L, U and D, got '" + text + "'";
            },
            "MOVES");
    app.add_option(
        "--play", playCode,
        "Play a shared level's code (refused with a message if it is no winnable level)");
    app.add_option("--script", scriptText,
                   "Steps to play, e.g. \"RR; tap NextLevelBtn; wait 2.5; RRDD\" (also tile K)")
        ->check(
            [](const std::string& text) -> std::string {
                tb::ScriptParse parsed = tb::parseScript(text);
                return parsed ? std::string() : "bad script: " + parsed.error;
            },
            "SCRIPT");
    app.add_flag("--editor", editor, "Open the level editor on --level (default 1)");
    app.add_option("--level-file", levelFile,
                   "The level file the editor reads and saves (default: the content's own)");
    app.add_option("--frames", frames, "Run exactly this many frames of 1/60 s")
        ->check(CLI::Range(0, 100000000));
    app.add_flag("--trace", trace, "Print one JSON object per line for each game event");
    app.add_option("--seed", seed, "Seed of the random generator")->capture_default_str();
    app.add_option("--screenshot", window.screenshotPath, "Write the last frame as PNG (window)");
    app.add_flag("--gles", window.gles, "Use a GLES 3.0 context instead of GL 3.3 core (window)");
    app.add_flag("--fullscreen", window.fullscreen, "Start full screen; F11 toggles (window)");
    app.add_flag("--keys", window.movesAsKeys, "Feed --moves as arrow-key presses (window)");
    app.add_option("--width", window.width, "Window width (window)")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    app.add_option("--height", window.height, "Window height (window)")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    app.add_option("--msaa", window.msaa,
                   "Multisampling, samples a pixel (0: none; default: the msaa setting, else "
                   "none on software GL and 4 on a GPU) (window)")
        ->check(CLI::Range(0, 16));
    std::string scene = "main";
    app.add_option("--scene", scene, "The scene to start in: main, or gold (the gold mode)")
        ->check(CLI::IsMember({"main", "gold"}))
        ->capture_default_str();
    // Two flags, because the default depends on the kind of run: neither one set means offline for
    // a scripted run and online for a normal window.
    bool offline = false, online = false;
    app.add_flag("--offline", offline, "No web requests (the default for scripted runs)");
    app.add_flag("--online", online, "Allow web requests in a scripted run");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version are answers, not errors; every other parse failure is exit 2.
        int code = app.exit(e);
        // CLI11 has its own exit code for each kind of parse error; they are folded into one here.
        // app.exit has already printed the message or the help.
        return code == 0 ? 0 : kBadArguments;
    }
    if (!server.empty()) {
        std::string why;
        std::vector<std::string> live = tb::serverSettingOverrides(server, &why);
        // An empty list is the sign of failure, with the reason in why.
        if (live.empty()) {
            std::cerr << "tipbox: --server: " << why << "\n";
            return kBadArguments;
        }
        // Put in front of the --set pairs, so that a pair the player gave comes later and wins.
        // With --set k=v the list becomes the server's pairs, then k=v.
        host.settingOverrides.insert(host.settingOverrides.begin(), live.begin(), live.end());
    }
    if (offline && online) {
        std::cerr << "tipbox: --offline and --online contradict each other; give one of them\n"
                  << "Run with --help for more information.\n";
        return kBadArguments;
    }

    // Scripted runs (headless, or a counted number of frames) are for tests and tools: they
    // stay off the network unless asked, so a test never reaches out of the machine.
    const bool scripted = headless || frames.has_value();
    // The editor reads and writes the same file whatever folder the game looks in.
    if (!levelFile.empty()) {
        // The error_code form does not throw; if the path cannot be made absolute it stays as
        // typed. Normalizing works on the text alone, so the file need not exist: "../b.txt" from
        // /work/a becomes /work/b.txt.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(levelFile, ec);
        if (!ec) levelFile = absolute.lexically_normal().string();
    }
    // --moves first, then --script: both were checked above.
    // With --keys the desktop loop types the moves itself, on the keyboard path.
    std::vector<tb::ScriptStep> steps;
    // Headless has no keyboard path, so --keys is ignored there and the moves become script steps
    // as usual.
    const bool movesByKeys = !headless && window.movesAsKeys;
    // A shared level first, then the moves and the script on it.
    if (!playCode.empty()) {
        // The code goes through the script parser as a "play" step. Exactly one step must come
        // out, so a code that contains a ';' and further steps is refused here.
        tb::ScriptParse play = tb::parseScript("play " + playCode);
        if (!play || play.steps.size() != 1) {
            std::cerr << "tipbox: --play: expected a level code\n";
            return 2;
        }
        steps = std::move(play.steps);
    }
    if (!moves.empty() && !movesByKeys) {
        // The loop may take steps straight from the temporary result: binding to a member keeps
        // the whole object alive until the loop ends. A function call in place of the member would
        // not do so in C++ before C++23.
        for (tb::ScriptStep& step : tb::parseScript(moves).steps) steps.push_back(std::move(step));
    }
    for (tb::ScriptStep& step : tb::parseScript(scriptText).steps) steps.push_back(std::move(step));
    // --headless alone gives offline, --headless --online gives online, and a window with --frames
    // 600 is offline too. Moves or a script in a window without --frames do not count as scripted,
    // so the network stays on.
    host.offline = offline || (scripted && !online);

    // The terminal shows what needs the player's attention (warnings and errors); the rest
    // is in tipbox.log in the data folder.
    host.stderrLevel = tb::LogLevel::Warning;
    // The option accepts just "main" and "gold", so whatever is not gold is main.
    const std::string sceneName = scene == "gold" ? kGoldSceneName : kMainSceneName;
    if (!headless) {
        tb::Host services(host);
        if (!services.ok()) {
            std::cerr << "tipbox: " << services.error() << "\n";
            return kBadArguments;
        }
        window.level = level;
        window.frames = frames;
        // The moves travel by one route, as keys here or as steps in the script, so they are not
        // played twice. With --play C --moves RR --keys the script has just the play step and
        // moves is "RR".
        window.moves = movesByKeys ? moves : std::string();
        window.script = std::move(steps);
        window.trace = trace;
        window.editor = editor;
        window.levelFile = levelFile;
        window.seed = seed;
        window.scene = sceneName;
        return tb::runWindowed(services, window);
    }

    // The window-only options, such as --screenshot, --msaa and --keys, are parsed and checked in
    // a headless run too but not handed on.
    tb::HeadlessOptions run;
    run.level = level;
    run.frames = frames;
    run.trace = trace;
    run.seed = seed;
    run.scene = sceneName;
    run.script = std::move(steps);
    run.editor = editor;
    run.levelFile = levelFile;

    // The trace owns stdout; stderr has only the warnings and errors, as in a window.
    tb::Host services(host);
    if (!services.ok()) {
        std::cerr << "tipbox: " << services.error() << "\n";
        return kBadArguments;
    }
    return tb::runHeadless(services, run, std::cout, std::cerr);
}
