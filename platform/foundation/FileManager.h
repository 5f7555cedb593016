// Files and folders, as the phone's file manager offered them: existence, folders, removal, moves
// and copies, sizes, dates, folder listings, whole-file reads and atomic writes. Failures return
// false / nullopt and, when asked, an Error in kErrorDomain whose code is the errno value.
//
// Also the checks that keep outside names from becoming paths elsewhere: a name from a server, a
// plist or an archive becomes a path only through safePathComponent() or pathStaysInside().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Error.h"

namespace pf {

class FileManager {
public:
    static constexpr const char* kErrorDomain = "pf.FileManager";

    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool isFile(const std::string& path);  // a regular file

    // Succeeds when the folder already exists. Folders made are private to the user (0700),
    // whatever the process's umask.
    static bool createDirectory(const std::string& path, bool withIntermediates = true, Error* error = nullptr);
    // Creates an empty file private to the user (0600) unless the file exists: how a store whose
    // library opens files with the process's umask (SQLite) gets a private file.
    static bool createPrivateFile(const std::string& path, Error* error = nullptr);
    // Removes a file or a whole folder; a missing path is a failure (ENOENT), as on the phone.
    static bool remove(const std::string& path, Error* error = nullptr);
    // Fails when the destination exists.
    static bool move(const std::string& from, const std::string& to, Error* error = nullptr);
    // Copies a file or a folder with everything in it; fails when the destination exists.
    static bool copy(const std::string& from, const std::string& to, Error* error = nullptr);

    static std::optional<uint64_t> fileSize(const std::string& path);
    // The bytes of the regular files below a folder (or of one file); 0 when missing.
    static uint64_t folderSize(const std::string& path);
    // Names of the direct entries of a folder, sorted; nullopt when it cannot be read.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path, Error* error = nullptr);
    // The creation (birth) time where the file system records one, else the status-change time.
    static std::optional<Date> creationDate(const std::string& path);
    static std::optional<Date> modificationDate(const std::string& path);
    static bool setModificationDate(const std::string& path, Date date);

    // Moves a damaged store file out of the way instead of letting a new, empty one replace it:
    // renamed to "<path>.damaged-<UTC time>" (a counter is added when that name is taken), with
    // SQLite's side files ("-wal", "-shm", "-journal") beside it, and reported on the error
    // stream with the reason. Gives the new path; nullopt when nothing was there or the rename
    // failed.
    static std::optional<std::string> setAside(const std::string& path, std::string_view reason);

    static std::optional<Data> readFile(const std::string& path, Error* error = nullptr);
    // The same for a file from outside: one larger than maxBytes fails with EFBIG, told by its
    // size before a byte is read (and by what it holds, should it grow meanwhile), so no more
    // than maxBytes of it are ever held.
    static std::optional<Data> readFileWithLimit(const std::string& path, uint64_t maxBytes, Error* error = nullptr);
    // Writes into a temporary file in the same folder, flushes it to disk and renames it over
    // the target, so readers see the old or the new content, never a part. Files are private
    // to the user unless a caller asks for another mode.
    static bool writeFile(const std::string& path, const Data& data, unsigned mode = 0600, Error* error = nullptr);
    static bool writeFile(const std::string& path, std::string_view text, unsigned mode = 0600, Error* error = nullptr);
    // The same write of pieces one after the other, without joining them in memory first.
    static bool writeFileParts(const std::string& path, const std::vector<std::string_view>& parts,
                               unsigned mode = 0600, Error* error = nullptr);

    // The same write, done by the file writer's thread, for a caller that must not wait for the
    // disk (the main thread). Writes end in the order asked; one still waiting for its turn is
    // replaced by a later write of the same path. Until a write has ended, readFile of its path
    // gives its data, and remove, move, copy and setAside of it (or of a folder above it) wait
    // for it. `done` hears the result, on the writer's thread.
    static void writeFileInBackground(const std::string& path, Data data, unsigned mode = 0600,
                                      std::function<void(bool written)> done = nullptr);
    // Returns once every write asked for in the background so far has ended. The process's end
    // waits for them too.
    static void finishBackgroundWrites();
};

// One safe path component: not empty, not "." or "..", no '/', '\\' or NUL, at most 255 bytes.
bool isSafePathComponent(std::string_view name);
std::optional<std::string> safePathComponent(std::string_view name);

// Joins two path pieces with exactly one separator: joinPath("a/", "b") == joinPath("a", "b").
std::string joinPath(std::string_view a, std::string_view b);

// True when `relative` (an archive entry name) names a place inside `base`: not absolute, no ".."
// that climbs above base (either separator counts), no NUL, and no symbolic link already inside
// base that leads out of it.
bool pathStaysInside(std::string_view base, std::string_view relative);

}  // namespace pf
