// First start on an empty home folder: the loading screen while the device signs in as the guest
// without a word, the guides swiped through and tapped away, the home screen with the portal's
// banners, tools and news; the next start shows the cover, which a swipe sends away.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/screens/K6HomeViewController.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"

TEST(Journey, FirstStart) {
    journey::Device device("first-start");
    device.start([](journey::Journey& j) {
        j.glance("JVLoadingViewController");
        j.see("JVGuidesViewController", {}, [&] {
            EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser());
            EXPECT_TRUE(j.portalCalled("/login/login.json"));
        });
        for (int page = 1; page < 4; ++page) journey::turnGuidesPage(j);
        j.see("JVGuidesViewController");
        journey::tapGuides(j);
        j.see("K6HomeViewController", {"玩家百宝箱", "天梯上分心得"}, [&] {
            auto home = j.top<K6HomeViewController>();
            ASSERT_TRUE(home);
            EXPECT_FALSE(home->guideswindow());
            ASSERT_EQ(home->bannerItems().size(), 4u);
            EXPECT_EQ(home->bannerItems()[0]->bannerText(), "新版本「星海远征」今日上线");
            EXPECT_EQ(home->tools().size(), 13u);
            EXPECT_EQ(home->news().size(), 2u);
            EXPECT_TRUE(j.portalCalled("/info/getHeadRecommend.json"));
            EXPECT_TRUE(j.portalCalled("/gameAssistant/index.json"));
        });
    });
    // The second start: the guest again, silently, and the cover of the day.
    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.see("K6HomeViewController", {"玩家百宝箱"}, [&] {
            EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser());
            EXPECT_FALSE(j.top<K6HomeViewController>()->coverWindow());
        });
    });
}
