#include "pf/foundation/Sandbox.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PrivateFiles.h"

namespace pf {
namespace {

struct State {
    std::mutex mutex;
    std::string overridePath;
    std::string desktopName;  // non-empty: the desktop layout
    std::string privateTmp;   // the desktop layout's temporary folder, once made and checked
};

State& state() {
    static State* s = new State;  // used from destructors of other statics too
    return *s;
}

std::string defaultHome() {
    if (const char* env = std::getenv("PF_APP_HOME"); env && *env) return joinPath(env, "");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return joinPath(xdg, "k5community");
    const char* home = std::getenv("HOME");
    return joinPath(joinPath(home && *home ? home : "/tmp", ".local/share"), "k5community");
}

std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* env = std::getenv(variable); env && *env) return joinPath(env, "");
    const char* home = std::getenv("HOME");
    return joinPath(home && *home ? home : "/tmp", fallbackBelowHome);
}

std::string homeLocked(State& s) {
    if (!s.overridePath.empty()) return s.overridePath;
    if (!s.desktopName.empty()) return joinPath(xdgFolder("XDG_DATA_HOME", ".local/share"), s.desktopName);
    return defaultHome();
}

// A fresh mkdtemp folder (no private runtime folder) is this process's alone: it goes at exit, so
// starts do not pile folders up in the shared temporary folder. The runtime folder's fixed one
// stays for the next start.
void removeAtExit(const std::string& path) {
    static std::string* made = nullptr;
    if (!made) {
        made = new std::string;
        std::atexit([] {
            if (!made->empty() && PrivateFiles::isPrivateFolder(*made)) FileManager::remove(*made);
        });
    }
    *made = path;
}

bool underRuntimeFolder(const std::string& path) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::string prefix = runtime;
    if (prefix.back() != '/') prefix += '/';
    return path.rfind(prefix, 0) == 0;
}

// A folder of the desktop layout that does not lie under the data folder. The temporary folder
// is a private one made once per process (PrivateFiles), never a fixed name in /tmp.
std::string desktopFolderLocked(State& s, const char* relative) {
    if (!s.overridePath.empty() || s.desktopName.empty() || !relative) return {};
    if (std::strcmp(relative, "Library/Caches") == 0)
        return joinPath(xdgFolder("XDG_CACHE_HOME", ".cache"), s.desktopName);
    if (std::strcmp(relative, "tmp") == 0) {
        if (s.privateTmp.empty() || !PrivateFiles::isPrivateFolder(s.privateTmp)) {
            s.privateTmp = PrivateFiles::makeTemporaryFolder(s.desktopName);
            if (!s.privateTmp.empty() && !underRuntimeFolder(s.privateTmp)) removeAtExit(s.privateTmp);
        }
        return s.privateTmp;  // "" (none could be made): the home's own "tmp" instead
    }
    return {};
}

std::string folder(const char* relative) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string path = desktopFolderLocked(s, relative);
    if (!path.empty() && std::strcmp(relative, "tmp") == 0) return path;  // made and checked there
    if (path.empty()) path = relative ? joinPath(homeLocked(s), relative) : homeLocked(s);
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
    s.desktopName.clear();
}

void Sandbox::useDesktopFolders(const std::string& name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.overridePath.clear();
    s.desktopName = name;
    s.privateTmp.clear();
}

std::string Sandbox::documentsPath() { return folder("Documents"); }
std::string Sandbox::libraryPath() { return folder("Library"); }
std::string Sandbox::cachesPath() { return folder("Library/Caches"); }
std::string Sandbox::applicationSupportPath() { return folder("Library/Application Support"); }
std::string Sandbox::preferencesPath() { return folder("Library/Preferences"); }
std::string Sandbox::tmpPath() { return folder("tmp"); }

}  // namespace pf
