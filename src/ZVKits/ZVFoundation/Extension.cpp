/*
 * Lists the plain files of a folder, creates folders and marks paths with an extended attribute
 * that backup tools honour. Failures from the filesystem library, mkdir or the file manager become
 * pf::Error values through posixError, which keeps the numeric code and appends the path to the
 * message. After a successful creation, createDirectoryAtPath marks the new folder unless the
 * caller asks for it to be backed up.
 */
#include "ZVKits/ZVFoundation/Extension.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "pf/foundation/FileManager.h"

namespace fs = std::filesystem;

namespace Extension {

namespace {
// The backup tools of this platform honour this extended attribute.
constexpr const char* kExcludeAttribute = "user.NSURLIsExcludedFromBackupKey";

// The message is the system text for the code, then ": " and the path, so a caller can tell which
// path failed.
pf::Error posixError(int code, const std::string& path) {
    return pf::Error::withDescription("NSPOSIXErrorDomain", code, std::strerror(code) + (": " + path));
}
}  // namespace

std::vector<std::string> allFilesOfDirectoryAtPath(const std::string& folder, pf::Error* error) {
    std::vector<std::string> files;
    std::error_code ec;
    // The non-throwing constructor: a missing or unreadable folder sets ec and returns an empty
    // list instead of throwing.
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (error) *error = posixError(ec.value(), folder);
        return files;
    }
    for (const auto& entry : it) {
        std::error_code sec;
        auto status = entry.status(sec);
        // status() follows symbolic links, so a link to a folder is skipped, and so is a dangling
        // link, which does not exist.
        if (sec || !fs::exists(status) || fs::is_directory(status)) continue;
        std::string joined = folder;
        // The folder text is kept as given, with one slash added only when missing: "logs" and
        // "logs/" both give "logs/a.txt".
        if (joined.empty() || joined.back() != '/') joined += '/';
        joined += entry.path().filename().string();
        files.push_back(std::move(joined));
    }
    return files;
}

bool addSkipBackupAttributeToItemAtPath(const std::string& path) {
    struct stat st;
    // A path that does not exist answers false before the attribute is tried.
    if (::stat(path.c_str(), &st) != 0) return false;
    const char one = '1';
    // A one-byte value with flags 0 creates the attribute or replaces an existing one.
    if (::setxattr(path.c_str(), kExcludeAttribute, &one, 1, 0) == 0) return true;
    int err = errno;
    // A file system without user attributes is never backed up by attribute-aware tools either.
    if (err == ENOTSUP) return true;
    ZVConsole::writef("Error excluding %s from backup %s", fs::path(path).filename().c_str(),
                      posixError(err, path).localizedDescription().c_str());
    return false;
}

bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, pf::Error* error,
                           bool backup2iCloud) {
    // Folders of the application's data are private to the user.
    int code = 0;
    if (withIntermediateDirectories) {
        pf::Error made;
        if (!pf::FileManager::createDirectory(path, true, &made)) code = int(made.code());
    } else if (::mkdir(path.c_str(), 0700) != 0) {
        code = errno;
    }
    if (code) {
        if (error) *error = posixError(code, path);
        return false;
    }
    // Its answer is ignored, so creation succeeds even when marking fails.
    if (!backup2iCloud) addSkipBackupAttributeToItemAtPath(path);
    return true;
}

}  // namespace Extension
