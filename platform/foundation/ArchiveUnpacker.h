// Unpacks a zip archive that came from outside (a tool package, a theme package) into a new
// folder. The whole archive is refused, and nothing of it becomes visible, when it breaks one of
// these rules:
//
//   - at most kMaxEntries entries;
//   - no entry over kMaxEntryBytes and no archive over kMaxTotalBytes, uncompressed; both are
//     checked against what the archive's directory declares before anything is written, and
//     against the bytes actually inflated while writing, so a lying directory gains nothing;
//   - every entry name stays inside the folder (no absolute name, no ".." that climbs out; '\'
//     counts as a separator), no entry is a symbolic link, no two entries name the same file.
//
// Entries are written into a staging folder beside the target, files 0600 and folders 0700, and
// the staging folder becomes the target by one rename at the end.
//
//   pf::Error error;
//   if (!pf::ArchiveUnpacker::unpack(package, themeDir + "/.blue.unpacking", &error)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pf/foundation/Error.h"

namespace pf {

class ArchiveUnpacker {
public:
    static constexpr const char* kErrorDomain = "pf.ArchiveUnpacker";
    enum Code : int64_t { CannotOpen = 1, Damaged = 2, UnsafeEntry = 3, TooLarge = 4, CannotWrite = 5 };

    static constexpr size_t kMaxEntries = 10000;
    static constexpr uint64_t kMaxEntryBytes = uint64_t(128) << 20;  // 128 MiB
    static constexpr uint64_t kMaxTotalBytes = uint64_t(512) << 20;  // 512 MiB

    // Unpacks the zip file at `archivePath` into `folder`, which must not exist yet (its parent
    // must). On failure `folder` does not exist afterwards either.
    static bool unpack(const std::string& archivePath, const std::string& folder, Error* error = nullptr);
};

}  // namespace pf
