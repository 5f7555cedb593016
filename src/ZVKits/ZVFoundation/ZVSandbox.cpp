/*
 * Maps the application's standard folders onto pf::Sandbox paths, and all but appSupportPath only
 * build strings. appSupportPath prepares its folder once per process under a once_flag and returns
 * copies of the cached path afterwards.
 */
#include "ZVKits/ZVFoundation/ZVSandbox.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "ZVKits/ZVFoundation/Extension.h"
#include "pf/foundation/Sandbox.h"

namespace fs = std::filesystem;

std::string ZVSandbox::appPath() { return pf::Sandbox::homePath() + "/Applications"; }
std::string ZVSandbox::docPath() { return pf::Sandbox::documentsPath(); }
std::string ZVSandbox::libPath() { return pf::Sandbox::libraryPath(); }
std::string ZVSandbox::libPrefPath() { return libPath() + "/Preference"; }
std::string ZVSandbox::libCachePath() { return pf::Sandbox::cachesPath(); }

std::string ZVSandbox::tmpPath() {
    std::string p = pf::Sandbox::tmpPath();
    // Guarantees a trailing slash: "" becomes "/", "/x/tmp" becomes "/x/tmp/", and "/x/tmp/" is
    // kept.
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// The cached string is allocated once and never deleted, and each call returns a copy of it.
std::string ZVSandbox::appSupportPath() {
    static std::once_flag once;
    static std::string* cached = nullptr;
    std::call_once(once, [] {
        auto* path = new std::string(pf::Sandbox::applicationSupportPath());
        struct stat st;
        // There are three cases. A missing path is created. An existing directory is marked to
        // skip backup. Anything else at that path is removed and replaced by a new directory.
        if (::stat(path->c_str(), &st) != 0) {
            Extension::createDirectoryAtPath(*path, true, nullptr, false);
        } else if (S_ISDIR(st.st_mode)) {
            Extension::addSkipBackupAttributeToItemAtPath(*path);
        } else {
            std::error_code ec;
            fs::remove(*path, ec);
            Extension::createDirectoryAtPath(*path, true, nullptr, false);
        }
        cached = path;
    });
    return *cached;
}
