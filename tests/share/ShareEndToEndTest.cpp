// Sharing end to end against the in-process portal: an info's board fetches its short link, the
// SNS compose screen posts through a bound Tencent Weibo account to the portal's stand-in of that
// service, which holds the text with the link; the user sees "分享成功", the statistics record it,
// and the showing screen hears of it.
#include <gtest/gtest.h>

#include <optional>

#include "ShareScreenSupport.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/screens/JVShareListView.h"
#include "support/base/ServiceAddress.h"
#include "support/screens/ScreenTest.h"
#include "support/zvkits/ConsoleSink.h"

using namespace sharetest;

namespace {

class ShareEndToEndTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Sends the Tencent platform's API base to the portal's `/sns/tencent` path, so the post
        // lands in `portal()->snsPosts()`; `tencent_.restore()` in `TearDown` undoes it.
        tencent_.pointServiceAt("ShareTencentApiBase", portal()->origin() + "/sns/tencent");
        std::vector<agentItemInfo> table(10);
        // Only slot 2 of the ten is filled; id 2 is the same id the account is stored under and
        // the one the delegate reports as "ok:2".
        table[2] = {2, "腾讯微博", "k5-tencent-key", "k5-tencent-secret", "https://k5community.example/callback", true};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        // Must match the "e2e" given to `OpenDataManager::instance`, in `SetUp` and `TearDown`
        // alike.
        OpenPlatformFactory::setUid(std::string("e2e"));
        auto account = pf::make<PlatformAccountInfo>();
        account->accessToken = "tencent-token-1";
        account->uid = "TENCENTOPENID1";
        account->nickName = "腾讯卡友";
        OpenDataManager::instance(std::string("e2e"))->update(2, account);
        OpenPlatformFactory::instance().reset();
        // Keeps only the statistics lines of SNS shares; the test expects exactly one.
        console_.emplace(pftest::everyLogLine, [this](std::string_view line) {
            if (line.find("[Stat] NewsSNSShare") != std::string_view::npos) statLines.emplace_back(line);
        });
    }
    // Hides the HUD and keyboard, then fast-forwards 2 s so pending timers finish before the board
    // goes. The rest undoes `SetUp`: sink, account, factory, configuration.
    void TearDown() override {
        ZVSimpleHUD::hideAnimated(false);
        ui().window().endEditing(true);
        fastForwardBy(2.0);
        if (board) board->removeFromSuperview();
        console_.reset();
        OpenDataManager::instance(std::string("e2e"))->deleteAccount(2);
        OpenPlatformFactory::instance().reset();
        tencent_.restore();
        ScreenTest::TearDown();
    }

    // A member, so `TearDown` removes the board even when an assertion stops the test early.
    pf::Ref<JVShareListView> board;
    std::vector<std::string> statLines;
    // Optional, so the sink starts in `SetUp` with a lambda holding `this` and stops before
    // teardown deletes the account.
    std::optional<pftest::ConsoleSink> console_;
    pftest::ScopedConfiguration tencent_;
};

TEST_F(ShareEndToEndTest, AnInfoSharedToABoundTencentWeiboAccount) {
    auto host = show(pf::make<ZVViewController>());
    auto delegate = pf::make<RecordingShareDelegate>();
    // Null when the router opens something else; the `ASSERT` below then stops the test.
    board = std::dynamic_pointer_cast<JVShareListView>(
        JVRouter::openOverlay("JVShareListView",
                              {{"newsId", "2001"},
                               {"sourceId", "301"},
                               {"sourceName", "云中漫步"},
                               {"newsName", "新版本前瞻"},
                               {"newsFullUrl", "https://k5community.example/info/2001"},
                               {"shareTitle", "推荐：新版本前瞻"},
                               {"shareContent", "幻晶卡牌新版本下周上线。"},
                               {"shareType", 1},
                               {"delegate", pf::Value(pf::Ref<pf::Object>(delegate))}},
                              host));
    ASSERT_TRUE(board);
    // Half a second of manual clock lets the board fetch its short link from the portal.
    fastForwardBy(0.5);
    ASSERT_TRUE(board->shortUrl());

    ui().tap(board->targetButton(JVShareListView::Tencent));
    fastForwardBy(0.5);
    auto compose = board->composeScreen();
    ASSERT_TRUE(compose);
    EXPECT_EQ(navigation().presentedViewController(), compose->navigationController());
    // Prefilled with `shareTitle`, not `shareContent`.
    EXPECT_EQ(compose->postContentTextView()->text(), "推荐：新版本前瞻");

    compose->sendMessage();
    runUntilIdle();
    auto posts = portal()->snsPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/api/t/add");
    // Title, one space, then the short link: "推荐：新版本前瞻 " followed by `*board->shortUrl()`.
    EXPECT_EQ(posts[0].params["content"].stringValue(), "推荐：新版本前瞻 " + *board->shortUrl());
    // "title|message", so the empty title leaves a leading bar.
    EXPECT_EQ(hudText(), "|分享成功");
    EXPECT_EQ(delegate->finished, std::vector<std::string>{"ok:2"});
    ASSERT_EQ(statLines.size(), 1u);
    // The line reads "sourceId - sourceName; newsId - newsName; platform name".
    EXPECT_NE(statLines[0].find("301 - 云中漫步; 2001 - 新版本前瞻; 腾讯微博"), std::string::npos) << statLines[0];
    // After one more second the compose screen has been dismissed.
    fastForwardBy(1.0);
    EXPECT_FALSE(navigation().presentedViewController());
}

}  // namespace
