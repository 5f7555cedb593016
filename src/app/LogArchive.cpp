/*
 * Collects the regular files of a folder and writes them into a new zip through minizip.
 * filesOfFolder filters with lstat, so symbolic links are never followed. zipFiles opens the
 * archive through its own open hook, so it is always freshly created. Each file is read whole and
 * stored under its base name with deflate. A partial archive is deleted when an entry fails or
 * none was added.
 */
#include "app/LogArchive.h"

#include <sys/stat.h>

#include <cstdio>

#include <unistd.h>
#include <zip.h>

#include "ZVKits/ZVFoundation/Extension.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PrivateFiles.h"

std::vector<std::string> LogArchive::filesOfFolder(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& path : Extension::allFilesOfDirectoryAtPath(folder)) {
        struct stat st {};
        // lstat reports a link itself rather than its target, so a link to a regular file fails
        // S_ISREG and is left out.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
    }
    return files;
}

namespace {

// The archive is a new file of ours, never one found (or linked) at its path beforehand.
voidpf openNewArchive(voidpf, const void* filename, int) {
    const int fd = pf::PrivateFiles::openNew(static_cast<const char*>(filename));
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // When fdopen fails, no FILE owns the descriptor, so it is closed here; the null return makes
    // zipOpen2_64 yield a null zip.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

bool LogArchive::zipFiles(const std::vector<std::string>& files, const std::string& zipPath) {
    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    // Only the open hook is replaced; reads, writes, seeks and close stay the stdio ones filled in
    // above, working on the FILE* openNewArchive returns.
    io.zopen64_file = openNewArchive;
    zipFile zip = zipOpen2_64(zipPath.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) return false;
    int added = 0;
    bool failed = false;
    for (const std::string& path : files) {
        auto bytes = pf::FileManager::readFile(path);
        // An unreadable file is skipped without failing the archive.
        if (!bytes) continue;
        // find_last_of gives npos when there is no '/', and npos + 1 wraps to 0, so the whole path
        // becomes the name; "/logs/app.log" gives "app.log".
        std::string name = path.substr(path.find_last_of('/') + 1);
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
            failed = true;
            break;
        }
        if (zipWriteInFileInZip(zip, bytes->bytes(), unsigned(bytes->size())) != ZIP_OK) failed = true;
        if (zipCloseFileInZip(zip) != ZIP_OK) failed = true;
        if (failed) break;
        ++added;
    }
    // Closing runs even after a break, so the stream is released before a failed archive is
    // removed.
    if (zipClose(zip, nullptr) != ZIP_OK) failed = true;
    // Three files with two unreadable still gives true with one entry; all unreadable gives added
    // == 0, so the zip is deleted.
    if (failed || added == 0) {
        pf::FileManager::remove(zipPath);
        return false;
    }
    return true;
}
