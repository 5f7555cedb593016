// Faults on the way, as a user meets them: a refused login (the form stays, nothing is signed
// in), an expired session (the next praise signs in again silently and counts), a reply that is
// not JSON (the comment tab's failure row, whose retry loads the tab), the portal dropping the
// connection in the middle of a list's next page (the list keeps its rows; pulling again loads
// the page), the portal gone while a post is sent (kept as a draft, sent from the drafts box when
// the portal is back); and an account refused while a form is open (the forced login comes over
// the form, which keeps its text), or while one slides away or in (the login waits for it to be
// gone or in place). The application never hangs, keeps what it showed and loses nothing the
// user wrote.
#include <gtest/gtest.h>

#include <string_view>

#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/delegate/AppDelegate.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"
#include "pf/foundation/Crypto.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TextView.h"

TEST(Journey, Faults) {
    journey::Device device("faults");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        journey::openMe(j);
        j.see("JVLoginViewController");
        j.tap("星港通行证登录");
        j.see("JVPGVLoginViewController");
        // A wrong password: refused, the form stays, still the guest.
        journey::signInWithPassport(j, "yunzhong", "k5wrong1");
        j.see("JVPGVLoginViewController", {}, [&] {
            EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser());
            auto logins = j.portalRequests("/login/login.json");
            ASSERT_FALSE(logins.empty());
            EXPECT_EQ(logins.back().resCode, 104);
        });
        j.tap("k5wrong1");
        j.deleteBackward(8);
        j.type("k5demo123");
        j.tap("登录");
        j.see("K6HomeViewController", {}, [&] { EXPECT_FALSE(ApiServices::currentRunInfo().isGuestUser()); });

        // The session runs out at the portal; the praise signs in again on its own and counts.
        j.portal().expireSessions("10001");
        j.clearPortalLog();
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        journey::tapToolbar(j, "赞");
        j.see("JVInfoViewController", {}, [&] {
            // Refused once as expired, then answered: the session came back without a word.
            auto details = j.portalRequests("/info/getInfoDetail.json");
            ASSERT_GE(details.size(), 2u);
            EXPECT_EQ(details.front().resCode, 11);
            EXPECT_EQ(details.back().resCode, 0);
            EXPECT_EQ(j.query("SELECT * FROM praises WHERE info_id='5001' AND user_id='10001'").size(), 1u);
        });
        j.back();

        // The comment tab's reply is not JSON: its failure row; the retry loads it.
        portal::Fault garbled;
        garbled.path = "/info/getInfoCfp.json";
        garbled.malformed = true;
        garbled.count = 2;  // the tab's request and the list's next try at its end
        j.portal().addFault(garbled);
        journey::openBanner(j);
        journey::scrollDown(j);
        j.see("JVInfoViewController", {"加载失败", "点击重试"}, [&] { EXPECT_EQ(j.portal().pendingFaultCount(), 0u); });
        j.tap("点击重试");
        j.see("JVInfoViewController", {}, [&] { EXPECT_FALSE(j.visible("加载失败")); });
        j.back();

        // The news list's next page is cut off mid-reply: the rows stay; the next try loads it.
        j.tap(journey::toolIcon(j, 1));
        j.see("JVToolInfoViewController", {"综合"});
        portal::Fault cut;
        cut.path = "/tool/getInfoListByToolSection.json";
        cut.cutConnection = true;
        j.portal().addFault(cut);
        for (int fling = 0; fling < 12 && j.portal().pendingFaultCount() > 0; ++fling) journey::flingUp(j);
        j.see("JVToolInfoViewController", {}, [&] { EXPECT_EQ(j.portal().pendingFaultCount(), 0u); });
        journey::flingUp(j);
        j.see("JVToolInfoViewController", {}, [&] {
            auto pages = j.portalRequests("/tool/getInfoListByToolSection.json");
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(pf::Value(pages.back().params)["currentPage"].stringValue(), "2");
            EXPECT_EQ(pages.back().resCode, 0);
        });

        // The portal goes away while a post is sent: the post is kept in the drafts box, and once
        // the portal is back it goes out from there; nothing the user wrote is lost.
        constexpr const char* kKept = "#卡组分享# 断网也不会丢";
        auto keptPosts = [&] {
            return j
                .query("SELECT info_id FROM infos WHERE user_id='10001' AND body LIKE ?", {pf::Value("%断网也不会丢%")})
                .size();
        };
        j.back();
        j.see("K6HomeViewController");
        journey::openOwnHomePage(j);
        journey::tapLink(j, "#卡组分享#");
        j.see("JVSquareHotTopic_InfoListViewController");
        journey::joinTopic(j);
        j.see("JVWriteViewController", {"#卡组分享#"});
        j.type("断网也不会丢");
        portal::Fault down;
        down.cutConnection = true;
        down.count = 1000;
        j.portal().addFault(down);
        j.tap("发送");
        j.see("JVSquareHotTopic_InfoListViewController", {"网络不给力，讨论已保存到草稿箱"},
              [&] { EXPECT_EQ(keptPosts(), 0u); });
        j.portal().clearFaults();
        j.back();
        j.tap("草稿");
        j.see("JVMeViewController", {kKept, "发讨论"});
        j.tap(kKept);
        j.see("JVWriteViewController", {kKept});
        j.tap("发送");
        j.see("JVMeViewController", {"讨论发布成功"}, [&] { EXPECT_EQ(keptPosts(), 1u); });
        j.tap("草稿");
        j.see("JVMeViewController", {"你没有草稿"});
    });
}

// The password is changed elsewhere while the report form is open: its "提交" signs in again with
// the stored password and is refused. The forced login comes over the form with the reason; once
// the user signs in with the new password the form is back with what was typed, and it goes.
TEST(Journey, RefusedUnderAForm) {
    journey::Device device("refused-under-a-form");
    device.start([](journey::Journey& j) {
        constexpr const char* kReason = "上线日期写错了";
        auto reports = [&] {
            return j.query("SELECT id FROM info_reports WHERE user_id='10001' AND message=?", {pf::Value(kReason)})
                .size();
        };
        journey::signInFromFirstStart(j);
        // A player's discussion, found through the search, reported from the detail's "more".
        journey::openUserFoundBySearch(j, "小梅", "小梅同学");
        journey::tapRowItself(j, *journey::rowOfKind(j, 10, "1001"));
        j.see("JVInfoViewController");
        journey::tapToolbar(j, "更多");
        j.tap("举报");
        j.see("JVInfoReportViewController", {"请选择举报原因"});
        j.tap("虚假谣言");
        j.tap(j.find<pf::TextView>());
        j.type(kReason);
        j.query("UPDATE passports SET password_md5=? WHERE username='yunzhong'",
                {pf::Value(pf::Crypto::md5Hex(std::string_view("k5changed9")))});
        j.portal().expireSessions("10001");
        j.tap("提交");
        j.see("JVLoginViewController", {"用户名或密码错误"}, [&] {
            EXPECT_FALSE(ApiServices::currentRunInfo().user());
            EXPECT_EQ(reports(), 0u);
        });
        j.tap("确定");
        j.tap("星港通行证登录");
        j.see("JVPGVLoginViewController");
        journey::signInWithPassport(j, "yunzhong", "k5changed9");
        j.see("JVInfoReportViewController", {kReason});
        j.tap("提交");
        j.see("K6HomeViewController", {}, [&] { EXPECT_EQ(reports(), 1u); });
    });
}

namespace {

// The password changes elsewhere and the session runs out; the unread poll, fired at this very
// moment, signs in again with the stored password and is refused, in real time while the clock
// stands (a screen in the middle of its transition stays there).
void refuseTheAccountNow(journey::Journey& j, const char* newPassword) {
    j.query("UPDATE passports SET password_md5=? WHERE username='yunzhong'",
            {pf::Value(pf::Crypto::md5Hex(std::string_view(newPassword)))});
    j.portal().expireSessions("10001");
    ApiServices::currentDataEngine().refreshUnreadMessageCount();
    j.waitUntil("the account is refused", [] { return !ApiServices::currentRunInfo().user(); });
}

// The screen the root navigation presents, and what that one presents in turn, by class.
std::vector<std::string> presentedChain(journey::Journey& j) {
    std::vector<std::string> chain;
    pf::Ref<pf::ViewController> at = j.delegate().rootNavigationController();
    while (at && (at = at->presentedViewController())) {
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(at);
        chain.push_back(journey::Journey::screenName(nav ? nav->topViewController() : at));
    }
    return chain;
}

}  // namespace

// The account is refused while the feedback form slides away after "取消": the forced login waits
// for it to be gone and comes over the home, and once the user has signed in again the home is
// there to use, the form not back over it. Refused again while the form slides in, the login waits
// for it to arrive and comes over it; signed in, the form is back and closes.
TEST(Journey, RefusedAsAFormComesAndGoes) {
    journey::Device device("refused-as-a-form-comes-and-goes");
    device.start([](journey::Journey& j) {
        constexpr const char* kReason = "标题里的日期不对";
        journey::signInFromFirstStart(j);
        journey::openBanner(j);
        j.see("JVInfoViewController");
        journey::tapToolbar(j, "更多");
        j.tap("反馈");
        j.see("JVInfoFeedbackViewController", {"正文有错别字"});
        j.tap(j.find<pf::TextView>());
        j.type(kReason);

        journey::tapWithoutSettling(j, "取消", 0.2);
        j.glance("JVInfoFeedbackViewController", {}, [&] {
            auto form = j.delegate().rootNavigationController()->presentedViewController();
            ASSERT_TRUE(form && form->isBeingDismissed()) << "the form is on its way out";
        });
        refuseTheAccountNow(j, "k5changed9");
        j.see("JVLoginViewController", {"用户名或密码错误"}, [&] {
            EXPECT_EQ(presentedChain(j), std::vector<std::string>{"JVLoginViewController"});
            EXPECT_FALSE(j.visible(kReason));
        });
        j.tap("确定");
        j.tap("星港通行证登录");
        j.see("JVPGVLoginViewController");
        journey::signInWithPassport(j, "yunzhong", "k5changed9");
        j.see("K6HomeViewController", {}, [&] {
            EXPECT_EQ(presentedChain(j), std::vector<std::string>{});
            EXPECT_FALSE(j.visible(kReason)) << "the form stays gone";
        });
        journey::openBanner(j);
        j.see("JVInfoViewController");

        // Refused as the form arrives.
        journey::tapToolbar(j, "更多");
        journey::tapWithoutSettling(j, "反馈", 0.1);
        for (int step = 0; step < 20 && presentedChain(j).empty(); ++step) j.wait(0.05);
        j.wait(0.15);  // half-way up
        j.glance("JVInfoFeedbackViewController", {}, [&] {
            auto form = j.delegate().rootNavigationController()->presentedViewController();
            ASSERT_TRUE(form && form->isBeingPresented()) << "the form is on its way in";
        });
        refuseTheAccountNow(j, "k5demo123");
        j.wait(0.5);  // the rest of the form's slide, then the login's flip
        j.see("JVLoginViewController", {"用户名或密码错误"}, [&] {
            EXPECT_EQ(presentedChain(j),
                      (std::vector<std::string>{"JVInfoFeedbackViewController", "JVLoginViewController"}));
        });
        j.tap("确定");
        j.tap("星港通行证登录");
        j.see("JVPGVLoginViewController");
        journey::signInWithPassport(j, "yunzhong", "k5demo123");
        j.see("JVInfoFeedbackViewController", {"正文有错别字"});
        j.tap("取消");
        j.see("K6HomeViewController", {}, [&] { EXPECT_EQ(presentedChain(j), std::vector<std::string>{}); });
    });
}
