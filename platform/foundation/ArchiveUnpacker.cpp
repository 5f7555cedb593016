/*
 * Unpacks a zip through minizip in two passes over the archive's directory, both run by one
 * Unpacking object. survey reads every entry's name, kind and declared size, and refuses the whole
 * archive at the first broken rule before any byte is written. write then walks the directory
 * again in the same order, pairing each entry with its surveyed record and inflating files into a
 * private staging folder. unpack creates that folder beside the target, runs both passes, and
 * renames it onto the target only when both succeed; on failure the staging folder is removed.
 */
#include "pf/foundation/ArchiveUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/WriteAll.h"

namespace fs = std::filesystem;

namespace pf {

namespace {

struct ArchiveEntry {
    std::string name;   // '/'-separated, without leading "./" pieces
    uint64_t size = 0;  // uncompressed, as declared
    bool folder = false;
};

// Returns false so that callers can write "return unpackFailed(...)"; a null Error is left alone.
bool unpackFailed(Error* error, ArchiveUnpacker::Code code, const std::string& reason) {
    if (error) *error = Error::withDescription(ArchiveUnpacker::kErrorDomain, code, reason);
    return false;
}

// The upper byte of "version made by" is the host system, and 3 is Unix; only then does the upper
// half of the external attributes hold a Unix mode, whose type bits 0120000 mark a link.
bool isSymbolicLink(const unz_file_info64& info) {
    const unsigned madeBy = unsigned(info.version >> 8);
    const unsigned mode = unsigned(info.external_fa >> 16);
    return madeBy == 3 && (mode & 0170000) == 0120000;
}

// The entry's path below the folder, or "" when it names no place inside it.
std::string placeOf(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string out;
    size_t start = 0;
    // Runs one step past the end so that the last piece is handled like one ending in a slash; for
    // example "./x//y/" gives "x/y", because empty and "." pieces vanish.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') continue;
        std::string part = name.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return "";  // even one that would come back in is refused
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// Creates the folders of `relative` below `root`, private to the user.
bool makeFolders(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t start = 0;
    // For "a/b" this creates root/a first and then root/a/b. An existing place is accepted only
    // when lstat, which does not follow links, calls it a folder, so a link or file in the way
    // fails the call.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        path += "/" + part;
        if (::mkdir(path.c_str(), 0700) != 0) {
            struct stat st;
            if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

class Unpacking {
public:
    Unpacking(unzFile zip, std::string staging) : zip_(zip), staging_(std::move(staging)) {}

    // The directory check: every rule that the names and the declared sizes can break.
    bool survey(std::vector<ArchiveEntry>& entries, Error* error) {
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK)
            return unpackFailed(error, ArchiveUnpacker::Damaged, "damaged archive");
        // The declared count is checked here, and the entries actually listed are counted again in
        // the loop, since the two may differ.
        if (global.number_entry > ArchiveUnpacker::kMaxEntries)
            return unpackFailed(error, ArchiveUnpacker::TooLarge, "the archive has too many entries");
        uint64_t total = 0;
        std::set<std::string> files;
        for (int rc = unzGoToFirstFile(zip_); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip_)) {
            if (rc != UNZ_OK) return unpackFailed(error, ArchiveUnpacker::Damaged, "damaged archive");
            if (entries.size() >= ArchiveUnpacker::kMaxEntries)
                return unpackFailed(error, ArchiveUnpacker::TooLarge, "the archive has too many entries");
            unz_file_info64 info{};
            char raw[4096];
            // A name of 4096 bytes or more is refused rather than cut short, so a truncated name
            // never reaches the checks below.
            if (unzGetCurrentFileInfo64(zip_, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK ||
                info.size_filename >= sizeof raw)
                return unpackFailed(error, ArchiveUnpacker::Damaged, "damaged archive");
            std::string name(raw, info.size_filename);
            ArchiveEntry e;
            e.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
            e.name = placeOf(name);
            // This refuses an embedded NUL, absolute names with either separator, drive names such
            // as "C:x", files whose name has no place inside the folder, and links. A folder whose
            // name reduces to "" (such as "./") passes and later creates nothing.
            if (name.find('\0') != std::string::npos || name.empty() || name.front() == '/' || name.front() == '\\' ||
                (name.size() > 1 && name[1] == ':') || (e.name.empty() && !e.folder) || isSymbolicLink(info))
                return unpackFailed(error, ArchiveUnpacker::UnsafeEntry, "unsafe entry \"" + name + "\"");
            e.size = info.uncompressed_size;
            if (e.size > ArchiveUnpacker::kMaxEntryBytes)
                return unpackFailed(error, ArchiveUnpacker::TooLarge, "entry \"" + name + "\" is too large");
            total += e.size;
            if (total > ArchiveUnpacker::kMaxTotalBytes)
                return unpackFailed(error, ArchiveUnpacker::TooLarge, "the archive is too large");
            // Files are compared by their reduced names, so "a/b" and "./a//b" count as one file;
            // repeated folders are allowed.
            if (!e.folder && !files.insert(e.name).second)
                return unpackFailed(error, ArchiveUnpacker::UnsafeEntry, "entry \"" + name + "\" appears twice");
            entries.push_back(std::move(e));
        }
        return true;
    }

    // Writes every entry below the staging folder, in the directory's order.
    bool write(const std::vector<ArchiveEntry>& entries, Error* error) {
        size_t index = 0;
        // The second walk must meet the entries in the same order as survey; an entry beyond the
        // surveyed count counts as damage.
        for (int rc = unzGoToFirstFile(zip_); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip_), ++index) {
            if (rc != UNZ_OK || index >= entries.size())
                return unpackFailed(error, ArchiveUnpacker::Damaged, "damaged archive");
            const ArchiveEntry& e = entries[index];
            if (e.folder) {
                if (!e.name.empty() && !makeFolders(staging_, e.name))
                    return unpackFailed(error, ArchiveUnpacker::CannotWrite, "cannot create \"" + e.name + "\"");
                continue;
            }
            if (!writeFile(e, error)) return false;
        }
        return true;
    }

private:
    bool writeFile(const ArchiveEntry& e, Error* error) {
        size_t slash = e.name.rfind('/');
        if (slash != std::string::npos && !makeFolders(staging_, e.name.substr(0, slash)))
            return unpackFailed(error, ArchiveUnpacker::CannotWrite, "cannot create the folder of \"" + e.name + "\"");
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            return unpackFailed(error, ArchiveUnpacker::Damaged, "cannot read \"" + e.name + "\"");
        const std::string path = staging_ + "/" + e.name;
        // O_EXCL refuses a file already in place and O_NOFOLLOW refuses a link at the path, so
        // each file is created new with mode 0600.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            unzCloseCurrentFile(zip_);
            return unpackFailed(error, ArchiveUnpacker::CannotWrite, "cannot write \"" + e.name + "\"");
        }
        // Never more than the directory declared: an entry that inflates further is damaged.
        uint64_t written = 0;
        char buffer[65536];
        int n = 0;
        bool ok = true;
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            written += uint64_t(n);
            // total_ sums the bytes actually inflated across all files, so the archive cap holds
            // even when the directory understated the sizes.
            total_ += uint64_t(n);
            if (written > e.size || total_ > ArchiveUnpacker::kMaxTotalBytes || !writeAll(fd, buffer, size_t(n))) {
                ok = false;
                break;
            }
        }
        int closed = unzCloseCurrentFile(zip_);  // reports a CRC mismatch
        if (::close(fd) != 0) ok = false;
        // The check written != e.size also catches an entry that inflates to fewer bytes than
        // declared; the partial file stays in staging and is removed with it.
        if (!ok || n < 0 || closed != UNZ_OK || written != e.size)
            return unpackFailed(error, ArchiveUnpacker::Damaged, "entry \"" + e.name + "\" is damaged");
        return true;
    }

    unzFile zip_;
    std::string staging_;
    uint64_t total_ = 0;
};

}  // namespace

bool ArchiveUnpacker::unpack(const std::string& archivePath, const std::string& folder, Error* error) {
    // A link at the target is refused too, even one whose target is missing.
    if (folder.empty() || FileManager::exists(folder) || fs::is_symlink(folder))
        return unpackFailed(error, CannotWrite, "the target folder exists already");
    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) return unpackFailed(error, CannotOpen, "cannot open the archive \"" + archivePath + "\"");

    const fs::path target(folder);
    // For "/t/blue" the template is "/t/.blue.XXXXXX", and mkdtemp fills in the Xs and creates the
    // folder with mode 0700. Sharing a parent with the target lets one rename finish the job.
    std::string staging = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    bool ok = ::mkdtemp(staging.data()) != nullptr;
    // The error is recorded here, and ok stays false, so both passes and the rename are skipped.
    if (!ok) unpackFailed(error, CannotWrite, "cannot create a staging folder beside \"" + folder + "\"");
    std::vector<ArchiveEntry> entries;
    Unpacking unpacking(zip, staging);
    ok = ok && unpacking.survey(entries, error) && unpacking.write(entries, error);
    unzClose(zip);
    if (ok && ::rename(staging.c_str(), folder.c_str()) != 0)
        ok = unpackFailed(error, CannotWrite, "cannot move the unpacked archive into \"" + folder + "\"");
    if (!ok) {
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    return ok;
}

}  // namespace pf
