// The rating prompt's state machine on the manual clock, with its file: five counted launches and
// an article before the first prompt, "下次再说" asking again after five more launches and five
// days, the final answers, a newer application version starting over; and the store page.
#include "AppTestSupport.h"

#include "api/ApiConfiguration.h"
#include "app/AppShow.h"
#include "app/AppStoreScoreInvitor.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "support/base/WithoutFiles.h"

namespace {

// Tests the rating prompt's state machine by driving AppStoreScoreInvitor with Launch,
// EnterArticle and ShowTips events, pressing buttons on the alerts it presents and reading back
// the property-list file it writes. Each newRun builds a fresh invitor that loads that file again,
// so launch counts, status and timestamps carry over between runs while the seen-article condition
// does not. Time moves only through the fixture's clock, which is advanced by whole days expressed
// in seconds. The ratings file path is held by pftest::WithoutFiles for the fixture's lifetime.
class RatingTest : public apptest::ServiceTest {
protected:
    // A new run: an invitor of its own, which reads the file again and has seen no article.
    AppStoreScoreInvitor& newRun() { return *runs.emplace_back(pf::make<AppStoreScoreInvitor>()); }
    // Sends n Launch events one after another; the invitor may ignore some, since its count stops
    // at five.
    static void launches(AppStoreScoreInvitor& invitor, int n) {
        for (int i = 0; i < n; ++i) invitor.triggerEvent(AppStoreScoreInvitor::Launch);
    }
    size_t prompts() const { return presenter->alerts.size(); }
    // Returns an empty pf::Value when the file cannot be read, so a missing file gives no pointer
    // to dereference.
    static pf::Value file() {
        auto v = pf::PropertyList::readFile(AppStoreScoreInvitor::localFilePath());
        return v ? *v : pf::Value();
    }
    // Keeps every invitor alive for the whole test, because newRun hands out only a reference.
    std::vector<pf::Ref<AppStoreScoreInvitor>> runs;
    const pftest::WithoutFiles ratingFile_{AppStoreScoreInvitor::localFilePath()};
};

TEST_F(RatingTest, FirstPromptNeedsFiveLaunchesAndAnArticle) {
    auto& invitor = newRun();
    launches(invitor, 4);
    invitor.triggerEvent(AppStoreScoreInvitor::EnterArticle);
    invitor.triggerEvent(AppStoreScoreInvitor::ShowTips);
    EXPECT_EQ(prompts(), 0u) << "four launches";
    // Seven launches in all, counting the four above, yet the stored count stays five; no prompt
    // appears until a later run sees an article.
    launches(invitor, 3);
    EXPECT_EQ(invitor.launchCount(), 5) << "counting stops at five";
    EXPECT_EQ(file()["launchCount"].intValue(), 5);

    auto& next = newRun();
    next.triggerEvent(AppStoreScoreInvitor::ShowTips);
    EXPECT_EQ(prompts(), 0u) << "no article in this run";
    next.triggerEvent(AppStoreScoreInvitor::EnterArticle);
    next.triggerEvent(AppStoreScoreInvitor::ShowTips);
    ASSERT_EQ(prompts(), 1u);
    const auto& alert = presenter->alerts[0];
    EXPECT_EQ(alert.title, "喜欢就去评价一下吧");
    EXPECT_EQ(alert.message, "因你的鼓励，我们会加倍努力！");
    EXPECT_EQ(alert.cancel, "残忍拒绝");
    // Button indices follow this order: 0 is the cancel button, 1 and 2 are the others, which is
    // how the tests below click them.
    EXPECT_EQ(alert.others, (std::vector<std::string>{"立即评分", "下次再说"}));
}

TEST_F(RatingTest, LaterAsksAgainAfterFiveLaunchesAndFiveDays) {
    auto& invitor = newRun();
    launches(invitor, 5);
    invitor.triggerEvent(AppStoreScoreInvitor::EnterArticle);
    invitor.triggerEvent(AppStoreScoreInvitor::ShowTips);
    ASSERT_EQ(prompts(), 1u);
    presenter->alerts[0].clicked(2);  // 下次再说
    // Taken in whole seconds on the manual clock, because the file stores an integer timestamp.
    const int64_t postponed = int64_t(pf::Clock::current().now().timeIntervalSince1970());
    EXPECT_EQ(invitor.status(), AppStoreScoreInvitor::Postponed);
    EXPECT_EQ(invitor.launchCount(), 0);
    EXPECT_EQ(file()["lastShowTipsTimestamp"].longLongValue(), postponed);
    EXPECT_EQ(file()["status"].intValue(), 1);

    const struct {
        int launches;
        double days;
        bool asks;
    } steps[] = {{5, 4.9, false}, {0, 0.2, true}};
    for (const auto& step : steps) {
        auto& run = newRun();
        launches(run, step.launches);
        clock.advance(step.days * 86400);
        run.triggerEvent(AppStoreScoreInvitor::EnterArticle);
        size_t before = prompts();
        run.triggerEvent(AppStoreScoreInvitor::ShowTips);
        EXPECT_EQ(prompts() > before, step.asks) << step.days;
    }
}

TEST_F(RatingTest, FinalAnswersEndItUntilANewerVersion) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // Removed on each pass, so the second answer does not start from the first answer's final
        // status.
        pf::FileManager::remove(AppStoreScoreInvitor::localFilePath());
        auto& invitor = newRun();
        launches(invitor, 5);
        invitor.triggerEvent(AppStoreScoreInvitor::EnterArticle);
        invitor.triggerEvent(AppStoreScoreInvitor::ShowTips);
        ASSERT_FALSE(presenter->alerts.empty());
        presenter->alerts.back().clicked(answer);
        EXPECT_EQ(invitor.status(), answer == 0 ? AppStoreScoreInvitor::Refused : AppStoreScoreInvitor::Rated);
        if (answer == 1) {
            EXPECT_EQ(presenter->opened.back(), ApiConfiguration::appStoreURL());
        }
        size_t before = prompts();
        // Thirty days and five more launches would meet every condition, yet a final answer keeps
        // the prompt from showing again.
        clock.advance(30 * 86400);
        auto& later = newRun();
        launches(later, 5);
        later.triggerEvent(AppStoreScoreInvitor::EnterArticle);
        later.triggerEvent(AppStoreScoreInvitor::ShowTips);
        EXPECT_EQ(prompts(), before);
        EXPECT_EQ(later.launchCount(), 5) << "launches are not counted either";
    }
}

TEST_F(RatingTest, ANewerVersionStartsOverButKeepsThePostponement) {
    // A file written by another version: on loading, the status and count are reset to their
    // starting values while the timestamp is kept.
    pf::Dictionary stored{
        {"lastVersion", "1.0"}, {"launchCount", 5}, {"status", 2}, {"lastShowTipsTimestamp", 1700000000}};
    ASSERT_TRUE(pf::PropertyList::writeFile(pf::Value(stored), AppStoreScoreInvitor::localFilePath(),
                                            pf::PropertyList::Format::Xml));
    auto& invitor = newRun();
    EXPECT_EQ(invitor.lastVersion(), pf::Bundle::main().bundleVersion());
    EXPECT_EQ(invitor.status(), AppStoreScoreInvitor::NotAsked);
    EXPECT_EQ(invitor.launchCount(), 0);
    EXPECT_EQ(invitor.lastShowTipsTimestamp(), 1700000000);
}

TEST_F(RatingTest, StorePageOpensForPageTypesZeroAndOne) {
    EXPECT_TRUE(AppShow::showInAppStoreWithAppId("1000000001", 0));
    EXPECT_TRUE(AppShow::showInAppStoreWithAppId("1000000001", 1));
    // Type 2 returns false and opens nothing, so exactly two store URLs are recorded.
    EXPECT_FALSE(AppShow::showInAppStoreWithAppId("1000000001", 2));
    EXPECT_EQ(presenter->opened,
              (std::vector<std::string>{ApiConfiguration::appStoreURL(), ApiConfiguration::appStoreURL()}));
}

}  // namespace
