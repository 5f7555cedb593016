// Zips log files for the feedback service: each file under its own name, no password. Only
// regular files of the application's own folders go in; a symbolic link could lead anywhere.
#pragma once

#include <string>
#include <vector>

class LogArchive {
public:
    // The regular files directly inside the folder (links and sub-folders left out).
    static std::vector<std::string> filesOfFolder(const std::string& folder);
    // Writes the zip; false (and no zip left behind) when no file could be added.
    static bool zipFiles(const std::vector<std::string>& files, const std::string& zipPath);
};
