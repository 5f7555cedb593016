/*
 * Checks finding, reading and unpacking zip entries through ZVZipFilePackage and ZipArchive. Each
 * test builds its own archive in a fresh temporary folder with the support writers, so no state is
 * shared between tests. Entries are reached three ways: static helpers that take the zip path, a
 * package built over a base folder that answers by names relative to that folder, or an open
 * ZipArchive whose position calls only work after unzipOpenFile succeeds. The unpacking tests
 * require that a refused or damaged archive leaves the target folder exactly as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"
#include "support/tools/ZipBuilder.h"
#include "tools/ZVZipFilePackage.h"
#include "tools/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

std::string text(const std::optional<pf::Data>& data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->size()) : "<none>";
}

std::string readFile(const std::string& path) {
    auto data = pf::FileManager::readFile(path);
    return text(data);
}

}  // namespace

TEST(ZVZipFilePackageTest, LocatesEntriesByExactStoredName) {
    pftest::TempDir dir;
    std::string zip = dir.file("a.tkset");
    // An empty marker entry, an entry inside a folder and a capitalised name test, in turn, an
    // empty entry, path matching and case matching.
    ASSERT_TRUE(pftest::writeZip(zip, {{"k5toolpackage", ""}, {"web/index.html", "<p>in web</p>"}, {"Readme", "r"}}));
    EXPECT_TRUE(ZVZipFilePackage::locateFileInZip(zip, "k5toolpackage"));
    EXPECT_FALSE(ZVZipFilePackage::locateFileInZip(zip, "index.html"));  // only under its folder
    EXPECT_TRUE(ZVZipFilePackage::locateFileInZip(zip, "web/index.html"));
    EXPECT_FALSE(ZVZipFilePackage::locateFileInZip(zip, "readme"));  // case matters
    // A path that does not exist answers false instead of failing the test.
    EXPECT_FALSE(ZVZipFilePackage::locateFileInZip(dir.file("missing.zip"), "k5toolpackage"));

    // A file that is not a zip archive must also answer false, both when locating an entry and
    // when reading one.
    std::ofstream(dir.file("junk.zip")) << "this is not a zip archive at all";
    EXPECT_FALSE(ZVZipFilePackage::locateFileInZip(dir.file("junk.zip"), "k5toolpackage"));
    EXPECT_FALSE(ZVZipFilePackage::dataAtFileName(dir.file("junk.zip"), "", "k5toolpackage"));

    EXPECT_EQ(text(ZVZipFilePackage::dataAtFileName(zip, "", "web/index.html")), "<p>in web</p>");
    // The package is rooted at "web", so dataAtFilename takes names inside that folder, yet its
    // position map still holds all three entries of the archive.
    auto package = ZVZipFilePackage::initWithZipFileName(zip, "", "web");
    ASSERT_TRUE(package);
    EXPECT_EQ(package->filePosMap().size(), 3u);
    EXPECT_EQ(text(package->dataAtFilename("index.html")), "<p>in web</p>");
    EXPECT_FALSE(package->dataAtFilename("Readme"));  // outside the base folder
}

TEST(ZVZipFilePackageTest, EmptyArchiveHasAnEmptyMapAndFindsNothing) {
    pftest::TempDir dir;
    std::string zip = dir.file("empty.zip");
    ASSERT_TRUE(pftest::writeZip(zip, {}));
    // The unzip library refuses to open an archive without entries: every lookup answers no.
    if (auto package = ZVZipFilePackage::initWithZipFileName(zip, "", "")) {
        EXPECT_TRUE(package->filePosMap().empty());
        EXPECT_FALSE(package->dataAtFilename("index.html"));
    }
    EXPECT_FALSE(ZVZipFilePackage::dataAtFileName(zip, "", "index.html"));
    EXPECT_FALSE(ZVZipFilePackage::locateFileInZip(zip, "index.html"));
}

TEST(ZVZipFilePackageTest, MapLookupFallsBackToTheReaderAndPositionsRoundTrip) {
    pftest::TempDir dir;
    std::string zip = dir.file("p.zip");
    ASSERT_TRUE(pftest::writeToolPackage(zip, "<html>page</html>"));
    auto archive = pf::make<ZipArchive>();
    ASSERT_TRUE(archive->unzipOpenFile(zip));
    auto package = ZVZipFilePackage::initWithZipFile(archive, "", "");
    // The map passed in decides the answer: a copy without index.html makes the lookup fail, while
    // the package's full map finds it.
    ZipArchive::FilePosMap partial = package->filePosMap();
    partial.erase("index.html");
    EXPECT_FALSE(archive->locateFileInZip("index.html", partial));
    EXPECT_TRUE(archive->locateFileInZip("index.html", package->filePosMap()));
    // The position of index.html is saved, another entry is made current, and gotoFilePos must
    // bring index.html back as the current entry with its data intact.
    auto pos = archive->getFilePos();
    ASSERT_TRUE(pos);
    ASSERT_TRUE(archive->locateFileInZip("k5toolpackage"));
    ASSERT_TRUE(archive->gotoFilePos(*pos));
    EXPECT_EQ(archive->currentFileName(), "index.html");
    EXPECT_EQ(text(archive->getCurrentFileDataInZip()), "<html>page</html>");

    // An archive that was never opened refuses to read and reports why through the error argument.
    ZipArchive closed;
    pf::Error error;
    EXPECT_FALSE(closed.getCurrentFileDataInZip(&error));
    EXPECT_EQ(error.localizedDescription(), "Operation not permitted without Unzip mode");
}

// Unpacking over an existing folder replaces index.html, adds js/app.js and leaves keep.txt, a
// file the archive does not contain, untouched.
TEST(ZVZipFilePackageTest, UnpacksOverAFolderKeepingOtherFiles) {
    pftest::TempDir dir;
    std::string zip = dir.file("p.zip");
    ASSERT_TRUE(pftest::writeToolPackage(zip, "<html>new</html>"));
    std::string target = dir.file("TOOL");
    ASSERT_TRUE(pf::FileManager::createDirectory(target));
    ASSERT_TRUE(pf::FileManager::writeFile(target + "/index.html", std::string_view("old")));
    ASSERT_TRUE(pf::FileManager::writeFile(target + "/keep.txt", std::string_view("mine")));

    ZipArchive archive;
    ASSERT_TRUE(archive.unzipOpenFile(zip));
    ASSERT_TRUE(archive.unzipFileTo(target));
    EXPECT_EQ(readFile(target + "/index.html"), "<html>new</html>");
    EXPECT_EQ(readFile(target + "/js/app.js"), "var a = 1;");
    EXPECT_EQ(readFile(target + "/keep.txt"), "mine");
    // Only p.zip and TOOL may remain in the temporary folder afterwards.
    EXPECT_EQ(pf::FileManager::contentsOfDirectory(dir.path())->size(), 2u);  // no staging left behind
}

// Each case pairs an ordinary entry with one that would land outside the target or is a symlink;
// since index.html must also be absent, the whole archive is refused, not just the bad entry.
TEST(ZVZipFilePackageTest, RefusesHostileEntriesWithoutWritingAnything) {
    struct Case {
        const char* label;
        std::vector<pftest::ZipEntry> entries;
    };
    const std::vector<Case> cases = {
        {"parent", {{"index.html", "x"}, {"../escaped.txt", "bad"}}},
        {"nested parent", {{"index.html", "x"}, {"a/../../escaped.txt", "bad"}}},
        {"absolute", {{"index.html", "x"}, {"/tmp/pftest-absolute-entry.txt", "bad"}}},
        {"backslash parent", {{"index.html", "x"}, {"..\\escaped.txt", "bad"}}},
        {"symlink", {{"index.html", "x"}, {"link", "/etc", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pftest::TempDir dir;
        std::string zip = dir.file("bad.zip");
        ASSERT_TRUE(pftest::writeZip(zip, c.entries));
        // The target sits two levels down, so "../escaped.txt" would land in inside/ and a deeper
        // escape would reach the temporary folder itself; the next checks look at both places.
        std::string target = dir.file("inside/TOOL");
        ZipArchive archive;
        ASSERT_TRUE(archive.unzipOpenFile(zip));
        EXPECT_FALSE(archive.unzipFileTo(target));
        EXPECT_FALSE(fs::exists(dir.file("inside/escaped.txt")));
        EXPECT_FALSE(fs::exists(dir.file("escaped.txt")));
        EXPECT_FALSE(fs::exists(target + "/index.html"));
        EXPECT_FALSE(fs::exists(target + "/link"));
    }
    // The absolute entry is checked once, after the loop, at its real path.
    EXPECT_FALSE(fs::exists("/tmp/pftest-absolute-entry.txt"));
}

TEST(ZVZipFilePackageTest, DamagedEntryLeavesTheFolderAsItWas) {
    pftest::TempDir dir;
    std::string zip = dir.file("p.zip");
    // 4000 identical bytes compress well, so the flipped range 60 to 89 falls inside the
    // compressed data rather than in the headers.
    ASSERT_TRUE(pftest::writeToolPackage(zip, std::string(4000, 'a')));
    // Flip bytes inside the compressed data of the entries (after the first local header).
    std::string bytes = readFile(zip);
    // The i < bytes.size() bound keeps the loop inside a shorter archive.
    for (size_t i = 60; i < 90 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    ASSERT_TRUE(pf::FileManager::writeFile(zip, std::string_view(bytes)));
    std::string target = dir.file("TOOL");
    ASSERT_TRUE(pf::FileManager::createDirectory(target));
    ASSERT_TRUE(pf::FileManager::writeFile(target + "/index.html", std::string_view("old")));

    ZipArchive archive;
    // Opening may already fail on the damaged archive; either way the folder must keep its old
    // index.html and gain no js folder.
    if (archive.unzipOpenFile(zip)) {
        EXPECT_FALSE(archive.unzipFileTo(target));
    }
    EXPECT_EQ(readFile(target + "/index.html"), "old");
    EXPECT_FALSE(fs::exists(target + "/js"));
}
