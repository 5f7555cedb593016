// The subject list and the subscribe cell with the portal's subscriptions of 云中漫步: drop-down
// sequences (one open at a time, the second opening 0.25 s later at the right row), counters that
// never go below 0 and the refresh of the own list, and a subscription through a cell reaching
// the portal, the notification and a cell destroyed while its request runs.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "model/Subject.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/RunLoop.h"
#include "timeline/cells/JVSubscribeCell.h"
#include "timeline/lists/JVTable_Subject.h"
#include "ui/JVSourceListView.h"

using namespace tltest;

namespace {

class SubjectScreen : public JVRichViewController, public JVTableAction, public JVTableCounts {
public:
    pf::Ref<JVTable_Subject> list;
    std::vector<int32_t> counts;
    int refreshes = 0;
    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        list = JVTable_Base::create<JVTable_Subject>(pf::Rect(0, 0, 320, 504));
        list->setNavigationController(navigationController());
        list->setIsCurrentUserData(true);
        list->setDelegate(std::dynamic_pointer_cast<JVTableAction>(self<SubjectScreen>()));
        view()->addSubview(list->tableView());
        load();
    }
    void load() {
        lifetime().add(
            dataEngine().requestList(2, "", -1, -1, -1, pf::Action(self<SubjectScreen>(), &SubjectScreen::onPage), {}));
    }
    void onPage(pf::Ref<ZVTaskResult> result, pf::Value) {
        if (result->isSuccess()) list->setDataSource(*result->data().asArray());
    }
    void subscribeCountMinus(int32_t n) override { counts.push_back(n); }
    bool tableRefreshTriggered(PullListView&) override {
        ++refreshes;
        list->doneRefreshTableViewData();
        return true;
    }
};

class SubjectListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void tapRow(JVTable_Subject& list, int32_t row) {
        list.tableView()->layoutIfNeeded();
        list.didSelectRowAtIndexPath(*list.tableView(), pf::IndexPath(0, row));
        list.tableView()->layoutIfNeeded();
    }
    static pf::Ref<Subject> subject(JVTable_Subject& list, size_t i) {
        return pf::cast<Subject>(list.dataSource()[i].asObject());
    }
    InstalledRouter routing;
};

using Markers = std::vector<std::string>;

TEST_F(SubjectListTest, OneDropDownAtATime) {
    auto screen = show(pf::make<SubjectScreen>());
    auto& list = *screen->list;
    ASSERT_EQ(list.dataSource().size(), 2u);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "0"}));
    EXPECT_EQ(list.subjectIndexOfCellIndex(1), 1);
    EXPECT_EQ(list.subjectIndexOfCellIndex(2), -2);

    tapRow(list, 0);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "1", "0"}));
    EXPECT_EQ(list.subjectIndexOfCellIndex(1), -1);
    EXPECT_EQ(list.subjectIndexOfCellIndex(2), 1);
    EXPECT_EQ(list.heightForRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 1)), 150.0f);  // three sources
    fastForwardBy(0.5);
    writeScreenshot("JVTable_Subject-dropdown");

    // The second subject, below the open one: closed at once, opened 0.25 s later under it.
    tapRow(list, 2);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "0"}));
    fastForwardBy(JVTable_Subject::kReopenDelay);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "0", "1"}));
    // The first again, above the open one: it opens at its own row.
    tapRow(list, 0);
    fastForwardBy(JVTable_Subject::kReopenDelay);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "1", "0"}));
    // A tap on the open subject closes it; a tap on the drop-down row does nothing.
    tapRow(list, 1);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "1", "0"}));
    tapRow(list, 0);
    EXPECT_EQ(list.dropDownOrNotArray(), (Markers{"0", "0"}));
}

TEST_F(SubjectListTest, CountersFollowChangesAndNeverGoBelowZero) {
    auto screen = show(pf::make<SubjectScreen>());
    auto& list = *screen->list;
    auto j2 = subject(list, 1);
    ASSERT_EQ(j2->mySubCount(), 1);
    auto s4 = (*j2->sources())[0];
    for (int i = 0; i < 3; ++i)
        pf::NotificationCenter::defaultCenter().post(
            kNotificationSourceSubsStateChange, {},
            {{kKeyOfStatus, 0}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(s4))}});
    EXPECT_EQ(j2->mySubCount(), 0);
    EXPECT_GE(j2->subscribeCount(), 0);
    EXPECT_FALSE(s4->isSubscribed());
    EXPECT_EQ(screen->counts, (std::vector<int32_t>{1, 1, 1}));
    // The own list asks its owner to refresh: the subject has no subscribed source left.
    EXPECT_EQ(screen->refreshes, 3);
    // A source no subject of the list holds also asks for a refresh.
    auto stranger =
        pf::cast<Source>(JVResponseObject::objectOfClass("Source", *pf::Json::parse(R"({"sourceId":"zz"})")));
    pf::NotificationCenter::defaultCenter().post(
        kNotificationSourceSubsStateChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(stranger))}});
    EXPECT_EQ(screen->refreshes, 4);
}

TEST_F(SubjectListTest, SubscribingThroughACell) {
    auto screen = show(pf::make<SubjectScreen>());
    auto& list = *screen->list;
    tapRow(list, 0);
    fastForwardBy(0.5);
    // The source row of 攻略站 (not subscribed) inside the drop-down, as the list shows it now.
    auto sourceRow = [&]() -> pf::Ref<JVSubscribeCell> {
        list.tableView()->layoutIfNeeded();
        auto sources = ui().findAll<JVSourceListView>(list.tableView());
        if (sources.size() != 1) return nullptr;
        sources[0]->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<JVSubscribeCell>(
            sources[0]->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 2)));
    };
    auto cell = sourceRow();
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->cellEntity()->sourceId(), "s3");
    // With iShowActionButton the drop-down's rows carry the subscribe button.
    EXPECT_EQ(cell->subsButton()->superview(), cell->contentView());
    EXPECT_EQ(cell->subsButton()->currentTitle(), "订阅");
    // A row elsewhere that follows changes of the same source.
    auto follower = pf::cast<JVSubscribeCell>(JVSubscribeCellView::make());
    follower->setCellType(JVSubscribeCellView::FollowsChanges);
    auto copy = pf::cast<Source>(
        JVResponseObject::objectOfClass("Source", *pf::Json::parse(R"({"sourceId":"s3","subscribeCount":600})")));
    follower->setCellEntity(copy);
    NotificationLog log{kNotificationSourceSubsStateChange};

    ui().tap(cell->subsButton());
    EXPECT_EQ(hudText(), "正在添加订阅...");
    runUntilIdle();
    EXPECT_EQ(cell->subsButton()->currentTitle(), "已订阅");
    EXPECT_EQ(cell->cellSubTitle()->text(), "601人已订阅");
    ASSERT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(copy->subscribeCount(), 601);
    EXPECT_TRUE(copy->isSubscribed());
    EXPECT_EQ(subject(list, 0)->mySubCount(), 3);
    // The change came from this list's own drop-down: the source is counted once, also in the
    // row the list rebuilt after it.
    auto s3 = (*subject(list, 0)->sources())[2];
    EXPECT_EQ(s3->subscribeCount(), 601);
    auto row = sourceRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cellSubTitle()->text(), "601人已订阅");
    // A change of the same source posted from a view outside the list is applied to it.
    auto elsewhere = pf::make<pf::View>(pf::Rect(0, 0, 320, 50));
    pf::NotificationCenter::defaultCenter().post(
        kNotificationSourceSubsStateChange, pf::Value(pf::Ref<pf::Object>(elsewhere)),
        {{kKeyOfStatus, 0}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(copy))}});
    EXPECT_EQ(s3->subscribeCount(), 600);
    EXPECT_FALSE(s3->isSubscribed());
    EXPECT_EQ(subject(list, 0)->mySubCount(), 2);
    // The portal has it: a fresh page shows the source subscribed.
    screen->load();
    runUntilIdle();
    EXPECT_TRUE((*subject(list, 0)->sources())[2]->isSubscribed());
}

TEST_F(SubjectListTest, ACellDestroyedMidRequestCancelsIt) {
    auto cell = pf::cast<JVSubscribeCell>(JVSubscribeCellView::make());
    cell->setCellType(JVSubscribeCellView::Plain);
    cell->setCellEntity(
        pf::cast<Source>(JVResponseObject::objectOfClass("Source", *pf::Json::parse(R"({"sourceId":"s3"})"))));
    cell->subsButtonClick();
    auto task = cell->task();
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->isFinished());
    std::weak_ptr<JVSubscribeCell> gone = cell;
    cell.reset();
    EXPECT_TRUE(gone.expired());
    runUntilIdle();
    EXPECT_TRUE(task->isFinished());
    fastForwardBy(2);
}

}  // namespace
