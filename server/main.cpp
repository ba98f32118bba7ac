// tipbox-server: serves the game's live addresses from a store; also puts content into it.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "server/content.h"
#include "server/crypto.h"
#include "server/live_server.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace {

// Whole seconds, the unit LiveServer::now() also uses; options.now stays empty in this program, so
// both read the system clock.
std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A line from stdin, not echoed when it is a terminal: a password never goes on the command line.
std::string readSecretLine() {
    termios old{};
    // The saved settings are needed to restore the terminal, so echo is touched only when they
    // could be read. Piped input skips the prompt and goes straight to getline.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        // Only ECHO is cleared, in a copy: line editing keeps working, and old stays intact for
        // the restore.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::cerr << "team page password: " << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        // The terminal keeps its settings after the process ends, so without this the user's shell
        // would stay silent. The newline stands in for the Enter that was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    // getline drops the "\n" only; a line piped with CRLF would otherwise make the "\r" part of
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Binary mode keeps the bytes exact, which videos need. An empty file gives an empty string;
// nullopt means the file could not be opened.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Parses the options, opens and seeds the store, then either carries out the content commands and
// ends, or serves until a signal. Exit code 2 means a refused option, setting or password; 1 means
// a failure later on, including a refused level text or video.
int main(int argc, char** argv) {
    CLI::App app{
        "tipbox-server: remote settings, level texts, house-ad videos and time for Tipbox."};
    app.set_version_flag("--version", "tipbox-server 0.1.0");
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dataDir = "tipbox-server-data";
    std::string storePath;
    tb::server::ServerOptions options;
    std::string addLevels, addVideo;
    std::vector<std::string> setRemote, setAnalytics;
    bool quiet = false;
    bool setAdminPassword = false;
    app.add_option("--host", host, "Address to listen on")->capture_default_str();
    app.add_option("--port", port, "Port to listen on (0: a free one)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--data-dir", dataDir, "The server's data folder (store, videos)")
        ->capture_default_str();
    app.add_option("--store", storePath,
                   "The SQLite store file (default DATA/tipbox-server.sqlite)");
    app.add_option("--web-root", options.webRoot, "Serve the browser build from this folder at /");
    app.add_option("--public-url", options.publicUrl,
                   "The origin the game reaches the server at (default: the bound address)");
    // A video upload from a logged-in team session is held to the server's larger upload cap
    // instead of this one.
    app.add_option("--max-body", options.maxBodyBytes, "Largest request body in bytes")
        ->capture_default_str();
    app.add_option("--add-levels", addLevels, "Check a level text and make it the current one");
    app.add_option("--add-video", addVideo, "Store a house-ad video; prints its address");
    app.add_option("--set-remote", setRemote, "Set a remote setting: key=value (repeatable)");
    app.add_option("--set-analytics", setAnalytics, "Set an analytics value: key=value");
    app.add_option("--max-scores-per-hour", options.maxScoresPerHour,
                   "Score submissions an install may make in an hour")
        ->check(CLI::Range(1, 100000000))
        ->capture_default_str();
    app.add_option("--max-scores-per-address-per-hour", options.maxScoresPerAddressPerHour,
                   "Score submissions one client address may make in an hour (0: no limit)")
        ->check(CLI::Range(0, 100000000))
        ->capture_default_str();
    app.add_option("--max-analytics-per-address-per-minute",
                   options.maxAnalyticsPerAddressPerMinute,
                   "Analytics batches one client address may send in a minute (0: no limit)")
        ->check(CLI::Range(0, 100000000))
        ->capture_default_str();
    // The parser takes any text here. The entries are checked in LiveServer's constructor, so a
    // bad one shows up through server.error() further down.
    app.add_option("--trusted-proxy", options.trustedProxies,
                   "A proxy (address or network) whose X-Forwarded-For names the client "
                   "(repeatable)");
    // httplib gives each kept-alive connection a thread of its own: enough for a thousand.
    options.threads = 1024;
    // capture_default_str records the value held at this moment, so the assignment has to come
    // first: the help then shows 1024, not the struct's 64.
    app.add_option("--threads", options.threads,
                   "Threads serving connections (each kept-alive one holds a thread)")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("--document-cache-ms", options.documentCacheMs,
                   "How long the settings documents are kept rendered (0: not kept)")
        ->check(CLI::Range(0, 60000))
        ->capture_default_str();
    app.add_flag("--set-admin-password", setAdminPassword,
                 "Set the team page's password (read from stdin; ends every session)");
    app.add_flag("--quiet", quiet, "No line per request");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help, version or error text. It gives 0 for --help and --version;
        // every other code becomes 2.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    // Checked before the data folder or the store is touched, so a failure here changes nothing.
    if (!tb::server::cryptoReady()) {
        std::cerr << "tipbox-server: libsodium cannot start\n";
        return 1;
    }
    options.logRequests = !quiet;
    options.dataDir = dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // Filled in only after parsing, because the default follows --data-dir: with neither option
    // given it is tipbox-server-data/tipbox-server.sqlite.
    if (storePath.empty())
        storePath = (std::filesystem::path(dataDir) / "tipbox-server.sqlite").string();

    try {
        const bool postgres =
            storePath.rfind("postgresql://", 0) == 0 || storePath.rfind("postgres://", 0) == 0;
        // Owns the store for the rest of main. LiveServer keeps only a reference, so this must be
        // declared before the server and outlive it.
        std::unique_ptr<tb::server::Store> opened;
        if (postgres)
            opened = std::make_unique<tb::server::PostgresServerStore>(storePath);
        else
            opened = std::make_unique<tb::server::SqliteServerStore>(storePath);
        tb::server::Store& store = *opened;
        // A PostgreSQL address may carry a password: it is not printed.
        const std::string storeName = postgres ? std::string("PostgreSQL") : storePath;
        const std::string videosDir = (std::filesystem::path(dataDir) / "videos").string();
        // Runs on every start, ahead of the content commands too, so they work on a seeded store.
        tb::server::seedDefaults(store, videosDir, unixNow());

        // Content commands change the store and end; the server is not started.
        bool command = false;
        // Every value is checked, as the team's page checks it, before anything is kept: a
        // refused one changes nothing.
        std::vector<std::pair<std::string_view, std::vector<tb::server::SettingEntry>>> changes;
        // The pairs hold pointers, so the option lists are not copied. This loop only checks and
        // collects: a good --set-remote beside a bad --set-analytics saves neither.
        for (auto [document, pairs] : {std::pair{tb::server::kRemoteDocument, &setRemote},
                                       std::pair{tb::server::kAnalyticsDocument, &setAnalytics}}) {
            if (pairs->empty()) continue;
            command = true;
            auto checked = tb::server::checkSettingPairs(document, *pairs);
            if (auto* why = std::get_if<std::string>(&checked)) {
                std::cerr << "tipbox-server: refused, nothing changed: " << *why << "\n";
                return 2;
            }
            changes.emplace_back(document,
                                 std::get<std::vector<tb::server::SettingEntry>>(checked));
        }
        if (!addLevels.empty()) {
            command = true;
            auto text = readFile(addLevels);
            if (!text) {
                std::cerr << "tipbox-server: cannot read '" << addLevels << "'\n";
                return 1;
            }
            // The result holds either the new version number or, as a string, the reason for
            // refusal.
            auto added = tb::server::addLevelText(store, *text, unixNow());
            if (auto* why = std::get_if<std::string>(&added)) {
                std::cerr << "tipbox-server: level text refused: " << *why << "\n";
                return 1;
            }
            std::cout << "level text version " << std::get<int>(added) << "\n";
        }
        if (!addVideo.empty()) {
            command = true;
            auto bytes = readFile(addVideo);
            if (!bytes) {
                std::cerr << "tipbox-server: cannot read '" << addVideo << "'\n";
                return 1;
            }
            auto added = tb::server::addVideo(store, videosDir, *bytes, unixNow());
            if (auto* why = std::get_if<std::string>(&added)) {
                std::cerr << "tipbox-server: video refused: " << *why << "\n";
                return 1;
            }
            // The printed path starts with "/", so it can be used as the value of a setting whose
            // key ends in "URL"; renderDocument then puts the public origin before it.
            std::cout << tb::server::kVideosPath << std::get<tb::server::VideoInfo>(added).name
                      << "\n";
        }
        // Saved after the level text and the video, so a refusal of either returns before any
        // setting changes. A server already running on this store shows the new values once its
        // kept document expires, 1000 ms by default.
        for (const auto& [document, entries] : changes) {
            const int version = tb::server::saveSettingChanges(
                store, document, entries, tb::server::kCommandLineWho, unixNow());
            std::cout << document << " settings version " << version << "\n";
        }
        if (setAdminPassword) {
            command = true;
            std::string password = readSecretLine();
            // End of input or a blank line gives an empty string, which is refused here as well.
            if (password.size() < tb::server::kMinAdminPasswordLength) {
                std::cerr << "tipbox-server: the password needs at least "
                          << tb::server::kMinAdminPasswordLength << " characters\n";
                return 2;
            }
            std::string hash = tb::server::hashPassword(password);
            // An empty hash is the sign of failure and must not reach the store.
            if (hash.empty()) {
                std::cerr << "tipbox-server: the password could not be hashed (memory)\n";
                return 1;
            }
            store.setAdminPasswordHash(hash);
            std::cout << "the team page's password is set\n";
        }
        if (command) return 0;

        // Ctrl-C and SIGTERM end the serving loop from a thread that waits for them.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // Threads inherit the mask of the thread that creates them, so this comes before the
        // server and its workers exist. Otherwise a worker could receive SIGTERM with its default
        // action and end the process before stop() runs.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        // The server gets its own copy of the options. bind() fills in publicUrl there, while the
        // one here still tells whether --public-url was given.
        tb::server::LiveServer server(store, options);
        // The constructor reports a bad proxy entry or a missing web folder through error(), not
        // by throwing.
        if (!server.error().empty()) {
            std::cerr << "tipbox-server: " << server.error() << "\n";
            return 2;
        }
        if (server.bind(host, port) < 0) {
            std::cerr << "tipbox-server: " << server.error() << "\n";
            return 1;
        }
        if (options.publicUrl.empty() && host != "127.0.0.1" && host != "localhost" &&
            host != "::1")
            std::cerr << "tipbox-server: the documents name this server as " << server.publicUrl()
                      << "; give --public-url with the address players reach it at\n";
        // Started after the last early return: destroying a thread that was not joined would
        // terminate the program. stop() runs on an ordinary thread here, free of the limits on
        // what a signal handler may call.
        std::thread stopper([&server, signals] {
            int got = 0;
            sigwait(&signals, &got);
            server.stop();
        });
        // endl flushes, so a script reading a pipe sees the address, with the real port when
        // --port was 0, before run() blocks.
        std::cout << "tipbox-server: serving at " << server.publicUrl() << "/ (store " << storeName
                  << ")" << std::endl;
        std::cout << "  play with: make play ARGS=\"--server " << server.publicUrl() << "\""
                  << std::endl;
        bool ok = server.run();
        // If run() ended on its own, the stopper still sits in sigwait and join() would hang; this
        // signal wakes it. After a Ctrl-C it may have finished already, but its handle stays valid
        // until the join.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Standard exceptions from opening the store, seeding or a content command end here. Those
        // thrown while answering a request are handled by LiveServer's own exception handler.
        std::cerr << "tipbox-server: " << e.what() << "\n";
        return 1;
    }
}
