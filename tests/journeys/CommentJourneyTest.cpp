// Signing in with a passport account from the home's me button, writing a comment on an info
// (it shows in the comment tab and is in the portal's store), praising and unpraising the info;
// after a restart the user is still signed in and the comment is still there; signed out, the
// guest still finds the comment.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"

namespace {

constexpr const char* kComment = "决胜局那波斩杀太漂亮了！";

size_t praisesOf10001(journey::Journey& j) {
    return j.query("SELECT * FROM praises WHERE info_id='5001' AND user_id='10001'").size();
}

}  // namespace

TEST(Journey, SignInCommentPraise) {
    journey::Device device("comment");
    device.start([](journey::Journey& j) {
        // The guest's me button: the login screen, then the passport login.
        journey::signInFromFirstStart(j);
        j.see("K6HomeViewController", {}, [&] {
            auto user = ApiServices::currentRunInfo().user();
            ASSERT_TRUE(user);
            EXPECT_EQ(user->userId(), "10001");
            EXPECT_FALSE(ApiServices::currentRunInfo().isGuestUser());
        });
        // The first banner's info; its comment button opens the comment writer.
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        journey::tapToolbar(j, "评论");
        j.see("JVWriteViewController", {"评论"});
        j.type(kComment);
        j.see("JVWriteViewController", {kComment});
        j.tap("发送");
        j.wait(3);
        // Up to the comment tab.
        journey::scrollDown(j);
        j.see("JVInfoViewController", {kComment}, [&] {
            auto rows = j.query("SELECT * FROM comments WHERE info_id='5001' AND user_id='10001'");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_NE(pf::Value(rows[0])["text"].stringValue().find(kComment), std::string::npos);
        });
        // Praise, then take it back: the toolbar's heart.
        const size_t before = praisesOf10001(j);
        journey::tapToolbar(j, "赞");
        j.see("JVInfoViewController", {}, [&] { EXPECT_EQ(praisesOf10001(j), before + 1); });
        journey::tapToolbar(j, "赞");
        j.see("JVInfoViewController", {}, [&] { EXPECT_EQ(praisesOf10001(j), before); });
    });
    // The next start: still the same user, and the comment is still on the info.
    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.see("K6HomeViewController", {}, [&] {
            auto user = ApiServices::currentRunInfo().user();
            ASSERT_TRUE(user);
            EXPECT_EQ(user->userId(), "10001");
        });
        journey::openBanner(j);
        journey::scrollDown(j);
        j.see("JVInfoViewController", {kComment});
        j.back();

        // Signing out: the me screen's settings, the account row, the accounts screen's exit.
        journey::openMe(j);
        j.see("JVMeViewController");
        j.tap("设置");
        journey::signOutFromSettings(j);
        j.see("K6HomeViewController", {}, [&] { EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser()); });
        // The guest still finds the comment on the info, and the portal still has it.
        journey::openBanner(j);
        journey::scrollDown(j);
        j.see("JVInfoViewController", {kComment}, [&] {
            EXPECT_EQ(j.query("SELECT * FROM comments WHERE info_id='5001' AND user_id='10001'").size(), 1u);
        });
    });
}
