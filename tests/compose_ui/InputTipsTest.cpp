/*
 * Exercises RequestTipDataManager against the in-process portal: it fetches and stores pinyin
 * tables for friends, topics, sources and subjects, sorted user and source lists, and recent
 * contacts. SetUp signs in the demo user, removes the stored keys listed so no earlier run's
 * tables carry over, and starts a fresh manager instead of the shared one. The helpers read tables
 * back as Hanzi names or user ids, post the follow notification the manager reacts to, and count
 * portal requests by API path. Tests then assert on both stored state and network traffic.
 */
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "compose/input/RequestTipDataManager.h"
#include "model/HanziAndPinYinModel.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

namespace {

class InputTipsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        // Clears each listed stored key so the tables start empty and only this test's fetches and
        // edits fill them.
        for (const char* key :
             {RequestTipDataManager::kKeyOfAllFriendsPY, RequestTipDataManager::kKeyOfAllInfoSourcesPY,
              RequestTipDataManager::kKeyOfAllInfoTopicPY, RequestTipDataManager::kKeyOfAllInfoSubjectPY,
              RequestTipDataManager::kKeyOfSubjectNameToUrl, RequestTipDataManager::kKeyOfAllFriendsSortDic,
              RequestTipDataManager::kKeyOfAllInfoSourceSortDic, RequestTipDataManager::kKeyOfLatestContactUser})
            ZVUserDefaults::sharedInstance().removeValueForKey(key);
        // A new manager per test, started before any test body asks it to fetch.
        tips = pf::make<RequestTipDataManager>();
        tips->start();
    }
    void TearDown() override {
        tips = nullptr;
        ScreenTest::TearDown();
    }
    // Hanzi of each entry in the pinyin table of `kind`; the tests use 0 for topics, 1 for
    // friends, 2 for sources and 3 for subjects. A missing table reads as empty.
    std::vector<std::string> names(int kind) {
        std::vector<std::string> out;
        for (const auto& v : tips->getPinYinTable(kind).value_or(pf::Array()))
            if (auto m = v.as<HanziAndPinYinModel>()) out.push_back(m->originHanzi());
        return out;
    }
    std::vector<std::string> section(const std::string& letter) {
        std::vector<std::string> out;
        // Wrapped in pf::Value so the section can be looked up by letter; a missing list reads as
        // an empty dictionary.
        pf::Value table(tips->getSortListOfUser().value_or(pf::Dictionary()));
        if (auto rows = table[letter].asArray())
            for (const auto& v : *rows)
                if (auto u = v.as<JVUser>()) out.push_back(u->userId());
        return out;
    }
    // Posts the follow-change notification with a bare user carrying only id and nickname; status
    // 1 follows, 0 unfollows.
    void follow(const std::string& id, const std::string& nickname, int status) {
        auto user = pf::make<JVUser>();
        user->setUserId(id);
        user->setNickname(nickname);
        pf::NotificationCenter::defaultCenter().post(
            kNotificationFollowChange, {}, pf::Dictionary{{kKeyOfFollowUser, pf::Value(user)}, {"status", status}});
    }
    // Counts logged portal requests to `path`, so tests can tell whether a call reached the
    // network.
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        for (const auto& r : portal()->requestLog())
            if (r.apiPath == path) ++n;
        return n;
    }

    pf::Ref<RequestTipDataManager> tips;
};

TEST_F(InputTipsTest, FetchesTheTablesOnceWhileRunningAndAgainAfterwards) {
    int friendsPosts = 0;
    pf::Value posted;
    pf::Lifetime life;
    life.observe(kNotificationOfFriendsPYResult, {}, [&](const pf::Notification& n) {
        ++friendsPosts;
        posted = n.object();
    });
    tips->startInputTip();
    // A second call while the first fetch is running sends no new request; the count below stays
    // at 1.
    tips->startInputTip();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getUserInputTipList.json"), 1u);
    EXPECT_EQ(requestsTo("/info/getTopicInputTipList.json"), 1u);
    // One friends result is posted with an array, however many times the fetch was asked for.
    EXPECT_EQ(friendsPosts, 1);
    ASSERT_TRUE(posted.asArray());
    EXPECT_FALSE(names(1).empty());
    EXPECT_FALSE(names(0).empty());  // topics
    EXPECT_FALSE(names(2).empty());  // sources
    // Once the first fetch has finished, a new call fetches again, taking the user request count
    // to 2.
    tips->startInputTip();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getUserInputTipList.json"), 2u);

    // The subject, user and source fetches fill the subject table, the subject URL map and both
    // sorted lists.
    tips->startRequestForSuject();
    tips->startRequestForUser();
    tips->startRequestForSource();
    runUntilIdle();
    EXPECT_FALSE(names(3).empty());
    EXPECT_TRUE(tips->getSubjectNameToUrlDic().has_value());
    EXPECT_TRUE(tips->getSortListOfUser().has_value());
    EXPECT_TRUE(tips->getSortListOfSource().has_value());
}

TEST_F(InputTipsTest, AFailedFetchWithNothingStoredPostsNoTable) {
    portal::Fault fault;
    // Makes the user tip request fail with result code 13.
    fault.path = "/info/getUserInputTipList.json";
    fault.resCode = 13;
    portal()->addFault(fault);
    // Starts non-null so a null object afterwards shows the result notification was posted,
    // carrying no table.
    pf::Value posted = pf::Value("unset");
    pf::Lifetime life;
    life.observe(kNotificationOfFriendsPYResult, {}, [&](const pf::Notification& n) { posted = n.object(); });
    tips->startInputTip();
    runUntilIdle();
    EXPECT_TRUE(posted.isNull());
    // The failed fetch is no longer counted as running, so a later call can fetch again.
    EXPECT_FALSE(tips->isRunning(0));
}

TEST_F(InputTipsTest, FollowsEditTheStoredTables) {
    tips->startRequestForUser();
    // Fills the friends table and sorted user list first, so the follows below edit stored data.
    tips->startInputTip();
    runUntilIdle();
    const size_t before = names(1).size();
    // A follow with a new name adds it to the friends table and puts the user last in section K.
    follow("777", "Kevin", 1);
    EXPECT_EQ(names(1).size(), before + 1);
    EXPECT_EQ(section("K").back(), "777");  // at the end of its section until the next fetch
    follow("778", "Kevin", 1);              // the name is there already; the user is not
    EXPECT_EQ(names(1).size(), before + 1);
    EXPECT_EQ(section("K").size(), 2u);
    // A name that starts with a digit is filed under the "#" section.
    follow("779", "9号选手", 1);
    EXPECT_EQ(section("#"), std::vector<std::string>{"779"});
    // Unfollowing the only member of "#" removes the section key itself.
    follow("779", "9号选手", 0);
    EXPECT_FALSE(pf::Value(tips->getSortListOfUser().value_or(pf::Dictionary())).has("#"));
    follow("780", "", 1);  // no name: nothing changes
    EXPECT_EQ(section("K").size(), 2u);
}

TEST_F(InputTipsTest, UnsubscribingRemovesTheSourceAndItsSubject) {
    tips->startInputTip();
    tips->startRequestForSuject();
    runUntilIdle();
    auto source = pf::make<Source>();
    source->setSourceId("s99");
    source->setSourceName("测试源");
    source->setSubjectName("幻晶奇谭");
    // Posts the source subscription notification; status 1 subscribes, 0 unsubscribes.
    auto post = [&](int status) {
        pf::NotificationCenter::defaultCenter().post(
            kNotificationSourceSubsStateChange, {},
            pf::Dictionary{{kKeyOfSource, pf::Value(source)}, {"status", status}});
    };
    // A new subscription appends the source's name to the sources table.
    post(1);
    EXPECT_EQ(names(2).back(), "测试源");
    // Unsubscribing also removes the source's subject name from the subjects table.
    post(0);
    auto subjects = names(3);
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), "幻晶奇谭"), 0);
}

TEST_F(InputTipsTest, RecentContactsKeepTwentyMostRecentFirst) {
    // No recent contacts before any are added.
    EXPECT_TRUE(tips->getLatestContactFriend().empty());
    auto user = [](int i) {
        auto u = pf::make<JVUser>();
        u->setUserId("u" + std::to_string(i));
        return u;
    };
    // After u1, u2, u3 the list is u3, u2, u1; adding u1 again moves it to the front.
    for (int i = 1; i <= 3; ++i) tips->addContactFriend(user(i));
    tips->addContactFriend(user(1));  // third moves to the front
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& u : tips->getLatestContactFriend()) out.push_back(u->userId());
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"u1", "u3", "u2"}));
    // 18 more additions make 21 distinct users; the list keeps 20, so u2, last in line, is dropped
    // and u3 ends it.
    for (int i = 4; i <= 21; ++i) tips->addContactFriend(user(i));
    auto all = ids();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "u21");
    EXPECT_EQ(all.back(), "u3");  // u2, the oldest, was pushed out
}

TEST_F(InputTipsTest, AnAccountChangeStopsTheRunningFetches) {
    tips->startInputTip();
    EXPECT_TRUE(tips->isRunning(0));
    // Running fetches stop as soon as the account-change notification is posted, before the loop
    // runs.
    pf::NotificationCenter::defaultCenter().post("NotificationOfAccountDidChange");
    EXPECT_FALSE(tips->isRunning(0));
    EXPECT_FALSE(tips->isRunning(2));
    runUntilIdle();
    // After the stop, no friends table is stored even once pending work has run.
    EXPECT_FALSE(tips->getPinYinTable(1).has_value());
}

}  // namespace
