/*
 * Finds the application home folder and writes whole files through a temporary file in the same
 * folder, renamed over the target only after every byte is written (and flushed when durable), so
 * readers see the old contents or the new.
 */
#include "net/internal/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace pf::net {

std::string applicationHome() {
    // An empty PF_APP_HOME falls through to HOME; with neither set, the current folder is used.
    if (const char* home = std::getenv("PF_APP_HOME"); home && *home) return home;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.k5community";
    return ".";
}

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return false;
    ::chmod(path.c_str(), 0700);
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, bool durable) {
    std::filesystem::path target(path);
    if (target.has_parent_path() && !std::filesystem::exists(target.parent_path()) &&
        !makeDirectories(target.parent_path().string()))
        return false;
    // mkstemp fills the six X's with a unique suffix; staying beside the target keeps the rename
    // within one filesystem.
    std::string pattern = path + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());   // created 0600
    if (fd < 0) return false;
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero or failed write leaves done short, so ok below is false.
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == contents.size() && (!durable || ::fsync(fd) == 0);
    // The descriptor is closed even after a failed write, and a failed close also fails the call.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(name.data(), path.c_str()) == 0) return true;
    ::unlink(name.data());
    return false;
}

}  // namespace pf::net
