// Files and folders of this user in places others can write to as well (the shared temporary
// folder): a folder is taken only when it is a real folder of this user that no one else may
// enter, and a file is written only as a new file made for the purpose, never through a link or
// into a file someone else made first.
//
//   if (!pf::PrivateFiles::isPrivateFolder(dir)) dir = pf::PrivateFiles::makeTemporaryFolder("k5");
//   int fd = pf::PrivateFiles::openNew(dir + "/log.zip");
#pragma once

#include <string>

namespace pf {

class PrivateFiles {
public:
    // A real folder (not a link) owned by this user, with no access for anyone else.
    static bool isPrivateFolder(const std::string& path);
    // A private folder for temporary files: $XDG_RUNTIME_DIR/<name> when that runtime folder is
    // itself private, else a new "<name>-<uid>-XXXXXX" made by mkdtemp under $TMPDIR (/tmp). A
    // fixed name in a shared folder is never trusted: another user could have made it first or
    // linked it elsewhere. "" when none could be made.
    static std::string makeTemporaryFolder(const std::string& name);
    // Opens a new file of ours for writing (0600) in place of whatever is at the path: what was
    // there goes (a link itself, never what it points at), then the file is created with
    // O_CREAT|O_EXCL|O_NOFOLLOW. A file descriptor, or -1 (errno set). How spools and archives
    // are written.
    static int openNew(const std::string& path);
};

}  // namespace pf
