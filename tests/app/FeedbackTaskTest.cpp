/*
 * Tests a feedback task that uploads an optional attachment to /ft/file.fb, takes the fileId from
 * the JSON answer and then posts the form to /ft/commentInner.fb, plus the DataEngineFeedback
 * calls that build such tasks. Each test scripts the server's answers, starts a task through the
 * fixture and then inspects the recorded requests and the one result delivered to the observer.
 * start() fixes the product and feedback ids, the content and the context value, and runs the task
 * on the shared ZVTaskEngine. waitResult() must succeed before any result is read. The attachment
 * is deleted whether the task succeeds, skips the upload or fails.
 */
#include "AppTestSupport.h"

#include <filesystem>

#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiServices.h"
#include "api/ErrorUtil.h"
#include "app/FeedbackTask.h"
#include "app/LogArchive.h"
#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"

namespace {

using apptest::gb;

// Inherits the scripted server, pump and settle used below from apptest::ServiceTest.
class FeedbackTaskTest : public apptest::ServiceTest {
protected:
    // Product 23001 and feedback id 29005 are the numbers the form must carry, and "ctx" must come
    // back as the result's data. The task is returned so a test can cancel it.
    pf::Ref<FeedbackTask> start(std::optional<std::string> username, std::optional<std::string> title,
                                std::optional<std::string> filePath, std::optional<std::string> contact) {
        auto task = pf::make<FeedbackTask>("Jova", 23001, 29005, username, title, std::optional<std::string>("内容"),
                                           filePath, contact, true,
                                           pf::Action(observer, &apptest::ResultObserver::onResult), pf::Value("ctx"));
        ZVTaskEngine::sharedInstance().runTask(task);
        return task;
    }
    // False when pump gives up before any result arrives; tests ASSERT on it so that a hang fails
    // instead of indexing an empty vector.
    bool waitResult() {
        return pump([&] { return !observer->results.empty(); });
    }

    // Shared by every start() in a test, which is why the looping tests clear results before each
    // run.
    pf::Ref<apptest::ResultObserver> observer = pf::make<apptest::ResultObserver>();
    pftest::TempDir dir{"feedback"};
};

TEST_F(FeedbackTaskTest, UploadsTheZippedLogsThenPostsTheForm) {
    pf::FileManager::createDirectory(dir.file("logs"));
    pf::FileManager::writeFile(dir.file("logs/log.txt"), std::string_view("line one"));
    pf::FileManager::writeFile(dir.file("logs/log.txt.bak"), std::string_view("older"));
    std::string zip = dir.file("log.zip");
    // The attachment is a real archive built by LogArchive, and its bytes are read now because the
    // task deletes the file when it ends.
    ASSERT_TRUE(LogArchive::zipFiles(LogArchive::filesOfFolder(dir.file("logs")), zip));
    std::string zipBytes = pf::FileManager::readFile(zip)->toString();

    // The fileId in this answer is the value the form must carry afterwards.
    server.respond("/ft/file.fb", pftest::ScriptedResponse{.body = gb("{\"fileId\":\"F-77\"}")});
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});
    // A null user name becomes "anonymous" in the form, while an empty contact is still sent as a
    // field.
    start(std::nullopt, std::string("标题"), zip, std::string(""));
    ASSERT_TRUE(waitResult());

    ASSERT_TRUE(observer->results[0]->isSuccess());
    EXPECT_EQ(observer->results[0]->data(), pf::Value("ctx"));
    EXPECT_FALSE(pf::FileManager::exists(zip)) << "the attachment is removed when the task ends";

    auto requests = server.requests();
    // Upload first, then the form, because the form needs the fileId from the upload's answer.
    ASSERT_EQ(requests.size(), 2u);
    const auto& upload = requests[0];
    EXPECT_EQ(upload.path, "/ft/file.fb");
    EXPECT_EQ(upload.param("op"), "up");
    ASSERT_TRUE(upload.part("name") && upload.part("filename") && upload.part("logfile"));
    EXPECT_EQ(upload.part("name")->content, "uploaded");
    EXPECT_EQ(upload.part("filename")->content, "log.zip");
    EXPECT_EQ(upload.part("logfile")->content, zipBytes);

    const auto& form = requests[1];
    EXPECT_EQ(form.path, "/ft/commentInner.fb");
    EXPECT_EQ(form.param("productId"), "23001");
    EXPECT_EQ(form.param("feedbackId"), "29005");
    EXPECT_EQ(form.param("userName"), "anonymous");
    EXPECT_EQ(form.param("title"), gb("标题")) << "the form travels in GB 18030";
    EXPECT_EQ(form.param("content"), gb("内容"));
    EXPECT_EQ(form.param("fileId"), "F-77");
    EXPECT_EQ(form.param("fileName"), "log.zip");
    EXPECT_TRUE(form.body.find("contact=") != std::string::npos) << "an empty contact is still sent";
    // Only fragments of the resolution are pinned, the fixed size text and the first constructor
    // argument, so the rest of the value can vary.
    EXPECT_NE(form.param("resolution").find("640 * 1136; iPhone/"), std::string::npos);
    EXPECT_NE(form.param("resolution").find("; Jova/"), std::string::npos);
}

// The archive path already holds a symbolic link, first to an existing file and then to a path
// that does not exist. zipFiles must leave a regular file with owner-only read and write at that
// path, keep the linked file's content and create nothing at the dangling target.
TEST_F(FeedbackTaskTest, TheArchiveIsANewFileOfOursWhateverWasPlantedAtItsName) {
    pf::FileManager::createDirectory(dir.file("logs"));
    pf::FileManager::writeFile(dir.file("logs/log.txt"), std::string_view("line one"));
    pftest::TempDir elsewhere("victim");
    const std::string victim = elsewhere.file("victim.txt");
    pf::FileManager::writeFile(victim, std::string_view("not yours"), 0644);
    const std::string zip = dir.file("crashlog.zip");
    for (const std::string& target : {victim, elsewhere.file("dangling")}) {
        SCOPED_TRACE(target);
        // create_symlink fails if the path exists, so the previous case's archive is removed
        // first.
        std::filesystem::remove(zip);
        std::filesystem::create_symlink(target, zip);
        ASSERT_TRUE(LogArchive::zipFiles(LogArchive::filesOfFolder(dir.file("logs")), zip));
        EXPECT_FALSE(std::filesystem::is_symlink(zip));
        // Masked with perms::all so that only the permission bits are compared, which means mode
        // 0600.
        EXPECT_EQ(std::filesystem::status(zip).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(pf::FileManager::readFile(victim)->toString(), "not yours");
        EXPECT_FALSE(pf::FileManager::exists(elsewhere.file("dangling")));
    }
}

// Any body other than exactly "true" is a failure, whether it has a trailing newline, different
// case or is empty.
TEST_F(FeedbackTaskTest, OnlyTheExactTextTrueIsSuccess) {
    const struct {
        const char* body;
        bool success;
    } cases[] = {{"true", true}, {"true\n", false}, {"TRUE", false}, {"", false}};
    for (const auto& c : cases) {
        server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = c.body});
        observer->results.clear();
        // Empty user name, no title, no file, no contact: the field rules below are read from
        // these requests.
        start(std::string(""), std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(waitResult()) << c.body;
        EXPECT_EQ(observer->results[0]->isSuccess(), c.success) << c.body;
        if (!c.success) {
            // A rejected body is reported in kJovaResponseErrorDomain with code -1, not as a
            // transport error.
            EXPECT_EQ(observer->results[0]->error()->domain(), ErrorUtil::kJovaResponseErrorDomain);
            EXPECT_EQ(observer->results[0]->error()->code(), -1);
        }
    }
    // The last form request comes from the empty-body case. Its fields are the same in every case
    // because the arguments do not change.
    auto form = server.requestsTo("/ft/commentInner.fb").back();
    EXPECT_EQ(form.param("userName"), "") << "an empty user name stays empty";
    EXPECT_EQ(form.param("title"), gb("无"));
    EXPECT_EQ(form.body.find("contact="), std::string::npos) << "no contact, no field";
    EXPECT_EQ(form.body.find("fileId="), std::string::npos);
}

TEST_F(FeedbackTaskTest, MissingOrEmptyAttachmentSendsTheFormAlone) {
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});
    pf::FileManager::writeFile(dir.file("empty.zip"), std::string_view(""));
    // Neither a missing path nor a zero-byte file triggers the upload, and the empty file is still
    // deleted afterwards.
    for (std::string path : {dir.file("missing.zip"), dir.file("empty.zip")}) {
        observer->results.clear();
        start(std::string("u"), std::string("t"), path, std::nullopt);
        ASSERT_TRUE(waitResult());
        EXPECT_TRUE(observer->results[0]->isSuccess());
        EXPECT_FALSE(pf::FileManager::exists(path));
    }
    EXPECT_TRUE(server.requestsTo("/ft/file.fb").empty());
    for (const auto& form : server.requestsTo("/ft/commentInner.fb"))
        EXPECT_EQ(form.body.find("fileId="), std::string::npos);
}

// An upload answer without a fileId ends the task with kUnexpectedResponseCode before the form is
// sent, and the attachment is still removed.
TEST_F(FeedbackTaskTest, FailedUploadEndsTheTaskWithoutTheForm) {
    pf::FileManager::writeFile(dir.file("log.zip"), std::string_view("zip bytes"));
    server.respond("/ft/file.fb", pftest::ScriptedResponse{.body = "{\"other\":1}"});
    start(std::string("u"), std::string("t"), dir.file("log.zip"), std::nullopt);
    ASSERT_TRUE(waitResult());
    ASSERT_TRUE(observer->results[0]->isFail());
    EXPECT_EQ(observer->results[0]->error()->code(), ErrorUtil::kUnexpectedResponseCode);
    EXPECT_TRUE(server.requestsTo("/ft/commentInner.fb").empty());
    EXPECT_FALSE(pf::FileManager::exists(dir.file("log.zip")));
}

TEST_F(FeedbackTaskTest, CancelledTaskReportsNothing) {
    // The 0.3 s delay keeps the form request in flight, so the cancel lands while the task is
    // still waiting.
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true", .delay = 0.3});
    auto task = start(std::string("u"), std::string("t"), std::nullopt, std::nullopt);
    ASSERT_TRUE(server.waitForRequests(1));
    task->facade()->cancel();
    // settle gives the delayed answer time to arrive, so an empty result list means the cancelled
    // task dropped it.
    settle();
    EXPECT_TRUE(observer->results.empty());
}

}  // namespace

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/RunInfo.h"
#include "app/DataEngineFeedback.h"
#include "model/JVUser.h"

namespace {

// feedbackWithUserSuggest zips ZVLogDirectory into log.zip under ZVSandbox::tmpPath, signs the
// content with the current user and returns 7 as the result's data.
TEST_F(FeedbackTaskTest, ApplicationFeedbackSendsTheZippedLogFolder) {
    pf::FileManager::createDirectory(ZVLogDirectory());
    pf::FileManager::writeFile(pf::joinPath(ZVLogDirectory(), "log.txt"), std::string_view("a log line"));
    auto user = pf::make<JVUser>();
    user->setUserId("42");
    user->setNickname("小明");
    // The run info's user supplies both the form's userName and the "UserName = … ; UserId = …"
    // header of the content.
    ApiServices::currentRunInfo().setUser(user);
    server.respond("/ft/file.fb", pftest::ScriptedResponse{.body = "{\"fileId\":\"L1\"}"});
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});

    DataEngineFeedback::feedbackWithUserSuggest("很好用", std::string("qq 123"),
                                                pf::Action(observer, &apptest::ResultObserver::onResult), 7);
    ASSERT_TRUE(waitResult());
    EXPECT_TRUE(observer->results[0]->isSuccess());
    EXPECT_EQ(observer->results[0]->data(), pf::Value(7));
    auto upload = server.requestsTo("/ft/file.fb");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].part("filename")->content, "log.zip");
    // Zip entries store their names uncompressed, so finding "log.txt" in the bytes shows the log
    // file was archived.
    EXPECT_NE(upload[0].part("logfile")->content.find("log.txt"), std::string::npos);
    auto form = server.requestsTo("/ft/commentInner.fb").back();
    EXPECT_EQ(form.param("feedbackId"), "29005");
    EXPECT_EQ(form.param("userName"), gb("小明"));
    EXPECT_EQ(form.param("content"), gb("UserName = 小明 ; UserId = 42\r\n反馈意见:\r\n很好用"));
    EXPECT_EQ(form.param("contact"), "qq 123");
    EXPECT_FALSE(pf::FileManager::exists(pf::joinPath(ZVSandbox::tmpPath(), "log.zip")));
}

// Info feedback uses feedback id 32003 and sends no upload. With no user set, the name is
// "anonymous" and the content's name and id are empty.
TEST_F(FeedbackTaskTest, InfoFeedbackHasNoAttachment) {
    server.respond("/ft/commentInner.fb", pftest::ScriptedResponse{.body = "true"});
    DataEngineFeedback::feedbackInfoWithUserSuggest("标题党", "info 9",
                                                    pf::Action(observer, &apptest::ResultObserver::onResult), {});
    ASSERT_TRUE(waitResult());
    EXPECT_TRUE(server.requestsTo("/ft/file.fb").empty());
    auto form = server.requestsTo("/ft/commentInner.fb").back();
    EXPECT_EQ(form.param("feedbackId"), "32003");
    EXPECT_EQ(form.param("userName"), "anonymous");
    // The title is the class's prefix string, a space, and the given title.
    EXPECT_EQ(form.param("title"), gb(DataEngineFeedback::getFeedbackTitlePrefixString() + " 标题党"));
    EXPECT_EQ(form.param("content"), gb("UserName =  ; UserId = \r\ninfo 9"));
    EXPECT_NE(form.body.find("contact="), std::string::npos);
}

}  // namespace
