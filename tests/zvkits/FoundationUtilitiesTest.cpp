/*
 * Checks small foundation helpers one behaviour at a time: version strings compared part by part
 * as integers, dictionary reads and writes that tolerate null, listing plain files and making
 * folders, sandbox folder paths, and the profiler that logs slow requests. Console output is
 * captured by a ConsoleSink that lives only inside a scope. The profiler runs on a manual clock,
 * so its durations are exact.
 */
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/Extension.h"
#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "support/base/TempDir.h"
#include "support/zvkits/ConsoleSink.h"

namespace fs = std::filesystem;

TEST(ZVVersionUtil, ComparesPartsAsIntegers) {
    // Parts compare as integers, so 10 is greater than 2. Missing parts count as zero ("1.2"
    // equals "1.2.0", "" equals "0.0"). Trailing non-digits are dropped ("2b" equals "2"), and a
    // part with no digits reads as zero ("x" equals "0").
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.2", "1.2.0", 0}, {"1.2", "1.10", -1}, {"2", "1.9.9", 1}, {"2b", "2", 0},
        {"x", "0", 0},       {"5.2.1", "5.2", 1}, {"", "0.0", 0},    {"3.0", "3.0.1", -1},
    };
    for (const auto& c : cases) {
        int64_t r = ZVVersionUtil::compare(c.a, c.b);
        // Only the sign is checked here. The value itself is the difference of the first unequal
        // parts, as the last check shows: 2 minus 10 gives -8.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(ZVVersionUtil::compare("1.2", "1.10"), -8);
}

TEST(JsonAddition, NullAndMissingReadAsAbsent) {
    pf::Dictionary d{{"a", pf::Value()}, {"b", 0}};
    // A stored null and a missing key both read as null. A value that is not a dictionary also
    // reads as null instead of failing.
    EXPECT_TRUE(JsonAddition::safeObjectForKey(d, "a").isNull());
    EXPECT_TRUE(JsonAddition::safeObjectForKey(d, "missing").isNull());
    EXPECT_EQ(JsonAddition::safeObjectForKey(d, "b"), pf::Value(0));
    EXPECT_TRUE(JsonAddition::safeObjectForKey(pf::Value("not a dict"), "b").isNull());

    pf::Dictionary m;
    // A null value is not stored. With a non-null default the default is stored instead, a null
    // default stores nothing, and a real value wins over the default.
    JsonAddition::safeSetObject(m, pf::Value(), "x");
    EXPECT_FALSE(m.has("x"));
    JsonAddition::safeSetObject(m, pf::Value(), "x", pf::Value("dflt"));
    EXPECT_EQ(m["x"], pf::Value("dflt"));
    JsonAddition::safeSetObject(m, pf::Value(), "y", pf::Value());
    EXPECT_FALSE(m.has("y"));
    JsonAddition::safeSetObject(m, pf::Value(7), "x", pf::Value("dflt"));
    EXPECT_EQ(m["x"], pf::Value(7));
}

TEST(FileManagerExtension, ListsOnlyPlainFiles) {
    pftest::TempDir dir;
    std::ofstream(dir.file("a.txt")) << "x";
    fs::create_directory(dir.file("sub"));
    std::ofstream(dir.file("sub/inner.txt")) << "y";
    pf::Error err;
    // Only plain files directly inside the folder are listed, as full paths; the subfolder and the
    // file inside it are left out.
    auto files = Extension::allFilesOfDirectoryAtPath(dir.path(), &err);
    EXPECT_EQ(files, std::vector<std::string>{dir.file("a.txt")});

    // A missing folder gives an empty list and a non-zero error code through err.
    auto none = Extension::allFilesOfDirectoryAtPath(dir.file("missing"), &err);
    EXPECT_TRUE(none.empty());
    EXPECT_NE(err.code(), 0);
}

TEST(FileManagerExtension, SkipBackupOnMissingPathIsSilentNo) {
    std::vector<std::string> console;
    pftest::TempDir dir;
    {
        const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
        // A missing path returns false without writing anything to the console.
        EXPECT_FALSE(Extension::addSkipBackupAttributeToItemAtPath(dir.file("nope")));
        EXPECT_TRUE(console.empty());
        EXPECT_TRUE(Extension::addSkipBackupAttributeToItemAtPath(dir.path()));
    }

    // With the second argument true, the missing parent x is created as well. With it false, the
    // missing parent p makes creation fail.
    EXPECT_TRUE(Extension::createDirectoryAtPath(dir.file("x/y"), true, nullptr, false));
    EXPECT_TRUE(fs::is_directory(dir.file("x/y")));
    EXPECT_FALSE(Extension::createDirectoryAtPath(dir.file("p/q"), false, nullptr, true));
}

TEST(ZVSandbox, FoldersAndAppSupport) {
    std::string lib = ZVSandbox::libPath();
    EXPECT_EQ(ZVSandbox::libPrefPath(), lib + "/Preference");
    // The preference folder's path is only computed; the folder is not created.
    EXPECT_FALSE(fs::exists(ZVSandbox::libPrefPath()));
    EXPECT_EQ(ZVSandbox::libCachePath(), lib + "/Caches");
    EXPECT_EQ(ZVSandbox::tmpPath().back(), '/');

    // A plain file where Application Support belongs is replaced by a folder on first use.
    std::string support = lib + "/Application Support";
    // Puts a plain file where the folder belongs, unless a folder is already there.
    if (!fs::exists(support)) {
        fs::create_directories(lib);
        std::ofstream(support) << "file in the way";
    }
    std::string p = ZVSandbox::appSupportPath();
    EXPECT_EQ(p, support);
    EXPECT_TRUE(fs::is_directory(p));
    fs::remove_all(p);
    EXPECT_EQ(ZVSandbox::appSupportPath(), p);  // cached: the disk is not touched again
    EXPECT_FALSE(fs::exists(p));
}

#include "ZVKits/ZVFoundation/ZVPerformanceProfiler.h"
#include "support/runtime/ManualClockFixture.h"

TEST(ZVPerformanceProfiler, WarnsOnlyAfterHalfASecond) {
    pftest::ManualClockFixture clock;
    std::vector<std::string> console;
    const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
    {
        // 0.3 seconds is under the half-second threshold, so nothing is logged.
        ZVPerformanceProfiler p("https://h/fast");
        clock.advance(0.3);
    }
    EXPECT_TRUE(console.empty());
    {
        ZVPerformanceProfiler p("https://h/slow");
        clock.advance(0.8);
    }
    {
        // An empty description reads back as "unknown". restart moves the start to the current
        // clock, so the 5 seconds before it are not counted and only 0.1 second is.
        ZVPerformanceProfiler p("");
        EXPECT_EQ(p.desc(), "unknown");
        clock.advance(5.0);
        p.restart();
        clock.advance(0.1);
    }
    ASSERT_EQ(console.size(), 1u);
    // The single message belongs to the 0.8-second request. It is printed with four decimals
    // inside a frame of '#' lines, with CRLF between the lines.
    EXPECT_EQ(console[0], std::string(54, '#') + "\r\n#    这个请求的时间有点长 = 0.8000秒，注意下!!!!!!!!!    #\r\n" +
                              std::string(53, '#'));
}
