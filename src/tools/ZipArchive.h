// A zip archive opened for reading, over minizip's unzip interface: entry count, stepping,
// locating an entry by name or by a recorded position, reading the current entry whole, and
// unpacking the whole archive into a folder.
//
// Unpacking goes through pf::ArchiveUnpacker and its limits: at most 10,000 entries, none over
// 128 MiB and 512 MiB in all (uncompressed, as declared and as inflated); no entry outside the
// folder (absolute names, "..", names through a symbolic link) and no symbolic link entry. An
// archive over a limit is refused whole. Entries are written into a staging folder first and
// moved into place only when every entry unpacked, so a damaged archive never leaves a
// half-written tool behind. Reading one entry whole is limited to 128 MiB as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "pf/foundation/ArchiveUnpacker.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "tools/ZipFilePos.h"

class ZipArchive : public pf::Object {
public:
    static constexpr const char* kErrorDomain = "ZipArchiveErrorDomain";
    static constexpr int kEndOfListOfFile = -100;  // minizip's "no such entry"
    using FilePosMap = std::unordered_map<std::string, pf::Ref<ZipFilePos>>;

    ZipArchive() = default;
    ~ZipArchive() override;

    // Opens for reading; false (and `error`) when the file is missing or no zip archive.
    bool unzipOpenFile(const std::string& path, pf::Error* error = nullptr);
    void unzipCloseFile();
    bool isOpen() const { return handle_ != nullptr; }
    const std::string& fileName() const { return fileName_; }

    int64_t numFilesInZip() const;
    bool goToFirstFileInZip();
    bool goToNextFileInZip();
    // Exact, case-sensitive match of the full stored name. false when absent.
    bool locateFileInZip(const std::string& name);
    std::optional<std::string> currentFileName() const;

    // The current entry's bytes; nullopt (and `error`) on a read failure or when not open.
    std::optional<pf::Data> getCurrentFileDataInZip(pf::Error* error = nullptr);
    std::optional<pf::Data> getCurrentFileDataInZipWithPassword(const std::string& password,
                                                                pf::Error* error = nullptr);
    pf::Ref<ZipFilePos> getFilePos(pf::Error* error = nullptr);
    bool gotoFilePos(const ZipFilePos& pos, pf::Error* error = nullptr);
    // Name to position for every entry; empty for an archive without entries.
    FilePosMap filePosMap(pf::Error* error = nullptr);
    // Makes the named entry current through `map`: false when the name is not in it.
    bool locateFileInZip(const std::string& name, const FilePosMap& map, pf::Error* error = nullptr);

    // Unpacks every entry under `folder` (created when missing), overwriting files that exist
    // and keeping files the archive does not hold.
    bool unzipFileTo(const std::string& folder, pf::Error* error = nullptr);

    // The largest total of uncompressed bytes unpacking accepts.
    static constexpr uint64_t kMaximumUnpackedBytes = pf::ArchiveUnpacker::kMaxTotalBytes;

private:
    std::optional<pf::Data> readCurrent(const char* password, pf::Error* error);
    bool fail(pf::Error* error, const std::string& reason, int code) const;

    void* handle_ = nullptr;
    std::string fileName_;
};
