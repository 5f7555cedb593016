// The download and upload tasks against the test server.
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/DataEngine.h"
#include "api/ErrorUtil.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPUploadTask.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/Installed.h"
#include "support/base/TempDir.h"

using namespace apitest;

namespace {

// Fixture over the API test server: every task result reaches `observer` through
// Observer::onResult, and the tests read them back from observer->results in the order they
// arrived.
class TransferTaskTest : public ApiServerTest {
protected:
    // Skips null entries. Success plus Fail counts the tasks that have ended, since Progress
    // results arrive in between. Round r waits for r + 1 ended tasks.
    int count(int32_t type) const {
        int n = 0;
        for (const auto& r : observer->results) n += (r && r->type() == type);
        return n;
    }
    // Starts the upload of a small file to "/up.json", its reply read by `parser`.
    pf::Ref<ZVTaskFacade> upload(const std::string& parser) {
        // The file content is written again for each upload, so the multipart part named "data"
        // can later be checked against "CONTENT".
        pf::FileManager::writeFile(files.file("f.bin"), std::string_view("CONTENT"));
        auto upload = pf::make<ZVHTTPFileUpload>();
        upload->setUrl(server.url("/up.json"));
        upload->setFilePath(files.file("f.bin"));
        upload->setFileKeyName("data");
        upload->setFileName("f.bin");
        upload->setParameters({{"type", pf::Value("1")}});
        // The parser name set next decides how the reply body becomes the Success value, or
        // whether any result is delivered at all.
        auto task = pf::make<HTTPUploadTask>(pf::Action(observer, &Observer::onResult), pf::Value());
        task->setUpload(upload);
        task->setResponseParserName(parser);
        ZVTaskEngine::sharedInstance().runTask(task);
        // The facade is handed back so the caller can cancel a task that never reports an end.
        return task->facade();
    }
    // Starts downloads with downloadImageWithUrl and returns their facades, as used for cancelling
    // below.
    DataEngine hub;
    pftest::TempDir files;
};

}  // namespace

TEST_F(TransferTaskTest, DownloadWithoutDestinationGoesToTheImageCache) {
    // A 5000-byte body makes the first Progress result carry totalSize 5000, which is checked at
    // the end.
    std::string body(5000, 'x');
    server.respond("/img.png", {.body = body, .contentType = "image/png"});
    const std::string url = server.url("/img.png?w=1");
    // The same URL twice with an empty destination. Each round must end in Success, and both
    // Success values must be the same cache path.
    for (int round = 0; round < 2; ++round) {
        hub.downloadImageWithUrl(url, "", pf::Action(observer, &Observer::onResult), {});
        ASSERT_TRUE(pump([&] { return count(ZVTaskResult::Success) + count(ZVTaskResult::Fail) == round + 1; }));
    }
    // The cache file sits in ImageCache under the library cache path. Its name is the upper-case
    // MD5 hex of the whole URL, query included, so it is 32 characters long.
    std::string expected =
        pf::joinPath(pf::joinPath(ZVSandbox::libCachePath(), "ImageCache"), pf::text::toUpper(pf::Crypto::md5Hex(url)));
    ASSERT_EQ(count(ZVTaskResult::Success), 2);
    for (const auto& r : observer->results)
        if (r->isSuccess()) {
            EXPECT_EQ(r->data().stringValue(), expected);
        }
    EXPECT_EQ(HTTPDownloadTask::uniqueFileNameWithUrl(url).size(), 32u);
    EXPECT_EQ(pf::FileManager::readFile(expected)->toString(), body);
    ASSERT_GE(count(ZVTaskResult::Progress), 1);
    // results[0] is read, so the first result delivered must be a progress report that already
    // knows the total size.
    EXPECT_EQ(observer->results[0]->data()["totalSize"].longLongValue(), 5000);
}

TEST_F(TransferTaskTest, DownloadFailureCarriesTheDownloadError) {
    // A 404 reply must end the task in Fail, and its error carries the download error domain.
    server.respond("/gone.png", {.status = 404, .body = "no"});
    pftest::TempDir dir;
    hub.downloadImageWithUrl(server.url("/gone.png"), dir.file("a.png"), pf::Action(observer, &Observer::onResult), {});
    ASSERT_TRUE(pump([&] { return count(ZVTaskResult::Fail) == 1; }));
    EXPECT_EQ(observer->results.back()->error()->domain(), "kZVHTTPDownloadErrorDomain");
}

TEST_F(TransferTaskTest, CancelledDownloadReportsNothingMore) {
    // The server sends 100 bytes and then stalls for 3 seconds. The task is therefore still
    // running when the first Progress arrives, and the cancel lands in the middle of the transfer.
    server.respond("/slow.png", {.body = std::string(20000, 'y'), .stallAfter = 100, .stallSeconds = 3});
    pftest::TempDir dir;
    auto facade = hub.downloadImageWithUrl(server.url("/slow.png"), dir.file("s.png"),
                                           pf::Action(observer, &Observer::onResult), {});
    ASSERT_TRUE(pump([&] { return count(ZVTaskResult::Progress) >= 1; }));
    facade->cancel();
    // The number of calls is noted at the cancel. settle() gives late callbacks time to arrive,
    // and none may arrive.
    int seen = observer->calls;
    settle();
    EXPECT_EQ(observer->calls, seen);
    EXPECT_EQ(count(ZVTaskResult::Success) + count(ZVTaskResult::Fail), 0);
}

// redirectTarget decides which of the original query goes along to the redirect. A storage URL
// redirected on the same host keeps its whole query. A redirect with its own query keeps only that
// query. A plain host drops its query. A different host keeps only the image parameters resize and
// k5_circle. vlt=1 in a path does not count as a storage query.
TEST(HTTPDownloadTask, RedirectKeepsTheImageQuery) {
    const struct {
        const char* original;
        const char* redirect;
        const char* followed;
    } cases[] = {
        {"http://img/a.jpg?vlt=1&resize=10x10", "http://img/b/a.jpg", "http://img/b/a.jpg?vlt=1&resize=10x10"},
        {"http://img/a.jpg?vlt=1", "http://img/a.jpg?sig=2", "http://img/a.jpg?sig=2"},
        {"http://other/a.jpg?x=1", "http://other/b.jpg", "http://other/b.jpg"},
        // Another host is not the storage service: only the image parameters go along, whatever
        // the path says.
        {"http://img/a.jpg?vlt=1&sid=7&resize=10x10&k5_circle=1", "http://cdn/a.jpg",
         "http://cdn/a.jpg?resize=10x10&k5_circle=1"},
        {"http://img/a.jpg?vlt=1&sid=7", "https://evil.example/vlt=1/a.jpg", "https://evil.example/vlt=1/a.jpg"},
    };
    // The redirect is streamed so that a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(HTTPDownloadTask::redirectTarget(c.original, c.redirect), c.followed) << c.redirect;
}

TEST(HTTPDownloadTask, RedirectWithinTheConfiguredStorageServiceKeepsTheQuery) {
    // The predicate given here counts the two vlt hosts, and any URL containing vlt=1, as the
    // storage service.
    const pftest::Installed storage(&HTTPDownloadTask::setObjectStorageImageTest,
                                    &HTTPDownloadTask::objectStorageImageTest, [](const std::string& url) {
                                        return url.rfind("http://vlt.example/", 0) == 0 ||
                                               url.rfind("http://vlt-cdn.example/", 0) == 0 ||
                                               url.find("vlt=1") != std::string::npos;
                                    });
    // Within the storage service the whole query, resize=10x10, follows to the CDN host.
    EXPECT_EQ(HTTPDownloadTask::redirectTarget("http://vlt.example/a.jpg?resize=10x10", "http://vlt-cdn.example/a.jpg"),
              "http://vlt-cdn.example/a.jpg?resize=10x10");
    // Leaving the service for another host keeps resize but drops sid.
    EXPECT_EQ(
        HTTPDownloadTask::redirectTarget("http://vlt.example/a.jpg?sid=7&resize=10x10", "http://cdn.example/a.jpg"),
        "http://cdn.example/a.jpg?resize=10x10");
}

TEST_F(TransferTaskTest, UploadParsesTheReplyWithTheNamedParser) {
    // Both uploads receive this reply. Only the one parsed by UploadResponseParser may report
    // data.url as its Success value.
    server.respond("/up.json", json(R"({"resCode":0,"data":{"url":"https://files/1"}})"));
    std::vector<pf::Ref<ZVTaskFacade>> started;
    for (const char* parser : {"UploadResponseParser", "NoSuchParser"}) {
        started.push_back(upload(parser));
        // The unknown parser's upload gives no end result to pump for, so its round waits for the
        // server's second request instead.
        ASSERT_TRUE(server.waitForRequests(std::string(parser) == "NoSuchParser" ? 2 : 1));
        if (std::string(parser) == "UploadResponseParser") {
            ASSERT_TRUE(pump([&] { return count(ZVTaskResult::Success) == 1; }));
        }
    }
    // The unknown parser's task gets time to report late. The totals must stay at one Success and
    // no Fail.
    settle();
    EXPECT_EQ(count(ZVTaskResult::Success), 1);  // an unknown parser delivers nothing
    EXPECT_EQ(count(ZVTaskResult::Fail), 0);
    for (const auto& r : observer->results)
        if (r->isSuccess()) {
            EXPECT_EQ(r->data().stringValue(), "https://files/1");
        } else if (r->isProgress()) {
            // Upload progress results carry writtenSize, and it must be positive.
            EXPECT_GT(r->data()["writtenSize"].longLongValue(), 0);
        }
    // requests()[0] is the first upload. Its "data" part, the key name set in upload(), holds the
    // file content.
    EXPECT_EQ(server.requests()[0].part("data")->content, "CONTENT");
    // The upload that delivered nothing stays registered until its caller cancels it.
    for (const auto& facade : started) facade->cancel();
}

// Each reply has resCode 0 but nothing its parser can use: KeyResponseParser gets no data key, and
// MentionResponseParser gets data null. Both must end in Fail in the response error domain with
// code 999.
TEST_F(TransferTaskTest, AnUploadReplyThatParsesToNothingIsTheMalformedReplyFailure) {
    // As for an API request: the uploader hears a failure instead of waiting for ever.
    const struct {
        const char* parser;
        const char* body;
    } cases[] = {
        {"KeyResponseParser", R"({"resCode":0})"},
        {"MentionResponseParser", R"({"resCode":0,"data":null})"},
    };
    // ends counts the finished uploads, so each round waits for exactly one more Success or Fail.
    int ends = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + " " + c.body);
        server.respond("/up.json", json(c.body));
        upload(c.parser);
        ASSERT_TRUE(pump([&] { return count(ZVTaskResult::Success) + count(ZVTaskResult::Fail) == ends + 1; }));
        ++ends;
        // The round's own outcome is the last result, and it must be the Fail.
        const auto& r = observer->results.back();
        ASSERT_TRUE(r && r->isFail());
        EXPECT_EQ(r->error()->domain(), "kJovaResponseErrorDomain");
        EXPECT_EQ(r->error()->code(), 999) << "the malformed reply's code";
    }
}
