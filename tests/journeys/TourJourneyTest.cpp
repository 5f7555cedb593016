// A tour of the screens the other journeys pass by, each reached as a person reaches it:
//   Tour.Tools     the guide, video and calendar tools of the home grid and what they open;
//   Tour.Me        the me tab signed in: its bubbles' lists, the settings behind it (bubble
//                  and push settings, feedback and its file log, more apps), an info's feedback
//                  and a discussion's report, a player's details and a game's subject page;
//   Tour.Accounts  the guest's ways in: a social network's authorization, registration by phone
//                  and by passport, the terms, the verify code, a password reset, the passport's
//                  forgotten-password page, and a nickname asked of an account whose name is taken.
#include <gtest/gtest.h>

#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/JVMePopoView.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/users/JVUserDetailViewController.h"
#include "tools/calendar/K6CalendarTableCell.h"

namespace {

// A bubble of the me tab, tapped where it floats now.
void tapBubble(journey::Journey& j, int32_t type) {
    auto me = j.top<JVMeViewController>();
    j.check("the me tab is on top", me && me->msgViewC());
    auto bubble = me->msgViewC()->bubble(type);
    j.check("the bubble shows", bubble != nullptr);
    j.tap(bubble);
}

// The current verify code the portal sent to a number, as the text message would bring it.
std::string codeSentTo(journey::Journey& j, const std::string& number) { return j.portal().lastVerifyCode(number); }

}  // namespace

TEST(Tour, Tools) {
    journey::Device device("tour-tools");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        // The guide tool: its columns, one column's list.
        j.tap(journey::toolIcon(j, 2));
        // The column tiles carry their names in their pictures: the first, "入门".
        j.see("K6ToolGuideColumnsViewController", {"新手攻略"});
        journey::tapColumnTile(j, 0);
        j.see("K6ToolGuideInfoListViewController");
        j.back();
        j.back();
        // The video tool: its columns, one column's videos.
        j.tap(journey::toolIcon(j, 3));
        j.see("K6ToolVideoColumnsViewController", {"视频集锦"});
        journey::tapColumnTile(j, 0);
        j.see("K6ToolVideoInfoListViewController");
        j.back();
        j.back();
        // The activity calendar, on the grid's second page: the month, then an activity's detail.
        journey::turnToolGrid(j);
        j.tap(journey::toolIcon(j, 10));
        j.see("K6ToolCalendarViewController", {},
              [&] { EXPECT_TRUE(j.portalCalled("/tool/getCalendarListInfo.json")); });
        auto row = j.find<K6CalendarTableCell>();
        j.check("the day lists an activity", row != nullptr);
        j.tap(row);
        j.see("K6ToolCalendarDetailViewController", {"活动详情"});
    });
}

TEST(Tour, Me) {
    journey::Device device("tour-me");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        journey::openMe(j);
        j.see("JVMeViewController", {"消息泡", "我的主页", "@我", "评论我"});
        tapBubble(j, JVMePopoView::AtMe);
        j.see("JVMeAtMeInfoListViewController");
        j.back();
        tapBubble(j, JVMePopoView::Comment);
        j.see("JVMePraiseAndCommentInfoListViewController");
        j.back();
        // The settings behind the me tab.
        j.tap("设置");
        j.see("JVSettingsViewController", {"消息泡提醒", "通知推送"});
        j.tap("消息泡提醒");
        j.see("JVPopoSettingViewController", {"可以收到哪些人的私信", "所有人", "我关注的人"});
        j.back();
        j.tap("通知推送");
        j.see("JVPushSettingViewController", {"新赞我", "新@我", "振动提醒"});
        j.back();
        j.tap("意见反馈");
        j.see("JVFeedbackViewController", {"说说你的意见或建议吧"});
        // A swipe to the left shows the file log.
        journey::swipeLeft(j);
        j.see("JVLogViewerViewController", {"文件日志"});
        j.back();
        j.back();
        j.see("JVSettingsViewController");
        for (int i = 0; i < 3 && !j.visible("精品推荐"); ++i) journey::scrollDown(j);
        j.tap("精品推荐");
        j.see("JVMoreAppsViewController", {"更多精彩应用"});
        j.back();
        j.back();
        j.back();
        // An info's feedback form: the detail's "more" button.
        j.see("K6HomeViewController");
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        journey::tapToolbar(j, "更多");
        j.tap("反馈");
        j.see("JVInfoFeedbackViewController");
        j.tap("取消");
        j.back();
        // A player found through the search: her details, a game's subject page, and her
        // discussion reported from the detail's "more" button.
        journey::openUserFoundBySearch(j, "小梅", "小梅同学");
        // Her details, and the first game she follows: its subject page.
        journey::openProfile(j, "小梅同学");
        j.see("JVUserDetailViewController", {"小梅同学"});
        auto details = j.top<JVUserDetailViewController>();
        j.tap(details->gameButton(0));
        j.see("JVSubjectViewController", {"幻晶奇谭"});
        j.back();
        j.back();
        auto discussion = journey::rowOfKind(j, 10, "1001");
        journey::tapRowItself(j, *discussion);
        j.see("JVInfoViewController");
        journey::tapToolbar(j, "更多");
        j.tap("举报");
        j.see("JVInfoReportViewController");
    });
}

TEST(Tour, Accounts) {
    journey::Device device("tour-accounts");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        journey::openMe(j);
        j.see("JVLoginViewController", {"注册新帐号"});
        // A social network's sign-in: its authorization page.
        auto sina = j.findText("新浪微博");
        j.check("the Sina Weibo button shows", sina != nullptr);
        journey::tapLoginPlatform(j, "新浪微博");
        j.see("JVAuthorizeViewController");
        j.back();
        // Registration: the passport's page, then by phone with the terms and a verify code.
        j.tap("注册新帐号");
        j.see("JVRegisterViewController", {"手机号注册", "注册星港通行证"});
        j.tap("注册星港通行证");
        j.see("JVPGVRegisterViewController");
        j.back();
        j.tap("手机号注册");
        j.see("JVPhoneNumInputViewController", {"请输入你的手机号码:", "《星港通行证服务条款》"});
        j.tap("《星港通行证服务条款》");
        j.see("JVRegisterPolicyViewController");
        j.back();
        j.tap("11位手机号码");
        j.type("13900139000");
        j.tap("下一步");
        j.see("JVVerifyCodeViewController", {"验证码已通过短信发送到你的手机"});
        j.tap("请输入验证码");
        j.type(codeSentTo(j, "13900139000"));
        j.tap("下一步");
        j.see("JVPhoneNumRegViewController", {"设置你的昵称和登录密码:"});
        j.back();
        j.back();
        j.back();
        j.back();
        // The phone login's forgotten password: a code, then the new password.
        j.see("JVLoginViewController");
        j.tap("手机号登录");
        j.see("JVPhoneNumLoginViewController");
        j.tap("忘记密码?");
        j.see("JVPhoneNumInputViewController");
        j.tap("11位手机号码");
        j.type("13800138000");
        j.tap("下一步");
        j.see("JVVerifyCodeViewController");
        j.tap("请输入验证码");
        j.type(codeSentTo(j, "13800138000"));
        j.tap("下一步");
        j.see("JVResetPasswordViewController", {"请设置新的登录密码:"});
        j.back();
        j.back();
        j.back();
        j.back();
        // The passport login: its forgotten-password page, and an account whose name is taken.
        j.see("JVLoginViewController");
        j.tap("星港通行证登录");
        j.see("JVPGVLoginViewController");
        j.tap("忘记密码?");
        j.see("JVWebViewController");
        j.tap("关闭");
        journey::signInWithPassport(j, "clash", "k5demo111");
        j.see("JVUpdateNicknameViewController", {"给自己起个昵称吧:"});
    });
}
