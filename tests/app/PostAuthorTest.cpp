// A post goes out only as the account that wrote it, also while it is on its way, against the
// in-process portal whose sessions are real: the device switches accounts on the accounts screen
// (the switch-logout ends the author's session) while the post's picture is being uploaded. The
// portal then sees nothing of the post under the other account; the post waits as its author's
// draft and goes, whole and as its author, once the author is switched back to.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "account/JVAccountsViewController.h"
#include "account/StoredAccounts.h"
#include "api/ApiConfiguration.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Thread.h"
#include "support/base/Installed.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

namespace {

class PostAuthorTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
    }
    void TearDown() override {
        fastForwardBy(5.0);
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        RunInfo& info = ScreenServices::currentRunInfo();
        info.setUser(nullptr);
        StoredAccounts::setUsers(info, {});
        pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());
        ScreenTest::TearDown();
    }
    // The row of the stored account, on the accounts screen.
    static pf::IndexPath rowOf(const std::string& userId) {
        auto users = StoredAccounts::users(ScreenServices::currentRunInfo());
        for (size_t i = 0; i < users.size(); ++i)
            if (users[i]->userId() == userId) return {0, int32_t(i)};
        ADD_FAILURE() << userId << " is not stored";
        return {0, 0};
    }
    // What the portal ran the post's requests as: "path:user" ("" for no session).
    std::vector<std::string> postRequests() {
        std::vector<std::string> out;
        for (const auto& r : portal()->requestLog())
            if (r.apiPath == "/info/upload.json" || r.apiPath == "/info/postDiscuss.json")
                out.push_back(r.apiPath + ":" + r.userId + ":" + std::to_string(r.resCode));
        return out;
    }
    std::vector<std::string> authorsOfPostsWith(const std::string& text) {
        std::vector<std::string> out;
        for (const auto& row :
             portal()->query("SELECT user_id FROM infos WHERE body LIKE ?", {pf::Value("%" + text + "%")}))
            out.push_back(row.find("user_id") ? row.find("user_id")->stringValue() : "?");
        return out;
    }
};

}  // namespace

TEST_F(PostAuthorTest, APostSwitchedAwayFromMidSendReachesThePortalOnlyAsItsAuthor) {
    ASSERT_TRUE(pftest::signIn(0, "xiaomei", "k5demo456"));
    const std::string other = ScreenServices::currentRunInfo().user()->userId();
    ASSERT_TRUE(pftest::signInAsDemoUser());
    const std::string author = ScreenServices::currentRunInfo().user()->userId();
    ASSERT_NE(author, other);
    auto accounts = show(pf::make<JVAccountsViewController>());

    // The picture is prepared on the task engine's thread; right after, that thread is held, so
    // the upload's answer cannot be taken in before the device has switched accounts.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    const pftest::Installed preparer(
        &SendInfoTask::setImagePreparer, &SendInfoTask::imagePreparer,
        [&holding, released](const ImageModel& picture, int32_t) {
            if (!holding.exchange(true))
                ZVTaskEngine::sharedInstance().thread()->perform([released] { released.wait(); });
            return pf::FileManager::readFile(picture.originalImage());
        });
    const std::string folder = DraftManager::getSendingDraftFileDir();
    auto post = pf::make<Draft>();
    post->setType(0);
    post->setText("作者换了也只署作者的名");
    auto picture = pf::make<ImageModel>();
    for (const char* name : {"a-o.jpg", "a-e.jpg", "a-f.jpg"})
        ASSERT_TRUE(pf::FileManager::writeFile(pf::joinPath(folder, name), std::string_view("jpeg bytes")));
    picture->setOriginalImage(pf::joinPath(folder, "a-o.jpg"));
    picture->setEditeImage(pf::joinPath(folder, "a-e.jpg"));
    picture->setEditeFilterImage(pf::joinPath(folder, "a-f.jpg"));
    post->setAImageModel(picture);
    portal()->clearRequestLog();
    SendInfosManager::sharedInstance()->addSendInfo(post, author);
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return holding.load(); }, 10));

    accounts->didSelectRowAtIndexPath(*accounts->accountsTableView(), rowOf(other));
    ASSERT_EQ(ScreenServices::currentRunInfo().user()->userId(), other);
    release.set_value();
    runUntilIdle();
    fastForwardBy(1.0);

    for (const auto& r : postRequests())
        EXPECT_EQ(r.find(":" + other + ":"), std::string::npos) << r << " ran as the other account";
    EXPECT_EQ(authorsOfPostsWith("作者换了也只署作者的名"), std::vector<std::string>{}) << "nothing was posted yet";
    auto held = SendInfosManager::sharedInstance()->heldInfos();
    ASSERT_EQ(held.size(), 1u) << "the post waits for its author";
    EXPECT_TRUE(DraftManager::draftWithDraftId(held[0]->draftId(), author)) << "as the author's draft";

    // Back to the author: the post goes, every request of it as the author.
    accounts = show(pf::make<JVAccountsViewController>());
    portal()->clearRequestLog();
    accounts->didSelectRowAtIndexPath(*accounts->accountsTableView(), rowOf(author));
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_EQ(authorsOfPostsWith("作者换了也只署作者的名"), std::vector<std::string>{author});
    for (const auto& r : postRequests())
        EXPECT_EQ(r.find(":" + other + ":"), std::string::npos) << r << " ran as the other account";
    EXPECT_TRUE(SendInfosManager::sharedInstance()->sendInfosQueue().empty());
}
