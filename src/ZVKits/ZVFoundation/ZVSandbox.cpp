#include "ZVKits/ZVFoundation/ZVSandbox.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "ZVKits/ZVFoundation/Extension.h"
#include "ZVKits/ZVFoundation/ZVSandboxRoots.h"

namespace fs = std::filesystem;

std::string ZVSandbox::appPath() { return ZVSandboxRoots::applications(); }
std::string ZVSandbox::docPath() { return ZVSandboxRoots::documents(); }
std::string ZVSandbox::libPath() { return ZVSandboxRoots::library(); }
std::string ZVSandbox::libPrefPath() { return libPath() + "/Preference"; }
std::string ZVSandbox::libCachePath() { return ZVSandboxRoots::caches(); }

std::string ZVSandbox::tmpPath() {
    std::string p = ZVSandboxRoots::temporary();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

std::string ZVSandbox::appSupportPath() {
    static std::once_flag once;
    static std::string* cached = nullptr;
    std::call_once(once, [] {
        auto* path = new std::string(ZVSandboxRoots::applicationSupport());
        struct stat st;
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
