// The application's standard folders. Application Support, where every local store lives, is
// created on first use, kept out of the backup and remembered for the rest of the process; the
// other getters only name their folder.
#pragma once

#include <string>

#include "pf/foundation/Object.h"

class ZVSandbox : public pf::Object {
public:
    static std::string appPath();         // the user domain's Applications folder
    static std::string docPath();         // Documents
    static std::string libPath();         // Library
    static std::string libPrefPath();     // Library + "/Preference" (not created)
    static std::string libCachePath();    // Library/Caches
    static std::string tmpPath();         // the temporary folder, ending in "/"
    static std::string appSupportPath();  // Library/Application Support, created, cached
};
