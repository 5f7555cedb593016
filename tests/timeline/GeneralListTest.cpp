// The people and message list: what each list type fills into its rows (avatar once per run of
// news, the timeline marker, conversation previews, contacts' foreign names, recommendation
// reasons), heights, taps, the conversation delete the store refuses, and follow changes made
// elsewhere (a newly followed user tops only the signed-in user's own follows). With the portal:
// the follows and fans of 云中漫步.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "PeopleRowStandIn.h"
#include "model/Conversation.h"
#include "model/ModelNotifications.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Clock.h"
#include "timeline/lists/JVTable_GeneralList.h"

// Drives JVTable_GeneralList inside a small host screen and checks, per list type, what its
// JVTableCell_GL rows show, their heights, where taps route, row editing, and how the list reacts
// to follow-change notifications. The comma expression registers JVTableCell_GL with the class
// registry while a constant is initialised, so the registration is done before any test runs.
// PeopleScreen creates the list in viewDidLoad and loads its first page itself only when given a
// portal list type. The fixture's open helper uses no list type and fills rows directly instead.
// Every check reads cells through row, which lays the table out first.
const bool kRowRegistered = (pf::ClassRegistry::add<JVTableCell_GL, pf::Object>(), true);

using namespace tltest;

namespace {

// The parse result is dereferenced without a check, so every literal passed here must be valid
// JSON.
pf::Value json(const std::string& text) { return *pf::Json::parse(text); }

// The extra text is spliced in raw after a comma, so it must be bare key/value pairs without
// braces. For example, extra R"("follow":true)" gives
// {"userId":"10004","nickname":"…","follow":true}, while an empty extra leaves only the two
// fields.
pf::Value user(const std::string& id, const std::string& nickname, const std::string& extra = "") {
    return pf::Value(pf::Ref<pf::Object>(JVUser::userWithDictionary(json(
        R"({"userId":")" + id + R"(","nickname":")" + nickname + R"(")" + (extra.empty() ? "" : "," + extra) + "}"))));
}

// Host screen that owns the list and is also its delegate, so it can count every data-source
// change the list reports.
class PeopleScreen : public JVRichViewController, public JVTableAction {
public:
    // type sets the rows' kind. listType 0 loads nothing, kFriendNews loads trends, and any other
    // nonzero value is passed to requestList. mine becomes the list's isCurrentUserData.
    explicit PeopleScreen(int32_t type, int32_t listType = 0, bool mine = true)
        : type_(type), listType_(listType), mine_(mine) {}
    pf::Ref<JVTable_GeneralList> list;
    int modified = 0;
    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        list = JVTable_Base::create<JVTable_GeneralList>(pf::Rect(0, 0, 320, 504));
        list->setType(type_);
        list->setIsCurrentUserData(mine_);
        list->setNavigationController(navigationController());
        // The delegate is the screen itself, reached through a cast of self, so
        // tableDataSourceModified calls land in modified.
        list->setDelegate(std::dynamic_pointer_cast<JVTableAction>(self<PeopleScreen>()));
        view()->addSubview(list->tableView());
        // The request handles are added to the screen's lifetime(), and both requests report to
        // onPage.
        auto done = pf::Action(self<PeopleScreen>(), &PeopleScreen::onPage);
        // Both branches ask for 25 rows, which is the size onPage compares against to decide
        // whether more pages follow.
        if (listType_ == kFriendNews) lifetime().add(dataEngine().requestTrendsIdsCount(500, 25, done, {}));
        else if (listType_) lifetime().add(dataEngine().requestList(listType_, "", -1, -1, 25, done, {}));
    }
    // A failed request leaves the list as it was.
    void onPage(pf::Ref<ZVTaskResult> result, pf::Value) {
        if (!result->isSuccess()) return;
        pf::Value data = result->data();
        // The trends request wraps its rows under "trends", while requestList returns the array
        // itself.
        if (listType_ == kFriendNews) data = data["trends"];
        list->setDataSource(*data.asArray());
        // A page shorter than 25 rows sets state 3, which the tests treat as the last page. For
        // example, 7 rows give 3 and 25 rows give 0, which keeps loading more open.
        list->setLoadMoreState(data.asArray()->size() < 25 ? 3 : 0);
    }
    // A negative value is tested before the requestList branch, so it never reaches requestList as
    // a list number.
    static constexpr int32_t kFriendNews = -1;
    void tableDataSourceModified(JVTable_Base&) override { ++modified; }

private:
    int32_t type_, listType_;
    bool mine_;
};

// Each test starts signed in as the demo user, because follow handling and action taps depend on
// who is signed in.
class GeneralListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The screen is made with list type 0, so it requests nothing. Non-empty rows replace the data
    // source, and the layout pass makes the rows' cells exist before the test reads them.
    pf::Ref<PeopleScreen> open(int32_t type, pf::Array rows = {}, bool mine = true) {
        auto screen = show(pf::make<PeopleScreen>(type, 0, mine));
        if (!rows.empty()) screen->list->setDataSource(rows);
        screen->list->tableView()->layoutIfNeeded();
        return screen;
    }
    // Lays the table out again before asking, so cells reflect any reload or state change made
    // since the last read.
    pf::Ref<JVTableCell_GL> row(JVTable_GeneralList& list, int32_t r) {
        list.tableView()->layoutIfNeeded();
        return pf::cast<JVTableCell_GL>(list.tableView()->cellForRowAtIndexPath(pf::IndexPath(0, r)));
    }
    // The routed member keeps an installed router whose opened list and classes() record each
    // screen a tap asks for.
    AppTextMeasurer measurer;
    InstalledRouter routed;
};

TEST_F(GeneralListTest, FriendNewsShowAnAvatarOncePerRunAndTheDotOnlyAfterTheLastPage) {
    // Every trend shares one createTime and takes a nickname made from its user id, so only the
    // user id tells runs of news apart.
    auto trend = [](const std::string& userId, const std::string& text) {
        return pf::Value(pf::Ref<pf::Object>(Trend::trendWithDictionary(
            json(R"({"userVO":{"userId":")" + userId + R"(","nickname":"玩家)" + userId +
                 R"(","avatar":"https://127.0.0.1:9/a.png"},"createTime":1700000000000,"dynamicInfo":")" + text +
                 R"("})"))));
    };
    // Rows 0 and 1 belong to user 1 and row 2 to user 2, so avatars are expected on rows 0 and 2
    // only.
    auto screen = open(JVTable_GeneralList::FriendNews, {trend("1", "关注了星港资讯"), trend("1", "称赞了一条讨论"),
                                                         trend("2", "发表了新讨论，大家快来看看吧")});
    auto& list = *screen->list;
    EXPECT_EQ(row(list, 0)->nib, JVTableCell_GLContract::kTimelineNib);
    EXPECT_EQ(row(list, 0)->cellType, 0);
    EXPECT_TRUE(row(list, 0)->headImageView()->image());
    EXPECT_FALSE(row(list, 1)->headImageView()->image()) << "second news of the same user";
    EXPECT_TRUE(row(list, 2)->headImageView()->image());
    EXPECT_FALSE(list.tableView()->tableHeaderView()) << "news never get the separator";

    // Each marker pairs a load-more state with the last row's timeline line. State 0 keeps the
    // line at x 24 with width 2, and state 3 turns it into the end mark at x 21 with width 8.
    const struct {
        int state;
        float x, width;
    } markers[] = {{0, 24, 2}, {3, 21, 8}};
    for (const auto& m : markers) {
        list.setLoadMoreState(m.state);
        // Reloading is needed so the last row is configured again with the new state.
        list.tableView()->reloadData();
        auto last = row(list, 2);
        EXPECT_EQ(last->timeline_line()->frame().origin.x, m.x) << m.state;
        EXPECT_EQ(last->timeline_line()->frame().size.width, m.width) << m.state;
        EXPECT_EQ(row(list, 1)->timeline_line()->frame().origin.x, 24) << "only the last row ends the line";
    }
    auto last = row(list, 2);
    // The date line starts 5 points above the bottom edge of the news text, so it overlaps that
    // edge.
    EXPECT_EQ(last->subLabel()->frame().origin.y, last->multiLineTextView()->frame().maxY() - 5);
    // The table's height for the row must equal what a fresh cell computes for the same trend, so
    // table and cell never disagree.
    EXPECT_EQ(list.heightForRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 2)),
              JVTableCell_GL().cellHeightOfFriendNews(pf::cast<Trend>(list.dataSource()[2].asObject())));
    writeScreenshot("JVTable_GeneralList-friendNews");
}

TEST_F(GeneralListTest, ConversationsPreviewTheLastMessage) {
    // Each case gives the letter's JSON members, the unread count, the expected preview, and the
    // expected count text. Letters from user 10001, which is not the conversation's user 10002,
    // get the "我: " prefix. An unread count of 0 leaves the count text empty.
    const struct {
        const char* letter;
        int unread;
        const char* preview;
        const char* count;
    } cases[] = {
        {R"("userId":"10001","type":3,"createTime":1700000000000)", 0, "我: [音频]", ""},
        {R"("userId":"10002","type":2,"createTime":1700000000000)", 2, "[图片]", "(2)"},
        {R"("userId":"10002","type":1,"msg":"晚上开黑吗","createTime":1700000000000)", 1, "晚上开黑吗", "(1)"},
        {R"("userId":"10001","type":1,"msg":"好的","createTime":0,"createTimeLocal":1600000000000)", 0, "我: 好的", ""},
    };
    // Every conversation is with user 10002, so the name and the route target are the same on all
    // rows.
    pf::Array rows;
    for (const auto& c : cases)
        rows.push_back(pf::Value(pf::Ref<pf::Object>(Conversation::conversationWithDictionary(
            json(R"({"user":{"userId":"10002","nickname":"小梅同学"},"unReadCount":)" + std::to_string(c.unread) +
                 R"(,"letter":{)" + c.letter + "}}")))));
    // The local time is the client's own field, set when a message is written here.
    pf::cast<Conversation>(rows[3].asObject())->message()->setCreateTimeLocal(1600000000000);
    auto screen = open(JVTable_GeneralList::Conversations, rows);
    auto& list = *screen->list;
    for (int32_t i = 0; i < 4; ++i) {
        auto cell = row(list, i);
        EXPECT_EQ(cell->subLabel()->text(), cases[i].preview) << i;
        EXPECT_EQ(cell->newsLabel()->text(), cases[i].count) << i;
        EXPECT_EQ(cell->nameLabel()->text(), "小梅同学");
        // The time label's right edge is expected at 310, 10 points in from the 320-point width,
        // whatever its text.
        EXPECT_NEAR(cell->timeLabel()->frame().maxX(), 310, 0.01) << i;
    }
    EXPECT_EQ(row(list, 3)->timeLabel()->text(), "2020-09-13") << "no server time: the local one";
    EXPECT_TRUE(list.tableView()->tableHeaderView()) << "the separator over a non-empty list";

    // Selecting any conversation routes to the conversation screen with the conversation user's
    // id, not the letter's author.
    list.didSelectRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 1));
    ASSERT_EQ(routed.router->classes(), std::vector<std::string>{"JVMeConversationViewController"});
    EXPECT_EQ(pf::Value(routed.router->opened[0].parameters)["userId"].stringValue(), "10002");

    // Deleting stays off unless the owner enables it, and the store deletes nothing yet.
    EXPECT_FALSE(list.canEditRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 0)));
    // Editing is switched on here, and the delete that follows still leaves all 4 rows.
    list.setCanTableViewEdit(true);
    EXPECT_TRUE(list.canEditRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 0)));
    list.commitEditingStyle(*list.tableView(), pf::TableViewCell::EditingStyle::Delete, pf::IndexPath(0, 0));
    EXPECT_EQ(list.dataSource().size(), 4u);
    writeScreenshot("JVTable_GeneralList-conversations");
}

TEST_F(GeneralListTest, UserRowsByType) {
    // For type 3, the newline in a signature becomes a space. For type 5, a reason takes the
    // second line and pushes the signature to the recommendation label. For type 9, the foreign
    // nickname fills an empty nickname and always fills the second line. Type 5 rows are 70 points
    // tall and the others 55.
    const struct {
        int32_t type;
        const char* extra;
        const char* nickname;
        const char *name, *second, *recommend;
        float height;
    } cases[] = {
        {3, R"("signature":"每天一局\n周末五排","follow":true)", "冰封的勇士", "冰封的勇士", "每天一局 周末五排", "",
         55},
        {5, R"("signature":"卡牌收藏家","reason":"你们有3位共同好友")", "闪电卡牌手", "闪电卡牌手", "你们有3位共同好友",
         "卡牌收藏家", 70},
        {5, R"("signature":"卡牌收藏家")", "闪电卡牌手", "闪电卡牌手", "卡牌收藏家", "", 70},
        {9, R"("foreignNickname":"微博阿杰","loginType":2)", "", "微博阿杰", "微博阿杰", "", 55},
        {9, R"("foreignNickname":"微博阿杰","loginType":2)", "阿杰", "阿杰", "微博阿杰", "", 55},
    };
    for (const auto& c : cases) {
        // Each case opens its own screen with the single user 10004.
        auto screen = open(c.type, {user("10004", c.nickname, c.extra)});
        auto& list = *screen->list;
        auto cell = row(list, 0);
        EXPECT_EQ(cell->nameLabel()->text(), c.name) << c.type << c.extra;
        EXPECT_EQ(cell->subLabel()->text(), c.second) << c.type << c.extra;
        EXPECT_EQ(cell->recommandLabel()->text(), c.recommend) << c.type << c.extra;
        EXPECT_EQ(cell->typeImageView()->isHidden(), c.type != 9);
        EXPECT_EQ(cell->cellEntity(), list.dataSource()[0].asObject());
        // Only extras that contain "follow" set follow to true, and that is what gives button
        // state 1.
        EXPECT_EQ(cell->buttonState, std::string(c.extra).find("follow") != std::string::npos ? 1 : 0);
        // The name must end before the right-hand bound. For example, 320 - 10 - 60 - 5 gives 245
        // for types 3 and 5, and 227 for type 9 once the mark's 18 points are taken away.
        EXPECT_LE(cell->nameLabel()->frame().maxX(), 320 - 10 - 60 - 5 - (c.type == 9 ? 18 : 0));
        EXPECT_EQ(list.heightForRowAtIndexPath(*list.tableView(), pf::IndexPath(0, 0)), c.height);
        if (c.type == 9) {
            EXPECT_TRUE(cell->typeImageView()->image()) << "the Sina Weibo mark";
        }
        // Screens are left before the next case, so each case starts from an empty navigation
        // stack.
        leaveScreens();
    }
}

TEST_F(GeneralListTest, TapsOnUserRows) {
    auto screen = open(JVTable_GeneralList::RecommendedUsers, {user("10004", "冰封的勇士", R"("recommendFlag":2)")});
    auto& list = *screen->list;
    // A tap on the avatar routes to the user screen with the row's own id.
    list.cellHeadImageClick(*row(list, 0));
    ASSERT_EQ(routed.router->classes(), std::vector<std::string>{"JVUserViewController"});
    EXPECT_EQ(pf::Value(routed.router->opened[0].parameters)["userId"].stringValue(), "10004");
    list.cellActionTriggered(*row(list, 0));  // signed in: the row follows by itself
    // The follow action opens no screen while a user is signed in.
    EXPECT_EQ(routed.router->opened.size(), 1u);
    // After switching to a guest, the same action routes to the login screen instead.
    ASSERT_TRUE(pftest::signInAsGuest());
    list.cellActionTriggered(*row(list, 0));
    EXPECT_EQ(routed.router->classes().back(), "JVLoginViewController");
}

TEST_F(GeneralListTest, FollowChangesMadeElsewhere) {
    // Each case gives the list type, whose follows are shown, the changed user and status, and
    // whether the row's own cell posts the change. The expected ids and the first row's follow
    // flag follow.
    const struct {
        const char* name;
        int32_t type;
        bool mine;
        const char* userId;
        int status;
        bool fromOwnRow;
        std::vector<std::string> ids;
        bool firstFollows;
    } cases[] = {
        {"own follows gain a new follow on top", 4, true, "10006", 1, false, {"10006", "10003", "10004"}, true},
        {"another user's follows do not", 4, false, "10006", 1, false, {"10003", "10004"}, true},
        {"own fans do not", 3, true, "10006", 1, false, {"10003", "10004"}, true},
        {"a known row is marked", 4, true, "10004", 1, false, {"10003", "10004"}, true},
        {"an unfollow keeps the row", 4, true, "10003", 0, false, {"10003", "10004"}, false},
        {"a post of the list's own row", 4, true, "10003", 0, true, {"10003", "10004"}, true},
    };
    for (const auto& c : cases) {
        // Row 10003 starts out followed and row 10004 does not.
        auto screen =
            open(c.type, {user("10003", "闪电卡牌手", R"("follow":true)"), user("10004", "冰封的勇士")}, c.mine);
        auto& list = *screen->list;
        // When fromOwnRow is set, the poster is row 0's cell, and the list then reports no
        // data-source change.
        pf::Value poster = c.fromOwnRow ? pf::Value(pf::Ref<pf::Object>(row(list, 0))) : pf::Value();
        pf::NotificationCenter::defaultCenter().post(
            kNotificationFollowChange, poster,
            pf::Dictionary{{kKeyOfStatus, c.status},
                           {kKeyOfFollowUser, user(c.userId, "某人", c.status ? R"("follow":true)" : "")}});
        std::vector<std::string> ids;
        // The ids are read back in data-source order to check both insertion and position.
        for (const auto& r : list.dataSource()) ids.push_back(pf::cast<JVUser>(r.asObject())->userId());
        EXPECT_EQ(ids, c.ids) << c.name;
        // Only the unfollow case clears row 10003's flag. A follow of an unknown user is placed
        // above it in own follows, and the other lists never add a row.
        EXPECT_EQ(pf::cast<JVUser>(list.dataSource()[0].asObject())->follow(), c.firstFollows) << c.name;
        if (std::string(c.name) == "a known row is marked") {
            EXPECT_TRUE(pf::cast<JVUser>(list.dataSource()[1].asObject())->follow());
        }
        // Any change from elsewhere is reported exactly once, even when no ids change.
        EXPECT_EQ(screen->modified, c.fromOwnRow ? 0 : 1) << c.name;
        leaveScreens();
    }
}

// Each case pairs a portal list number with the row type that shows it, plus the screenshot name.
TEST_F(GeneralListTest, ListsFromThePortal) {
    const struct {
        int32_t listType, type;
        const char* picture;
    } cases[] = {
        {6, JVTable_GeneralList::Follows, "JVTable_GeneralList-follows"},
        {5, JVTable_GeneralList::Fans, "JVTable_GeneralList-fans"},
        {11, JVTable_GeneralList::Notices, "JVTable_GeneralList-notices"},
        {17, JVTable_GeneralList::Conversations, "JVTable_GeneralList-portalConversations"},
        {PeopleScreen::kFriendNews, JVTable_GeneralList::FriendNews, "JVTable_GeneralList-portalFriendNews"},
    };
    for (const auto& c : cases) {
        // Passing a list type makes the screen request its first page itself, and running until
        // idle lets the portal's reply reach onPage.
        auto screen = show(pf::make<PeopleScreen>(c.type, c.listType));
        runUntilIdle();
        auto& list = *screen->list;
        ASSERT_FALSE(list.dataSource().empty()) << c.picture;
        auto cell = row(list, 0);
        // News and notices carry the name at the head of their text.
        auto shown = c.type == 0 || c.type == 2 ? pf::cast<pf::Label>(cell->multiLineTextView())->text()
                                                : cell->nameLabel()->text();
        EXPECT_FALSE(shown.empty()) << c.picture;
        // Only the friend-news type uses the timeline nib, and every cell's type matches the list
        // type.
        EXPECT_EQ(cell->nib,
                  c.type == 0 ? JVTableCell_GLContract::kTimelineNib : JVTableCell_GLContract::kGeneralListNib);
        EXPECT_EQ(cell->cellType, c.type);
        writeScreenshot(c.picture);
        leaveScreens();
    }
}

}  // namespace
