// Settings as the guest, reached from the login screen: the upload quality changed, the cache
// cleaned, the about page; the push switches send the guest to sign in first.
#include <gtest/gtest.h>

#include "api/RunInfo.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"

TEST(Journey, Settings) {
    journey::Device device("settings");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        j.tapAt({302, 42});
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
        j.see("K6HomeViewController", {}, [&] { EXPECT_EQ(RunInfo::sharedInstance().user()->userId(), "10001"); });
    });
}
