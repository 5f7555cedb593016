#include "app/LogArchive.h"

#include <sys/stat.h>

#include <zip.h>

#include "ZVKits/ZVFoundation/Extension.h"
#include "pf/foundation/FileManager.h"

std::vector<std::string> LogArchive::filesOfFolder(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& path : Extension::allFilesOfDirectoryAtPath(folder)) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
    }
    return files;
}

bool LogArchive::zipFiles(const std::vector<std::string>& files, const std::string& zipPath) {
    if (pf::FileManager::exists(zipPath)) pf::FileManager::remove(zipPath);
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    int added = 0;
    bool failed = false;
    for (const std::string& path : files) {
        auto bytes = pf::FileManager::readFile(path);
        if (!bytes) continue;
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
    if (zipClose(zip, nullptr) != ZIP_OK) failed = true;
    if (failed || added == 0) {
        pf::FileManager::remove(zipPath);
        return false;
    }
    return true;
}
