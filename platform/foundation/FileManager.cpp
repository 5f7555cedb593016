/*
 * Carries out file and folder work on POSIX calls and std::filesystem, turning each failure into
 * an Error whose code is an errno value and whose text names the step and the path. Removal,
 * moves, copies, setting aside and reads first deal with background writes of the same path: the
 * changing calls wait for them, and reads return the queued data. Writes go to a hidden temporary
 * file in the target's folder that is flushed and renamed over the target. The path helpers at the
 * end split names on both separators and resolve links in the base folder, so outside names cannot
 * reach places outside it.
 */
#include "pf/foundation/FileManager.h"
#include "pf/foundation/WriteAll.h"
#include "pf/foundation/internal/BackgroundWrites.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pf {
namespace {

// Always returns false, so a caller can write `return fail(...)`; the Error is filled only when
// one was asked for.
bool fail(Error* error, int code, const std::string& what, const std::string& path) {
    if (error)
        *error =
            Error::withDescription(FileManager::kErrorDomain, code, what + " " + path + ": " + std::strerror(code));
    return false;
}

bool fail(Error* error, const std::error_code& ec, const std::string& what, const std::string& path) {
    // An error_code with value 0 is still a failure here, so it is reported as EIO rather than as
    // code 0.
    return fail(error, ec.value() ? ec.value() : EIO, what, path);
}

// Uses lstat, so a symbolic link counts as present even when its target is missing, and such a
// link can be removed or moved itself.
bool pathExistsNoFollow(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<Date> dateFrom(const struct statx_timestamp& t) {
    return Date(double(t.tv_sec) + double(t.tv_nsec) / 1e9);
}

}  // namespace

bool FileManager::exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileManager::isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileManager::isFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Example with intermediates: "/a/b" starts with partial "/", then makes "/a" and "/a/b"; "a//b"
// skips the empty piece and makes "a" and then "a/b".
bool FileManager::createDirectory(const std::string& path, bool withIntermediates, Error* error) {
    if (path.empty()) return fail(error, ENOENT, "create folder", path);
    if (isDirectory(path)) return true;
    if (withIntermediates) {
        // Each missing folder on the way is made private; folders that exist stay as they are.
        std::string partial;
        size_t start = path.front() == '/' ? 1 : 0;
        if (start) partial = "/";
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) {
                if (!partial.empty() && partial.back() != '/') partial += '/';
                partial += part;
                // EEXIST is fine only when the thing already there is a folder; a file in the way
                // is reported as ENOTDIR.
                if (::mkdir(partial.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(partial)))
                    return fail(error, errno == EEXIST ? ENOTDIR : errno, "create folder", path);
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // Checks the whole path once more, because every piece may have existed already without
        // the last one being a folder.
        if (!isDirectory(path)) return fail(error, ENOTDIR, "create folder", path);
        return true;
    }
    // EEXIST counts as success only when a folder is there, which also covers another thread or
    // process making it first.
    if (::mkdir(path.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(path)))
        return fail(error, errno, "create folder", path);
    return true;
}

bool FileManager::createPrivateFile(const std::string& path, Error* error) {
    if (path.empty()) return fail(error, ENOENT, "create", path);
    // O_EXCL keeps an existing file's mode as it is; only a newly made file gets 0600.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // An existing regular file is success, while an existing folder or other non-regular file
    // fails with EEXIST.
    if (errno == EEXIST && isFile(path)) return true;
    return fail(error, errno, "create", path);
}

bool FileManager::remove(const std::string& path, Error* error) {
    // Waits for queued writes under this path before looking, so a write that ends later cannot
    // bring a removed file back.
    finishBackgroundWritesTouching(path);
    if (path.empty() || !pathExistsNoFollow(path)) return fail(error, ENOENT, "remove", path);
    std::error_code ec;
    // remove_all does not follow symbolic links, so a link is removed and its target is left
    // alone.
    fs::remove_all(path, ec);
    if (ec) return fail(error, ec, "remove", path);
    return true;
}

bool FileManager::move(const std::string& from, const std::string& to, Error* error) {
    finishBackgroundWritesTouching(from);
    finishBackgroundWritesTouching(to);
    if (from.empty() || !pathExistsNoFollow(from)) return fail(error, ENOENT, "move", from);
    if (to.empty() || pathExistsNoFollow(to)) return fail(error, EEXIST, "move to", to);
    // rename fails with EXDEV when the two paths are on different file systems; any other errno
    // ends the move.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return fail(error, errno, "move", from);
    // Across file systems a move is a copy followed by a removal.
    if (!copy(from, to, error)) return false;
    // When this removal fails, the copy stays at `to` and the call returns false.
    return remove(from, error);
}

bool FileManager::copy(const std::string& from, const std::string& to, Error* error) {
    finishBackgroundWritesTouching(from);
    finishBackgroundWritesTouching(to);
    if (from.empty() || !pathExistsNoFollow(from)) return fail(error, ENOENT, "copy", from);
    if (to.empty() || pathExistsNoFollow(to)) return fail(error, EEXIST, "copy to", to);
    std::error_code ec;
    // copy_symlinks copies links as links instead of copying what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return fail(error, ec, "copy", from);
    return true;
}

std::optional<uint64_t> FileManager::fileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return uint64_t(st.st_size);
}

uint64_t FileManager::folderSize(const std::string& path) {
    struct stat st;
    // Uses lstat, so a top-level symbolic link counts 0 bytes instead of the size of its target.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return 0;
    if (S_ISREG(st.st_mode)) return uint64_t(st.st_size);
    if (!S_ISDIR(st.st_mode)) return 0;
    uint64_t total = 0;
    std::error_code ec;
    // The iterator does not follow links to folders; an error in iteration stops the walk and the
    // total so far is returned.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // is_regular_file follows links, so the is_symlink test keeps linked files from being
        // counted twice or from outside the folder; an entry whose size cannot be read is skipped.
        if (it->is_regular_file(sec) && !it->is_symlink(sec)) {
            auto size = it->file_size(sec);
            if (!sec) total += size;
        }
    }
    return total;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path, Error* error) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        fail(error, ec, "list", path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            fail(error, ec, "list", path);
            return std::nullopt;
        }
        names.push_back(it->path().filename().string());
    }
    // directory_iterator leaves out "." and ".."; the sort compares bytes, so "B" comes before
    // "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<Date> FileManager::creationDate(const std::string& path) {
    struct statx sx;
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return std::nullopt;
    // stx_mask tells which fields the file system actually filled; birth time is not recorded
    // everywhere.
    if (sx.stx_mask & STATX_BTIME) return dateFrom(sx.stx_btime);
    return dateFrom(sx.stx_ctime);
}

std::optional<Date> FileManager::modificationDate(const std::string& path) {
    struct statx sx;
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME, &sx) != 0) return std::nullopt;
    return dateFrom(sx.stx_mtime);
}

bool FileManager::setModificationDate(const std::string& path, Date date) {
    // floor keeps the nanoseconds non-negative even for times before 1970: -1.5 becomes tv_sec -2
    // with tv_nsec 500000000, and 1.25 becomes 1 and 250000000.
    double whole = std::floor(date.secondsSince1970);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long((date.secondsSince1970 - whole) * 1e9);
    return !path.empty() && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<std::string> FileManager::setAside(const std::string& path, std::string_view reason) {
    finishBackgroundWritesTouching(path);
    if (path.empty() || !pathExistsNoFollow(path)) return std::nullopt;
    char stamp[32];
    time_t now = ::time(nullptr);
    struct tm utc;
    ::gmtime_r(&now, &utc);
    // The stamp is the current UTC time as digits in the form YYYYMMDDTHHMMSSZ, so names made
    // later sort after earlier ones.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string aside = path + ".damaged-" + stamp;
    // The first free name wins: "<stamp>", then "<stamp>-2", "<stamp>-3" and so on.
    for (int n = 2; pathExistsNoFollow(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        std::fprintf(stderr, "pf: cannot set aside damaged %s (%s): %s\n", path.c_str(), std::string(reason).c_str(),
                     std::strerror(errno));
        return std::nullopt;
    }
    // A journal belongs to the database it was written for, never to the new one.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::string from = path + side;
        // Side files are moved on a best-effort basis; a failed rename of one does not undo the
        // main rename.
        if (pathExistsNoFollow(from)) ::rename(from.c_str(), (aside + side).c_str());
    }
    std::fprintf(stderr, "pf: damaged %s set aside as %s: %s\n", path.c_str(), aside.c_str(),
                 std::string(reason).c_str());
    return aside;
}

std::optional<Data> FileManager::readFile(const std::string& path, Error* error) {
    return readFileWithLimit(path, std::numeric_limits<uint64_t>::max(), error);
}

std::optional<Data> FileManager::readFileWithLimit(const std::string& path, uint64_t maxBytes, Error* error) {
    // Data still queued for a background write is returned first, so a reader sees what was last
    // asked for and not older bytes on disk.
    if (auto pending = pendingBackgroundWrite(path)) {
        if (pending->size() <= maxBytes) return pending;
        fail(error, EFBIG, "read", path);
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, "read", path);
        return std::nullopt;
    }
    struct stat st;
    // A size of 0 (as with files whose size is not known in advance) is not trusted; such files
    // are read to the end and checked against the limit while reading.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_size > 0 && uint64_t(st.st_size) > maxBytes)) {
        int code = S_ISDIR(st.st_mode) ? EISDIR : st.st_size > 0 && uint64_t(st.st_size) > maxBytes ? EFBIG : errno;
        ::close(fd);
        fail(error, code, "read", path);
        return std::nullopt;
    }
    Data data;
    // Reserving only saves copies; the loop below still decides how much is kept.
    if (st.st_size > 0) data.vector().reserve(size_t(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            fail(error, code, "read", path);
            return std::nullopt;
        }
        if (n == 0) break;
        // data.size() never exceeds maxBytes here, so the subtraction cannot wrap. With maxBytes
        // 100 and 90 bytes held, a chunk of 11 fails.
        if (uint64_t(n) > maxBytes - data.size()) {
            ::close(fd);
            fail(error, EFBIG, "read", path);
            return std::nullopt;
        }
        // Reaching end of file (n == 0) ends the loop; EINTR retries the same read.
        data.append(buf, size_t(n));
    }
    ::close(fd);
    return data;
}

bool FileManager::writeFile(const std::string& path, const Data& data, unsigned mode, Error* error) {
    return writeFileParts(path, {data.view()}, mode, error);
}

bool FileManager::writeFile(const std::string& path, std::string_view text, unsigned mode, Error* error) {
    return writeFileParts(path, {text}, mode, error);
}

bool FileManager::writeFileParts(const std::string& path, const std::vector<std::string_view>& parts, unsigned mode,
                                 Error* error) {
    if (path.empty() || path.back() == '/') return fail(error, EINVAL, "write", path);
    fs::path target(path);
    // A bare name like "x" has no parent path, so the temporary file goes in the current folder.
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string name = target.filename().string();
    // The temporary file is hidden, unique, and short enough for any target name.
    std::string tmp = joinPath(folder, "." + name.substr(0, 200) + ".XXXXXX");
    // mkostemp swaps the Xs for a unique suffix in place and opens the file with mode 0600.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, errno, "write", path);
    int code = 0;
    // fchmod sets the mode regardless of the umask; the first failing step's errno is kept, and
    // later steps are skipped.
    if (::fchmod(fd, mode & 07777) != 0) code = errno;
    for (std::string_view part : parts)
        if (!code && !writeAll(fd, part.data(), part.size())) code = errno;
    if (!code && ::fsync(fd) != 0) code = errno;
    // close runs even after an earlier failure so the descriptor never leaks; its own error is
    // kept only if nothing failed earlier.
    if (::close(fd) != 0 && !code) code = errno;
    if (!code && ::rename(tmp.c_str(), path.c_str()) != 0) code = errno;
    if (code) {
        ::unlink(tmp.c_str());
        return fail(error, code, "write", path);
    }
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An error opening or flushing the folder is ignored; the new content is already in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool isSafePathComponent(std::string_view name) {
    // The limit of 255 bytes matches the usual name length on Linux file systems.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // The explicit length of 3 keeps the NUL inside the set of characters searched for.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> safePathComponent(std::string_view name) {
    if (!isSafePathComponent(name)) return std::nullopt;
    return std::string(name);
}

// Examples: joinPath("a//", "/b") is "a/b", joinPath("/", "b") is "/b", joinPath("a", "") is "a",
// and joinPath("", "b") is "b".
std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    size_t end = a.find_last_not_of('/');
    // A base made only of slashes becomes "/".
    std::string out = end == std::string_view::npos ? std::string("/") : std::string(a.substr(0, end + 1));
    size_t start = b.find_first_not_of('/');
    if (start == std::string_view::npos) return out;
    if (out.back() != '/') out.push_back('/');
    out.append(b.substr(start));
    return out;
}

bool pathStaysInside(std::string_view base, std::string_view relative) {
    if (base.empty() || relative.empty()) return false;
    if (relative.find('\0') != std::string_view::npos || base.find('\0') != std::string_view::npos) return false;
    if (relative.front() == '/' || relative.front() == '\\') return false;
    // Archives made on other systems use '\\' as a separator, so it counts as one here.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The name is checked as text before the disk is read: "x/../y" leaves ["y"], while "../y" or
    // "x/../../y" climb above base and fail.
    for (size_t i = 0; i <= relative.size(); ++i) {
        if (i == relative.size() || relative[i] == '/' || relative[i] == '\\') {
            std::string_view part = relative.substr(start, i - start);
            start = i + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
                continue;
            }
            parts.push_back(part);
        }
    }
    // A symbolic link already inside the folder (planted by an earlier entry, say) must not lead
    // the path out of it.
    std::error_code ec;
    fs::path canonicalBase = fs::canonical(fs::path(std::string(base)), ec);
    if (ec) return true;  // nothing exists yet, so no link can lead anywhere
    fs::path candidate = canonicalBase;
    for (auto part : parts) candidate /= fs::path(std::string(part));
    // weakly_canonical resolves the links that exist along the path and keeps the missing tail as
    // written.
    fs::path resolved = fs::weakly_canonical(candidate, ec);
    if (ec) return false;
    auto b = canonicalBase.begin();
    auto r = resolved.begin();
    // Compares whole path components, so base "/data/a" does not count "/data/ab" as inside it.
    for (; b != canonicalBase.end(); ++b, ++r)
        if (r == resolved.end() || *r != *b) return false;
    return true;
}

}  // namespace pf
