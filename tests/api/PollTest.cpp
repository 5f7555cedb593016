#include "api/ApiNotifications.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "support/api/ApiServerFixture.h"

using namespace apitest;

namespace {

class PollTest : public ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        hub = DataEngine::create();
    }
    void signIn(int32_t loginType) {
        auto user = pf::make<JVUser>();
        user->setUserId("u1");
        user->setLoginType(loginType);
        ApiServices::currentRunInfo().setUser(user);
    }
    pf::Ref<DataEngine> hub;
};

}  // namespace

TEST_F(PollTest, NothingIsSentWithoutAMember) {
    server.respond("/info/getUnReadInfoCount.json", json(R"({"resCode":0,"data":{"count":1}})"));
    server.respond("/message/unread_count.json", json(R"({"resCode":0,"data":{}})"));
    ApiServices::currentRunInfo().setUser(nullptr);
    for (int i = 0; i < 20; ++i) {
        clock.advance(30);
        pftest::drainRunLoop();
    }
    signIn(5);  // a guest is not polled either
    hub->refreshUnreadInfoCount();
    hub->refreshUnreadMessageCount();
    hub->requireBetPoints();
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(PollTest, MessageCountsEveryThirtySeconds) {
    server.respond("/message/unread_count.json",
                   json(R"({"resCode":0,"data":{"letterCount":3,"adviceCount":"2","followeeCount":40}})"));
    signIn(0);
    NotificationCounter counts(kNotificationOfUnreadMessageCount);
    clock.advance(29);
    pftest::drainRunLoop();
    EXPECT_EQ(server.requestCount(), 0u);
    clock.advance(1);
    ASSERT_TRUE(pump([&] { return counts.count == 1; }));
    auto sent = server.requestsTo("/message/unread_count.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("type"), "255");
    EXPECT_EQ(sent[0].param("dynamicType"), "2");
    RunInfo& info = ApiServices::currentRunInfo();
    EXPECT_EQ(info.unreadMessageCount(), 3);
    EXPECT_EQ(info.unreadNoticeCount(), 2);
    EXPECT_EQ(info.totalFollowCount(), 40);
    EXPECT_EQ(info.unreadFansCount(), 0);  // a missing count stores 0
    EXPECT_EQ(counts.userInfos[0]["letterCount"].intValue(), 3);
}

TEST_F(PollTest, InfoCountPostsOnlyFromOne) {
    std::atomic<int> answer{0};
    server.respond("/info/getUnReadInfoCount.json", [&](const pftest::RecordedRequest&) {
        return json(answer == 0 ? R"({"resCode":0,"data":{"count":0}})" : R"({"resCode":0,"data":{"count":3,"x":1}})");
    });
    signIn(0);
    NotificationCounter infos(kNotificationOfUnreadInfoCount);
    clock.advance(300);
    ASSERT_TRUE(pump([&] { return server.requestsTo("/info/getUnReadInfoCount.json").size() == 1; }));
    settle();
    EXPECT_EQ(infos.count, 0);
    answer = 3;
    hub->refreshUnreadInfoCount();
    ASSERT_TRUE(pump([&] { return infos.count == 1; }));
    EXPECT_EQ(infos.userInfos[0]["x"].intValue(), 1);
}

TEST_F(PollTest, PointsGrantIsAskedOnceAtATime) {
    server.respond("/guessing/givePoints.json",
                   json(R"({"resCode":0,"data":{"points":8589934600,"givePoints":50,"type":2}})"));
    signIn(0);
    hub->requireBetPoints();
    hub->requireBetPoints();
    ASSERT_TRUE(pump([&] { return presenter->alerts.size() == 1; }));
    EXPECT_EQ(server.requestsTo("/guessing/givePoints.json").size(), 1u);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->points(), 8589934600);
    EXPECT_EQ(presenter->alerts[0].message, "你的积分低于20分, 系统今日赠送你50积分, 赶快参与竞猜吧!");
    EXPECT_EQ(presenter->alerts[0].cancel, "确定");
}
