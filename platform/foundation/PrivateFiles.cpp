#include "pf/foundation/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "pf/foundation/FileManager.h"

namespace pf {

bool PrivateFiles::isPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat: a link is refused whatever it points at.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string PrivateFiles::makeTemporaryFolder(const std::string& name) {
    // The session's runtime folder is private to the user by design; a folder made there, or
    // the one made before, is ours once checked.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && isPrivateFolder(runtime)) {
        const std::string path = joinPath(runtime, name);
        ::mkdir(path.c_str(), 0700);
        if (isPrivateFolder(path)) return path;
    }
    // Otherwise a fresh folder of a name nobody can know beforehand.
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern =
        joinPath(tmp && *tmp ? tmp : "/tmp", name + "-" + std::to_string(::getuid()) + "-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) && isPrivateFolder(buffer.data())) return buffer.data();
    return {};
}

int PrivateFiles::openNew(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace pf
