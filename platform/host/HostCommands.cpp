#include "pf/host/HostCommands.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "pf/host/Host.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Window.h"

namespace pf::hostcommands {

namespace {

struct Channel {
    int fd = -1;
    std::string input;
    std::function<std::string(const std::string&)> handler;
    // "idle" asked and not yet answered: waiting for a quiet moment.
    Ref<Timer> idleWatch;
    double quietSince = -1;
};

Channel& channel() {
    static auto* c = new Channel();
    return *c;
}

void answer(const std::string& line) {
    const std::string text = line + "\n";
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(channel().fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Idle as a test means it: nothing in hand and no timer due, and so for 0.3 s on end. Looked at
// every 20 ms only while someone waits for the answer.
void watchForIdle() {
    Channel& c = channel();
    c.quietSince = -1;
    c.idleWatch = Timer::scheduled(
        0.02, true,
        [](Timer& timer) {
            Channel& c = channel();
            const double now = Clock::current().monotonic();
            // This very timer is firing: that one does not count.
            if (!Activity::isIdle({"timers firing"}) || RunLoop::main().pendingPerformCount() > 0) {
                c.quietSince = -1;
                return;
            }
            if (c.quietSince < 0) c.quietSince = now;
            if (now - c.quietSince < 0.3) return;
            timer.invalidate();
            c.idleWatch = nullptr;
            answer("idle");
        },
        RunLoop::main());
}

// A finger of its own, apart from the mouse's.
constexpr uint64_t kFinger = 7;

// A finger put down at one point and moved to another over some seconds, a frame at a time, as a
// swipe or a drag is; answered once it is lifted.
void drag(Point from, Point to, double seconds) {
    Window::screenTouchDown(kFinger, from);
    const double began = Clock::current().monotonic();
    auto moving = Timer::scheduled(
        1.0 / 60, true,
        [from, to, seconds, began](Timer& timer) {
            const double f = std::min(1.0, (Clock::current().monotonic() - began) / std::max(seconds, 1e-3));
            const Point at{float(from.x + (to.x - from.x) * f), float(from.y + (to.y - from.y) * f)};
            Window::screenTouchMove(kFinger, at);
            if (f < 1) return;
            Window::screenTouchUp(kFinger, at);
            timer.invalidate();
            answer("ok");
        },
        RunLoop::main());
    (void)moving;
}

void handle(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "tap") {
        Point at;
        if (!(words >> at.x >> at.y)) return answer("tap needs X Y");
        Window::screenTouchDown(kFinger, at);
        Window::screenTouchUp(kFinger, at);
        return answer("ok");
    }
    if (verb == "drag") {
        Point from, to;
        double seconds = 0;
        if (!(words >> from.x >> from.y >> to.x >> to.y >> seconds)) return answer("drag needs X1 Y1 X2 Y2 SECONDS");
        return drag(from, to, seconds);
    }
    if (verb == "screenshot") {
        std::string path;
        words >> path;
        return answer(!path.empty() && Host::writeScreenshot(path) ? "ok" : "could not write");
    }
    if (verb == "windows") {
        int shown = 0;
        for (const auto& w : Window::windows()) shown += !w->isHidden();
        return answer(std::to_string(shown));
    }
    if (line == "idle") {
        watchForIdle();
    } else if (line == "busy") {
        // What keeps the program from being idle, for a tool that waited too long.
        std::string out;
        for (const auto& b : Activity::busy())
            out += (out.empty() ? "" : ", ") + b.name + " " + std::to_string(b.count);
        if (auto next = RunLoop::main().nextFireMonotonic())
            out += (out.empty() ? "" : ", ") + std::string("next timer in ") +
                   std::to_string(*next - Clock::current().monotonic()) + " s";
        answer(out.empty() ? "nothing" : out);
    } else if (line == "quit") {
        answer("ok");
        Host::quit(0);
    } else if (channel().handler) {
        answer(channel().handler(line));
    } else {
        answer("unknown");
    }
}

}  // namespace

void setHandler(std::function<std::string(const std::string&)> handler) { channel().handler = std::move(handler); }

void start() {
    const char* value = std::getenv("PF_HOST_CONTROL_FD");
    if (!value || !*value) return;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end || fd < 0) return;
    channel().fd = int(fd);
    // Children the program starts (web processes) do not inherit the tool's socket.
    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    RunLoop::main().addFdSource(int(fd), true, false, [](bool, bool) {
        Channel& c = channel();
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {
            // The tool is gone: so is the reason to run.
            Host::quit(0);
            return;
        }
        if (n < 0) return;
        c.input.append(buffer, size_t(n));
        for (size_t at; (at = c.input.find('\n')) != std::string::npos;) {
            const std::string line = c.input.substr(0, at);
            c.input.erase(0, at + 1);
            handle(line);
        }
    });
}

}  // namespace pf::hostcommands
