// Tool packages (zip) from the server through the archive reader and the unpacker into a
// temporary folder. After every input nothing exists outside that folder (beside the package
// itself), no symbolic link was made, and every entry reads or fails cleanly.
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "FuzzSupport.h"
#include "tools/ZipArchive.h"

namespace fs = std::filesystem;

namespace {
// Everything below `root`, as paths relative to it; fails on any symbolic link.
std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        FUZZ_CHECK(!it->is_symlink());
        out.insert(fs::relative(it->path(), root).string());
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // <home>/zip/a/b holds the package and the target folder; the levels above catch an entry
    // that climbs out by "..".
    fs::path root = fuzz::freshFolder("zip");
    fs::path work = root / "a" / "b";
    fs::create_directories(work);
    fs::path package = work / "tool.zip";
    {
        std::ofstream out(package, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    fs::path target = work / "tool";

    auto zip = pf::make<ZipArchive>();
    if (!zip->unzipOpenFile(package.string())) return 0;
    auto map = zip->filePosMap();
    for (const auto& [name, pos] : map) {
        if (zip->locateFileInZip(name, map)) zip->getCurrentFileDataInZip();
    }
    if (zip->goToFirstFileInZip()) {
        int steps = 0;
        do zip->getCurrentFileDataInZipWithPassword("k5");
        while (++steps < 64 && zip->goToNextFileInZip());
    }
    bool unpacked = zip->unzipFileTo(target.string());
    zip->unzipCloseFile();

    for (const auto& path : listing(root)) {
        bool inside = path == "a" || path == "a/b" || path == "a/b/tool.zip" || path == "a/b/tool" ||
                      path.rfind("a/b/tool/", 0) == 0;
        FUZZ_CHECK(inside);
    }
    // A refused package leaves nothing behind.
    if (!unpacked) FUZZ_CHECK(!fs::exists(target) || fs::is_empty(target));
    return 0;
}
