// The application's bundle: its resources folder and the values of its Info.plist.
//
// main() finds the resources folder as: $PF_RESOURCES_DIR when set, else "resources" beside the
// executable when that folder exists, else the source tree's resources/ (built in). A resource
// lookup prefers the double-scale file, "name@2x.type", over "name.type", as the phone's screen
// did at scale 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Value.h"

namespace pf {

class Bundle {
public:
    static Bundle& main();
    // A bundle over any resources folder (tests, tools).
    explicit Bundle(std::string resourcePath);

    const std::string& resourcePath() const { return resourcePath_; }

    // The path of an existing resource file, or nullopt. `type` is the extension without the
    // dot (may be empty when `name` carries it); `subdirectory` is a folder below the resources.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subdirectory) const;

    const Dictionary& infoDictionary() const { return info_; }
    const Value& objectForInfoDictionaryKey(std::string_view key) const { return info_[key]; }
    std::string bundleIdentifier() const;    // CFBundleIdentifier
    std::string bundleName() const;          // CFBundleName
    std::string bundleVersion() const;       // CFBundleVersion
    std::string shortVersionString() const;  // CFBundleShortVersionString

private:
    std::string resourcePath_;
    Dictionary info_;
};

}  // namespace pf
