// The friends' feed against the portal as 云中漫步: the first stage with the infos of the people
// followed, the id walk (25 ids: no more; 26: one more page of exactly the 26th; an empty later
// page still moves on), no infos at all, and a failure.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "people/screens/messages/JVMeNewsFeedListViewController.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

using namespace tltest;

namespace {

class NewsFeedTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The first stage answers `ids` ids ("9001"...) with the seeded info 5001 attached.
    void idsReply(size_t ids) {
        pf::Array list;
        for (size_t i = 0; i < ids; ++i) list.push_back(pf::Value(std::to_string(9001 + i)));
        portal::Fault f;
        f.path = "/info/getInfoIds.json";
        f.resCode = 0;
        f.data =
            pf::Value(pf::Dictionary{{"infoIds", pf::Value(std::move(list))}, {"infoList", pf::Value(pf::Array())}});
        portal().get().addFault(f);
    }
    std::vector<std::string> askedIds() {
        std::vector<std::string> out;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == "/info/getInfoList.json") out.push_back(pf::Value(r.params)["infoId"].stringValue());
        return out;
    }
    AppTextMeasurer measurer;
};

TEST_F(NewsFeedTest, ShowsTheInfosOfThePeopleFollowed) {
    auto screen = show(pf::make<JVMeNewsFeedListViewController>());
    EXPECT_FALSE(screen->infoHandler()->dataSource().empty());
    EXPECT_FALSE(screen->infoTableView()->isHidden());
    EXPECT_EQ(screen->infoHandler()->currentPage(), 1);
    EXPECT_TRUE(ui().findByText("好友动态"));
    writeScreenshot("JVMeNewsFeedListViewController-loaded");
}

TEST_F(NewsFeedTest, TheIdWalk) {
    const struct {
        size_t ids;
        bool loadMore;
    } cases[] = {{25, false}, {26, true}};
    for (const auto& c : cases) {
        idsReply(c.ids);
        auto screen = show(pf::make<JVMeNewsFeedListViewController>());
        EXPECT_EQ(screen->infoHandler()->needLoadMoreCell(), c.loadMore) << c.ids;
        EXPECT_TRUE(ui().findByText("没有新资讯")) << c.ids;  // no infos came with the ids
        if (c.loadMore) {
            screen->tableHandlerLoadMoreTriggered(*screen->infoHandler(), 1);
            runUntilIdle();
            EXPECT_EQ(askedIds(), std::vector<std::string>{"9026"});
            // That page came back empty: the walk still moved on and is at its end.
            EXPECT_EQ(screen->idsOffset(), 50u);
            EXPECT_EQ(screen->infoHandler()->loadMoreState(), 3);
            EXPECT_FALSE(screen->infoHandler()->needLoadMoreCell());
            fastForwardBy(2);  // the HUD goes
        }
        leaveScreens();
    }
}

TEST_F(NewsFeedTest, AFailureShowsInThePlaceholder) {
    portal::Fault f;
    f.path = "/info/getInfoIds.json";
    f.resCode = 500;
    portal().get().addFault(f);
    auto screen = show(pf::make<JVMeNewsFeedListViewController>());
    EXPECT_TRUE(screen->infoTableView()->isHidden());
    EXPECT_TRUE(screen->loadingBgView()->superview());
    writeScreenshot("JVMeNewsFeedListViewController-failed");
}

}  // namespace
