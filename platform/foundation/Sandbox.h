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
    // (~/.cache/<name>), temporary files in a private folder: $XDG_RUNTIME_DIR/<name>, or a new
    // folder "<name>-<uid>-XXXXXX" made by mkdtemp under $TMPDIR (/tmp). A fixed name in a shared
    // folder is never trusted, since another local user could have made it first or linked it
    // elsewhere. setHomePath() (and an empty name) go back to the one-folder layout.
    static void useDesktopFolders(const std::string& name);

    // Whether the path is a real folder (not a link) of this user that no one else may enter.
    static bool isPrivateFolder(const std::string& path);
    // Makes the desktop layout's temporary folder as above; "" when none could be made.
    static std::string makePrivateTmp(const std::string& name);

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string cachesPath();
    static std::string applicationSupportPath();
    static std::string preferencesPath();
    static std::string tmpPath();
};

}  // namespace pf
