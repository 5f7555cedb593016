/*
 * Derives the sandbox home from the environment on every call and builds the standard folders
 * under it. Caches and Application Support sit inside the library folder, so they follow any
 * change to the home.
 */
#include "ZVKits/ZVFoundation/ZVSandboxRoots.h"

#include <cstdlib>

namespace ZVSandboxRoots {

namespace {
// A non-empty PF_APP_HOME is used as it is. Otherwise a fixed hidden folder under HOME is used, or
// under /tmp when HOME is unset. An empty HOME gives a path starting at the root.
std::string home() {
    const char* h = std::getenv("PF_APP_HOME");
    if (h && *h) return h;
    const char* u = std::getenv("HOME");
    return std::string(u ? u : "/tmp") + "/.k5community";
}
}  // namespace

std::string applications() { return home() + "/Applications"; }
std::string documents() { return home() + "/Documents"; }
std::string library() { return home() + "/Library"; }
std::string caches() { return library() + "/Caches"; }
std::string temporary() { return home() + "/tmp"; }
std::string applicationSupport() { return library() + "/Application Support"; }

}  // namespace ZVSandboxRoots
