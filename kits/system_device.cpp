// System device: localtime_r for zone offsets, posix_spawnp (no shell) to open addresses.
#include "kits/system_device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#ifndef TIPBOX_VERSION
#define TIPBOX_VERSION "0"
#endif

extern char** environ;

namespace tb {

SystemDevice::SystemDevice(Log* log, std::string opener) : log_(log), opener_(std::move(opener)) {}

SystemDevice::~SystemDevice() {
    reapChildren();
}

std::int64_t SystemDevice::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemDevice::localOffsetSeconds(std::int64_t unixSeconds) const {
    // localtime_r alone may keep the zone it first saw; tzset picks up a changed TZ.
    tzset();
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

bool SystemDevice::openUrl(const std::string& url) {
    reapChildren();
    if (!isWebAddress(url)) {
        if (log_)
            log_->warn("device: refused to open " + webAddressForLog(url) +
                       ": only http and https addresses are opened");
        return false;
    }
    // The address is one argument of its own; no shell ever sees it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(opener_.c_str()));
    argv.push_back(const_cast<char*>(url.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (log_) log_->warn("device: cannot start " + opener_ + " (" + std::strerror(rc) + ")");
        return false;
    }
    children_.push_back(pid);
    return true;
}

// Collects openers that have finished, without waiting for the others.
void SystemDevice::reapChildren() {
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t r = waitpid(children_[i], &status, WNOHANG);
        if (r == children_[i] || (r < 0 && errno == ECHILD)) {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

std::string SystemDevice::appVersion() const {
    return TIPBOX_VERSION;
}

std::string SystemDevice::platformName() const {
#if defined(__EMSCRIPTEN__)
    return "web";
#elif defined(__linux__)
    return "linux";
#elif defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#else
    return "desktop";
#endif
}

}  // namespace tb
