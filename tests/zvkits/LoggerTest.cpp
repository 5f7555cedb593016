/*
 * Tests the file logger end to end. A ZVLoggerImpl made on a directory writes log.txt inside it: a
 * header only when the file is new, a launch banner on every start, and one line per message with
 * a level tag, a month-day-time stamp and the thread name in brackets. Console copies are caught
 * by a scoped pftest::ConsoleSink, and pftest::LogLevel sets the shared logger's level for one
 * scope. Further tests cover level filtering through the ZVLog macros, the roll to log.txt.bak,
 * redaction of secrets before a line is written, and a month name that changes only on a
 * time-change notification.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVLogRedaction.h"
#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "support/base/Environment.h"
#include "support/base/TempDir.h"
#include "support/zvkits/ConsoleSink.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps the \r\n line ends that every pattern below matches. A file that cannot be
// opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(ZVLogger, FreshFileStartsWithHeaderThenBanner) {
    pftest::TempDir dir;
    // The constructor alone writes the header and the banner; no message is logged here.
    ZVLoggerImpl logger(dir.file("Logs"));
    std::string text = readFile(dir.file("Logs/log.txt"));
    // regex_match must cover the whole file: four header lines, one empty line, the banner and
    // nothing else.
    std::regex shape(
        "# Application: [^\r\n]*\r\n# Version: [^\r\n]*\r\n# Device: [^\r\n]*\r\n# System: [^\r\n]*"
        "\r\n\r\n######################## Application\\(V[^)]*\\) launched ########################\r\n");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;

    // A second start on the same file adds only the banner.
    ZVLoggerImpl again(dir.file("Logs"));
    // The second logger appends to the same file rather than truncating it.
    std::string after = readFile(dir.file("Logs/log.txt"));
    // The search starts at offset 1, past the header at offset 0, so any hit would be a second
    // header.
    EXPECT_EQ(after.find("# Application:", 1), std::string::npos);
}

TEST(ZVLogger, LineFormatAndColouredConsoleCopy) {
    pftest::TempDir dir;
    std::vector<std::string> console;
    // While the sink is in scope, every console copy of a log line lands in the vector.
    const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
    ZVLoggerImpl logger(dir.file("Logs"));
    // Level 6 is the <I> tag. The non-ASCII text checks that UTF-8 reaches the file unchanged.
    logger.writeMessage("hello 世界", 6);

    std::string text = readFile(dir.file("Logs/log.txt"));
    // The $ anchor makes this the last line. The thread shows as main because the test body runs
    // there.
    std::regex line(
        "<I> (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d \\d\\d:\\d\\d:\\d\\d \\[main\\] hello 世界\r\n$");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    ASSERT_FALSE(console.empty());
    const std::string& c = console.back();
    // rfind(x, 0) == 0 is a starts-with test: the copy opens with the colour escape, then the tag.
    EXPECT_EQ(c.rfind("\033[fg0,116,0;<I> ", 0), 0u);
    // The last five characters are \r, \n, ESC, [ and ;, so the console copy ends with the line
    // end followed by a colour reset.
    EXPECT_EQ(c.substr(c.size() - 5), "\r\n\033[;");
}

TEST(ZVLogger, TagsAndColoursByLevel) {
    pftest::TempDir dir;
    std::vector<std::string> console;
    const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
    ZVLoggerImpl logger(dir.file("Logs"));
    // Both arrays are indexed by level 0 to 7. Levels 0 to 3 share one colour and differ only by
    // tag.
    const char* tags[] = {"<M>", "<A>", "<C>", "<E>", "<W>", "<N>", "<I>", "<D>"};
    const char* colours[] = {"fg255,0,0;",    "fg255,0,0;",   "fg255,0,0;", "fg255,0,0;",
                             "fg209,57,168;", "fg131,108,8;", "fg0,116,0;", "fg0,0,0;"};
    for (uint32_t level = 0; level < 8; ++level) {
        // Clearing first and expecting exactly one entry proves that each message makes a single
        // console write.
        console.clear();
        logger.writeMessage("m", level);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console[0].rfind(std::string("\033[") + colours[level] + tags[level] + " ", 0), 0u) << level;
    }
}

TEST(ZVLogger, LevelFiltering) {
    // The ZVLog macros go to the shared logger, whose file lives in ZVLogDirectory() under the
    // sandbox lib path.
    std::string path = ZVLogDirectory() + "/log.txt";
    EXPECT_EQ(ZVLogDirectory(), ZVSandbox::libPath() + "/Logs");
    {
        // At level 6, messages up to level 6 pass: debug (7) is dropped, info (6) is written.
        const pftest::LogLevel info(6);
        ZVLogDebug("debug-%d", 1);
        ZVLogInfo("info-%d", 2);
        const std::string text = readFile(path);
        EXPECT_EQ(text.find("debug-1"), std::string::npos);
        EXPECT_NE(text.find("<I> "), std::string::npos);
        EXPECT_NE(text.find("info-2"), std::string::npos);
    }
    {
        // At level 0 only emergency (<M>) passes, so alert, level 1, is dropped.
        const pftest::LogLevel emergency(0);
        ZVLogAlert("alert-x");
        ZVLogEmergency("emergency-%s", "y");
        const std::string text = readFile(path);
        EXPECT_EQ(text.find("alert-x"), std::string::npos);
        EXPECT_NE(text.find("<M> "), std::string::npos);
        EXPECT_NE(text.find("emergency-y"), std::string::npos);
    }
    // A level past the last one is clamped to 7, the most verbose.
    const pftest::LogLevel pastTheLast(9);
    EXPECT_EQ(ZVLoggerImpl::sharedInstance().logLevel(), 7u);
}

// A test's sink and level go back to what was there when its scope ends, one scope inside
// another: a sink that stayed would write into the locals of a test that is gone.
TEST(ZVConsole, ScopedSinksAndLevelsPutBackWhatTheyFound) {
    const bool sinkBefore = static_cast<bool>(ZVConsole::sink());
    const uint32_t levelBefore = ZVLoggerImpl::sharedInstance().logLevel();
    std::vector<std::string> outer, inner;
    {
        const pftest::LogLevel info(6);
        const pftest::ConsoleSink first([&](std::string_view s) { outer.emplace_back(s); });
        {
            // A sink made with everyLogLine also raises the level to 7 for its scope, and 6 comes
            // back when it ends.
            const pftest::ConsoleSink second(pftest::everyLogLine, [&](std::string_view s) { inner.emplace_back(s); });
            EXPECT_EQ(ZVLoggerImpl::sharedInstance().logLevel(), 7u);
            // ZVConsole::write reaches only the innermost sink; the outer vector stays empty until
            // the inner sink is gone.
            ZVConsole::write("to the inner sink");
        }
        EXPECT_EQ(ZVLoggerImpl::sharedInstance().logLevel(), 6u);
        ZVConsole::write("to the outer sink");
    }
    EXPECT_EQ(static_cast<bool>(ZVConsole::sink()), sinkBefore);
    EXPECT_EQ(ZVLoggerImpl::sharedInstance().logLevel(), levelBefore);
    EXPECT_EQ(inner, std::vector<std::string>{"to the inner sink"});
    EXPECT_EQ(outer, std::vector<std::string>{"to the outer sink"});
}

TEST(ZVLogger, RollsOverAfterOneMebibyte) {
    pftest::TempDir dir;
    ZVLoggerImpl logger(dir.file("Logs"));
    std::string path = dir.file("Logs/log.txt");
    // A stale backup is planted so the roll can be seen replacing it.
    std::ofstream(path + ".bak") << "older backup";
    std::string chunk(1000, 'x');
    while (fs::file_size(path) < ZVLoggerImpl::kRollSize) logger.writeMessage(chunk, 6);
    uint64_t fullSize = fs::file_size(path);
    logger.writeMessage("first line after roll", 6);
    // An equal size shows that the whole full file became the backup, overwriting the stale one.
    EXPECT_EQ(fs::file_size(path + ".bak"), fullSize);
    std::string fresh = readFile(path);
    EXPECT_EQ(fresh.rfind("# Application: ", 0), 0u);
    // The header is followed directly by the next line.
    std::regex shape("# System: [^\r\n]*<I> [^\r\n]* first line after roll\r\n");
    EXPECT_TRUE(std::regex_match(fresh.substr(fresh.find("# System")), shape)) << fresh;
}

// Each row gives an input, text that redaction must remove and text that must survive. Rows whose
// forbidden text is "@@", which no input contains, check only that harmless text passes untouched.
TEST(ZVLogRedaction, SecretsNeverReachALine) {
    const struct {
        const char* in;
        const char* mustNotContain;
        const char* mustContain;
    } cases[] = {
        {"GET https://h/login/passport.json?user=bob&password=hunter2 done", "hunter2", "/login/passport.json?***"},
        {"GET https://h/login/x.json?u=alice", "alice", "/login/x.json?***"},
        {"body password=hunter2&name=bob", "hunter2", "name=bob"},
        {"{\"token\" : \"abc123\", \"nick\": \"bob\"}", "abc123", "\"nick\": \"bob\""},
        {"Cookie: JSESSIONID=s3cr3t; other=1", "s3cr3t", "Cookie: ***"},
        {"deviceId=DEV-42 uid=7", "DEV-42", "uid=7"},
        {"X-AntiCsrf: 99887766", "99887766", "X-AntiCsrf: ***"},
        {"device_key='kkk'", "kkk", "device_key='***'"},
        {"plain message inside sidebar", "@@", "plain message inside sidebar"},
        // The device key handshake and the re-login header.
        {"K5-Authorization: initId=I-77&encrypt=E-99", "I-77", "K5-Authorization: ***"},
        {"initId=I-77&encrypt=E-99 sent", "E-99", "initId=***&encrypt=***"},
        {"{\"data\":{\"initId\":\"I-77\",\"encryptedKey\":\"EK-1\"}}", "EK-1", "\"initId\":\"***\""},
        {"stored EncrpytedKey=EK-2", "EK-2", "EncrpytedKey=***"},
        // SNS logins and the statistics upload.
        {"oauth_consumer_key=CK&oauth_token_secret=TS&oauth_signature=SG", "TS", "oauth_consumer_key=***"},
        {"client_secret=CS&refresh_token=RT", "RT", "client_secret=***"},
        {"Hashed-APPKEY: 0a1b appKey=AK", "AK", "Hashed-APPKEY: ***"},
        {"verifyCode=123456 mobileCode=654321", "123456", "mobileCode=***"},
        {"X-User-Agent: Jova/1.0 (iPhone; DEVICE-ID-1)", "DEVICE-ID-1", "X-User-Agent: ***"},
        // Result codes are no secret.
        {"Download connection status code: 404 resCode=11", "@@", "status code: 404 resCode=11"},
    };
    for (const auto& c : cases) {
        std::string out = ZVLogRedaction::redact(c.in);
        EXPECT_EQ(out.find(c.mustNotContain), std::string::npos) << c.in << " -> " << out;
        EXPECT_NE(out.find(c.mustContain), std::string::npos) << c.in << " -> " << out;
    }

    pftest::TempDir dir;
    ZVLoggerImpl logger(dir.file("Logs"));
    // writeMessage applies the same redaction before the line reaches the file.
    logger.writeMessage("login with password=topsecret", 3);
    EXPECT_EQ(readFile(dir.file("Logs/log.txt")).find("topsecret"), std::string::npos);
}

#include "pf/runtime/Thread.h"

TEST(ZVLogger, ThreadNamesInBrackets) {
    pftest::TempDir dir;
    ZVLoggerImpl logger(dir.file("Logs"));
    // Each message is written from its own thread, which is joined before the next starts, so the
    // lines land in call order.
    auto logFrom = [&](std::function<void()> name, const std::string& message) {
        std::thread t([&] {
            name();
            logger.writeMessage(message, 6);
        });
        t.join();
    };
    logFrom([] { pf::Thread::setCurrentName("worker"); }, "m-worker");
    logFrom([] { pf::Thread::setCurrentName("ZVTE"); }, "m-zvte");
    logFrom([] { pf::Thread::setCurrentName(""); }, "m-empty");
    logFrom([] {}, "m-unnamed");
    std::string text = readFile(dir.file("Logs/log.txt"));
    // Thread names are cut to four characters, so worker shows as work. An empty name gives [] and
    // a thread never named gives [null].
    EXPECT_NE(text.find("[work] m-worker\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ZVTE] m-zvte\r\n"), std::string::npos);
    EXPECT_NE(text.find("[] m-empty\r\n"), std::string::npos);
    EXPECT_NE(text.find("[null] m-unnamed\r\n"), std::string::npos);
}

#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/runtime/ManualClockFixture.h"

TEST(ZVLogger, MonthNameFollowsTimeChangeNotifications) {
    // A fixed zone makes the stamps independent of the machine running the test.
    const pftest::EnvironmentVariable utc("TZ", "UTC");
    pftest::ManualClockFixture clock(pf::Date(1768435200));  // 15 January 2026, 00:00 UTC
    pftest::TempDir dir;
    ZVLoggerImpl logger(dir.file("Logs"));
    logger.writeMessage("first", 6);
    // The manual clock jumps ahead with no notice posted.
    clock->set(pf::Date(1773532800 + 3600 * 5 + 7));  // 15 March 2026, 05:00:07
    logger.writeMessage("before the notice", 6);
    // Only after this notification is the month name worked out again.
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationSignificantTimeChangeNotification);
    logger.writeMessage("after the notice", 6);
    std::string text = readFile(dir.file("Logs/log.txt"));
    EXPECT_NE(text.find("<I> Jan 15 00:00:00 [main] first\r\n"), std::string::npos) << text;
    // The time of day follows the clock, but the month name stays at its first value.
    EXPECT_NE(text.find("<I> Jan 15 05:00:07 [main] before the notice\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<I> Mar 15 05:00:07 [main] after the notice\r\n"), std::string::npos) << text;
}
