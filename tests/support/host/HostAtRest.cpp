#include "support/host/HostAtRest.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pf/host/Host.h"

namespace pftest {

namespace {

// The processes below `pid` (a child of any of its threads, and theirs) named as WebKit names
// its web processes.
int webProcessesBelow(const std::string& pid) {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + pid + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::ifstream children(it->path() / "children");
        std::string child;
        while (children >> child) {
            std::ifstream comm("/proc/" + child + "/comm");
            std::string name;
            std::getline(comm, name);
            // The kernel keeps 15 characters of "WebKitWebProcess".
            if (name.rfind("WebKitWebProces", 0) == 0) ++count;
            count += webProcessesBelow(child);
        }
    }
    return count;
}

}  // namespace

int runningWebProcesses() { return webProcessesBelow(std::to_string(::getpid())); }

bool hostAtRest(double seconds) {
    const bool ended = pf::Host::runUntil([] { return runningWebProcesses() == 0; }, seconds);
    // Every request sent is answered before what is ready runs (bounded: a source that is always
    // ready cannot hold the test).
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    for (int turn = 0; turn < 1000 && g_main_context_pending(nullptr); ++turn) g_main_context_iteration(nullptr, FALSE);
    return ended;
}

}  // namespace pftest
