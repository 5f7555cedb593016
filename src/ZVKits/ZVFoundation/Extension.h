// File helpers of the kit: listing the plain files of a folder (the crash-log and log uploads
// zip them) and keeping files and folders out of the device backup (the Application Support
// folder of every local store).
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Error.h"

namespace Extension {

// Full paths of the entries directly inside `folder` that exist and are not folders, in listing
// order. A folder that cannot be read gives an empty list and the error through `error`.
std::vector<std::string> allFilesOfDirectoryAtPath(const std::string& folder, pf::Error* error = nullptr);

// Marks a file or folder as excluded from the backup. NO for a path that does not exist.
bool addSkipBackupAttributeToItemAtPath(const std::string& path);

// Creates the folder; when that succeeds and `backup2iCloud` is false, marks it excluded from
// the backup (whose answer is not used). Returns the creation result.
bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, pf::Error* error,
                           bool backup2iCloud);

}  // namespace Extension
