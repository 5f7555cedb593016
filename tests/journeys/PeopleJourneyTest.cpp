// People: 云中漫步 searches for 卡组研究员 on the search screen's user tab, opens the page and
// follows (the portal records it); the follow list shows the new follow and the friend feed the
// followed user's discussions. Then the own profile: a new nickname, signature and avatar, seen
// on the own page and in the portal's user record.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"
#include "people/screens/search/JVGlobalSearchViewController.h"
#include "people/screens/users/JVMeProfileEditViewController.h"
#include "people/screens/users/JVUserViewController.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/PhotoAlbum.h"

namespace {

constexpr const char* kOldSignature = "卡牌与咖啡，一样都不能少";
constexpr const char* kNewNickname = "云端漫步者";
constexpr const char* kNewSignature = "周末约战，快攻卡组走起";
constexpr const char* kNewestDiscussion = "卡组心得 第1篇：今天试了一套新的快攻卡组，节奏比想象中还快。";

bool follows10009(journey::Journey& j) {
    return !j.query("SELECT * FROM follows WHERE user_id='10001' AND follow_id='10009'").empty();
}

}  // namespace

TEST(Journey, People) {
    journey::Device device("people");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        // A photo the user took earlier, in the album the avatar picker shows.
        pf::PhotoAlbum::saveImage(*pf::Image::filled({200, 200}, 1, 60, 170, 110));
        journey::openSearch(j);
        j.see("JVGlobalSearchViewController", {"搜索资讯/人", "资讯", "用户"});
        // The user tab: a suggestion while typing, then the results of the whole name.
        j.tap("用户");
        j.tap("搜索资讯/人");
        j.type("卡组");
        j.see("JVGlobalSearchViewController", {"卡组研究员"});
        j.type("研究员");
        j.pressReturn();
        j.see("JVGlobalSearchViewController", {"卡组研究员"}, [&] {
            auto asked = j.portalRequests("/square/person_list.json");
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(pf::Value(asked.back().params)["queryStr"].stringValue(), "卡组研究员");
        });
        // The result row (the field above shows the same name).
        journey::tapRowShowing(j, "卡组研究员");
        j.see("JVUserViewController", {"卡组研究员", "加关注"});
        j.tap("加关注");
        j.see("JVUserViewController", {"互相关注"}, [&] { EXPECT_TRUE(follows10009(j)); });
        // The header opens the whole profile.
        journey::openProfile(j, "卡组研究员");
        j.see("JVUserDetailViewController", {"卡组研究员", "每天研究一套新卡组，欢迎交流"});
        j.back();
        j.back();
        j.see("JVGlobalSearchViewController", {"卡组研究员"});
        j.tap("取消");
        j.see("K6HomeViewController");

        // The own page's follow count: the new follow in the list.
        journey::openMe(j);
        j.see("JVMeViewController");
        j.tap("我的主页");
        j.see("JVMeViewController", {"云中漫步", "关注", "粉丝"});
        j.tap("关注");
        j.see("JVMeRelationListViewController", {"卡组研究员"});
        j.back();
        // The friend feed: the followed user's discussions.
        j.tap("消息泡");
        j.tap("好友动态");
        j.see("JVMeNewsFeedListViewController", {"好友动态"});
        // Further down, below the newer infos of the others: 卡组研究员's newest discussion.
        for (int fling = 0; fling < 10 && !j.visible(kNewestDiscussion); ++fling) journey::scrollDown(j);
        j.see("JVMeNewsFeedListViewController", {"卡组研究员", kNewestDiscussion});
        j.back();

        // The own profile: the header opens the editor.
        j.see("JVMeViewController");
        j.tap("我的主页");
        journey::openProfile(j, "云中漫步");
        j.see("JVMeProfileEditViewController", {"编辑资料", "云中漫步", kOldSignature, "保存"});
        auto editor = j.top<JVMeProfileEditViewController>();
        j.tap(editor->nameTextField());
        j.deleteBackward(4);
        j.type(kNewNickname);
        // The keyboard covers the signature until the name is done.
        j.pressReturn();
        j.tap(editor->statementTextView());
        j.deleteBackward(12);
        j.type(kNewSignature);
        j.see("JVMeProfileEditViewController", {kNewSignature});
        // A new avatar: the form pulled back down to it, the first photo of the album.
        journey::scrollUp(j);
        j.tap(editor->headImageButton());
        j.see("JVMeProfileEditViewController", {"从相册选择"});
        j.tap("从相册选择");
        j.see("JVMeProfileEditViewController", {"照片"});
        journey::pickFirstPhoto(j);
        j.see("JVMeProfileEditViewController", {kNewNickname, kNewSignature},
              [&] { EXPECT_TRUE(editor->updatedHeadImg()); });
        j.tap("保存");
        j.wait(2);
        j.see("JVMeViewController", {kNewNickname}, [&] {
            auto rows = j.query("SELECT * FROM users WHERE user_id='10001'");
            ASSERT_EQ(rows.size(), 1u);
            const pf::Value row(rows[0]);
            EXPECT_EQ(row["nickname"].stringValue(), kNewNickname);
            EXPECT_EQ(row["signature"].stringValue(), kNewSignature);
            EXPECT_NE(row["avatar"].stringValue().find("/u/"), std::string::npos);
            EXPECT_EQ(ApiServices::currentRunInfo().user()->nickname(), kNewNickname);
        });
    });
}
