// The application's home folder and the phone's folders inside it: Documents, Library,
// Library/Caches, Library/Application Support, Library/Preferences and tmp.
//
// The home is $PF_APP_HOME when set (every test process gets its own), else
// $XDG_DATA_HOME/k5community (~/.local/share/k5community by default); setHomePath() overrides both.
// A desktop program without a home of its own maps the folders onto the desktop's instead
// (useDesktopFolders). Each getter creates its folder the first time it is asked for it. Paths
// never end in '/'.
#pragma once

#include <string>

namespace pf {

class Sandbox {
public:
    static std::string homePath();
    // For tests and tools: use this folder as the home; an empty path goes back to the default.
    static void setHomePath(std::string path);
    // The phone's folders on the desktop's: documents, the Library and application support under
    // $XDG_DATA_HOME/<name> (~/.local/share/<name>), caches under $XDG_CACHE_HOME/<name>
    // (~/.cache/<name>), temporary files in a folder of this user under the system's temporary
    // folder. setHomePath() (and an empty name) go back to the one-folder layout.
    static void useDesktopFolders(const std::string& name);

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string cachesPath();
    static std::string applicationSupportPath();
    static std::string preferencesPath();
    static std::string tmpPath();
};

}  // namespace pf
