// TLS in front of the server: the documented nginx site (server/tls/nginx-site.conf) with a
// certificate made here; the game's curl kit refuses it while it is not trusted, and curl with
// the certificate trusted reaches the server through it. Skipped without nginx or openssl.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "kits/curl_web.h"
#include "server/crypto.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"

extern char** environ;

namespace tb::server {
namespace {

// Runs a program (no shell) and returns its exit status, its output in `out`.
int run(std::vector<std::string> args, std::string* out = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while (rc == 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, name.size(), value);
    return text;
}

TEST(ServerTls, BehindNginxTheGameTrustsOnlyAVerifiedCertificate) {
    if (std::string(testStoreKind()) != "sqlite") GTEST_SKIP() << "the proxy is the same on both";
    const char* nginx = "/usr/sbin/nginx";
    if (!std::filesystem::exists(nginx)) GTEST_SKIP() << "no nginx (apt-get install nginx-light)";
    TempDir dir("tipbox-tls");
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                   "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"}),
              0)
        << "openssl could not make a certificate";
    const int port = freePort();
    ServerOptions options;
    options.publicUrl = "https://127.0.0.1:" + std::to_string(port);
    options.trustedProxies = {"127.0.0.1"};
    options.maxAnalyticsPerAddressPerMinute = 2;
    RunningServer s(options);
    s.store().setAdminPasswordHash(hashPassword("a long team password"));

    std::ifstream in(testpaths::sourceDir() + "/server/tls/nginx-site.conf");
    std::string site(std::istreambuf_iterator<char>(in), {});
    site = replaced(site, "@LISTEN@", "127.0.0.1:" + std::to_string(port));
    site = replaced(site, "@CERT@", cert);
    site = replaced(site, "@KEY@", key);
    site = replaced(site, "@UPSTREAM@", "127.0.0.1:" + std::to_string(s.port()));
    std::ofstream(dir.file("nginx.conf"))
        << "daemon off;\nmaster_process off;\npid " << dir.file("nginx.pid") << ";\nerror_log "
        << dir.file("error.log") << ";\nevents {}\nhttp {\naccess_log off;\n"
        << "client_body_temp_path " << dir.path() << ";\nproxy_temp_path " << dir.path() << ";\n"
        << site << "}\n";
    std::string prefix = dir.path() + "/", conf = dir.file("nginx.conf");
    char* argv[] = {const_cast<char*>(nginx),
                    const_cast<char*>("-p"),
                    prefix.data(),
                    const_cast<char*>("-c"),
                    conf.data(),
                    nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, nginx, nullptr, nullptr, argv, environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    const std::string url = options.publicUrl + kRemoteSettingsPath;
    std::string answer;
    int rc = -1;
    for (int i = 0; i < 100 && rc != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rc = run({"curl", "-sS", "--fail", "--cacert", cert, url}, &answer);
    }
    ASSERT_EQ(rc, 0) << "no answer through nginx";
    // Through the proxy: the document names the public https origin.
    EXPECT_NE(answer.find("\"LevelConfigURL\":\"https://127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << answer;
    // The team's cookie is Secure behind https.
    std::string headers;
    run({"curl", "-sS", "-D", "-", "-o", "/dev/null", "--cacert", cert, "--data",
         "password=a+long+team+password", options.publicUrl + "/team/login"},
        &headers);
    EXPECT_NE(headers.find("; Secure"), std::string::npos) << headers;

    // Behind nginx each client has its own count: the server reads the address nginx appends
    // to X-Forwarded-For (here the clients are told apart by the entry in front, as the test's
    // clients are all on loopback, which is trusted).
    auto post = [&](const std::string& client) {
        std::string status;
        run({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", "--cacert", cert, "-H",
             "X-Forwarded-For: " + client, "--data", "", options.publicUrl + kAnalyticsPath},
            &status);
        return status;
    };
    EXPECT_EQ(post("203.0.113.1"), "400");
    EXPECT_EQ(post("203.0.113.1"), "400");
    EXPECT_EQ(post("203.0.113.1"), "429");
    EXPECT_EQ(post("203.0.113.2"), "400");

    // The game's curl kit checks the peer: a certificate nobody vouches for is refused.
    CurlWeb web;
    auto request = web.get(url);
    for (int i = 0; i < 1000 && !request->done(); ++i) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->response().outcome, WebOutcome::ConnectionError)
        << request->response().error;
    EXPECT_NE(request->response().error.find("ertificate"), std::string::npos)
        << request->response().error;
    EXPECT_TRUE(request->response().body.empty());
}

}  // namespace
}  // namespace tb::server
