/*
 * Wraps a minizip unzFile handle, held as an opaque pointer, that is opened by unzipOpenFile and
 * closed on reopening or destruction. Navigation calls move the library's current-entry cursor,
 * and readCurrent and getFilePos then act on that entry, so an entry must be located or stepped to
 * before it is read. filePosMap walks the cursor over every entry once to record name and
 * position, and locateFileInZip later jumps straight to a recorded position. Failures return false
 * or nothing and, when an error pointer is given, fill it through fail in kErrorDomain.
 * unzipFileTo leaves checking and extraction to pf::ArchiveUnpacker and only moves the finished
 * files into place.
 */
#include "tools/ZipArchive.h"

#include <unzip.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/ArchiveUnpacker.h"
#include "pf/foundation/FileManager.h"

namespace fs = std::filesystem;

namespace {

// Every library call goes through this cast of the opaque handle_.
unzFile file(void* handle) { return static_cast<unzFile>(handle); }

struct EntryInfo {
    std::string name;
    unz_file_info64 info{};
};

std::optional<EntryInfo> currentInfo(unzFile zip) {
    EntryInfo entry;
    // The last byte is kept for the terminator written below, so stored names longer than 4095
    // bytes are cut.
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &entry.info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    name[sizeof(name) - 1] = '\0';
    // strnlen stops at the stored name length or at the first zero byte, whichever comes first, so
    // no buffer bytes past the name are copied.
    entry.name.assign(name, strnlen(name, entry.info.size_filename));
    return entry;
}

}  // namespace

ZipArchive::~ZipArchive() { unzipCloseFile(); }

// Always returns false, so callers can write "return fail(...)"; error may be null.
bool ZipArchive::fail(pf::Error* error, const std::string& reason, int code) const {
    if (error) *error = pf::Error::withDescription(kErrorDomain, code, reason);
    return false;
}

bool ZipArchive::unzipOpenFile(const std::string& path, pf::Error* error) {
    // Any archive already open is closed first, so one object holds at most one handle.
    unzipCloseFile();
    // Set before opening, so fileName_ names the attempted path even when opening fails.
    fileName_ = path;
    handle_ = unzOpen64(path.c_str());
    if (!handle_) return fail(error, "Can't open '" + path + "'", -1);
    return true;
}

void ZipArchive::unzipCloseFile() {
    if (handle_) unzClose(file(handle_));
    handle_ = nullptr;
}

int64_t ZipArchive::numFilesInZip() const {
    if (!handle_) return 0;
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(file(handle_), &info) != UNZ_OK) return 0;
    return int64_t(info.number_entry);
}

bool ZipArchive::goToFirstFileInZip() { return handle_ && unzGoToFirstFile(file(handle_)) == UNZ_OK; }

bool ZipArchive::goToNextFileInZip() { return handle_ && unzGoToNextFile(file(handle_)) == UNZ_OK; }

bool ZipArchive::locateFileInZip(const std::string& name) {
    // The 1 asks minizip for a case-sensitive comparison of the full stored name.
    return handle_ && unzLocateFile(file(handle_), name.c_str(), 1) == UNZ_OK;
}

std::optional<std::string> ZipArchive::currentFileName() const {
    if (!handle_) return std::nullopt;
    auto entry = currentInfo(file(handle_));
    if (!entry) return std::nullopt;
    return entry->name;
}

std::optional<pf::Data> ZipArchive::readCurrent(const char* password, pf::Error* error) {
    if (!handle_) {
        fail(error, "Operation not permitted without Unzip mode", -1);
        return std::nullopt;
    }
    auto entry = currentInfo(file(handle_));
    if (!entry) {
        fail(error, "Error in getting current file info in '" + fileName_ + "'", -1);
        return std::nullopt;
    }
    // The declared size is checked before anything is inflated, so a header announcing more than
    // kMaxEntryBytes is refused without reading.
    if (entry->info.uncompressed_size > pf::ArchiveUnpacker::kMaxEntryBytes) {
        fail(error, "Entry too large in '" + fileName_ + "'", -1);
        return std::nullopt;
    }
    int rc = password ? unzOpenCurrentFilePassword(file(handle_), password) : unzOpenCurrentFile(file(handle_));
    if (rc != UNZ_OK) {
        fail(error, "Error in opening current file in '" + fileName_ + "'", rc);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The reservation is bounded by the size check above.
    bytes.reserve(size_t(entry->info.uncompressed_size));
    uint8_t buffer[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(file(handle_), buffer, sizeof(buffer))) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // With 10 bytes declared and a first chunk of 65536, the loop stops at once, so the buffer
        // grows at most one chunk past the declared size.
        if (bytes.size() > entry->info.uncompressed_size) break;  // more than announced: damaged
    }
    // Closed even after a failed or stopped read, and its result is part of the success check
    // below.
    int closed = unzCloseCurrentFile(file(handle_));  // reports a CRC mismatch
    // Success needs no read error, a clean close and exactly the declared byte count. When only
    // the count differs, the reported code is the close result, UNZ_OK.
    if (n < 0 || closed != UNZ_OK || bytes.size() != entry->info.uncompressed_size) {
        fail(error, "Error in reading '" + entry->name + "' in '" + fileName_ + "'", n < 0 ? n : closed);
        return std::nullopt;
    }
    return pf::Data(std::move(bytes));
}

std::optional<pf::Data> ZipArchive::getCurrentFileDataInZip(pf::Error* error) { return readCurrent(nullptr, error); }

std::optional<pf::Data> ZipArchive::getCurrentFileDataInZipWithPassword(const std::string& password, pf::Error* error) {
    return readCurrent(password.c_str(), error);
}

pf::Ref<ZipFilePos> ZipArchive::getFilePos(pf::Error* error) {
    if (!handle_) {
        fail(error, "Operation not permitted without Unzip mode", -1);
        return nullptr;
    }
    unz_file_pos pos{};
    int rc = unzGetFilePos(file(handle_), &pos);
    if (rc != UNZ_OK) {
        fail(error, "Error in get file pos in zip in '" + fileName_ + "'", rc);
        return nullptr;
    }
    // The library's position fields are narrowed to 32 bits to fit ZipFilePos.
    return pf::make<ZipFilePos>(uint32_t(pos.pos_in_zip_directory), uint32_t(pos.num_of_file));
}

bool ZipArchive::gotoFilePos(const ZipFilePos& pos, pf::Error* error) {
    if (!handle_) return fail(error, "Operation not permitted without Unzip mode", -1);
    unz_file_pos p{pos.pos_in_zip_directory, pos.num_of_file};
    int rc = unzGoToFilePos(file(handle_), &p);
    if (rc != UNZ_OK) return fail(error, "Error in going to file pos in zip in '" + fileName_ + "'", rc);
    return true;
}

ZipArchive::FilePosMap ZipArchive::filePosMap(pf::Error* error) {
    FilePosMap map;
    if (!handle_) {
        fail(error, "Operation not permitted without Unzip mode", -1);
        return map;
    }
    const int64_t count = numFilesInZip();
    // An empty archive, or one whose first entry cannot be reached, gives an empty map without
    // setting error.
    if (count < 1 || !goToFirstFileInZip()) return map;
    map.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        auto name = currentFileName();
        // If a name or position cannot be read, the walk stops and the map keeps the entries
        // recorded so far.
        auto pos = getFilePos(error);
        if (!name || !pos) break;
        // For a duplicate name, the later entry's position wins.
        map[*name] = pos;
        // There is no step after the last entry, where stepping would report end of list and end
        // the loop early.
        if (i + 1 < count && !goToNextFileInZip()) break;
    }
    return map;
}

bool ZipArchive::locateFileInZip(const std::string& name, const FilePosMap& map, pf::Error* error) {
    if (!handle_) return fail(error, "Operation not permitted without Unzip mode", -1);
    auto it = map.find(name);
    // A name missing from the map, or mapped to a null position, is plain absence and leaves error
    // untouched.
    if (it == map.end() || !it->second) return false;
    unz_file_pos p{it->second->pos_in_zip_directory, it->second->num_of_file};
    int rc = unzGoToFilePos(file(handle_), &p);
    // End of list is treated as absence, not as an error.
    if (rc == kEndOfListOfFile) return false;
    if (rc != UNZ_OK) return fail(error, "Error in going to pos in zip in '" + fileName_ + "'", rc);
    return true;
}

bool ZipArchive::unzipFileTo(const std::string& folder, pf::Error* error) {
    if (!handle_) return fail(error, "Operation not permitted without Unzip mode", -1);
    if (!pf::FileManager::createDirectory(folder, true)) return fail(error, "Can't create '" + folder + "'", -1);

    // The whole archive is checked and unpacked beside the folder first: a refused or damaged
    // package never leaves a half-written tool behind.
    const fs::path target(folder);
    // For folder /data/tools/calc the staging folder is /data/tools/.calc.unpacking, in the same
    // parent, so every file is moved by a rename within one parent folder.
    const fs::path staging = target.parent_path() / ("." + target.filename().string() + ".unpacking");
    std::error_code ec;
    // Removes leftovers from an earlier run under the same name; any removal error is ignored.
    fs::remove_all(staging, ec);
    pf::Error refused;
    if (!pf::ArchiveUnpacker::unpack(fileName_, staging.string(), &refused)) {
        ZVLogError("refusing archive %s: %s", fileName_.c_str(), refused.localizedDescription().c_str());
        // The caller gets the unpacker's own error, not one in kErrorDomain.
        if (error) *error = refused;
        return false;
    }
    auto cleanUp = [&] { fs::remove_all(staging, ec); };

    // Every entry unpacked: move them over the folder, files it already has are replaced.
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), staging, ec);
        const fs::path destination = target / relative;
        if (it->is_directory()) {
            // Where the folder has a file and the archive has a directory, the file is deleted
            // first.
            if (fs::exists(destination) && !fs::is_directory(destination)) fs::remove(destination, ec);
            pf::FileManager::createDirectory(destination.string(), true);
        } else {
            // Where the folder has a directory and the archive has a file, the whole directory is
            // removed before the rename.
            if (fs::is_directory(destination)) fs::remove_all(destination, ec);
            // The rename replaces an existing file of the same name; the first failure stops the
            // moves.
            fs::rename(it->path(), destination, ec);
            if (ec) break;
        }
    }
    // Any error left in ec, from iterating or renaming, fails the call, and files already moved
    // stay in the folder.
    bool ok = !ec;
    // The staging folder is removed whether the moves succeeded or not.
    cleanUp();
    if (!ok) return fail(error, "Can't move unpacked files into '" + folder + "'", -1);
    return true;
}
