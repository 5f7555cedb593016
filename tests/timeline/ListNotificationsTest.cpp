// How the info lists and the timeline handler follow the info-change notifications: a table of
// notification x list kind x own or foreign poster, the count operations sent only for rows
// really added or removed, and the handler's load-more row, its pause while another column shows
// and the pull delegate it leaves behind.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "compose/SendInfosManager.h"
#include "model/DiscussInfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Vote.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/foundation/Json.h"
#include "support/ui/UiDriver.h"
#include "timeline/lists/JVTable_Praise.h"
#include "timeline/lists/JVTimelineHandler.h"

using namespace tltest;

namespace {

// Drives the info lists and the timeline handler by posting info-change notifications on the
// default center, then checks their rows, praise and vote counts and the callbacks their owners
// receive. Small helpers build rows from JSON: info summaries, praises, and plain values wrapping
// either. Owner stands in as a list's delegate and records each count operation as a string such
// as "praise -1", so a test can compare order and sign. The fixture's make gives every case a
// fresh list wired to the shared Owner, and each case clears Owner's record itself. The handler
// tests use HandlerOwner instead, which supplies the table view and records reloads and requested
// pages.
pf::Value json(const std::string& text) { return *pf::Json::parse(text); }

// The praise count defaults to 3 and the type to 20. The reminder tests pass type 25 and the
// discussion test passes type 10.
pf::Ref<InfoSummary> info(const std::string& id, int praises = 3, int type = 20) {
    return InfoSummary::infoSummaryWithDictionary(
        json(R"({"infoId":")" + id + R"(","infoType":)" + std::to_string(type) +
             R"(,"title":"标题","digest":"内容","praiseCount":)" + std::to_string(praises) +
             R"(,"user":{"userId":"u1","nickname":"小鱼"}})"));
}

// The praise's user nickname "阿杰" is the one the praise list's cell text shows at the end of this
// file. The nested info carries the praise count that the count checks use.
pf::Ref<Praise> praise(const std::string& infoId, int count) {
    return pf::cast<Praise>(JVResponseObject::objectOfClass(
        "Praise", json(R"({"praiseId":"p)" + infoId +
                       R"(","user":{"userId":"u9","nickname":"阿杰"},"time":1,"info":{"infoId":")" + infoId +
                       R"(","infoType":20,"praiseCount":)" + std::to_string(count) + "}}")));
}

// Wraps any object so it can go into a data source or a notification's userInfo.
pf::Value row(const pf::Ref<pf::Object>& o) { return pf::Value(o); }

// Each count callback appends its kind and the signed amount. A negative amount appears where a
// row was added, for example "praise -1" when a praise lands in an empty list of my praises. The
// modified field counts data-source reloads.
struct Owner : pf::Object, JVTableAction, JVTableCounts {
    std::vector<std::string> heard;
    int modified = 0;
    void praiseCountMinus(int32_t n) override { heard.push_back("praise " + std::to_string(n)); }
    void myDiscussCountMinus(int32_t n) override { heard.push_back("discuss " + std::to_string(n)); }
    void liveCountMinus(int32_t n) override { heard.push_back("live " + std::to_string(n)); }
    void tableDataSourceModified(JVTable_Base&) override { ++modified; }
};

// The tests check their results right after this returns, so they rely on observers running before
// post returns.
void post(const char* name, const pf::Value& object, pf::Dictionary userInfo) {
    pf::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

struct ListNotifications : ::testing::Test {
    pftest::UiDriver ui;
    pf::Ref<Owner> owner = pf::make<Owner>();
    // praiseList maps to setIsShowPraiseLastTime, mine to setIsCurrentUserData and live to
    // setIsLiveInfolist. Each call builds a new list whose delegate is the fixture's one Owner.
    pf::Ref<JVTable_InfoList> make(bool praiseList, bool mine, bool live = false) {
        auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, 320, 400));
        list->setDelegate(std::static_pointer_cast<JVTableAction>(owner));
        list->setIsShowPraiseLastTime(praiseList);
        list->setIsCurrentUserData(mine);
        list->setIsLiveInfolist(live);
        return list;
    }
};

// In each case the row starts with praise count 3. A foreign praise raises it to 4 and a foreign
// unpraise lowers it to 2. The list's own post leaves it at 3 and unpraised. On another user's
// praise list a praise takes the notification's count, 9. On my praises, an unpraise removes the
// row and sends "praise 1". A praise into an empty list adds a row with count 9 and sends "praise
// -1". A praise of a row already there changes nothing.
TEST_F(ListNotifications, PraiseByListKindAndPoster) {
    const struct {
        const char* name;
        bool praiseList, mine, own;  // own: posted by this very list
        int status;
        int rowsBefore, rowsAfter, count;  // count: the row's praise count afterwards (-1: no row)
        bool praised;
        std::vector<std::string> heard;
    } cases[] = {
        {"ordinary, foreign praise", false, false, false, 1, 1, 1, 4, true, {}},
        {"ordinary, foreign unpraise", false, false, false, 0, 1, 1, 2, false, {}},
        {"ordinary, its own praise", false, false, true, 1, 1, 1, 3, false, {}},
        {"another user's praises, unpraise", true, false, false, 0, 1, 1, 2, false, {}},
        {"another user's praises, praise", true, false, false, 1, 1, 1, 9, true, {}},
        {"my praises, unpraise", true, true, false, 0, 1, 0, -1, false, {"praise 1"}},
        {"my empty praises, praise", true, true, false, 1, 0, 1, 9, false, {"praise -1"}},
        {"my praises, praise of a row there", true, true, false, 1, 1, 1, 3, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->heard.clear();
        auto list = make(c.praiseList, c.mine);
        pf::Array rows;
        if (c.rowsBefore) rows.push_back(c.praiseList ? row(praise("i1", 3)) : row(info("i1")));
        list->setDataSource(rows);
        // Status 1 is a praise and 0 an unpraise. Only a praise carries a praise object, whose
        // count is 9.
        pf::Dictionary userInfo{{kKeyOfStatus, c.status}};
        if (c.status) userInfo.set(kKeyOfPraise, row(praise("i1", 9)));
        userInfo.set(kKeyOfOriginalInfoId, "i1");
        // In the "own" cases the list itself is the notification's object, which is how it
        // recognises its own post.
        post(kNotificationMyPraiseChange, c.own ? row(list) : pf::Value(), userInfo);
        EXPECT_EQ(int(list->dataSource().size()), c.rowsAfter);
        if (c.count >= 0) {
            auto r = rowWithId(*list, "i1");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->praiseCount(), c.count);
            // praised is checked only on a row that existed before. A row added from the
            // notification is not checked.
            if (c.rowsBefore) {
                EXPECT_EQ(r->praised(), c.praised);
            }
        }
        EXPECT_EQ(owner->heard, c.heard);
        // After a row is added to an empty list of my praises, the load-more state is expected to
        // be 3.
        if (c.mine && c.rowsBefore == 0) {
            EXPECT_EQ(list->loadMoreState(), 3);
        }
    }
}

// Even with the list as the sender, the vote is merged. The vote row goes from count 2 to 3 and
// item b becomes selected. The discussion quoting the same resource r1 gets b's count 2. The owner
// sees exactly one reload.
TEST_F(ListNotifications, VotesAreMergedAlsoWhenTheListPostedThem) {
    auto list = make(false, false);
    auto vote = InfoSummary::infoSummaryWithDictionary(json(
        R"({"infoId":"v","infoType":28,"vote":{"resId":"r1","count":2,"itemList":[{"itemId":"a","count":1},{"itemId":"b","count":1}]}})"));
    // The quoted vote shares resId r1 but its items have no counts, so the merge has to reach into
    // the quoted info.
    auto discuss = InfoSummary::infoSummaryWithDictionary(json(
        R"({"infoId":"d","infoType":10,"info":{"infoId":"v","infoType":28,"vote":{"resId":"r1","itemList":[{"itemId":"a"},{"itemId":"b"}]}}})"));
    list->setDataSource({row(vote), row(discuss), row(info("x"))});
    auto result = pf::cast<Vote>(JVResponseObject::objectOfClass(
        "Vote",
        json(
            R"({"resId":"r1","count":3,"itemList":[{"itemId":"a","count":1},{"itemId":"b","count":2,"selected":true}]})")));
    // Taken as a baseline so that only the reload caused by the notification is measured.
    int before = owner->modified;
    post(kNotificationVoteChange, row(list),
         {{kKeyOfStatus, 1}, {kKeyOfVote, row(result)}, {kKeyOfOriginalInfoId, "v"}});
    EXPECT_EQ(pf::cast<VoteInfoSummary>(vote)->count(), 3);
    EXPECT_TRUE((*pf::cast<VoteInfoSummary>(vote)->voteItems())[1]->selected());
    auto quoted = pf::cast<VoteInfoSummary>(pf::cast<DiscussInfoSummary>(discuss)->originInfo());
    EXPECT_EQ((*quoted->voteItems())[1]->count(), 2);
    EXPECT_EQ(owner->modified, before + 1);
    // A vote of another resource changes nothing and reloads nothing.
    auto other = pf::cast<Vote>(JVResponseObject::objectOfClass("Vote", json(R"({"resId":"r2","count":9})")));
    // This post has resource r2, no sender and no original info id.
    post(kNotificationVoteChange, {}, {{kKeyOfStatus, 1}, {kKeyOfVote, row(other)}});
    EXPECT_EQ(owner->modified, before + 1);
}

// The reminder list adds and removes rows as reminders are set and cleared anywhere; its owner's
// counter moves only for a row really added or removed, never for one moved or not held.
TEST_F(ListNotifications, LiveRemindersReachTheReminderList) {
    // Every case starts from rows a and c of type 25. Setting b with its summary puts b on top and
    // sends "live -1". Setting c again moves c to the top and sends nothing. Setting b without a
    // summary adds nothing. Clearing a removes it and sends "live 1". Clearing zz, which is not
    // listed, changes nothing.
    const struct {
        const char* name;
        int status;
        const char* id;
        bool summary;  // the notification carries the live's summary
        std::vector<std::string> rowsAfter;
        std::vector<std::string> heard;
    } cases[] = {
        {"set for a new live", 1, "b", true, {"b", "a", "c"}, {"live -1"}},
        {"set again for a listed live: moved to the top", 1, "c", true, {"c", "a"}, {}},
        {"set without its summary", 1, "b", false, {"a", "c"}, {}},
        {"cleared for a listed live", 0, "a", false, {"c"}, {"live 1"}},
        {"cleared for a live not listed", 0, "zz", false, {"a", "c"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->heard.clear();
        // Both mine and live are set. The ordinary list further down has neither.
        auto list = make(false, true, true);
        list->setDataSource({row(info("a", 0, 25)), row(info("c", 0, 25))});
        pf::Dictionary userInfo{{kKeyOfStatus, c.status}, {kKeyOfOriginalInfoId, c.id}};
        if (c.summary) userInfo.set(kKeyOfInfoSummary, row(info(c.id, 0, 25)));
        post(kNotificationLiveSettingChange, {}, userInfo);
        std::vector<std::string> ids;
        for (const auto& r : list->dataSource())
            if (auto s = pf::cast<InfoSummary>(r.asObject())) ids.push_back(s->infoId());
        EXPECT_EQ(ids, c.rowsAfter);
        EXPECT_EQ(owner->heard, c.heard);
    }
    // An ordinary list only marks its rows.
    owner->heard.clear();
    // On a list that is neither mine nor live, the reminder only marks the row as subscribed. It
    // adds nothing and sends nothing to the owner.
    auto ordinary = make(false, false);
    ordinary->setDataSource({row(info("c", 0, 25))});
    post(kNotificationLiveSettingChange, {}, {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "c"}});
    EXPECT_TRUE(rowWithId(*ordinary, "c")->isSubscribed());
    EXPECT_TRUE(owner->heard.empty());
}

// A new discussion goes to index 0 of the caring list only. The list with
// setNeedCareDiscussState(false) and the praise list both ignore it. Status 0 with a discussion id
// removes "old" from the caring list only. The single "discuss -1" and the single "discuss 1" show
// that only the caring list reported anything.
TEST_F(ListNotifications, TheUsersOwnDiscussions) {
    auto caring = make(false, true);
    auto notCaring = make(false, true);
    notCaring->setNeedCareDiscussState(false);
    auto praiseList = make(true, true);
    // The praise list gets no data source, so an empty list afterwards shows that nothing was
    // added to it.
    for (auto& l : {caring, notCaring}) l->setDataSource({row(info("old"))});
    auto discuss = info("new", 0, 10);
    post(SendInfosManager::kMyDiscussChange, {}, {{kKeyOfStatus, 1}, {kKeyOfDiscuss, row(discuss)}});
    EXPECT_EQ(rowIndexOf(*caring, "new"), 0);
    EXPECT_EQ(rowIndexOf(*notCaring, "new"), -1);
    EXPECT_TRUE(praiseList->dataSource().empty());
    post(SendInfosManager::kMyDiscussChange, {}, {{kKeyOfStatus, 0}, {kKeyOfDiscussId, "old"}});
    EXPECT_EQ(rowIndexOf(*caring, "old"), -1);
    EXPECT_EQ(rowIndexOf(*notCaring, "old"), 0);
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"discuss -1", "discuss 1"}));
}

struct HandlerOwner : pf::Object, TableViewCDelegate {
    pf::Ref<PullListView> view = pf::make<PullListView>(pf::Rect(0, 0, 320, 400), pf::TableView::Style::Plain);
    int reloads = 0;
    std::vector<int64_t> pages;
    pf::Ref<pf::TableView> getCurrentTableViewWithHandler(PullListViewHandler&) override { return view; }
    void tableHandlerLoadMoreTriggered(PullListViewHandler&, int64_t page) override { pages.push_back(page); }
    void tableDataModifiedWithHandler(PullListViewHandler&) override { ++reloads; }
};

// Praises from elsewhere raise a from 3 to 4, and the owner reloads once per post, including the
// post for zz, which no row holds. A post whose object is the handler is not counted again. After
// cancelAllTask an unpraise is ignored. After addNotificationObsever the next unpraise takes a
// back to 3.
TEST_F(ListNotifications, TheTimelineHandlerFollowsAndPauses) {
    auto owner = pf::make<HandlerOwner>();
    auto handler = JVTimelineHandler::create();
    handler->setDelegate(std::static_pointer_cast<TableViewCDelegate>(owner));
    handler->handlerWithTableView(*owner->view);
    auto a = info("a");
    handler->setDataSource({row(a)});
    // Another screen's praise: counted, and the owner reloads even for an info it lacks.
    post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "a"}});
    post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "zz"}});
    EXPECT_EQ(a->praiseCount(), 4);
    EXPECT_EQ(owner->reloads, 2);
    // Its own praise is not counted twice.
    post(kNotificationMyPraiseChange, row(handler), {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "a"}});
    EXPECT_EQ(a->praiseCount(), 4);
    // Paused while another column shows, then following again.
    handler->cancelAllTask();
    post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, "a"}});
    EXPECT_EQ(a->praiseCount(), 4);
    handler->addNotificationObsever();
    post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, "a"}});
    EXPECT_EQ(a->praiseCount(), 3);
}

// With no rows and setNeedLoadMoreCell(true), the view shows one 44-point row. Selecting it sets
// load-more state 1 and asks the owner for page 3, the current page. The handler is the view's
// pull delegate until it is destroyed, and then the view's pull delegate is null.
TEST_F(ListNotifications, TheHandlersLoadMoreRowAndItsPullDelegate) {
    auto owner = pf::make<HandlerOwner>();
    auto handler = JVTimelineHandler::create();
    handler->setDelegate(std::static_pointer_cast<TableViewCDelegate>(owner));
    handler->handlerWithTableView(*owner->view);
    handler->setNeedLoadMoreCell(true);
    handler->setCurrentPage(3);
    owner->view->reloadData();
    ASSERT_EQ(owner->view->numberOfRowsInSection(0), 1);
    EXPECT_EQ(handler->heightForRowAtIndexPath(*owner->view, pf::IndexPath(0, 0)), 44.0f);
    owner->view->cellForRowAtIndexPath(pf::IndexPath(0, 0));
    handler->didSelectRowAtIndexPath(*owner->view, pf::IndexPath(0, 0));
    EXPECT_EQ(handler->loadMoreState(), 1);
    EXPECT_EQ(owner->pages, std::vector<int64_t>{3});
    EXPECT_EQ(owner->view->pullDelegate(), static_cast<PullListViewDelegate*>(handler.get()));
    handler.reset();
    EXPECT_EQ(owner->view->pullDelegate(), nullptr);
}

// With no rows there is no load-more row. After one info there are two rows, and the second one,
// the load-more row, is 55 points high.
TEST_F(ListNotifications, TheInfoListsLoadMoreRow) {
    auto list = make(false, false);
    list->setNeedShowLoadMoreCell(true);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    list->setDataSource({row(info("a"))});
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->tableView(), pf::IndexPath(0, 1)), 55.0f);
}

}  // namespace

namespace {

// Although a load-more row is requested, the praise list shows exactly its two praises, each 50
// points high. The cell's text is the praiser's nickname followed by the fixed phrase.
TEST(PraiseList, ExactlyItsRowsFiftyPointsEach) {
    pftest::UiDriver ui;
    auto list = JVTable_Base::create<JVTable_Praise>(pf::Rect(0, 0, 320, 400));
    list->setNeedShowLoadMoreCell(true);
    list->setDataSource({row(praise("a", 1)), row(praise("b", 2))});
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->tableView(), pf::IndexPath(0, 1)), 50.0f);
    auto cell = list->cellForRowAtIndexPath(*list->tableView(), pf::IndexPath(0, 0));
    EXPECT_EQ(cell->textLabel()->text(), "阿杰 称赞了这篇讨论");
}

}  // namespace
