#include "pf/foundation/Sandbox.h"

#include <cstdlib>
#include <mutex>

#include "pf/foundation/FileManager.h"

namespace pf {
namespace {

struct State {
    std::mutex mutex;
    std::string overridePath;
};

State& state() {
    static State* s = new State;   // used from destructors of other statics too
    return *s;
}

std::string defaultHome() {
    if (const char* env = std::getenv("PF_APP_HOME"); env && *env) return joinPath(env, "");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return joinPath(xdg, "k5community");
    const char* home = std::getenv("HOME");
    return joinPath(joinPath(home && *home ? home : "/tmp", ".local/share"), "k5community");
}

std::string homeLocked(State& s) { return s.overridePath.empty() ? defaultHome() : s.overridePath; }

std::string folder(const char* relative) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string path = relative ? joinPath(homeLocked(s), relative) : homeLocked(s);
    // Checked on every call: clearing caches may remove a folder while the program runs.
    if (!FileManager::isDirectory(path)) FileManager::createDirectory(path, true);
    return path;
}

}  // namespace

std::string Sandbox::homePath() { return folder(nullptr); }

void Sandbox::setHomePath(std::string path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.overridePath = path.empty() ? std::string() : joinPath(path, "");
}

std::string Sandbox::documentsPath() { return folder("Documents"); }
std::string Sandbox::libraryPath() { return folder("Library"); }
std::string Sandbox::cachesPath() { return folder("Library/Caches"); }
std::string Sandbox::applicationSupportPath() { return folder("Library/Application Support"); }
std::string Sandbox::preferencesPath() { return folder("Library/Preferences"); }
std::string Sandbox::tmpPath() { return folder("tmp"); }

}  // namespace pf
