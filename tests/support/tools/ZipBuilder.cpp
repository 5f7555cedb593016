/*
 * Builds zip archives for package tests with minizip and patches their headers afterwards.
 * writeZip stores each entry deflated with Unix file-type and permission bits; declareEntrySize
 * rewrites an archive already on disk; writeToolPackage builds a fixed three-entry package on
 * writeZip, and toolPackageBytes round-trips it through a temporary file to return the archive's
 * bytes.
 */
#include "support/tools/ZipBuilder.h"

#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace pftest {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        // The Unix mode goes in the upper 16 bits of the external attributes: 0120777 marks a
        // symbolic link, 0100644 a regular file.
        info.external_fa = (entry.symlink ? 0120777u : 0100644u) << 16;
        // Readers apply those mode bits only when the creating host is Unix, which is 3 in the
        // high byte; the low byte 20 is version 2.0.
        const uLong madeByUnix = (3u << 8) | 20u;
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    madeByUnix, 0, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        // An empty content writes nothing, leaving a zero-length entry that is still closed below.
        if (!entry.content.empty()) {
            ok = zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) == ZIP_OK;
        }
        // The entry is closed even after a failed write, so zipClose can still finish the archive
        // before false is returned.
        zipCloseFileInZip(zip);
        if (!ok) break;
    }
    zipClose(zip, nullptr);
    return ok;
}

bool declareEntrySize(const std::string& path, const std::string& name, uint32_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zip header fields are little-endian: two bytes at `at` and `at + 1` form the low and high
    // byte.
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
    auto put32 = [&](size_t at) {
        // Writes size little-endian: 0x01020304 becomes the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((size >> (8 * i)) & 0xff);
    };
    bool found = false;
    // Local headers ("PK\3\4": size at 22, name length at 26, name at 30) and central directory
    // headers ("PK\1\2": size at 24, name length at 28, name at 46).
    for (size_t i = 0; i + 46 <= bytes.size(); ++i) {
        // Every header with a matching name is patched, local and central ones alike, so an
        // archive with duplicate names has all of them changed.
        if (bytes.compare(i, 4, std::string("PK\x03\x04", 4)) == 0 && bytes.compare(i + 30, u16(i + 26), name) == 0 &&
            u16(i + 26) == name.size()) {
            put32(i + 22);
            found = true;
        } else if (bytes.compare(i, 4, std::string("PK\x01\x02", 4)) == 0 && u16(i + 28) == name.size() &&
                   bytes.compare(i + 46, name.size(), name) == 0) {
            put32(i + 24);
            found = true;
        }
    }
    // The file is rewritten even when nothing matched, then with its bytes unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return found && bool(out);
}

bool writeToolPackage(const std::string& path, const std::string& page) {
    return writeZip(path, {{"k5toolpackage", "k5"}, {"index.html", page}, {"js/app.js", "var a = 1;"}});
}

std::string toolPackageBytes(const std::string& page) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pftest-pkg-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the XXXXXX and creates the file; the descriptor is closed at once because
    // minizip reopens the path itself.
    int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    writeToolPackage(name.data(), page);
    std::ifstream in(name.data(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The temporary file is removed once its bytes are read, leaving only the returned string.
    std::remove(name.data());
    return ss.str();
}

}  // namespace pftest
