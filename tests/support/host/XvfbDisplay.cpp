#include "support/host/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pftest {

namespace {

// Starts Xvfb on :number; the display number once it accepts connections, or -1.
pid_t startOn(int number, std::string* readyName) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(fds[1], 3);  // -displayfd 3: written once the server is ready
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        const std::string display = ":" + std::to_string(number);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-displayfd", "3", "-screen", "0", "1280x1280x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // the server exited: the number was taken
        got.append(buf, size_t(n));
        if (got.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    if (got.find('\n') == std::string::npos) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    *readyName = ":" + got.substr(0, got.find('\n'));
    return pid;
}

}  // namespace

std::shared_ptr<XvfbDisplay> XvfbDisplay::shared() {
    static std::shared_ptr<XvfbDisplay> display = std::make_shared<XvfbDisplay>();
    return display;
}

XvfbDisplay::XvfbDisplay() {
    // Spread parallel test processes over the numbers, then try upwards from there; a number
    // in use makes that Xvfb exit at once (its lock file is taken).
    const int base = 200 + int(::getpid() % 2000);
    for (int attempt = 0; attempt < 40 && pid_ < 0; ++attempt) pid_ = startOn(base + attempt * 7, &name_);
    if (pid_ < 0) {
        failure_ = "could not start Xvfb";
        return;
    }
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    if (::geteuid() == 0) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // A private runtime folder, inside the test's own home.
        const char* home = std::getenv("PF_APP_HOME");
        std::string dir = std::string(home ? home : "/tmp") + "/xdg-runtime";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace pftest
