/*
 * Finds the resources folder once for Bundle::main, and reads Info.plist into a dictionary when a
 * Bundle is built; an unreadable or non-dictionary Info.plist leaves the dictionary empty. A
 * resource lookup tries the double-scale name first, then the plain name, and returns the first
 * that is an existing file.
 */
#include "pf/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"

#ifndef PF_SOURCE_RESOURCES_DIR
#define PF_SOURCE_RESOURCES_DIR "resources"
#endif

namespace pf {
namespace {

std::string findResourcesFolder() {
    // A PF_RESOURCES_DIR that is set but empty is ignored, and the search goes on.
    if (const char* env = std::getenv("PF_RESOURCES_DIR"); env && *env) return joinPath(env, "");
    std::error_code ec;
    // When /proc/self/exe cannot be read, the search falls through to the built-in folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::string beside = joinPath(exe.parent_path().string(), "resources");
        if (FileManager::isDirectory(beside)) return beside;
    }
    return joinPath(PF_SOURCE_RESOURCES_DIR, "");
}

// "name" + "@2x" before its extension when the type is given inside the name.
std::string doubleScaleName(std::string_view name, std::string_view type) {
    if (!type.empty()) return std::string(name) + "@2x." + std::string(type);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + "@2x";
    return std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle(findResourcesFolder());  // lives to the end of the process
    return *bundle;
}

Bundle::Bundle(std::string resourcePath) : resourcePath_(std::move(resourcePath)) {
    if (auto info = PropertyList::readFile(joinPath(resourcePath_, "Info.plist")); info && info->isDictionary())
        info_ = *info->asDictionary();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    return pathForResource(name, type, {});
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const {
    // A subdirectory that would lead outside the resources folder gives nullopt before any disk
    // access; each candidate name must also pass isSafePathComponent.
    if (!subdirectory.empty() && !pathStaysInside(resourcePath_, subdirectory)) return std::nullopt;
    std::string folder = subdirectory.empty() ? resourcePath_ : joinPath(resourcePath_, subdirectory);
    std::string plain = type.empty() ? std::string(name) : std::string(name) + "." + std::string(type);
    for (const std::string& candidate : {doubleScaleName(name, type), plain}) {
        if (!isSafePathComponent(candidate)) continue;
        std::string path = joinPath(folder, candidate);
        if (FileManager::isFile(path)) return path;
    }
    return std::nullopt;
}

std::string Bundle::bundleIdentifier() const { return info_["CFBundleIdentifier"].stringValue(); }
std::string Bundle::bundleName() const { return info_["CFBundleName"].stringValue(); }
std::string Bundle::bundleVersion() const { return info_["CFBundleVersion"].stringValue(); }
std::string Bundle::shortVersionString() const { return info_["CFBundleShortVersionString"].stringValue(); }

}  // namespace pf
