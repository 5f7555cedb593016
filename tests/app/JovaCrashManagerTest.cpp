/*
 * Tests crash reporting at start. A crash saved through the crash reporter makes checkAndReport
 * upload "crashlog.zip" to /ft/file.fb, then post a feedback form to /ft/commentInner.fb. The
 * form's reply sets the stored "should report" flag: "true" clears it to 0, and "false" leaves it
 * at 1, so the next start sends the report again. A crash already reported is not sent twice; only
 * a newer crash is.
 */
#include "AppTestSupport.h"

#include "ZVKits/ZVFoundation/ZVCrashReporter.h"
#include "app/JovaCrashManager.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"

namespace {

using apptest::gb;

class JovaCrashManagerTest : public apptest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Default replies: the upload returns a file id, and the form reply is "true" (accepted).
        // Individual tests override the form reply.
        server.respond("/ft/file.fb", pftest::ScriptedResponse{.body = "{\"fileId\":\"C1\"}"});
        server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});
    }
    void crash(const std::string& reason) {
        ZVCrashReporter::sharedInstance().saveException(
            {.name = "NSRangeException", .reason = reason, .userInfo = {}, .callStack = {}});
    }
    // Runs one start's check and waits for its report to end.
    bool startAndReport() {
        size_t before = server.requestsTo("/ft/commentInner.fb").size();
        if (!manager->checkAndReport()) return false;
        pump([&] { return server.requestsTo("/ft/commentInner.fb").size() > before; });
        settle();
        return true;
    }
    int64_t shouldReport() {
        return JovaCrashManager::reportState()[JovaCrashManager::kKeyOfCrashLogShouldReport].longLongValue();
    }
    pf::Ref<JovaCrashManager> manager = pf::make<JovaCrashManager>();
};

TEST_F(JovaCrashManagerTest, NothingWithoutACrash) {
    EXPECT_FALSE(manager->checkAndReport());
    EXPECT_TRUE(JovaCrashManager::reportState().isNull());
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(JovaCrashManagerTest, ReportedOnceAndAgainOnlyForANewCrash) {
    crash("first");
    ASSERT_TRUE(startAndReport());
    EXPECT_EQ(shouldReport(), 0);
    auto form = server.requestsTo("/ft/commentInner.fb").back();
    EXPECT_EQ(form.param("productId"), "23002");
    EXPECT_EQ(form.param("feedbackId"), "29003");
    EXPECT_EQ(form.param("userName"), "") << "no signed-in user: an empty name, not anonymous";
    EXPECT_EQ(form.param("contact"), "iPhone");
    EXPECT_EQ(form.param("fileName"), "crashlog.zip");
    EXPECT_NE(form.param("content").find("first"), std::string::npos);
    auto upload = server.requestsTo("/ft/file.fb").back();
    EXPECT_EQ(upload.part("filename")->content, "crashlog.zip");
    EXPECT_NE(upload.part("logfile")->content.find(ZVCrashReporter::kCrashLogFileName), std::string::npos);

    EXPECT_FALSE(manager->checkAndReport()) << "this crash was reported";

    // The second crash is saved a minute later on the manual clock than the first.
    clock.advance(60);
    crash("second");
    ASSERT_TRUE(startAndReport());
    EXPECT_EQ(shouldReport(), 0);
    EXPECT_NE(server.requestsTo("/ft/commentInner.fb").back().param("content").find("second"), std::string::npos);
}

TEST_F(JovaCrashManagerTest, FailedReportIsSentAgainAtTheNextStart) {
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "false"});
    crash("boom");
    ASSERT_TRUE(startAndReport());
    EXPECT_EQ(shouldReport(), 1);
    // The zip is removed from the temp folder even when the report is refused.
    EXPECT_FALSE(pf::FileManager::exists(pf::joinPath(ZVSandbox::tmpPath(), "crashlog.zip")));

    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});
    ASSERT_TRUE(startAndReport());
    EXPECT_EQ(shouldReport(), 0);
}

}  // namespace
