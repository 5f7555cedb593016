// The application delegate's reactions that need no start: launch payloads into launch actions,
// deep links of the portal's web host in any letter case, other opened URLs only for the
// application's own schemes, pushes while active and from the background, the badge, the
// background cleaning's task, and the load failure's exit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppNotifications.h"
#include "app/delegate/AppDelegate.h"
#include "model/AppSetting.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/JovaBaseViewController.h"
#include "ui/UiNotifications.h"

namespace {

// Counts the posts of the named notifications and keeps their user infos.
class Posts {
public:
    explicit Posts(std::vector<std::string> names) {
        for (const auto& name : names)
            tokens_.push_back(pf::NotificationCenter::defaultCenter().addObserverForName(
                name, {}, [this, name](const pf::Notification& n) { seen.push_back({name, n.userInfo()}); }));
    }
    ~Posts() {
        for (const auto& t : tokens_) pf::NotificationCenter::defaultCenter().removeObserver(t.get());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.first);
        return out;
    }
    std::vector<std::pair<std::string, pf::Dictionary>> seen;

private:
    std::vector<pf::Ref<pf::Object>> tokens_;
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("K5_WEB_URL", "https://www.k5community.example", 1); }
    void TearDown() override { unsetenv("K5_WEB_URL"); }

    pf::Application& app = pf::Application::sharedApplication();
    std::vector<int> exits;
    pf::Ref<AppDelegate> delegate = pf::make<AppDelegate>([this](int status) { exits.push_back(status); });
};

}  // namespace

TEST_F(AppDelegateTest, LaunchPayloadsBecomeLaunchActions) {
    auto action = AppDelegate::externActionWithPayload({{"atype", 3}, {"apid", 1203}, {"apname", "星港"}});
    ASSERT_TRUE(action);
    EXPECT_EQ(action->actionType(), 3);
    EXPECT_EQ(action->entryId(), "1203");
    EXPECT_EQ(action->entryName(), "星港");
    action = AppDelegate::externActionWithPayload({{"atype", "2"}, {"apid", "abc"}});
    ASSERT_TRUE(action);
    EXPECT_EQ(action->entryId(), "abc");
    EXPECT_FALSE(action->hasShow());
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"atype", 7}, {"apid", 1}}));
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"atype", 0}}));
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"apid", 5}}));
}

TEST_F(AppDelegateTest, DeepLinksOfThePortalHostInAnyCase) {
    Posts posts({kNotificationOfSSOLogin});
    EXPECT_TRUE(delegate->applicationOpenURL(app, pf::Url("https://WWW.K5Community.Example/s?type=4&id=41&name=%E7%82%89"),
                                             "", {}));
    ASSERT_TRUE(delegate->externAction());
    EXPECT_EQ(delegate->externAction()->actionType(), 4);
    EXPECT_EQ(delegate->externAction()->entryId(), "41");
    EXPECT_EQ(delegate->externAction()->entryName(), "炉");

    // A type outside 1 to 6 is swallowed without an action.
    auto before = delegate->externAction();
    EXPECT_TRUE(delegate->applicationOpenURL(app, pf::Url("https://www.k5community.example/s?type=9&id=1"), "", {}));
    EXPECT_EQ(delegate->externAction(), before);
    EXPECT_TRUE(posts.seen.empty());
}

TEST_F(AppDelegateTest, OtherUrlsReachTheLoginsOnlyWithOurSchemes) {
    Posts posts({kNotificationOfSSOLogin});
    EXPECT_TRUE(delegate->applicationOpenURL(app, pf::Url("jova_cc://response?access_token=t&uid=1"), "com.weibo", {}));
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(pf::Value(posts.seen[0].second)["url"].stringValue(), "jova_cc://response?access_token=t&uid=1");
    EXPECT_FALSE(delegate->applicationOpenURL(app, pf::Url("https://evil.example/?type=1&id=5"), "", {}));
    EXPECT_FALSE(delegate->applicationOpenURL(app, pf::Url("otherapp://x"), "", {}));
    EXPECT_EQ(posts.seen.size(), 1u);
    EXPECT_FALSE(delegate->externAction());
}

TEST_F(AppDelegateTest, PushesWhileActiveAndFromTheBackground) {
    pftest::UiDriver ui;
    Posts posts({kNotificationPushToOtherController,
                 kNotificationOfPrivateMessageReceived, kNotificationLiveRemind});
    auto setting = AppSetting::loadFromLocalData();
    setting->setShock(true);
    setting->saveToLocalData();
    int vibrations = app.vibrationCount();
    app.setApplicationIconBadgeNumber(3);

    // Active: not routed; type 2 tells the message screens.
    delegate->applicationDidReceiveRemoteNotification(app, {{"atype", "1"}, {"apid", "5"}, {"type", 2}});
    EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationOfPrivateMessageReceived}));
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(app.vibrationCount(), vibrations + 1);

    // Type 9 does nothing of the kind.
    posts.seen.clear();
    delegate->applicationDidReceiveRemoteNotification(app, {{"type", 9}});
    EXPECT_TRUE(posts.seen.empty());

    // Opened from the background: routed with the whole payload.
    delegate->applicationDidEnterBackground(app);
    delegate->applicationDidReceiveRemoteNotification(app, {{"atype", "1"}, {"apid", "5"}});
    ASSERT_EQ(posts.names(), (std::vector<std::string>{kNotificationPushToOtherController}));
    EXPECT_EQ(pf::Value(posts.seen[0].second)["apid"].stringValue(), "5");
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return delegate->bgTask() == pf::Application::InvalidBackgroundTask; }, 10));
    delegate->applicationDidBecomeActive(app);
    EXPECT_FALSE(delegate->isAppBackground());

    // A live reminder: the notification, then the alert with the title's second line.
    posts.seen.clear();
    delegate->applicationDidReceiveRemoteNotification(app, {{"type", "8"}, {"infoTitle", "决赛直播"}});
    EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationLiveRemind}));
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "直播将在5分钟之后开始\n决赛直播");
    EXPECT_EQ(alert->message(), "你可以在个人主页下的直播提醒中找到它哦");
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    delegate->applicationDidReceiveRemoteNotification(app, {{"type", 8}, {"infoTitle", ""}});
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->title(), "直播将在5分钟之后开始");
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));

    setting->setShock(false);
    setting->saveToLocalData();
}

TEST_F(AppDelegateTest, BackgroundCleaningHoldsOneTaskAndEndsIt) {
    size_t tasks = app.backgroundTaskCount();
    delegate->applicationDidEnterBackground(app);
    EXPECT_TRUE(delegate->isAppBackground());
    EXPECT_NE(delegate->bgTask(), pf::Application::InvalidBackgroundTask);
    EXPECT_EQ(app.backgroundTaskCount(), tasks + 1);
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return delegate->bgTask() == pf::Application::InvalidBackgroundTask; }, 10));
    EXPECT_EQ(app.backgroundTaskCount(), tasks);
}

TEST_F(AppDelegateTest, BecomingActiveClearsTheBadge) {
    app.setApplicationIconBadgeNumber(0);
    delegate->applicationDidBecomeActive(app);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    app.setApplicationIconBadgeNumber(4);
    delegate->applicationDidBecomeActive(app);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, LoadFailureOffersOnlyToQuit) {
    pftest::UiDriver ui;
    delegate->loadDidFail();
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "载入失败");
    EXPECT_EQ(alert->message(), "貌似你没有连接到网络，请检查网络设置后重启应用");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_TRUE(exits.empty());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    EXPECT_EQ(exits, (std::vector<int>{0}));
}

TEST_F(AppDelegateTest, CacheFoldersFollowTheAccountSafely) {
    EXPECT_EQ(AppDelegate::cacheFolderForUser(std::nullopt), pf::joinPath(DiskURLCache::defaultCachePath(), "anonymous"));
    EXPECT_EQ(AppDelegate::cacheFolderForUser("10001"), pf::joinPath(DiskURLCache::defaultCachePath(), "10001"));
    std::string odd = AppDelegate::cacheFolderForUser("../../etc");
    EXPECT_EQ(odd.rfind(DiskURLCache::defaultCachePath() + "/~", 0), 0u) << odd;
}
