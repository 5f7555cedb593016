// Settings as the guest, reached from the login screen: the upload quality changed, the cache
// cleaned, the about page; the push switches send the guest to sign in first. Signed in, a push
// switch is turned off while the portal is down; the next start brings it to the portal, the push
// screen shows it as the portal keeps it, and the user signs out.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "app/screens/JVSettingTableCell.h"
#include "model/JVUser.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Switch.h"

namespace {

// The switch of the settings row titled `title`.
pf::Ref<pf::Switch> switchOf(journey::Journey& j, const std::string& title) {
    for (const auto& cell : j.findAll<JVSettingTableCell>())
        if (cell->titleLabel() && cell->titleLabel()->text() == title && cell->swtch()) return cell->swtch();
    j.check("the row \"" + title + "\" has a switch on screen", false);
    return nullptr;
}

// The push settings the portal keeps for the user, "" when it keeps none.
pf::Value storedPushSettings(journey::Journey& j, const std::string& userId) {
    auto rows = j.query("SELECT config FROM app_settings WHERE user_id=?", {pf::Value(userId)});
    if (rows.empty()) return {};
    return pf::Json::parse(pf::Value(rows[0])["config"].stringValue()).value_or(pf::Value());
}

}  // namespace

TEST(Journey, Settings) {
    journey::Device device("settings");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        journey::openMe(j);
        j.see("JVLoginViewController");
        j.tap("设置");
        j.see("JVSettingsViewController", {"请登录", "上传图片质量", "普通", "通知推送", "清理缓存"});
        // The upload quality: the high one picked, shown back on the settings row.
        j.tap("上传图片质量");
        j.see("JVPicSettingViewController", {"高清（建议WiFi或3G使用）"});
        j.tap("高清（建议WiFi或3G使用）");
        j.back();
        j.see("JVSettingsViewController", {"高质量"});
        // The cache cleaned: the row's spinner, then the row as it was.
        j.tap("清理缓存");
        j.wait(5);
        j.see("JVSettingsViewController", {"清理缓存"});
        j.tap("关于");
        j.see("JVAboutViewController", {"版本更新", "© 星港互动 版权所有"});
        j.back();
        // The push switches are a signed-in user's: the guest is sent to sign in first.
        j.tap("通知推送");
        j.see("JVLoginViewController");
        j.tap("星港通行证登录");
        journey::signInWithPassport(j, "yunzhong", "k5demo123");
        j.see("K6HomeViewController", {}, [&] { EXPECT_EQ(ApiServices::currentRunInfo().user()->userId(), "10001"); });

        // The push switches, now open: the portal goes away before "新评论" is turned off.
        journey::openMe(j);
        j.see("JVMeViewController");
        j.tap("设置");
        j.tap("通知推送");
        j.see("JVPushSettingViewController", {"新赞我", "新评论", "振动提醒"},
              [&] { EXPECT_TRUE(switchOf(j, "新评论")->isOn()); });
        j.portal().stop();
        j.tap(switchOf(j, "新评论"));
        j.back();
        j.wait(5);
        j.see("JVSettingsViewController", {}, [&] {
            EXPECT_TRUE(j.portalRequests("/set/app_set.json").empty());
            const pf::Value stored = storedPushSettings(j, "10001");
            EXPECT_TRUE(stored.isNull() || stored["newComment"].boolValue());
        });
    });
    // The next start finds the portal back: the change made offline reaches it.
    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.see("K6HomeViewController", {}, [&] {
            auto sets = j.portalRequests("/set/app_set.json");
            // The first try may find the last start's session gone: it signs in again silently and
            // sends once more.
            ASSERT_FALSE(sets.empty());
            EXPECT_EQ(sets.back().resCode, 0);
            EXPECT_EQ(sets.back().userId, "10001");
            const pf::Value stored = storedPushSettings(j, "10001");
            EXPECT_FALSE(stored["newComment"].boolValue());
            EXPECT_TRUE(stored["praise"].boolValue());
        });
        journey::openMe(j);
        j.tap("设置");
        j.tap("通知推送");
        j.see("JVPushSettingViewController", {"新评论"}, [&] {
            EXPECT_FALSE(switchOf(j, "新评论")->isOn());
            EXPECT_TRUE(switchOf(j, "新赞我")->isOn());
        });
        j.back();

        // Logging out: the account row, the accounts screen's exit, confirmed; the guest browses on.
        journey::signOutFromSettings(j);
        j.see("K6HomeViewController", {}, [&] { EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser()); });
        journey::openMe(j);
        j.see("JVLoginViewController", {"星港通行证登录"});
    });
}
