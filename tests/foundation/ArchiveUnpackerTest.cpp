/*
 * Checks ArchiveUnpacker::unpack on zips that pftest::writeZip builds in a temporary folder. A
 * good archive is unpacked into a target that must not yet exist, with folders at mode 0700 and
 * files at 0600, and nothing else is left beside it. Each refused archive, whether unsafe names,
 * writes that clash, sizes over limit or declared sizes that lie, reports its Code and leaves
 * neither target nor staging folder. A separate test covers the entry-count limit kMaxEntries at
 * and just over the line, and another a missing or non-zip archive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pf/foundation/ArchiveUnpacker.h"
#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"
#include "support/tools/ZipBuilder.h"

namespace fs = std::filesystem;
using pf::ArchiveUnpacker;

namespace {

// An unreadable or missing file reads as an empty string, so a wrong path fails the comparison
// instead of throwing.
std::string read(const std::string& path) { return pf::FileManager::readFile(path).value_or(pf::Data()).toString(); }

// lstat reports a link's own mode rather than its target's. The zero-initialised stat makes a
// missing path answer 0.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(ArchiveUnpacker, UnpacksIntoANewPrivateFolder) {
    pftest::TempDir dir;
    // The entries cover a plain file, an explicit folder entry "sub/", a file whose folders are
    // only implied, and a backslash-separated name. The backslash name lands as the folder win and
    // the file style.txt.
    ASSERT_TRUE(pftest::writeZip(dir.file("a.zip"),
                                 {{"top.txt", "top"}, {"sub/", ""}, {"sub/deep/x.txt", "x"}, {"win\\style.txt", "w"}}));
    pf::Error error;
    ASSERT_TRUE(ArchiveUnpacker::unpack(dir.file("a.zip"), dir.file("out"), &error)) << error.localizedDescription();
    EXPECT_EQ(read(dir.file("out/top.txt")), "top");
    EXPECT_EQ(read(dir.file("out/sub/deep/x.txt")), "x");
    EXPECT_EQ(read(dir.file("out/win/style.txt")), "w");
    EXPECT_EQ(modeOf(dir.file("out")), 0700u);
    EXPECT_EQ(modeOf(dir.file("out/sub/deep")), 0700u);
    EXPECT_EQ(modeOf(dir.file("out/top.txt")), 0600u);
    // Only the result beside the archive: no staging folder left.
    EXPECT_EQ(pf::FileManager::contentsOfDirectory(dir.path())->size(), 2u);
    // The target must be new.
    EXPECT_FALSE(ArchiveUnpacker::unpack(dir.file("a.zip"), dir.file("out"), &error));
}

TEST(ArchiveUnpacker, RefusesTheWholeArchiveAndLeavesNothing) {
    // Each case is one archive and the code it must fail with. For bigEntry, the entry's declared
    // size is overwritten with declared after the zip is written: 0x80000000 is 2^31 bytes, 2 GiB.
    // A declared size of 100 over 5000 real bytes must be found as Damaged.
    struct Case {
        const char* label;
        std::vector<pftest::ZipEntry> entries;
        ArchiveUnpacker::Code code;
        const char* bigEntry = nullptr;  // declared 2 GiB
        uint32_t declared = 0;
    };
    const std::vector<Case> cases = {
        {"parent", {{"ok.txt", "x"}, {"../escaped.txt", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"parent and back", {{"ok.txt", "x"}, {"a/../../escaped.txt", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"backslash parent", {{"ok.txt", "x"}, {"..\\escaped.txt", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"absolute", {{"ok.txt", "x"}, {"/tmp/pftest-unpacker-absolute.txt", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"drive", {{"ok.txt", "x"}, {"C:\\escaped.txt", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"symlink", {{"link", "/etc", true}, {"link/passwd", "bad"}}, ArchiveUnpacker::UnsafeEntry},
        {"twice", {{"same.txt", "1"}, {"./same.txt", "2"}}, ArchiveUnpacker::UnsafeEntry},
        {"file over folder", {{"a", "file"}, {"a/b.txt", "x"}}, ArchiveUnpacker::CannotWrite},
        {"2 GiB entry", {{"ok.txt", "x"}, {"huge.bin", "small"}}, ArchiveUnpacker::TooLarge, "huge.bin", 0x80000000u},
        {"lying entry",
         {{"ok.txt", "x"}, {"lie.bin", std::string(5000, 'l')}},
         ArchiveUnpacker::Damaged,
         "lie.bin",
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pftest::TempDir dir;
        ASSERT_TRUE(pftest::writeZip(dir.file("bad.zip"), c.entries));
        if (c.bigEntry) {
            ASSERT_TRUE(pftest::declareEntrySize(dir.file("bad.zip"), c.bigEntry, c.declared));
        }
        // The target goes into its own fresh folder, so the emptiness check below can see any
        // staging folder left there.
        ASSERT_TRUE(pf::FileManager::createDirectory(dir.file("inside")));
        pf::Error error;
        EXPECT_FALSE(ArchiveUnpacker::unpack(dir.file("bad.zip"), dir.file("inside/out"), &error));
        EXPECT_EQ(error.code(), c.code) << error.localizedDescription();
        EXPECT_FALSE(fs::exists(dir.file("inside/out")));
        // Both levels that the "../" cases could reach are checked for an escaped file.
        EXPECT_FALSE(fs::exists(dir.file("escaped.txt")));
        EXPECT_FALSE(fs::exists(dir.file("inside/escaped.txt")));
        // Not even a staging folder is left where the target was to go.
        EXPECT_TRUE(pf::FileManager::contentsOfDirectory(dir.file("inside"))->empty());
    }
    // The "absolute" case must not have written its file at the absolute path either.
    EXPECT_FALSE(fs::exists("/tmp/pftest-unpacker-absolute.txt"));
}

TEST(ArchiveUnpacker, EntryCountHasALimit) {
    pftest::TempDir dir;
    std::vector<pftest::ZipEntry> many;
    // The loop runs from 0 to kMaxEntries inclusive, one entry over the limit, which is refused as
    // TooLarge.
    for (size_t i = 0; i <= ArchiveUnpacker::kMaxEntries; ++i) many.push_back({"e" + std::to_string(i), ""});
    ASSERT_TRUE(pftest::writeZip(dir.file("many.zip"), many));
    pf::Error error;
    EXPECT_FALSE(ArchiveUnpacker::unpack(dir.file("many.zip"), dir.file("out"), &error));
    EXPECT_EQ(error.code(), ArchiveUnpacker::TooLarge);
    EXPECT_FALSE(fs::exists(dir.file("out")));

    // Dropping the last entry leaves exactly kMaxEntries, which is accepted. The refused attempt
    // above left no "out", so the same target can be used.
    many.pop_back();
    ASSERT_TRUE(pftest::writeZip(dir.file("enough.zip"), many));
    EXPECT_TRUE(ArchiveUnpacker::unpack(dir.file("enough.zip"), dir.file("out"), &error))
        << error.localizedDescription();
}

TEST(ArchiveUnpacker, ADamagedOrMissingArchiveFails) {
    pftest::TempDir dir;
    pf::Error error;
    // A missing archive fails as CannotOpen. The junk file is only checked to fail and to leave no
    // target; its code is not checked.
    EXPECT_FALSE(ArchiveUnpacker::unpack(dir.file("missing.zip"), dir.file("out"), &error));
    EXPECT_EQ(error.code(), ArchiveUnpacker::CannotOpen);
    pf::FileManager::writeFile(dir.file("junk.zip"), std::string_view("not a zip at all"));
    EXPECT_FALSE(ArchiveUnpacker::unpack(dir.file("junk.zip"), dir.file("out"), &error));
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

}  // namespace
