// The send queue against the test HTTPS server under the manual clock: order, banner texts,
// notifications, failures kept as drafts, clean-up after success.
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiNotifications.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/Installed.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/ServiceAddress.h"
#include "support/base/WithoutFiles.h"

namespace {

using pf::FileManager;
using pf::Ref;

// Keeps every text the queue shows, in order, and counts hides, so tests can check both the
// sequence and the timing of the banner.
class RecordingBanner : public SendStatusBanner {
public:
    void showWithText(const std::string& text) override { texts.push_back(text); }
    void hide() override { ++hides; }
    std::vector<std::string> texts;
    int hides = 0;
};

// Gives each test the test server with canned answers for the upload, discussion, comment and
// repost endpoints, user u1 signed in, and a queue wired to a recording banner and a data engine.
class SendQueueTest : public apitest::ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        // The address in the answer is nonempty;
        // APostThatWouldLoseAnAttachmentStaysADraftWithAllOfIt replaces this with an empty one.
        server.respond("/info/upload.json", apitest::json(R"({"resCode":0,"data":{"url":"U"}})"));
        // The answer depends on the text part. Text containing "refuse" gets resCode 1002, which
        // FailureTextByError maps to the refusal text. Text containing "broken" gets resCode 7,
        // and anything else succeeds. The checks run in that order, so a text with both words is
        // refused.
        server.respond("/info/postDiscuss.json", [this](const pftest::RecordedRequest& r) {
            auto text = r.part("text");
            if (text && text->content.find("refuse") != std::string::npos)
                return apitest::json(R"({"resCode":1002,"resReason":"refused"})");
            if (text && text->content.find("broken") != std::string::npos)
                return apitest::json(R"({"resCode":7,"resReason":"other"})");
            return apitest::json(R"({"resCode":0,"data":{"discuss":{"infoId":"d1","infoType":10,"text":"t"}}})");
        });
        server.respond("/info/commentInfo.json",
                       apitest::json(R"({"resCode":0,"data":{"comment":{"commentId":"c1","text":"x"},)"
                                     R"("info":{"infoId":"i1","infoType":10,"text":"t"}}})"));
        server.respond("/info/forwardInfo.json",
                       apitest::json(R"({"resCode":0,"data":{"info":{"infoId":"i2","infoType":10,"text":"t"}}})"));
        // The writer is signed in before the queue exists, so items added for "u1" can go out at
        // once.
        signIn("u1");
        queue = pf::make<SendInfosManager>();
        queue->setBanner(banner);
        // Banner and data engine are set before any item is added, since the first add already
        // shows a text.
        queue->setDataEngine(hub.get());
    }
    void TearDown() override {
        // The queue is released before the user and session cookie are cleared, so it is gone when
        // the sign-out happens.
        queue = nullptr;
        ApiServices::currentRunInfo().setUser(nullptr);
        pf::CookieStorage::shared().deleteCookiesForUrl(server.baseUrl());
        ApiServerTest::TearDown();
    }
    // The account signed in from now on, announced as the application announces a switch.
    // Its session is the cookie "K5SESSION" naming it.
    void signIn(const std::string& userId) {
        auto user = pf::make<JVUser>();
        user->setUserId(userId);
        ApiServices::currentRunInfo().setUser(user);
        pf::HttpCookie session;
        session.name = "K5SESSION";
        session.value = userId;
        session.domain = "127.0.0.1";
        pf::CookieStorage::shared().setCookie(session);
        // Posted only after the user and the cookie are in place, so anything reacting to the
        // switch sees the new account and session.
        pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange);
    }

    // Type picks the endpoint: 0 and 3 go to postDiscuss, 1 to forwardInfo, 2 to commentInfo.
    // "orig9" comes back as originalInfoId in the comment notification. An empty id is allowed;
    // OtherFailuresAndTheQueueGoesOn shows the queue still gives the kept draft an id.
    Ref<Draft> item(int type, const std::string& text, const std::string& id = "") {
        auto d = pf::make<Draft>();
        d->setType(type);
        d->setText(text);
        d->setDraftId(id);
        d->setSaveTime(1.7e9);
        d->setOriginalArticleId("orig9");
        return d;
    }
    std::string cacheFile(const std::string& name) {
        // Media is written into the queue's sending cache with the content "media", which
        // AKillDuringASendKeepsThePostWithItsMedia reads back.
        const std::string path = pf::joinPath(DraftManager::getSendingDraftFileDir(), name);
        FileManager::writeFile(path, std::string_view("media"));
        return path;
    }
    // One clip and one image model with original, edited and filtered files, all in the sending
    // cache. The tag keeps file names apart between posts and cases.
    Ref<Draft> withMedia(Ref<Draft> d, const std::string& tag) {
        d->setAudioFilePath(cacheFile(tag + ".amr"));
        d->setDuration(2.0);
        auto image = pf::make<ImageModel>();
        image->setOriginalImage(cacheFile(tag + "-o.jpg"));
        image->setEditeImage(cacheFile(tag + "-e.jpg"));
        image->setEditeFilterImage(cacheFile(tag + "-f.jpg"));
        d->setAImageModel(image);
        return d;
    }
    // A post held for an absent writer stays in sendInfosQueue (see the refusal test), so idle()
    // remains false while any post waits.
    bool idle() { return !queue->isBusy() && queue->sendInfosQueue().empty(); }
    // The account whose session cookie a request came with ("?" for none).
    static std::string writerOf(const pftest::RecordedRequest& r) {
        const std::string cookie = r.header("Cookie");
        const size_t at = cookie.find("K5SESSION=");
        if (at == std::string::npos) return "?";
        const size_t end = cookie.find(';', at);
        // Ten is the length of "K5SESSION=". For "a=b; K5SESSION=u1; x=y": at=5, end=17, so
        // substr(15, 17-5-10=2) gives "u1". With no ';' after it, the rest of the header is taken.
        return cookie.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
    }
    // Lists every request except uploads as "path:text", with an empty text when there is no text
    // part, in the order the server received them.
    std::vector<std::string> postedPaths() {
        std::vector<std::string> out;
        for (auto& r : server.requests())
            if (r.path != "/info/upload.json")
                out.push_back(r.path + ":" + (r.part("text") ? r.part("text")->content : ""));
        return out;
    }

    // The drafts and the media of the posts taken: each test counts the drafts the queue saved,
    // so it starts without any an earlier test of the process left (the draft store's own tests
    // save some for "u1"), and leaves none for a later queue to find.
    const pftest::WithoutFiles drafts_{DraftManager::getDraftDirectory(""), DraftManager::getSendingDraftFileDir()};
    Ref<DataEngine> hub = pf::make<DataEngine>();
    std::shared_ptr<RecordingBanner> banner = std::make_shared<RecordingBanner>();
    Ref<SendInfosManager> queue;
};

TEST_F(SendQueueTest, ItemsGoOneAfterAnotherInOrder) {
    // The first answer waits until the delayed in-flight text has been shown, so the banner's
    // order does not depend on how fast the server is.
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
        // Releasing in the destructor keeps the server's handler from blocking forever if an
        // assertion ends the test before release.
        ~Gate() { release(); }
        void release() {
            // A second set_value on a promise throws std::future_error, hence the flag.
            if (!released) open.set_value();
            released = true;
        }
        bool released = false;
    } gate;
    // The handler holds its own shared_future copy, so the shared state outlives the gate even if
    // the server runs it late.
    server.respond("/info/postDiscuss.json", [opened = gate.opened](const pftest::RecordedRequest&) {
        opened.wait();
        return apitest::json(R"({"resCode":0,"data":{"discuss":{"infoId":"d1","infoType":10,"text":"t"}}})");
    });
    queue->addSendInfo(item(0, "first"), "u1");
    queue->addSendInfo(item(3, "second"), "u1");
    queue->addSendInfo(item(1, "third"), "u1");
    // The first item is in flight at once; its in-flight text is shown first, and each later add
    // shows the queued text.
    EXPECT_TRUE(queue->isBusy());
    ASSERT_EQ(queue->sendInfosQueue().size(), 3u);
    EXPECT_EQ(queue->sendingInfo()->text(), "first");
    EXPECT_EQ(banner->texts,
              (std::vector<std::string>{"讨论正在发布...", "已加入发送队列，请稍后...", "已加入发送队列，请稍后..."}));
    // The queued texts covered the in-flight one; after a second of the manual clock it is shown
    // again.
    clock.advance(1.0);  // the in-flight text comes back after a second
    EXPECT_EQ(banner->texts.back(), "讨论正在发布...");

    gate.release();
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_EQ(postedPaths(), (std::vector<std::string>{"/info/postDiscuss.json:first", "/info/postDiscuss.json:second",
                                                       "/info/forwardInfo.json:third"}));
    // Each result is replaced at once by the next item's in-flight text; the last one stays.
    const std::vector<std::string> tail(banner->texts.end() - 5, banner->texts.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"讨论发布成功", "讨论正在发布...", "求助发布成功", "转发中...", "转发成功"}));
    EXPECT_EQ(banner->hides, 0);
    // The final text stays until the hide. Nothing happens by 2.9 seconds and one hide by 3.1, so
    // it falls about three seconds after the last result.
    clock.advance(2.9);
    EXPECT_EQ(banner->hides, 0);
    clock.advance(0.2);
    EXPECT_EQ(banner->hides, 1);
}

TEST_F(SendQueueTest, AnItemGoesOutOnlyWhileItsWriterIsSignedIn) {
    // The server knows the writer by the session cookie each request came with; A's first post
    // is answered only once the switch to B has happened.
    std::promise<void> switched;
    std::shared_future<void> afterSwitch = switched.get_future().share();
    std::vector<std::string> posted;
    std::mutex postedLock;
    // The writer is the two characters after the cookie name, enough for "u1" and "u2". Only A's
    // first post waits for the switch.
    server.respond("/info/postDiscuss.json", [&, afterSwitch](const pftest::RecordedRequest& r) {
        const std::string cookie = r.header("Cookie");
        const size_t at = cookie.find("K5SESSION=");
        const std::string writer = at == std::string::npos ? "?" : cookie.substr(at + 10, 2);
        const std::string text = r.part("text") ? r.part("text")->content : "";
        if (text == "A's first") afterSwitch.wait();
        std::lock_guard lock(postedLock);
        posted.push_back(writer + ":" + text);
        return apitest::json(R"({"resCode":0,"data":{"discuss":{"infoId":"d1","infoType":10,"text":"t"}}})");
    });
    auto sent = [&] {
        std::lock_guard lock(postedLock);
        return posted;
    };
    // A writes two posts; the first is on its way when the device switches to B.
    queue->addSendInfo(item(0, "A's first"), "u1");
    queue->addSendInfo(item(0, "A's second"), "u1");
    // The first request has arrived, so A's first post is in flight when the switch happens.
    ASSERT_TRUE(server.waitForRequests(1));
    signIn("u2");
    queue->addSendInfo(item(0, "B's post"), "u2");
    switched.set_value();
    // Waits for two answers: A's first, which went before the switch, and B's, which is sent while
    // A's second is held.
    ASSERT_TRUE(pump([&] { return !queue->isBusy() && sent().size() == 2; }));
    EXPECT_EQ(sent(), (std::vector<std::string>{"u1:A's first", "u2:B's post"}));
    ASSERT_EQ(queue->heldInfos().size(), 1u);
    EXPECT_EQ(queue->heldInfos()[0]->text(), "A's second");
    // Held, it stays A's draft on disk, and B's drafts do not list it.
    EXPECT_TRUE(DraftManager::draftWithDraftId(queue->heldInfos()[0]->draftId(), "u1"));
    EXPECT_TRUE(DraftManager::draftsWithUserId("u2").empty());
    // A minute of the manual clock passes without sending anything, so no timer retries a held
    // post.
    clock.advance(60);
    EXPECT_EQ(sent().size(), 2u) << "nothing goes while its writer is away";

    // A signs in again: the held post goes, under A.
    signIn("u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_EQ(sent(), (std::vector<std::string>{"u1:A's first", "u2:B's post", "u1:A's second"}));
    // Once sent, the held post's draft is removed.
    EXPECT_TRUE(DraftManager::draftsWithUserId("u1").empty()) << "a post that went out is no draft";
}

TEST_F(SendQueueTest, APostWhoseWriterLeavesBetweenItsStepsWaitsAndLaterGoesWhollyAsThem) {
    // A's post has a picture and a voice clip: two uploads, then the post. The picture's upload
    // is answered only once the device has switched to B.
    std::promise<void> switched;
    std::shared_future<void> afterSwitch = switched.get_future().share();
    std::atomic<int> uploads{0};
    std::vector<std::string> seen;
    std::mutex seenLock;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(seenLock);
        seen.push_back(what);
    };
    auto sent = [&] {
        std::lock_guard lock(seenLock);
        return seen;
    };
    server.respond("/info/upload.json", [&, afterSwitch](const pftest::RecordedRequest& r) {
        note("upload:" + writerOf(r));
        // Only the first upload waits for the switch; later uploads answer at once.
        if (uploads++ == 0) afterSwitch.wait();
        return apitest::json(R"({"resCode":0,"data":{"url":"U"}})");
    });
    server.respond("/info/postDiscuss.json", [&](const pftest::RecordedRequest& r) {
        note("post:" + writerOf(r));
        return apitest::json(R"({"resCode":0,"data":{"discuss":{"infoId":"d1","infoType":10,"text":"t"}}})");
    });
    queue->addSendInfo(withMedia(item(0, "A's picture", "1700000020"), "mid"), "u1");
    // The first request is the picture's upload, so the post is between its steps when B signs in.
    ASSERT_TRUE(server.waitForRequests(1));  // the picture is on its way, as A
    signIn("u2");
    switched.set_value();
    ASSERT_TRUE(pump([&] { return !queue->isBusy(); }));
    // Lets work still pending after the queue goes quiet run out before the checks.
    settle();
    EXPECT_EQ(sent(), std::vector<std::string>{"upload:u1"}) << "nothing more of A's post went, as B or anyone";
    ASSERT_EQ(queue->heldInfos().size(), 1u);
    EXPECT_EQ(queue->heldInfos()[0]->text(), "A's picture");
    auto kept = DraftManager::draftWithDraftId("1700000020", "u1");
    ASSERT_TRUE(kept) << "it waits as A's draft";
    EXPECT_TRUE(kept->aImageModel());
    EXPECT_FALSE(kept->audioFilePath().empty());

    // A signs in again: the post goes from its first step, every request of it as A.
    signIn("u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    // The first attempt made one upload. The resend makes two uploads and then the post. Three
    // uploads in all show it starts again from its first step rather than continuing.
    EXPECT_EQ(sent(), (std::vector<std::string>{"upload:u1", "upload:u1", "upload:u1", "post:u1"}));
    EXPECT_FALSE(DraftManager::draftWithDraftId("1700000020", "u1"));
}

TEST_F(SendQueueTest, AnAccountLeavingTheDeviceTakesItsPostsFromTheQueue) {
    // A's first post is on its way (its answer held back) and a second waits behind it when the
    // device switches to B and A is removed.
    std::promise<void> removed;
    std::shared_future<void> afterRemoval = removed.get_future().share();
    std::vector<std::string> posted;
    std::mutex postedLock;
    server.respond("/info/postDiscuss.json", [&, afterRemoval](const pftest::RecordedRequest& r) {
        const std::string text = r.part("text") ? r.part("text")->content : "";
        if (text == "A's first") afterRemoval.wait();
        std::lock_guard lock(postedLock);
        posted.push_back(writerOf(r) + ":" + text);
        // Every answer is a refusal, so any post of A that reached the server and failed would
        // write a draft and recreate A's folder.
        return apitest::json(R"({"resCode":1002,"resReason":"refused"})");  // a failure would make a draft
    });
    queue->addSendInfo(item(0, "A's first", "1700000030"), "u1");
    auto second = withMedia(item(0, "A's second", "1700000031"), "gone");
    queue->addSendInfo(second, "u1");
    ASSERT_TRUE(server.waitForRequests(1));
    signIn("u2");
    // The queue drops A's posts before A's drafts are removed and before the held answer is
    // released.
    queue->removeInfosOfUser("u1");
    DraftManager::removeAllDraftsForUserId("u1");  // as the removal of the account does next
    removed.set_value();
    queue->addSendInfo(item(0, "B's post", "1700000032"), "u2");
    ASSERT_TRUE(pump([&] { return idle(); }));
    settle();
    // Reports each item still queued by its text.
    for (const auto& d : queue->sendInfosQueue()) ADD_FAILURE() << "still queued: " << d->text();
    // The waiting post's media was removed along with it.
    EXPECT_FALSE(FileManager::exists(second->audioFilePath()));
    EXPECT_FALSE(FileManager::exists(second->aImageModel()->originalImage()));
    EXPECT_FALSE(FileManager::exists(DraftManager::getDraftDirectory("u1")))
        << "no failed post of A made its folder again";
    std::lock_guard lock(postedLock);
    // Sorted because the test does not fix the order of the two answers.
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<std::string>{"u1:A's first", "u2:B's post"}))
        << "of A's, only the post already on its way reached the server";
}

TEST_F(SendQueueTest, APostOnItsWayWhenTheServerRefusesItsWriterWaitsForTheirNextSignIn) {
    // The post's answer is held back until the writer has been refused and signed out.
    std::promise<void> refused;
    std::shared_future<void> afterRefusal = refused.get_future().share();
    std::atomic<int> posts{0};
    server.respond("/info/postDiscuss.json", [&, afterRefusal](const pftest::RecordedRequest&) {
        // Only the first post waits and then gets resCode 104; every later post succeeds.
        if (posts++ == 0) {
            afterRefusal.wait();
            return apitest::json(R"({"resCode":104,"resReason":"refused"})");
        }
        return apitest::json(R"({"resCode":0,"data":{"discuss":{"infoId":"d1","infoType":10,"text":"t"}}})");
    });
    auto post = withMedia(item(0, "被拒时在路上", "1700000050"), "refused");
    queue->addSendInfo(post, "u1");
    // Runs the main loop until the handler has been entered, so the post is on its way before the
    // writer is signed out.
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return posts.load() == 1; }, 10));
    ApiServices::currentRunInfo().setUser(nullptr);
    // The writer is signed out and held before the refusal arrives, so the refusal finds the post
    // already held.
    queue->holdInfosOfUser("u1");
    refused.set_value();
    ASSERT_TRUE(pump([&] { return !queue->isBusy(); }));
    settle();
    EXPECT_NE(banner->texts.back(), "讨论发布成功");
    // The post stays in the queue, with its picture and clip still on disk in its writer's draft.
    ASSERT_EQ(queue->sendInfosQueue().size(), 1u) << "it waits";
    auto kept = DraftManager::draftWithDraftId("1700000050", "u1");
    ASSERT_TRUE(kept) << "as its writer's draft";
    ASSERT_TRUE(kept->aImageModel());
    EXPECT_TRUE(FileManager::isFile(kept->aImageModel()->originalImage()));
    EXPECT_TRUE(FileManager::isFile(kept->audioFilePath()));

    signIn("u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    // Two posts reached the server: the refused one and the resend after sign-in.
    EXPECT_EQ(posts.load(), 2) << "it went again once its writer was back";
    EXPECT_EQ(banner->texts.back(), "讨论发布成功");
    EXPECT_FALSE(DraftManager::draftWithDraftId("1700000050", "u1"));
}

TEST_F(SendQueueTest, CommentWithFlagAnnouncesCommentThenDiscussion) {
    std::vector<std::string> order;
    apitest::NotificationCounter comments(SendInfosManager::kMyCommentChange);
    apitest::NotificationCounter discusses(SendInfosManager::kMyDiscussChange);
    // The empty name collects notification names, filtered below to those that start with
    // "Notification_My".
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        "", pf::Value(), [&](const pf::Notification& n) { order.push_back(n.name()); });
    auto comment = item(2, "nice");
    // With the flag set, a comment is announced as a comment and then as a discussion.
    comment->setFlag(true);
    queue->addSendInfo(comment, "u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    // Removed before `order` leaves scope, since the observer writes into it.
    pf::NotificationCenter::defaultCenter().removeObserver(token.get());

    std::vector<std::string> ours;
    for (auto& n : order)
        if (n.rfind("Notification_My", 0) == 0) ours.push_back(n);
    EXPECT_EQ(ours, (std::vector<std::string>{SendInfosManager::kMyCommentChange, SendInfosManager::kMyDiscussChange}));
    ASSERT_EQ(comments.count, 1);
    // The comment notification carries status 1, the original article id from item(), and the
    // comment object.
    EXPECT_EQ(comments.userInfos[0]["status"].intValue(), 1);
    EXPECT_EQ(comments.userInfos[0]["originalInfoId"].stringValue(), "orig9");
    EXPECT_TRUE(comments.userInfos[0]["comment"].isObject());
    EXPECT_TRUE(discusses.userInfos[0]["discuss"].isObject());
    EXPECT_EQ(banner->texts.back(), "评论发布成功");
}

TEST_F(SendQueueTest, DiscussionAnnouncesWithTopic) {
    apitest::NotificationCounter discusses(SendInfosManager::kMyDiscussChange);
    auto withTopic = item(0, "topic post");
    withTopic->setTopicName("游戏");
    queue->addSendInfo(withTopic, "u1");
    queue->addSendInfo(item(0, "plain post"), "u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    ASSERT_EQ(discusses.count, 2);
    EXPECT_EQ(discusses.userInfos[0]["topicName"].stringValue(), "游戏");
    // A discussion without a topic carries no topicName key at all.
    EXPECT_FALSE(discusses.userInfos[1].has("topicName"));
}

TEST_F(SendQueueTest, SuccessDeletesMediaAndAnyDraft) {
    auto post = withMedia(item(0, "with media", "1700000001"), "ok");
    // The draft is written before sending; success must delete it as well as the media.
    ASSERT_TRUE(DraftManager::autoDraft(post, "u1"));  // autosaved while written
    // Paths are copied before the post is queued, so the checks look at the files that were there
    // when it was queued.
    const std::string clip = post->audioFilePath(), photo = post->aImageModel()->originalImage();
    queue->addSendInfo(post, "u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_FALSE(FileManager::exists(clip));
    EXPECT_FALSE(FileManager::exists(photo));
    EXPECT_FALSE(FileManager::exists(post->aImageModel()->editeFilterImage()));
    EXPECT_FALSE(DraftManager::draftWithDraftId("1700000001", "u1"));
}

TEST_F(SendQueueTest, RefusedDiscussionBecomesADraftOfItsWriter) {
    auto post = withMedia(item(0, "refuse me", "1700000002"), "no");
    // The post's writer is the signed-in account, so the queue sends it at once.
    signIn("writer");
    queue->addSendInfo(post, "writer");
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_EQ(banner->texts.back(), "内容不够河蟹，讨论已保存到草稿箱");
    auto drafts = DraftManager::draftsWithUserId("writer");
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->text(), "refuse me");
    ASSERT_TRUE(drafts[0]->aImageModel());
    EXPECT_FALSE(drafts[0]->audioFilePath().empty());
    // After the refusal the clip's path lies under this writer's folder for this draft id.
    EXPECT_EQ(drafts[0]->audioFilePath().rfind(DraftManager::draftDirectory("writer", "1700000002"), 0), 0u);
}

TEST_F(SendQueueTest, APostThatWouldLoseAnAttachmentStaysADraftWithAllOfIt) {
    const struct {
        const char* name;
        bool pictureUnpreparable;
        bool clipUnreadable;
        bool uploadsAnsweredWithoutAddress;
    } cases[] = {
        {"unpreparable picture with a clip", true, false, false},
        {"unreadable clip with a picture", false, true, false},
        {"an upload answer without an address", false, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // For each case, installs either a picture preparer that always yields nothing or nullptr,
        // and restores the earlier one when the iteration ends.
        const pftest::Installed preparer(
            &SendInfoTask::setImagePreparer, &SendInfoTask::imagePreparer,
            c.pictureUnpreparable ? SendInfoTask::ImagePreparer([](const ImageModel&, int32_t) { return std::nullopt; })
                                  : nullptr);
        server.respond("/info/upload.json",
                       apitest::json(c.uploadsAnsweredWithoutAddress ? R"({"resCode":0,"data":{"url":""}})"
                                                                     : R"({"resCode":0,"data":{"url":"U"}})"));
        // A distinct id per case (…40, …41, …42), so each case has its own draft folder.
        const std::string id = std::to_string(1700000040 + n++);
        auto post = withMedia(item(0, "带附件的讨论", id), "whole" + id);
        const bool clipThere = !c.clipUnreadable;
        // The clip is deleted after the post is built but before it is queued.
        if (c.clipUnreadable) FileManager::remove(post->audioFilePath());
        queue->addSendInfo(post, "u1");
        ASSERT_TRUE(pump([&] { return idle(); }));
        settle();

        // No request besides uploads reached the server.
        EXPECT_EQ(postedPaths(), std::vector<std::string>{}) << "the post did not go out";
        EXPECT_EQ(banner->texts.back(), "发送失败，讨论已保存到草稿箱");
        auto kept = DraftManager::draftWithDraftId(id, "u1");
        if (!kept || !kept->aImageModel()) {
            ADD_FAILURE() << "no draft with its picture was kept";
            // Skips this case's remaining checks so the later cases still run.
            continue;
        }
        EXPECT_EQ(kept->text(), "带附件的讨论");
        const std::string folder = DraftManager::draftDirectory("u1", id);
        for (const std::string& picture : {kept->aImageModel()->originalImage(), kept->aImageModel()->editeImage(),
                                           kept->aImageModel()->editeFilterImage()}) {
            // Each picture of the kept draft lies under its own draft folder and exists as a file.
            EXPECT_EQ(picture.rfind(folder, 0), 0u) << picture;
            EXPECT_TRUE(FileManager::isFile(picture)) << picture;
        }
        // A clip that is gone from the disk cannot be kept; one that is there stays with the draft.
        if (clipThere) {
            EXPECT_EQ(kept->audioFilePath().rfind(folder, 0), 0u);
            EXPECT_TRUE(FileManager::isFile(kept->audioFilePath()));
        }
    }
}

TEST_F(SendQueueTest, OtherFailuresAndTheQueueGoesOn) {
    // Type 3 goes to postDiscuss, and "broken" there gets resCode 7.
    auto noId = item(3, "broken help");  // no draft id: still kept
    signIn("u7");
    queue->addSendInfo(noId, "u7");
    // A comment after the failed item still goes out, so a failure does not stop the queue.
    queue->addSendInfo(item(2, "after"), "u7");
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_NE(std::find(banner->texts.begin(), banner->texts.end(), "发送失败，求助已保存到草稿箱"),
              banner->texts.end());
    EXPECT_EQ(banner->texts.back(), "评论发布成功");
    auto drafts = DraftManager::draftsWithUserId("u7");
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->text(), "broken help");
    // The kept draft received an id although none was given.
    EXPECT_FALSE(drafts[0]->draftId().empty());
}

TEST_F(SendQueueTest, TransportFailureOfARepost) {
    // APIBaseURL points at port 1 for this test's scope, so the request fails in transport.
    const auto api = pftest::pointServiceAt("APIBaseURL", "https://127.0.0.1:1");  // nothing listens there
    signIn("u8");
    queue->addSendInfo(item(1, "no network", "1700000003"), "u8");
    ASSERT_TRUE(pump([&] { return idle(); }));
    EXPECT_EQ(banner->texts.back(), "网络不给力，转发已保存到草稿箱");
    EXPECT_TRUE(DraftManager::draftWithDraftId("1700000003", "u8"));
}

TEST_F(SendQueueTest, AHideScheduledWhenEmptyDoesNotHideTheNextItem) {
    queue->addSendInfo(item(0, "one"), "u1");
    ASSERT_TRUE(pump([&] { return idle(); }));
    clock.advance(2.0);
    queue->addSendInfo(item(0, "two"), "u1");
    // 2.0 plus 1.5 is 3.5 seconds after the first result, past the three-second hide, yet adding
    // the second item kept the banner up.
    clock.advance(1.5);  // the first hide would fall here
    EXPECT_EQ(banner->hides, 0);
    ASSERT_TRUE(pump([&] { return idle(); }));
    // After the second result a hide happens once three seconds have passed.
    clock.advance(3.0);
    EXPECT_EQ(banner->hides, 1);
}

TEST_F(SendQueueTest, RemoveAllStopsTheQueueAndKeepsTheItemsAsDrafts) {
    queue->addSendInfo(item(0, "a"), "u1");
    queue->addSendInfo(item(0, "b"), "u1");
    // removeAllInfos stops the queue at once, including the item in flight.
    queue->removeAllInfos();
    EXPECT_FALSE(queue->isBusy());
    EXPECT_TRUE(queue->sendInfosQueue().empty());
    EXPECT_FALSE(queue->sendingInfo());
    // Drafts of the removed items are written only after pending work has run.
    settle();
    auto drafts = DraftManager::draftsWithUserId("u1");
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_NE(drafts[0]->draftId(), drafts[1]->draftId());  // queued in the same second, two folders
}

TEST_F(SendQueueTest, AKillDuringASendKeepsThePostWithItsMedia) {
    // The server takes its time: the process dies while the post is on its way.
    server.respond("/info/postDiscuss.json", [](const pftest::RecordedRequest&) {
        pftest::ScriptedResponse slow = apitest::json(R"({"resCode":0,"data":{}})");
        slow.delay = 2;
        return slow;
    });
    auto post = withMedia(item(0, "还没发出去", "1700000010"), "kill");
    signIn("u9");
    queue->addSendInfo(post, "u9");
    EXPECT_TRUE(queue->isBusy());
    // isQueued looks items up by draft id.
    EXPECT_TRUE(queue->isQueued("1700000010"));
    ASSERT_TRUE(server.waitForRequests(1));  // the upload has begun

    // What a kill leaves: the disk as it is now, and no result ever arriving.
    queue = nullptr;
    auto kept = DraftManager::draftWithDraftId("1700000010", "u9");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text(), "还没发出去");
    const std::string folder = DraftManager::draftDirectory("u9", "1700000010");
    EXPECT_EQ(kept->audioFilePath().rfind(folder, 0), 0u);
    EXPECT_EQ(FileManager::readFile(kept->audioFilePath())->toString(), "media");
    ASSERT_TRUE(kept->aImageModel());
    for (const std::string& picture : {kept->aImageModel()->originalImage(), kept->aImageModel()->editeImage(),
                                       kept->aImageModel()->editeFilterImage()}) {
        EXPECT_EQ(picture.rfind(folder, 0), 0u) << picture;
        EXPECT_TRUE(FileManager::isFile(picture)) << picture;
    }
    // Nothing of it is left only in the send cache.
    EXPECT_TRUE(FileManager::contentsOfDirectory(DraftManager::getSendingDraftFileDir())->empty());
}

TEST(SendQueueTexts, FailureTextByError) {
    using M = SendInfosManager;
    // The item type chooses the noun and the error chooses the reason: a connection error gives
    // the network text, response code 1002 the refusal text, and any other response code or no
    // error the generic text.
    EXPECT_EQ(M::failureText(1, pf::Error("kZVHTTPConnectionErrorDomain", -1001)), "网络不给力，转发已保存到草稿箱");
    EXPECT_EQ(M::failureText(0, pf::Error("kJovaResponseErrorDomain", 1002)), "内容不够河蟹，讨论已保存到草稿箱");
    EXPECT_EQ(M::failureText(2, pf::Error("kJovaResponseErrorDomain", 5)), "发送失败，评论已保存到草稿箱");
    EXPECT_EQ(M::failureText(3, std::nullopt), "发送失败，求助已保存到草稿箱");
    // Type 3 uses the same in-flight text as type 0.
    EXPECT_EQ(M::sendingText(3), "讨论正在发布...");
    auto d = pf::make<Draft>();
    d->setAudioFilePath("/a.amr");
    d->setDuration(3);
    d->setAImageModel(pf::make<ImageModel>());
    // A draft with a clip of nonzero duration and an image model yields two attachments, of types
    // 3 and then 1.
    auto list = M::attachmentsOf(d);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->type(), 3);
    EXPECT_EQ(list[1]->type(), 1);
}

}  // namespace
