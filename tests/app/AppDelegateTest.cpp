// The application delegate's reactions that need no start: launch payloads into launch actions,
// deep links of the portal's web host in any letter case, other opened URLs only for the
// application's own schemes, pushes while active and from the background, the badge, the
// background cleaning's task, the load failure's exit, and an invalidated account leaving the
// stored list, the next start and its folders.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/AppNotifications.h"
#include "app/JovaCacheManager.h"
#include "app/delegate/AppDelegate.h"
#include "model/AppSetting.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "share/Messenger/OpenApiServices.h"
#include "share/ShareNotifications.h"
#include "support/api/SessionAsFound.h"
#include "support/base/Installed.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/JovaBaseViewController.h"
#include "ui/UiNotifications.h"

namespace {

// Counts the posts of the named notifications and keeps their user infos.
class Posts {
public:
    // Registers one observer per name on the default center, and each appends its name and user
    // info to seen in the order posted. The callbacks capture this, so the tokens are kept for the
    // destructor to remove every observer.
    explicit Posts(std::vector<std::string> names) {
        for (const auto& name : names)
            tokens_.push_back(pf::NotificationCenter::defaultCenter().addObserverForName(
                name, {}, [this, name](const pf::Notification& n) {
                    seen.push_back({name, n.userInfo()});
                }));
    }
    ~Posts() {
        for (const auto& t : tokens_) pf::NotificationCenter::defaultCenter().removeObserver(t.get());
    }
    // Names only, in the order posted, for comparing whole sequences.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.first);
        return out;
    }
    std::vector<std::pair<std::string, pf::Dictionary>> seen;

private:
    std::vector<pf::Ref<pf::Object>> tokens_;
};

// webHost_ points WebURL at the portal host for each test. The delegate's exit callback only
// records the status in exits.
class AppDelegateTest : public ::testing::Test {
protected:
    const pftest::ScopedConfiguration webHost_ = pftest::pointServiceAt("WebURL", "https://www.k5community.example");

    pf::Application& app = pf::Application::sharedApplication();
    std::vector<int> exits;
    pf::Ref<AppDelegate> delegate = pf::make<AppDelegate>([this](int status) { exits.push_back(status); });
};

}  // namespace

TEST_F(AppDelegateTest, LaunchPayloadsBecomeLaunchActions) {
    // atype, apid and apname become the action type, entry id and entry name. A numeric apid comes
    // back as the string "1203".
    auto action = AppDelegate::externActionWithPayload({{"atype", 3}, {"apid", 1203}, {"apname", "星港"}});
    ASSERT_TRUE(action);
    EXPECT_EQ(action->actionType(), 3);
    EXPECT_EQ(action->entryId(), "1203");
    EXPECT_EQ(action->entryName(), "星港");
    action = AppDelegate::externActionWithPayload({{"atype", "2"}, {"apid", "abc"}});
    ASSERT_TRUE(action);
    EXPECT_EQ(action->entryId(), "abc");
    // With no apname, hasShow is false.
    EXPECT_FALSE(action->hasShow());
    // No action for type 7, for a payload with only atype 0, or for one without atype.
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"atype", 7}, {"apid", 1}}));
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"atype", 0}}));
    EXPECT_FALSE(AppDelegate::externActionWithPayload({{"apid", 5}}));
}

TEST_F(AppDelegateTest, DeepLinksOfThePortalHostInAnyCase) {
    // The portal host matches whatever its letter case. type, id and name become the extern
    // action, and name is percent-decoded as UTF-8.
    Posts posts({kNotificationOfSSOLogin});
    EXPECT_TRUE(delegate->applicationOpenURL(
        app, pf::Url("https://WWW.K5Community.Example/s?type=4&id=41&name=%E7%82%89"), "", {}));
    ASSERT_TRUE(delegate->externAction());
    EXPECT_EQ(delegate->externAction()->actionType(), 4);
    EXPECT_EQ(delegate->externAction()->entryId(), "41");
    EXPECT_EQ(delegate->externAction()->entryName(), "炉");

    // A type outside 1 to 6 is swallowed without an action.
    auto before = delegate->externAction();
    // The URL is still accepted, but the earlier extern action stays and no SSO login notification
    // is posted.
    EXPECT_TRUE(delegate->applicationOpenURL(app, pf::Url("https://www.k5community.example/s?type=9&id=1"), "", {}));
    EXPECT_EQ(delegate->externAction(), before);
    EXPECT_TRUE(posts.seen.empty());
}

TEST_F(AppDelegateTest, OtherUrlsReachTheLoginsOnlyWithOurSchemes) {
    Posts posts({kNotificationOfSSOLogin});
    // A URL with the application's own scheme is posted as an SSO login, carrying url and
    // sourceApplication in its user info.
    EXPECT_TRUE(delegate->applicationOpenURL(app, pf::Url("jova_cc://response?access_token=t&uid=1"), "com.weibo", {}));
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(pf::Value(posts.seen[0].second)["url"].stringValue(), "jova_cc://response?access_token=t&uid=1");
    EXPECT_EQ(pf::Value(posts.seen[0].second)["sourceApplication"].stringValue(), "com.weibo");
    // An https URL on another host and an unknown scheme are both refused and post nothing.
    EXPECT_FALSE(delegate->applicationOpenURL(app, pf::Url("https://evil.example/?type=1&id=5"), "", {}));
    EXPECT_FALSE(delegate->applicationOpenURL(app, pf::Url("otherapp://x"), "", {}));
    EXPECT_EQ(posts.seen.size(), 1u);
    EXPECT_FALSE(delegate->externAction());
}

// The messengers come back on the schemes of the app ids registered with them; their answers
// reach the share glue, which tells the share boards. A scheme of nobody's still does not pass.
TEST_F(AppDelegateTest, TheMessengersAnswersComeBackOnTheirSchemes) {
    // Two messengers are registered for the test and cleared at its end.
    auto weixin = pf::make<StandInMessenger>(StandInMessenger::Kind::Weixin);
    auto qq = pf::make<StandInMessenger>(StandInMessenger::Kind::QQ);
    OpenApiServices::setMessengers(weixin, qq);
    Posts posts({kNotificationOfWeixinOnResp, kNotificationOfShareToQQCallBack, kNotificationOfSSOLogin});
    MessengerMessage message;
    message.transaction = "board-1";
    const pf::Url weixinAnswer = weixin->answerUrl(message), qqAnswer = qq->answerUrl(message);
    // Answer schemes are "wx" followed by the Weixin app id and "tencent" followed by the QQ app
    // id.
    EXPECT_EQ(weixinAnswer.scheme(), "wx" + OpenApiServices::weixinAppId());
    EXPECT_EQ(qqAnswer.scheme(), "tencent" + OpenApiServices::qqAppId());
    EXPECT_TRUE(delegate->applicationOpenURL(app, weixinAnswer, MessengerSDK::kWeixinSource, {}));
    EXPECT_TRUE(delegate->applicationOpenURL(app, qqAnswer, MessengerSDK::kQQSource, {}));
    // A wx scheme with an id nobody registered is refused.
    EXPECT_FALSE(delegate->applicationOpenURL(app, pf::Url("wx0000000000000000://answer?code=0"),
                                              MessengerSDK::kWeixinSource, {}));
    // Each accepted answer posts an SSO login first and then its messenger's notification. The
    // refused one posts nothing.
    EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationOfSSOLogin, kNotificationOfWeixinOnResp,
                                                       kNotificationOfSSOLogin, kNotificationOfShareToQQCallBack}));
    OpenApiServices::setMessengers(nullptr, nullptr);
}

TEST_F(AppDelegateTest, PushesWhileActiveAndFromTheBackground) {
    pftest::UiDriver ui;
    Posts posts({kNotificationPushToOtherController, kNotificationOfPrivateMessageReceived, kNotificationLiveRemind});
    // Shock is on, so a push while active vibrates once. It is switched back off at the end.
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
    ASSERT_TRUE(
        pf::RunLoop::main().runUntil([&] { return delegate->bgTask() == pf::Application::InvalidBackgroundTask; }, 10));
    delegate->applicationDidBecomeActive(app);
    EXPECT_FALSE(delegate->isAppBackground());

    // A live reminder: the notification, then the alert with the title's second line.
    posts.seen.clear();
    // type as the string "8" works too. The title gets infoTitle as its second line.
    delegate->applicationDidReceiveRemoteNotification(app, {{"type", "8"}, {"infoTitle", "决赛直播"}});
    EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationLiveRemind}));
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "直播将在5分钟之后开始\n决赛直播");
    EXPECT_EQ(alert->message(), "你可以在个人主页下的直播提醒中找到它哦");
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    // An empty infoTitle gives the first title line alone, with no newline.
    delegate->applicationDidReceiveRemoteNotification(app, {{"type", 8}, {"infoTitle", ""}});
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->title(), "直播将在5分钟之后开始");
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));

    setting->setShock(false);
    setting->saveToLocalData();
}

TEST_F(AppDelegateTest, APushIsHandledOverADamagedSettingsFile) {
    // The settings file reads as no settings: the push still clears the badge and tells the
    // message screens, and nothing vibrates.
    const std::string path = pf::joinPath(AppSetting::appInfoPath(), AppSetting::kFileName);
    const std::string valid = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>shock</key><true/></dict></plist>)";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a property list", std::string("\x00\x01"
                                            "bplist?",
                                            9)},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"a list, not settings", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><true/></array></plist>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pf::FileManager::writeFile(path, std::string_view(c.bytes)));
        // Every damaged file must load as no settings at all.
        ASSERT_FALSE(AppSetting::loadFromLocalData());
        Posts posts({kNotificationOfPrivateMessageReceived});
        const int vibrations = app.vibrationCount();
        app.setApplicationIconBadgeNumber(2);
        delegate->applicationDidReceiveRemoteNotification(app, {{"type", 2}});
        EXPECT_EQ(posts.names(), std::vector<std::string>{kNotificationOfPrivateMessageReceived});
        EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
        // No settings means shock is off, so nothing vibrates.
        EXPECT_EQ(app.vibrationCount(), vibrations);
    }
    pf::FileManager::remove(path);
}

TEST_F(AppDelegateTest, BackgroundCleaningHoldsOneTaskAndEndsIt) {
    // Entering the background marks the app as in the background and takes one more background
    // task. Within 10 seconds the task ends and the count is back where it started.
    size_t tasks = app.backgroundTaskCount();
    delegate->applicationDidEnterBackground(app);
    EXPECT_TRUE(delegate->isAppBackground());
    EXPECT_NE(delegate->bgTask(), pf::Application::InvalidBackgroundTask);
    EXPECT_EQ(app.backgroundTaskCount(), tasks + 1);
    ASSERT_TRUE(
        pf::RunLoop::main().runUntil([&] { return delegate->bgTask() == pf::Application::InvalidBackgroundTask; }, 10));
    EXPECT_EQ(app.backgroundTaskCount(), tasks);
}

TEST_F(AppDelegateTest, BecomingActiveClearsTheBadge) {
    // The badge ends at 0 both when it was already 0 and when it was 4.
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
    // Nothing exits before the press. The only exit comes from the button, with status 0.
    EXPECT_TRUE(exits.empty());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    EXPECT_EQ(exits, (std::vector<int>{0}));
}

TEST_F(AppDelegateTest, CacheFoldersFollowTheAccountSafely) {
    // No user gives "anonymous" and a plain id gives itself, both under the default cache path. An
    // id with path segments maps to a name beginning with "~" directly under that path.
    EXPECT_EQ(AppDelegate::cacheFolderForUser(std::nullopt),
              pf::joinPath(DiskURLCache::defaultCachePath(), "anonymous"));
    EXPECT_EQ(AppDelegate::cacheFolderForUser("10001"), pf::joinPath(DiskURLCache::defaultCachePath(), "10001"));
    std::string odd = AppDelegate::cacheFolderForUser("../../etc");
    EXPECT_EQ(odd.rfind(DiskURLCache::defaultCachePath() + "/~", 0), 0u) << odd;
}

TEST_F(AppDelegateTest, InvalidatedAccountLeavesTheListAndTheNextStart) {
    const pftest::SettingsAsFound settings;  // the stored accounts
    const pftest::SessionAsFound session;
    auto user = [](const std::string& id, int32_t type) {
        auto u = pf::make<JVUser>();
        u->setUserId(id);
        u->setLoginType(type);
        u->setUsername("u" + id);
        return u;
    };
    auto folderOf = [](const std::string& id) {
        return pf::joinPath(JovaCacheManager::urlCacheRootPath(), ZVUserDefaults::folderNameForUser(id));
    };
    std::atomic<int> emptied{0};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { ++emptied; });
    // A guest record with login type 5 is the next start when no other stored account remains.
    auto guest = user("g1", 5);
    RunInfo::storeUserRecord(pf::Value(pf::Ref<pf::Object>(guest)), RunInfo::kKeyOfGuestUser);
    RunInfo& info = ApiServices::currentRunInfo();
    const struct {
        const char* current;
        std::vector<std::string> stored;
        std::vector<std::string> left;
        const char* nextStart;
        bool foldersGo;
    } cases[] = {
        {"10001", {"10001", "10002"}, {"10002"}, "10002", true},  // the next stored account
        {"10001", {"10001"}, {}, "g1", true},                     // no other: the guest
        {"10003", {"10002"}, {"10002"}, "10002", false},          // not in the list: nothing removed
    };
    for (const auto& c : cases) {
        auto list = std::make_shared<std::vector<pf::Ref<JVUser>>>();
        for (const auto& id : c.stored) list->push_back(user(id, 0));
        info.setUsers(list);
        info.setUser(user(c.current, 0));
        RunInfo::storeUserRecord(pf::Value(pf::Ref<pf::Object>(info.user())), RunInfo::kKeyOfCurrentUser);
        ASSERT_TRUE(pf::FileManager::createDirectory(folderOf(c.current), true));

        delegate->accountDidInvalid(nullptr);
        EXPECT_FALSE(info.user()) << c.current;
        std::vector<std::string> left;
        for (const auto& u : *info.users()) left.push_back(u->userId());
        EXPECT_EQ(left, c.left) << c.current;
        // The next start is read back from the stored current-user record.
        auto next = RunInfo::storedUserRecord(RunInfo::kKeyOfCurrentUser).as<JVUser>();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->userId(), c.nextStart) << c.current;
        EXPECT_EQ(pf::FileManager::exists(folderOf(c.current)), !c.foldersGo) << c.current;
    }
    // Without a signed-in account nothing happens.
    info.setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(std::vector<pf::Ref<JVUser>>{user("10002", 0)}));
    delegate->accountDidInvalid(nullptr);
    EXPECT_EQ(info.users()->size(), 1u);
    // The removed folders' trash is emptied on its own thread.
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return emptied.load() >= 1; }, 10));
}

TEST(AppDelegateLog, DebugLinesOnlyWhenAskedFor) {
    const struct {
        const char* setting;
        uint32_t level;
    } cases[] = {{"", 6}, {"7", 7}, {"3", 3}, {"debug", 6}, {"9", 6}};
    for (const auto& c : cases) {
        const auto level = pftest::setConfiguration("LogLevel", std::string(c.setting));
        EXPECT_EQ(AppDelegate::shippedLogLevel(), c.level) << c.setting;
    }
}

TEST(AppDelegateLog, APushIsLoggedByTypeAndKeysOnly) {
    // The summary names atype, or "-" when there is none, and the top-level key names. Values such
    // as the nickname and the nested alert text never appear in it.
    EXPECT_EQ(AppDelegate::pushSummary(pf::Dictionary{{"atype", 3}, {"apid", "u42"}, {"nickname", "小梅"}}),
              "type 3, keys atype apid nickname");
    EXPECT_EQ(AppDelegate::pushSummary(pf::Dictionary{{"aps", pf::Dictionary{{"alert", "你好"}}}}), "type -, keys aps");
}
