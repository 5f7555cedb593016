/*
 * Exercises ZVHTTPDownload against a local test server. A probe request with Range "bytes=0-"
 * comes first. The sections that follow write into a side file named after the destination and the
 * length, with their progress kept in a .dss file and the copy's validator in a .validator file.
 * The fixture builds downloads whose delegate is a DownloadListener, and ranges() reads back each
 * request's Range header so that the section split can be checked. Later tests cover cancel and
 * resume, bad server answers, length caps, timeouts and redirects; ChangingFile serves replaceable
 * copies to show that a resume never mixes two copies.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/net/UrlCache.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/PlatformServices.h"
#include "support/base/TempDir.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace fs = std::filesystem;

namespace {

// Each byte depends on its position, so a range written at the wrong offset changes the file and
// the comparison with the body fails.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + i / 7) & 0xFF);
    return s;
}

// Reads the whole file as bytes; a missing file reads as empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Records each callback. progress keeps every received total, and reports counts both outcomes, so
// a second report shows. onBytes and onFail let a test act from inside a callback. redirectAnswer
// is returned when a redirect is offered; nullopt keeps the server's target.
class DownloadListener : public pf::Object, public ZVHTTPDownloadDelegate {
public:
    std::optional<std::string> finishedPath;
    std::optional<pf::Error> error;
    int64_t lastReceived = 0, lastExpected = 0;
    int reports = 0;
    std::vector<int64_t> progress;  // every received total reported, in order
    std::string suggested;
    std::function<void(ZVHTTPDownload&)> onBytes;
    std::function<void()> onFail;
    std::vector<std::pair<std::string, std::string>> redirects;
    std::optional<std::string> redirectAnswer;
    bool ended() const { return finishedPath || error; }
    void downloadDidFinish(ZVHTTPDownload&, const std::string& path) override {
        ++reports;
        finishedPath = path;
    }
    void downloadDidFail(ZVHTTPDownload&, const pf::Error& e) override {
        ++reports;
        error = e;
        if (onFail) onFail();
    }
    void downloadDidReceiveBytes(ZVHTTPDownload& d, int64_t received, int64_t expected) override {
        progress.push_back(received);
        lastReceived = received;
        lastExpected = expected;
        if (onBytes) onBytes(d);
    }
    void downloadDidReceiveSuggestedFileName(ZVHTTPDownload&, const std::string& name) override { suggested = name; }
    std::optional<std::string> downloadRedirect(ZVHTTPDownload&, const std::string& original,
                                                const std::string& redirect) override {
        redirects.emplace_back(original, redirect);
        return redirectAnswer;
    }
};

class ZVHTTPDownloadTest : public ::testing::Test {
protected:
    // The download is returned unstarted, with the listener in place at the time of the call as
    // its delegate.
    pf::Ref<ZVHTTPDownload> download(const std::string& path, const std::string& destination) {
        auto d = pf::make<ZVHTTPDownload>();
        d->setUrl(server.url(path));
        d->setDestinationFilePath(destination);
        d->setDelegate(listener);
        return d;
    }
    bool runUntilEnded(double seconds = 20) {
        return pf::RunLoop::current().runUntil([&] { return listener->ended(); }, seconds);
    }
    // Lists the Range header of every request to path, in order of arrival. The first is the
    // probe; the sections after it may come in any order.
    std::vector<std::string> ranges(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : server.requestsTo(path)) out.push_back(r.header("Range"));
        return out;
    }

    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::TempDir dir;
    pf::Ref<DownloadListener> listener = pf::make<DownloadListener>();
};

int64_t code(const std::optional<pf::Error>& e) { return e ? e->code() : 0; }

}  // namespace

TEST_F(ZVHTTPDownloadTest, ThreeSectionsForALargeResumableResource) {
    std::string body = pattern(5 * 1024 * 1024);
    server.respond("/big.bin", {.status = 200, .body = body, .contentType = "application/octet-stream"});
    std::string dest = dir.file("big.bin");
    download("/big.bin", dest)->start();  // nobody keeps it: it keeps itself until it ends
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_EQ(listener->reports, 1);
    EXPECT_TRUE(readFile(dest) == body);
    auto r = ranges("/big.bin");
    // The probe stays first; the sections are sorted because they run in parallel.
    std::sort(r.begin() + 1, r.end());
    // 5242880 bytes split in three: 5242880 / 3, rounded down, gives 1747626 bytes for each of the
    // first two sections. The last takes the 1747628 bytes left and ends at byte 5242879.
    EXPECT_EQ(
        r, (std::vector<std::string>{"bytes=0-", "bytes=0-1747625", "bytes=1747626-3495251", "bytes=3495252-5242879"}));
    EXPECT_EQ(listener->lastReceived, 5242880);
    EXPECT_EQ(listener->lastExpected, 5242880);
    // Both side files, named by destination, length and suffix, are gone once the download
    // finishes.
    EXPECT_FALSE(fs::exists(dest + ".5242880.download"));
    EXPECT_FALSE(fs::exists(dest + ".5242880.dss"));
    // The suggested name is the last path part of the URL.
    EXPECT_EQ(listener->suggested, "big.bin");
}

TEST_F(ZVHTTPDownloadTest, SmallResourceInOneSection) {
    std::string body = pattern(1024 * 1024);
    server.respond("/one", {.status = 200, .body = body});
    auto d = download("/one", dir.file("one"));
    d->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(readFile(dir.file("one")) == body);
    // A 1 MiB body is fetched as a single section covering all of it.
    EXPECT_EQ(ranges("/one"), (std::vector<std::string>{"bytes=0-", "bytes=0-1048575"}));
    EXPECT_GE(d->timeCosts(), 0.0);
}

TEST_F(ZVHTTPDownloadTest, ExistingDestinationAndBadArguments) {
    std::ofstream(dir.file("have")) << "x";
    auto d = download("/never", dir.file("have"));
    d->start();
    // An existing destination counts as done at once: finish is reported before start returns,
    // with no request made and no time spent.
    EXPECT_EQ(listener->finishedPath, dir.file("have"));  // before start returned
    EXPECT_EQ(d->timeCosts(), 0.0);
    EXPECT_EQ(server.requestCount(), 0u);
    d->start();
    // A download can be started only once; the second start fails with kStartedTwice.
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kStartedTwice);

    const struct {
        const char* url;
        const char* dest;
    } bad[] = {{"", "/tmp/x"}, {"https://h/x", "relative/path"}};
    for (const auto& b : bad) {
        listener = pf::make<DownloadListener>();
        auto x = pf::make<ZVHTTPDownload>();
        x->setUrl(b.url);
        x->setDestinationFilePath(b.dest);
        x->setDelegate(listener);
        x->start();
        EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadArguments);
        EXPECT_EQ(listener->error->domain(), "kZVHTTPDownloadErrorDomain");
    }
}

TEST_F(ZVHTTPDownloadTest, EmptyDestinationGoesToCachesUnderTheUrlDigest) {
    server.respond("/c", {.status = 200, .body = "cached"});
    auto d = download("/c", "");
    d->start();
    ASSERT_TRUE(runUntilEnded());
    // With no destination, the file goes into the caches folder under the upper-case hex MD5 of
    // the full URL. The last check shows that digest format on the input "abc".
    std::string expected = ZVSandbox::libCachePath() + "/" + pf::Crypto::md5HexUpper(server.url("/c"));
    EXPECT_EQ(listener->finishedPath, expected);
    EXPECT_EQ(readFile(expected), "cached");
    EXPECT_EQ(ZVHTTPDownload::uniqueFileNameWithUrl("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(ZVHTTPDownloadTest, ResumeAfterCancelAsksOnlyForTheMissingRanges) {
    std::string body = pattern(3 * 1024 * 1024);
    // Each answer pauses after 200 KB, so a cancel finds every section part-way.
    server.respond("/r", {.status = 200, .body = body, .stallAfter = 200000, .stallSeconds = 30});
    std::string dest = dir.file("r.bin");
    std::string side = dest + ".3145728";
    auto d = download("/r", dest);
    // Cancels once three sections have 200000 bytes each. A cancel reports nothing, so the test
    // waits for the sections to go away instead of waiting for an outcome.
    listener->onBytes = [](ZVHTTPDownload& dl) {
        if (dl.bytesReceived() >= 3 * 200000) dl.cancel();
    };
    d->start();
    ASSERT_TRUE(
        pf::RunLoop::current().runUntil([&] { return d->sectionCount() == 0 && d->bytesReceived() >= 600000; }, 20));
    EXPECT_FALSE(listener->ended());  // a cancel reports nothing
    ASSERT_TRUE(fs::exists(side + ".download"));
    ASSERT_TRUE(fs::exists(side + ".dss"));
    // Progress read from the side files alone: 600000 of 3145728 bytes, about 0.19.
    EXPECT_NEAR(ZVHTTPDownload::downloadProgressWithFilePath(dest), 600000.0 / 3145728.0, 0.001);

    server.respond("/r", {.status = 200, .body = body});
    server.clearRequests();
    listener = pf::make<DownloadListener>();
    download("/r", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == body);
    auto r = ranges("/r");
    std::sort(r.begin() + 1, r.end());
    // Sections are 1048576 bytes, and each resumes after its 200000 kept bytes. The starts are 0 +
    // 200000, 1048576 + 200000 = 1248576 and 2097152 + 200000 = 2297152, and each range still ends
    // at its section's last byte.
    EXPECT_EQ(r, (std::vector<std::string>{"bytes=0-", "bytes=1248576-2097151", "bytes=200000-1048575",
                                           "bytes=2297152-3145727"}));
    EXPECT_FALSE(fs::exists(side + ".dss"));
    // Once the download finishes no side file is left, and the progress for the path reads as
    // zero.
    EXPECT_EQ(ZVHTTPDownload::downloadProgressWithFilePath(dest), 0.0f);
}

TEST_F(ZVHTTPDownloadTest, ServerIgnoringRangeStartsFromZeroInOneSection) {
    std::string body = pattern(3 * 1024 * 1024);
    server.respond("/norange", {.status = 200, .body = body, .honourRange = false});
    std::string dest = dir.file("nr");
    // Old progress of this destination is dropped when the server does not serve ranges.
    std::ofstream(dest + ".3145728.download") << std::string(3145728, 'z');
    // The stale progress says the first section has 500000 bytes. The server does not serve
    // ranges, so this is discarded and the whole body is fetched.
    pf::Data stale = pf::KeyedArchiver::archivedData(pf::Value(pf::Array{500000, 0, 0}));
    std::ofstream(dest + ".3145728.dss", std::ios::binary) << stale.toString();
    download("/norange", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == body);
    // Only the probe and one section request reach the server.
    EXPECT_EQ(server.requestsTo("/norange").size(), 2u);
}

TEST_F(ZVHTTPDownloadTest, RangedSectionAnsweredWithTheWholeBodyFails) {
    std::string body = pattern(3 * 1024 * 1024);
    // The server may still be answering after the test body has ended: it keeps its own copy.
    server.respond("/liar", [body = std::make_shared<std::string>(body)](const pftest::RecordedRequest& r) {
        pftest::ScriptedResponse s{.status = 200, .body = *body};
        // The probe is answered normally, but every section gets 200 with the whole body.
        if (r.header("Range") != "bytes=0-") s.honourRange = false;  // sections get 200 and everything
        return s;
    });
    std::string dest = dir.file("liar");
    download("/liar", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    // The failure is reported once, and no destination file is left.
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadResponse);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(listener->reports, 1);
}

TEST_F(ZVHTTPDownloadTest, MismatchedContentRangeFails) {
    std::string body = pattern(3 * 1024 * 1024);
    server.respond("/shifted", [body = std::make_shared<std::string>(body)](const pftest::RecordedRequest& r) {
        if (r.header("Range") == "bytes=0-") return pftest::ScriptedResponse{.status = 200, .body = *body};
        // Every section gets the first bytes of the file, labelled as such.
        return pftest::ScriptedResponse{.status = 206,
                                        .headers = {{"Content-Range", "bytes 0-1023/3145728"}},
                                        .body = body->substr(0, 1024),
                                        .honourRange = false};
    });
    // Each Content-Range names bytes other than those asked for, which fails with kBadResponse.
    download("/shifted", dir.file("shifted"))->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadResponse);
    EXPECT_FALSE(fs::exists(dir.file("shifted")));
}

TEST_F(ZVHTTPDownloadTest, LyingContentLengthAndCutConnectionFailThenResume) {
    std::string body = pattern(600000);
    server.respond("/lie",
                   {.status = 200, .body = body, .contentLength = 900000, .cutAfter = 600000, .honourRange = false});
    download("/lie", dir.file("lie"))->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(listener->error);
    EXPECT_FALSE(fs::exists(dir.file("lie")));

    // A cut connection keeps what arrived; the next download asks for the rest only.
    std::string big = pattern(1500000);
    // This reply is cut after 700000 of 1500000 bytes; the failure keeps the .dss progress.
    server.respond("/cut", {.status = 200, .body = big, .cutAfter = 700000});
    listener = pf::make<DownloadListener>();
    std::string dest = dir.file("cut");
    download("/cut", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_TRUE(listener->error);
    EXPECT_TRUE(fs::exists(dest + ".1500000.dss"));
    server.respond("/cut", {.status = 200, .body = big});
    server.clearRequests();
    listener = pf::make<DownloadListener>();
    download("/cut", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == big);
    auto r = ranges("/cut");
    ASSERT_EQ(r.size(), 2u);
    // The second run's one section asks from an offset past zero up to the last byte, 1499999, so
    // the bytes already kept are not fetched again.
    EXPECT_NE(r[1], "bytes=0-1499999");
    EXPECT_EQ(r[1].substr(r[1].size() - 8), "-1499999");
}

TEST_F(ZVHTTPDownloadTest, AnnouncedLengthIsCappedBeforePresizing) {
    int64_t saved = ZVHTTPDownload::maximumFileLength();
    // A 1000-byte cap against a 2000-byte announced length. The download fails with
    // kCannotCreateFile before the side file is made at full size. The cap is shared by all
    // downloads, so the old value is put back after the run.
    ZVHTTPDownload::setMaximumFileLength(1000);
    server.respond("/huge", {.status = 200, .body = pattern(2000)});
    download("/huge", dir.file("huge"))->start();
    ASSERT_TRUE(runUntilEnded());
    ZVHTTPDownload::setMaximumFileLength(saved);
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kCannotCreateFile);
    EXPECT_FALSE(fs::exists(dir.file("huge.2000.download")));
}

TEST_F(ZVHTTPDownloadTest, ProbeErrorsAndOddSideFiles) {
    // No answer is registered for /missing, and the failed probe gives kBadResponse.
    download("/missing", dir.file("m"))->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadResponse);

    // A side file listing more sections than the tables hold is ignored.
    std::string body = pattern(2500000);
    server.respond("/odd", {.status = 200, .body = body});
    std::string dest = dir.file("odd");
    std::ofstream(dest + ".2500000.download") << std::string(2500000, 'q');
    pf::Array eleven;
    // Eleven section entries of 1000 bytes each. The file beside them is full of 'q', so if any
    // entry were trusted the result would not equal the body.
    for (int i = 0; i < 11; ++i) eleven.push_back(1000);
    std::ofstream(dest + ".2500000.dss", std::ios::binary)
        << pf::KeyedArchiver::archivedData(pf::Value(eleven)).toString();
    listener = pf::make<DownloadListener>();
    download("/odd", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == body);
}

TEST_F(ZVHTTPDownloadTest, EverySectionAlreadyCompleteStillEnds) {
    std::string body = pattern(2200000);
    server.respond("/done", {.status = 200, .body = body});
    std::string dest = dir.file("done");
    // The side file already holds the whole body, and the .dss says both 1100000-byte sections are
    // complete. No section request is made, yet the download still finishes.
    std::ofstream(dest + ".2200000.download", std::ios::binary) << body;
    std::ofstream(dest + ".2200000.dss", std::ios::binary)
        << pf::KeyedArchiver::archivedData(pf::Value(pf::Array{1100000, 1100000})).toString();
    download("/done", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == body);
    EXPECT_EQ(server.requestsTo("/done").size(), 1u);  // the probe only
}

TEST_F(ZVHTTPDownloadTest, CancelFromAnotherThreadReportsNothing) {
    // Each answer stalls for 30 seconds after 1000 bytes, so the download is in flight when the
    // cancel comes.
    server.respond("/slow", {.status = 200, .body = pattern(100000), .stallAfter = 1000, .stallSeconds = 30});
    auto d = download("/slow", dir.file("slow"));
    d->start();
    ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return d->bytesReceived() > 0; }, 10));
    // Cancels from a second thread, joined before the test goes on.
    std::thread([d] { d->cancel(); }).join();
    ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return d->sectionCount() == 0; }, 10));
    // Runs whatever is pending on the run loop, so a late report would show before the last check.
    pf::RunLoop::current().runPending();
    EXPECT_FALSE(listener->ended());
}

#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"

TEST_F(ZVHTTPDownloadTest, ResigningActiveSavesProgressAtTheNextChunk) {
    std::string body = pattern(3 * 1024 * 1024);
    server.respond("/bg", {.status = 200, .body = body});
    std::string dest = dir.file("bg");
    bool posted = false, savedWhileRunning = false;
    // The first progress callback posts the resign-active notification. Later callbacks look for
    // the .dss file while bytes are still missing, which shows that progress was saved during the
    // transfer and not only at the end.
    listener->onBytes = [&](ZVHTTPDownload& d) {
        if (!posted) {
            posted = true;
            pf::NotificationCenter::defaultCenter().post(pf::ApplicationWillResignActiveNotification);
        } else if (!savedWhileRunning && fs::exists(dest + ".3145728.dss")) {
            savedWhileRunning = d.bytesReceived() < d.bytesExpected();
        }
    };
    download("/bg", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(savedWhileRunning);
    EXPECT_EQ(listener->finishedPath, dest);
    // The .dss file is removed again once the download finishes.
    EXPECT_FALSE(fs::exists(dest + ".3145728.dss"));
}

TEST_F(ZVHTTPDownloadTest, RedirectsAskTheDelegate) {
    // /old redirects to /new, but the delegate's answer sends the download to /mirror instead, and
    // the pair the delegate was offered is recorded.
    server.redirect("/old", "/new");
    server.respond("/new", {.status = 200, .body = "new"});
    server.respond("/mirror", {.status = 200, .body = "mirror"});
    listener->redirectAnswer = server.url("/mirror");
    download("/old", dir.file("r1"))->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dir.file("r1"));
    EXPECT_EQ(readFile(dir.file("r1")), "mirror");
    ASSERT_FALSE(listener->redirects.empty());
    EXPECT_EQ(listener->redirects[0], std::make_pair(server.url("/old"), server.url("/new")));

    listener = pf::make<DownloadListener>();  // no answer: the redirect is followed as is
    download("/old", dir.file("r2"))->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(readFile(dir.file("r2")), "new");
}

TEST_F(ZVHTTPDownloadTest, UnknownLengthComesWholeInOneSection) {
    std::string body = pattern(300000);
    // Chunked and without range support, so no length is known.
    server.respond("/stream", {.status = 200, .body = body, .chunked = true, .honourRange = false});
    auto d = download("/stream", dir.file("stream"));
    d->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dir.file("stream"));
    EXPECT_TRUE(readFile(dir.file("stream")) == body);
    // Expected is zero or negative when no length is known. One connection is used, and its
    // request carries no Range header.
    EXPECT_LE(listener->lastExpected, 0);
    EXPECT_EQ(d->numberOfDownloadConnections(), 1u);
    auto r = ranges("/stream");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1], "");  // no range to ask for
}

TEST_F(ZVHTTPDownloadTest, AnEndlessReplyOfUnknownLengthStopsAtTheCap) {
    int64_t saved = ZVHTTPDownload::maximumFileLength();
    // A 100000-byte cap on a 400000-byte chunked body. The transfer stops at the cap with
    // kBadResponse, leaves no destination, and reports no more than the cap as received.
    ZVHTTPDownload::setMaximumFileLength(100000);
    server.respond("/endless", {.status = 200, .body = pattern(400000), .chunked = true, .honourRange = false});
    download("/endless", dir.file("endless"))->start();
    ASSERT_TRUE(runUntilEnded());
    ZVHTTPDownload::setMaximumFileLength(saved);
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadResponse);
    EXPECT_FALSE(listener->finishedPath);
    EXPECT_FALSE(fs::exists(dir.file("endless")));
    EXPECT_LE(listener->lastReceived, 100000);
}

// A download's own limit (a picture's) holds whatever the server does: an announced length past
// it fails before any file is made, and a reply that never ends, even one the URL cache could
// keep, is cut at it with nothing kept: no partial file, no cached copy.
TEST_F(ZVHTTPDownloadTest, ItsOwnLimitCutsAnEndlessReplyAndKeepsNothing) {
    // Installs a URL cache in the temp folder for this test, so any response the cache stored
    // would show there.
    pf::PlatformServices::Replacement cacheInPlace(
        {.urlCache = pf::make<pf::UrlCache>(1 << 20, 64 << 20, dir.file("URLCache"))});
    const int64_t limit = 300000;
    // The endless reply carries max-age; /announced is one byte over the limit, and /fits is
    // exactly at it and must succeed.
    server.respond("/endless", {.headers = {{"Cache-Control", "max-age=600"}}, .body = pattern(1000), .endless = true});
    server.respond("/announced", {.status = 200, .body = pattern(limit + 1)});
    server.respond("/fits", {.headers = {{"Cache-Control", "max-age=600"}}, .body = pattern(limit)});
    const struct {
        const char* path;
        int64_t code;
    } cases[] = {
        {"/endless", ZVHTTPDownload::kBadResponse}, {"/announced", ZVHTTPDownload::kCannotCreateFile}, {"/fits", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        listener = pf::make<DownloadListener>();
        const std::string dest = dir.file(std::string(c.path + 1));
        auto d = download(c.path, dest);
        // setMaximumLength sets this download's own cap, apart from the shared maximumFileLength.
        d->setMaximumLength(limit);
        d->start();
        ASSERT_TRUE(runUntilEnded());
        EXPECT_EQ(code(listener->error), c.code);
        EXPECT_LE(listener->lastReceived, limit);
        EXPECT_EQ(fs::exists(dest), c.code == 0);
        // Whatever the outcome, no side file of this destination is left behind.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_FALSE(entry.path().filename().string().rfind(std::string(c.path + 1) + ".", 0) == 0)
                << "left behind: " << entry.path();
        EXPECT_FALSE(pf::UrlCache::shared()->cachedResponseForRequest(pf::HttpRequest(server.url(c.path))))
            << "the file is the only copy";
    }
    // Waits until the server has seen the one endless body cut off; the cache holds nothing at the
    // end.
    EXPECT_TRUE(server.waitForEndlessBodiesCut(1));
    EXPECT_EQ(pf::UrlCache::shared()->currentDiskUsage(), 0);
}

#include "pf/net/HttpError.h"
#include "support/runtime/ManualClockFixture.h"

// Whoever hears of a failure finds the side files as they will stay: a body of unknown length,
// which cannot be resumed, already removed; a known one's progress already saved.
TEST_F(ZVHTTPDownloadTest, AFailureIsReportedOnceTheSideFilesAreSettled) {
    const std::string known = pattern(1000000);
    // Three failures: an endless body past the 2000000-byte cap, a chunked body of unknown length
    // cut at 200000, and a 1000000-byte body of known length cut at 300000.
    server.respond("/endless", {.body = pattern(1000), .endless = true});
    server.respond("/cut-unknown",
                   {.body = pattern(400000), .chunked = true, .cutAfter = 200000, .honourRange = false});
    server.respond("/cut-known", {.body = known, .cutAfter = 300000});
    const struct {
        const char* path;
        std::vector<std::string> kept;  // beside the destination, after its name
    } cases[] = {{"/endless", {}}, {"/cut-unknown", {}}, {"/cut-known", {".1000000.download", ".1000000.dss"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string name = c.path + 1;
        auto sideFiles = [&] {
            std::vector<std::string> out;
            for (const auto& entry : fs::directory_iterator(dir.path())) {
                std::string file = entry.path().filename().string();
                if (file.rfind(name + ".", 0) == 0) out.push_back(file.substr(name.size()));
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        std::optional<std::vector<std::string>> atReport;
        float progressAtReport = -1;
        listener = pf::make<DownloadListener>();
        // Takes the side files and the stored progress at the moment the failure is reported, to
        // compare them with what stays afterwards.
        listener->onFail = [&] {
            atReport = sideFiles();
            progressAtReport = ZVHTTPDownload::downloadProgressWithFilePath(dir.file(name));
        };
        auto d = download(c.path, dir.file(name));
        d->setMaximumLength(2000000);  // where the endless body fails
        d->start();
        ASSERT_TRUE(runUntilEnded());
        ASSERT_TRUE(atReport);
        EXPECT_EQ(*atReport, c.kept);
        EXPECT_EQ(sideFiles(), c.kept);
        // The progress read at the report is above zero only where the side files are kept.
        EXPECT_EQ(progressAtReport > 0, !c.kept.empty());
    }
}

TEST_F(ZVHTTPDownloadTest, StalledTransferTimesOutAndKeepsItsProgress) {
    pftest::ManualClockFixture clock;
    std::string body = pattern(3 * 1024 * 1024);
    // Each section stalls after 100000 bytes, so three sections reach 300000 and then send nothing
    // more.
    server.respond("/stall", {.status = 200, .body = body, .stallAfter = 100000, .stallSeconds = 30});
    std::string dest = dir.file("stall");
    auto d = download("/stall", dest);
    d->start();
    ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return d->bytesReceived() >= 300000; }, 20));
    // 30 seconds of silence is not yet a timeout. Another 31 seconds is, and the download fails
    // with the platform HTTP layer's TimedOut.
    clock.advance(30);
    EXPECT_FALSE(listener->ended());
    clock.advance(31);
    ASSERT_TRUE(runUntilEnded(5));
    ASSERT_TRUE(listener->error);
    EXPECT_EQ(listener->error->code(), pf::HttpError::TimedOut);
    EXPECT_TRUE(fs::exists(dest + ".3145728.dss"));
    // The kept progress, 300000 of 3145728 bytes, can still be read afterwards.
    EXPECT_NEAR(ZVHTTPDownload::downloadProgressWithFilePath(dest), 300000.0 / 3145728.0, 0.001);
}

// ---------------------------------------------------------------------------------------------
// Resuming only the same copy of a file

namespace {

// A file on the test server whose copy can be replaced. Each copy carries validators of the
// chosen kind, and a ranged request whose If-Range names another copy gets the whole current
// copy with 200, as HTTP asks (unless the server is told to ignore If-Range).
class ChangingFile {
public:
    // NoValidator sends no validator, StrongETag sends an ETag and LastModified a Last-Modified
    // date. The last kind sends a weak ETag together with Last-Modified.
    enum Kind { NoValidator, StrongETag, LastModified, WeakETagAndLastModified };

    explicit ChangingFile(Kind kind) : kind_(kind) {}

    // Replaces the copy served from the next answer on. It may be called from the hook, because
    // answer runs the hook without the lock held.
    void publish(std::string body, int version) {
        std::lock_guard lock(lock_);
        body_ = std::make_shared<std::string>(std::move(body));
        version_ = version;
    }
    // -1, the default, means no stall.
    void setStallAfter(int64_t bytes) {
        std::lock_guard lock(lock_);
        stallAfter_ = bytes;
    }
    void setIgnoresIfRange(bool on) {
        std::lock_guard lock(lock_);
        ignoresIfRange_ = on;
    }
    // Runs before a request is answered, with the lock free, so it may publish. The hook runs
    // only inside answer(), so it takes the file as its argument instead of holding it (which
    // would be a cycle the file never leaves).
    void setBeforeAnswer(std::function<void(ChangingFile&, const pftest::RecordedRequest&)> hook) {
        std::lock_guard lock(lock_);
        beforeAnswer_ = std::move(hook);
    }
    // The value a client should send back as If-Range for a version.
    std::string validatorOf(int version) const {
        // Both date kinds share one validator, with the version as the last digit of the seconds;
        // a weak ETag is never the validator here.
        switch (kind_) {
            case NoValidator: return "";
            case StrongETag: return "\"copy-" + std::to_string(version) + "\"";
            default: return "Mon, 01 Jan 2024 00:00:0" + std::to_string(version) + " GMT";
        }
    }

    // Copies the hook under the lock and runs it with the lock released, since publish takes the
    // same mutex. It then builds a 200 of the current copy with that copy's headers. An If-Range
    // that names another copy turns off range support, so the reply is the whole copy.
    pftest::ScriptedResponse answer(const pftest::RecordedRequest& r) {
        std::function<void(ChangingFile&, const pftest::RecordedRequest&)> hook;
        {
            std::lock_guard lock(lock_);
            hook = beforeAnswer_;
        }
        if (hook) hook(*this, r);
        std::lock_guard lock(lock_);
        pftest::ScriptedResponse s{.status = 200, .body = *body_, .stallAfter = stallAfter_, .stallSeconds = 30};
        if (kind_ == StrongETag) s.headers.push_back({"ETag", validatorOf(version_)});
        if (kind_ == WeakETagAndLastModified)
            s.headers.push_back({"ETag", "W/\"weak-" + std::to_string(version_) + "\""});
        if (kind_ == LastModified || kind_ == WeakETagAndLastModified)
            s.headers.push_back({"Last-Modified", validatorOf(version_)});
        std::string ifRange = r.header("If-Range");
        if (!ignoresIfRange_ && !ifRange.empty() && ifRange != validatorOf(version_)) s.honourRange = false;
        return s;
    }

private:
    const Kind kind_;
    std::mutex lock_;
    // Serves an empty copy until publish is called.
    std::shared_ptr<std::string> body_ = std::make_shared<std::string>();
    int version_ = 1;
    int64_t stallAfter_ = -1;
    bool ignoresIfRange_ = false;
    std::function<void(ChangingFile&, const pftest::RecordedRequest&)> beforeAnswer_;
};

// The same length as pattern(n) with every byte inverted, so the side files match by name while
// every byte of content differs.
std::string otherPattern(size_t n) {
    std::string s = pattern(n);
    for (auto& c : s) c = char(~c);
    return s;
}

const int64_t kThreeMiB = 3 * 1024 * 1024;

}  // namespace

class ZVHTTPDownloadResumeTest : public ZVHTTPDownloadTest {
protected:
    // Serves `file` at "/f" and downloads it until every section has about 200 KB, then pauses.
    void pauseHalfWay(const std::shared_ptr<ChangingFile>& file, const std::string& dest) {
        // Each stage gets a fresh listener. After the pause the stall is lifted, the request log
        // is cleared and the listener replaced, so the test sees only the resumed run.
        listener = pf::make<DownloadListener>();
        file->setStallAfter(200000);
        // The handler holds a share of the file, keeping it alive while the server may still be
        // answering.
        server.respond("/f", [file](const pftest::RecordedRequest& r) { return file->answer(r); });
        auto d = download("/f", dest);
        listener->onBytes = [](ZVHTTPDownload& dl) {
            if (dl.bytesReceived() >= 3 * 200000) dl.cancel();
        };
        d->start();
        // A section count of zero with 600000 bytes received means the cancel has torn down all
        // three sections.
        ASSERT_TRUE(pf::RunLoop::current().runUntil(
            [&] { return d->sectionCount() == 0 && d->bytesReceived() >= 600000; }, 20));
        ASSERT_FALSE(listener->ended());
        ASSERT_TRUE(fs::exists(dest + ".3145728.dss"));
        file->setStallAfter(-1);
        server.clearRequests();
        listener = pf::make<DownloadListener>();
    }
    // The section requests of the last run: their ranges (sorted) and If-Range values.
    std::vector<std::string> sectionRanges() {
        std::vector<std::string> out;
        for (const auto& r : server.requestsTo("/f"))
            if (r.header("Range") != "bytes=0-") out.push_back(r.header("Range"));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::set<std::string> sectionIfRanges() {
        std::set<std::string> out;
        for (const auto& r : server.requestsTo("/f"))
            if (r.header("Range") != "bytes=0-") out.insert(r.header("If-Range"));
        return out;
    }
    // Counts probe requests, which carry Range "bytes=0-"; each restart from zero adds one.
    size_t probes() {
        size_t n = 0;
        for (const auto& r : server.requestsTo("/f")) n += r.header("Range") == "bytes=0-";
        return n;
    }
    // The three 1048576-byte sections of a 3 MiB file, each asked for from its first byte.
    std::vector<std::string> wholeSections() {
        return {"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-3145727"};
    }
};

TEST_F(ZVHTTPDownloadResumeTest, AnUnchangedCopyResumesWithTheFirstValidatorAsIfRange) {
    const struct {
        const char* label;
        ChangingFile::Kind kind;
    } cases[] = {
        {"no validator", ChangingFile::NoValidator},
        {"ETag", ChangingFile::StrongETag},
        {"Last-Modified", ChangingFile::LastModified},
        {"weak ETag: Last-Modified instead", ChangingFile::WeakETagAndLastModified},
    };
    const std::string body = pattern(kThreeMiB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto file = std::make_shared<ChangingFile>(c.kind);
        file->publish(body, 1);
        const std::string dest = dir.file(std::string("same-") + std::to_string(int(c.kind)));
        pauseHalfWay(file, dest);
        // A .validator file is saved beside the others only when the copy sent a validator that
        // can be used as If-Range.
        EXPECT_EQ(fs::exists(dest + ".3145728.validator"), c.kind != ChangingFile::NoValidator);

        download("/f", dest)->start();
        ASSERT_TRUE(runUntilEnded());
        ASSERT_EQ(listener->finishedPath, dest);
        EXPECT_TRUE(readFile(dest) == body);
        EXPECT_EQ(sectionRanges(),
                  (std::vector<std::string>{"bytes=1248576-2097151", "bytes=200000-1048575", "bytes=2297152-3145727"}));
        // Every section sends back copy 1's validator; for NoValidator, that validator is the
        // empty string.
        EXPECT_EQ(sectionIfRanges(), std::set<std::string>{file->validatorOf(1)});
        // The first progress report already includes the 600000 kept bytes instead of counting
        // from zero.
        EXPECT_GE(listener->progress.front(), 600000);  // counting on from what was kept
        for (const char* side : {".download", ".dss", ".validator"}) EXPECT_FALSE(fs::exists(dest + ".3145728" + side));
    }
}

TEST_F(ZVHTTPDownloadResumeTest, ACopyChangedWhilePausedIsFetchedWholeFromZero) {
    const std::string v1 = pattern(kThreeMiB), v2 = otherPattern(kThreeMiB);  // same length: same side files
    for (auto kind : {ChangingFile::StrongETag, ChangingFile::LastModified}) {
        SCOPED_TRACE(int(kind));
        auto file = std::make_shared<ChangingFile>(kind);
        file->publish(v1, 1);
        const std::string dest = dir.file("changed-" + std::to_string(int(kind)));
        pauseHalfWay(file, dest);
        // Copy 2 is published while the download is paused, so the probe sees a new validator and
        // the kept progress is dropped.
        file->publish(v2, 2);

        download("/f", dest)->start();
        ASSERT_TRUE(runUntilEnded());
        ASSERT_EQ(listener->finishedPath, dest);
        EXPECT_TRUE(readFile(dest) == v2);
        EXPECT_EQ(sectionRanges(), wholeSections());
        // The whole sections are asked for with copy 2's validator.
        EXPECT_EQ(sectionIfRanges(), std::set<std::string>{file->validatorOf(2)});
        // Whole ranges counted from zero end at the length; counted on from the old copy's
        // progress they would pass it.
        EXPECT_TRUE(std::is_sorted(listener->progress.begin(), listener->progress.end()));
        EXPECT_EQ(listener->progress.back(), kThreeMiB);
    }
}

TEST_F(ZVHTTPDownloadResumeTest, ACopyChangingUnderTheSectionsStartsAgainFromZero) {
    const std::string v1 = pattern(kThreeMiB), v2 = otherPattern(kThreeMiB);
    // The probe still sees the first copy; the new one is published as the first section is asked.
    for (bool serverIgnoresIfRange : {false, true}) {
        SCOPED_TRACE(serverIgnoresIfRange ? "ranges of the new copy" : "200 with the new copy");
        auto file = std::make_shared<ChangingFile>(ChangingFile::StrongETag);
        file->publish(v1, 1);
        const std::string dest = dir.file(std::string("under-") + (serverIgnoresIfRange ? "1" : "0"));
        pauseHalfWay(file, dest);
        // When the server ignores If-Range, it sends ranges of the new copy, so the download must
        // notice the changed ETag itself. Otherwise the server answers 200 with the whole new
        // copy.
        file->setIgnoresIfRange(serverIgnoresIfRange);
        auto published = std::make_shared<std::atomic<bool>>(false);
        file->setBeforeAnswer([published, v2](ChangingFile& f, const pftest::RecordedRequest& r) {
            // exchange lets only the first section request publish copy 2, however many sections
            // ask at once.
            if (r.header("Range") != "bytes=0-" && !published->exchange(true)) f.publish(v2, 2);
        });

        download("/f", dest)->start();
        ASSERT_TRUE(runUntilEnded());
        ASSERT_EQ(listener->finishedPath, dest);
        EXPECT_TRUE(readFile(dest) == v2);
        // Two probes: the first run's, and the one after the restart from zero.
        EXPECT_EQ(probes(), 2u);
        // The restart is told as progress back at zero, and counts up again from there.
        auto zero = std::find(listener->progress.begin(), listener->progress.end(), 0);
        ASSERT_NE(zero, listener->progress.end());
        EXPECT_TRUE(std::is_sorted(zero, listener->progress.end()));
        EXPECT_EQ(listener->progress.back(), kThreeMiB);
    }
}

TEST_F(ZVHTTPDownloadResumeTest, ACopyThatKeepsChangingEndsTheDownload) {
    auto file = std::make_shared<ChangingFile>(ChangingFile::StrongETag);
    file->publish(pattern(kThreeMiB), 1);
    server.respond("/f", [file](const pftest::RecordedRequest& r) { return file->answer(r); });
    auto version = std::make_shared<std::atomic<int>>(1);
    // Every section request publishes a new copy, so each run finds the copy changed; the version
    // cycles through ten values.
    file->setBeforeAnswer([version](ChangingFile& f, const pftest::RecordedRequest& r) {
        if (r.header("Range") != "bytes=0-") f.publish(pattern(kThreeMiB), ++*version % 10);
    });
    const std::string dest = dir.file("flapping");
    download("/f", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(code(listener->error), ZVHTTPDownload::kBadResponse);
    // The download gives up after kMaxRestarts restarts, with one probe for each run, and fails
    // with kBadResponse, leaving no side file.
    EXPECT_EQ(probes(), size_t(ZVHTTPDownload::kMaxRestarts + 1));
    for (const char* side : {".download", ".dss", ".validator"}) EXPECT_FALSE(fs::exists(dest + ".3145728" + side));
}

TEST_F(ZVHTTPDownloadResumeTest, SideFilesKeptBeforeValidatorsStillResume) {
    const std::string body = pattern(kThreeMiB);
    auto file = std::make_shared<ChangingFile>(ChangingFile::StrongETag);
    file->publish(body, 1);
    server.respond("/f", [file](const pftest::RecordedRequest& r) { return file->answer(r); });
    // Sections of 1048576 bytes, the first 100000 of each in place; no validator beside them.
    const std::string dest = dir.file("old");
    // Bytes outside the 100000 kept at the start of each section are 0xFF, so any of them reaching
    // the destination would spoil the comparison.
    std::string partial(kThreeMiB, char(0xFF));
    for (int64_t offset : {0, 1048576, 2097152}) partial.replace(offset, 100000, body.substr(offset, 100000));
    std::ofstream(dest + ".3145728.download", std::ios::binary) << partial;
    std::ofstream(dest + ".3145728.dss", std::ios::binary)
        << pf::KeyedArchiver::archivedData(pf::Value(pf::Array{100000, 100000, 100000})).toString();

    download("/f", dest)->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(listener->finishedPath, dest);
    EXPECT_TRUE(readFile(dest) == body);
    // Each section resumes at its start plus 100000, even though no validator was stored.
    EXPECT_EQ(sectionRanges(),
              (std::vector<std::string>{"bytes=100000-1048575", "bytes=1148576-2097151", "bytes=2197152-3145727"}));
}
