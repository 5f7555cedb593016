// Writes a zip archive with the given entries, for package tests. An entry may be a symbolic
// link (its content is the link target) and names are stored exactly as given, hostile ones too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pftest {

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;
};

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);
// Makes the archive's headers claim `size` uncompressed bytes for the named entry (a lying or
// gigantic entry without writing it); false when the entry is not found.
bool declareEntrySize(const std::string& path, const std::string& name, uint32_t size);
// A good tool package: "k5toolpackage", "index.html" (with `page`) and "js/app.js".
bool writeToolPackage(const std::string& path, const std::string& page = "<html>tool</html>");
std::string toolPackageBytes(const std::string& page = "<html>tool</html>");

}  // namespace pftest
