/*
 * Tests ZVHTTPFileUpload against a local HTTPS test server. Each test sets a reply for a path,
 * builds an upload with the fixture's upload helper, starts it and runs the run loop until the
 * listener records a finish or a failure. It then checks the request the server captured. The
 * listener is the delegate and keeps the reply, the error, the last progress pair and how many end
 * reports arrived. spoolFiles counts ".body" files in the sandbox temp directory, so tests can
 * expect none to remain after finishing, failing or cancelling.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPFileUpload.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/TempDir.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/Idle.h"

namespace fs = std::filesystem;

namespace {

class UploadListener : public pf::Object, public ZVHTTPFileUploadDelegate {
public:
    std::optional<std::string> reply;
    std::optional<pf::Error> error;
    uint64_t lastSent = 0, total = 0;
    // Counts both finish and fail calls, so a test can require exactly one end report per upload.
    int reports = 0;
    // runUntilEnded polls this; it becomes true once either callback has stored a value.
    bool ended() const { return reply || error; }
    void uploadDidFinish(ZVHTTPFileUpload&, const pf::Data& data) override {
        ++reports;
        reply = data.toString();
    }
    void uploadDidFail(ZVHTTPFileUpload&, const pf::Error& e) override {
        ++reports;
        error = e;
    }
    // Keeps only the latest pair; after a finish both values are expected to equal bodyLength.
    void uploadDidSendBytes(ZVHTTPFileUpload&, uint64_t sent, uint64_t t) override {
        lastSent = sent;
        total = t;
    }
};

class ZVHTTPFileUploadTest : public ::testing::Test {
protected:
    std::string writeFile(const std::string& name, const std::string& content) {
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before the path is returned and read.
        std::ofstream(dir.file(name), std::ios::binary) << content;
        return dir.file(name);
    }
    // Binds whatever listener the fixture holds at call time; tests that replace listener must do
    // so before calling this.
    pf::Ref<ZVHTTPFileUpload> upload(const std::string& path, const std::string& file) {
        auto u = pf::make<ZVHTTPFileUpload>();
        u->setUrl(server.url(path));
        u->setFilePath(file);
        u->setDelegate(listener);
        return u;
    }
    bool runUntilEnded() {
        // Returns false if the 20 limit passes first, so ASSERT_TRUE stops the test instead of
        // reading empty results.
        return pf::RunLoop::current().runUntil([&] { return listener->ended(); }, 20);
    }
    size_t spoolFiles() {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(ZVSandbox::tmpPath()))
            if (e.path().extension() == ".body") ++n;
        return n;
    }

    pftest::TestHttpServer server;
    // Declared after server because members are built in declaration order and this needs
    // server.caFile().
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::TempDir dir;
    pf::Ref<UploadListener> listener = pf::make<UploadListener>();
};

// Yields 0 for no error, so comparing against an error constant fails cleanly instead of
// dereferencing an empty optional.
int64_t code(const std::optional<pf::Error>& e) { return e ? e->code() : 0; }

}  // namespace

TEST_F(ZVHTTPFileUploadTest, StreamsFileWithFields) {
    server.respond("/upload", {.status = 200, .body = "{\"ok\":1}"});
    // 3 * 1048576 + 17 = 3145745 bytes, including zero bytes; the repeating 0..250 pattern makes a
    // dropped or reordered chunk change the content.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i % 251);
    auto u = upload("/upload", writeFile("photo.jpg", content));
    // The number 7 is expected to arrive as the text "7", and the empty array field is expected to
    // be left out entirely.
    u->setParameters({{"uid", "42"}, {"n", 7}, {"skip", pf::Array{}}});
    u->start();
    EXPECT_TRUE(u->isRunning());
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(listener->reply, "{\"ok\":1}");
    auto r = server.requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=\"" + u->boundary() + "\"");
    // The boundary is 11 dashes followed by 36 more characters, 47 in all.
    EXPECT_EQ(u->boundary().rfind("-----------", 0), 0u);
    EXPECT_EQ(u->boundary().size(), 11u + 36u);
    // The length is known before sending and matches what the server received.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(u->bodyLength()));
    ASSERT_TRUE(r.part("uid") && r.part("n") && r.part("data"));
    EXPECT_FALSE(r.part("skip"));
    EXPECT_EQ(r.part("uid")->content, "42");
    EXPECT_EQ(r.part("n")->content, "7");
    EXPECT_EQ(r.part("data")->filename, "photo.jpg");
    EXPECT_TRUE(r.part("data")->content == content);
    EXPECT_EQ(listener->lastSent, u->bodyLength());
    EXPECT_EQ(listener->total, u->bodyLength());
    EXPECT_EQ(spoolFiles(), 0u);
}

TEST_F(ZVHTTPFileUploadTest, NamesAndEmptyFile) {
    server.respond("/upload", {.status = 200, .body = "ok"});
    auto u = upload("/upload", writeFile("empty.amr", ""));
    u->setFileKeyName("voice");
    u->setFileName("clip.amr");
    u->start();
    ASSERT_TRUE(runUntilEnded());
    auto r = server.requests().at(0);
    ASSERT_TRUE(r.part("voice"));
    EXPECT_EQ(r.part("voice")->filename, "clip.amr");
    EXPECT_EQ(r.part("voice")->content, "");
    std::string b = u->boundary();
    std::string prefix =
        "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"voice\"; filename=\"clip.amr\"\r\n\r\n";
    std::string suffix = "\r\n--" + b + "--\r\n";
    // With an empty file and no parameters, the body is only the file part header and the closing
    // delimiter, with no bytes between them.
    EXPECT_EQ(u->bodyLength(), prefix.size() + suffix.size());
}

TEST_F(ZVHTTPFileUploadTest, BoundaryInsideTheFileIsAvoided) {
    server.respond("/upload", {.status = 200, .body = "ok"});
    // The file contains a closing delimiter built from generateBoundary(); the upload is expected
    // to pick another boundary and still deliver the file unchanged.
    std::string hostile = "head\r\n--" + ZVHTTPFileUpload::generateBoundary() + "--\r\ntail";
    auto u = upload("/upload", writeFile("hostile.txt", hostile));
    u->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_NE(u->boundary(), ZVHTTPFileUpload::generateBoundary());
    ASSERT_TRUE(server.requests().at(0).part("data"));
    EXPECT_EQ(server.requests().at(0).part("data")->content, hostile);
}

TEST_F(ZVHTTPFileUploadTest, ErrorsAndCancel) {
    server.respond("/gone", {.status = 404, .body = "no"});
    auto u = upload("/gone", writeFile("a.txt", "abc"));
    u->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(code(listener->error), ZVHTTPFileUpload::kUploadFailed);
    EXPECT_EQ(listener->error->domain(), "kZVHTTPFileUploadErrorDomain");
    EXPECT_FALSE(u->isRunning());
    EXPECT_EQ(spoolFiles(), 0u);

    const struct {
        const char* url;
        std::string file;
    } bad[] = {{"", dir.file("a.txt")},
               {"https://h/x", ""},
               {"https://h/x", dir.file("missing")},
               {"https://h/x", dir.path()}};
    for (const auto& b : bad) {
        listener = pf::make<UploadListener>();
        auto x = pf::make<ZVHTTPFileUpload>();
        x->setUrl(b.url);
        x->setFilePath(b.file);
        x->setDelegate(listener);
        x->start();
        EXPECT_EQ(code(listener->error), ZVHTTPFileUpload::kBadArguments) << b.file;
    }

    // A second start while running stops the running upload; a cancel reports nothing.
    server.respond("/slow", {.status = 200, .body = "late", .delay = 0.3});
    listener = pf::make<UploadListener>();
    auto twice = upload("/slow", dir.file("a.txt"));
    twice->start();
    twice->start();
    // The kBusy failure is also reported inside start(), with no loop run between the two calls.
    EXPECT_EQ(code(listener->error), ZVHTTPFileUpload::kBusy);
    EXPECT_FALSE(twice->isRunning());
    listener = pf::make<UploadListener>();
    auto cancelled = upload("/slow", dir.file("a.txt"));
    cancelled->start();
    cancelled->cancel();
    // Drains pending events so that a late callback after cancel() would have been seen.
    pftest::runUntilIdle();
    EXPECT_FALSE(listener->ended());
    EXPECT_EQ(spoolFiles(), 0u);
}

// A reply past the limit of every API reply, or one that never ends, fails as a lost connection
// does: 2017, the spool gone, and the transfer cut at the limit instead of filling memory.
TEST_F(ZVHTTPFileUploadTest, AnEndlessReplyFailsAsALostConnectionAtTheLimit) {
    server.respond("/endless", {.status = 200, .body = "{\"ok\":", .endless = true});
    server.respond("/lost", {.status = 200, .body = std::string(100000, 'x'), .cutAfter = 5000});
    // One byte over the limit, next to an endless body and a body cut after 5000 bytes.
    server.respond("/long",
                   {.status = 200, .body = std::string(size_t(ZVHTTPFileUpload::kMaxResponseLength) + 1, 'x')});
    for (const char* path : {"/endless", "/lost", "/long"}) {
        SCOPED_TRACE(path);
        listener = pf::make<UploadListener>();
        auto u = upload(path, writeFile("a.txt", "abc"));
        u->start();
        ASSERT_TRUE(runUntilEnded());
        EXPECT_EQ(code(listener->error), ZVHTTPFileUpload::kUploadFailed);
        // The aborted transfer must not cause a second failure report.
        EXPECT_EQ(listener->reports, 1);
        EXPECT_FALSE(u->isRunning());
        EXPECT_EQ(spoolFiles(), 0u);
    }
    EXPECT_TRUE(server.waitForEndlessBodiesCut(1));
    EXPECT_GT(server.endlessBytesSent(), ZVHTTPFileUpload::kMaxResponseLength);
    // The server sent past the limit but by less than its in-flight allowance, so the client
    // stopped reading close to the limit.
    EXPECT_LT(server.endlessBytesSent(), ZVHTTPFileUpload::kMaxResponseLength + pftest::TestHttpServer::kBytesInFlight);
}
