// The timeline cell base: the type factory (types, reuse, tool pages), the common parts it fills
// (own-user header, badges, counters, the three praise-row layouts) and the praise tap.
#include "TimelineTestSupport.h"

#include "api/ApiNotifications.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/zvkits/ConsoleSink.h"
#include "timeline/TimelineTheme.h"

using namespace tltest;

namespace {

// One row of the type table: the timeline cell class name and the tool cell class name for an info
// type.
struct ClassCase {
    int32_t type;
    const char* timeline;
    const char* tool;
};

// Types 10 and 20 to 29. Types 20 and 21 share one class, and every tool row maps to the plain
// tool cell.
const ClassCase kClasses[] = {
    {10, "InfoSummaryDiscussCell", "InfoSummaryToolNoneCell"},
    {20, "InfoSummaryTextOrPictureCell", "InfoSummaryToolNoneCell"},
    {21, "InfoSummaryTextOrPictureCell", "InfoSummaryToolNoneCell"},
    {22, "InfoSummaryAudioCell", "InfoSummaryToolNoneCell"},
    {23, "InfoSummaryRadioCell", "InfoSummaryToolNoneCell"},
    {24, "InfoSummaryVideoOrLiveCell", "InfoSummaryToolNoneCell"},
    {25, "InfoSummaryLiveCell", "InfoSummaryToolNoneCell"},
    {26, "InfoSummaryGalleryCell", "InfoSummaryToolNoneCell"},
    {27, "InfoSummarySpecialCell", "InfoSummaryToolNoneCell"},
    {28, "InfoSummaryVoteCell", "InfoSummaryToolNoneCell"},
    {29, "InfoSummaryPKCell", "InfoSummaryToolNoneCell"},
};

// A minimal summary of the given type, with info id "i" followed by the type.
pf::Ref<InfoSummary> ofType(int32_t type) {
    return summary(R"({"infoType":)" + std::to_string(type) + R"(,"infoId":"i)" + std::to_string(type) + R"("})");
}

}  // namespace

TEST(TimelineFactory, ClassesByTypeAndReuseIdentifiers) {
    pftest::UiDriver ui;
    pf::TableView table(pf::Rect(0, 0, 320, 480));
    for (const auto& c : kClasses) {
        EXPECT_EQ(InfoSummaryBaseCell::classWithType(c.type), c.timeline) << c.type;
        EXPECT_EQ(InfoSummaryBaseCell::toolClassWithType(c.type), c.tool) << c.type;
        auto cell = InfoSummaryBaseCell::initWithInfoSummary(ofType(c.type), table);
        ASSERT_TRUE(cell) << c.type;
        EXPECT_EQ(cell->className(), c.timeline);
        // The reuse identifier is the class name with "Identifier" appended.
        EXPECT_EQ(cell->reuseIdentifier(), std::string(c.timeline) + "Identifier");
        auto info = pf::cast<InfoSummaryBaseCell>(cell);
        EXPECT_TRUE(info->commonView() && info->commentView() && info->praiseButton() && info->aPraiseUView());
        EXPECT_EQ(cell->selectionStyle(), pf::TableViewCell::SelectionStyle::None);

        // The third argument asks for the tool-page row of the same type.
        auto tool =
            pf::cast<InfoSummaryBaseCell>(InfoSummaryBaseCell::initWithInfoSummary(ofType(c.type), table, true));
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->className(), c.tool);
        EXPECT_FALSE(tool->commonView() || tool->praiseButton() || tool->commentView()) << "tool rows are bare";
        // A tool row of any listed type is 89 points high at a width of 290.
        EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(ofType(c.type), 290, true), 89);
    }
    // Types outside the table, both between and after the listed ones, name no class.
    EXPECT_EQ(InfoSummaryBaseCell::classWithType(11), "");
    EXPECT_EQ(InfoSummaryBaseCell::classWithType(30), "");
}

TEST(TimelineFactory, UnknownTypeGetsThePlainCellAndALogLine) {
    pftest::UiDriver ui;
    pf::TableView table(pf::Rect(0, 0, 320, 480));
    std::vector<std::string> lines;
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view t) { lines.emplace_back(t); });
    auto other = ofType(20);
    // The summary is built as type 20 and then re-typed, so the factory meets a type it has no
    // class for.
    other->setInfoType(31);
    auto cell = InfoSummaryBaseCell::initWithInfoSummary(other, table);
    ASSERT_TRUE(cell);
    // An unknown type gets a plain cell with the fixed identifier "infotypeUnKnow". That cell is
    // not a timeline cell, and the factory logs a line.
    EXPECT_EQ(cell->reuseIdentifier(), "infotypeUnKnow");
    EXPECT_FALSE(pf::cast<InfoSummaryBaseCell>(cell));
    bool logged = false;
    for (const auto& l : lines) logged |= l.find("Timeline Infosummary infoType can't find") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(TimelineFactory, TextAndPictureShareOneReusedCell) {
    pftest::UiDriver ui;
    auto t = TimelineTable::in(ui);
    t->show({ofType(21)});
    auto first = t->cell(0);
    ASSERT_TRUE(first);
    t->show({ofType(20)});
    // Types 20 and 21 resolve to the same class, so the table hands back the cell it already made.
    // Type 28 needs another one.
    EXPECT_EQ(t->cell(0), first) << "type 20 reuses the cell of type 21";
    t->show({ofType(28)});
    EXPECT_NE(t->cell(0), first);
}

TEST(TimelineFactory, ToolVideoRowComesFromTheToolsOnceRegistered) {
    // Before registration, type 24's tool row falls back to the plain tool cell.
    EXPECT_EQ(InfoSummaryBaseCell::toolClassWithType(24), "InfoSummaryToolNoneCell");
    struct ToolVideoCell : InfoSummaryBaseCell {
        ToolVideoCell() : InfoSummaryBaseCell("InfoSummaryToolVideoCellIdentifier") {}
    };
    // Registers the class under its name, with its base and concrete types and a factory.
    // Afterwards the lookup for type 24 finds it by that name.
    pf::ClassRegistry::registerClass("InfoSummaryToolVideoCell", std::type_index(typeid(InfoSummaryBaseCell)),
                                     std::type_index(typeid(ToolVideoCell)), [] { return pf::make<ToolVideoCell>(); });
    EXPECT_EQ(InfoSummaryBaseCell::toolClassWithType(24), "InfoSummaryToolVideoCell");
    EXPECT_EQ(InfoSummaryBaseCell::toolClassWithType(23), "InfoSummaryToolNoneCell");
    pftest::UiDriver ui;
    pf::TableView table(pf::Rect(0, 0, 320, 480));
    auto cell = InfoSummaryBaseCell::initWithInfoSummary(ofType(24), table, true);
    // The row comes from the registered factory, so it carries the identifier given in
    // ToolVideoCell's constructor.
    EXPECT_EQ(cell->reuseIdentifier(), "InfoSummaryToolVideoCellIdentifier");
    // The tools' row goes with the test: later ones meet the timeline without the tools.
    pf::ClassRegistry::unregisterClass("InfoSummaryToolVideoCell");
}

TEST(TimelineCellBase, PraiseRowsPlaceTheCountersAboveThem) {
    pftest::UiDriver ui;
    auto owner = pf::make<RecordingOwner>();
    auto t = TimelineTable::in(ui);
    t->owner = owner;
    // The first praising user has userAttr 6, which the test expects to show the verified mark at
    // tag 40. The second has no attribute, so tag 41 stays hidden.
    auto users = R"("praiseUserList":[{"userId":"1","nickname":"甲","userAttr":6},{"userId":"2","nickname":"乙"}])";
    struct Case {
        bool users, time;
        float height;
        float countersFromBottom;
        const char* name;
    } cases[] = {
        {false, false, 90, 45, "none"},
        {false, true, 116, 71, "time"},
        {true, false, 130, 85, "users"},
        {true, true, 130, 85, "both"},  // users win over time
    };
    // In every case the counters row sits at y = 45: 90-45, 116-71 and 130-85. The height grows
    // only with the praise row below it, and users take precedence over time.
    for (const auto& c : cases) {
        auto s = summary(R"({"infoType":20,"infoId":"5",)" + std::string(users) + "}");
        s->setPraiseText("称赞了这条资讯");
        s->setShowPraiseUsers(c.users);
        s->setShowPraiseTime(c.time);
        t->show({s});
        auto cell = t->cell(0);
        ASSERT_TRUE(cell);
        const float h = cell->bounds().size.height;
        EXPECT_FLOAT_EQ(h, c.height) << c.name;
        EXPECT_FLOAT_EQ(cell->commentView()->frame().origin.y, h - c.countersFromBottom) << c.name;
        // The praise button sits 10 points below the top of the counters row.
        EXPECT_FLOAT_EQ(cell->praiseButton()->frame().origin.y, cell->commentView()->frame().origin.y + 10) << c.name;
        EXPECT_EQ(ui.isVisible(cell->aPraiseUView()), c.users) << c.name;
        EXPECT_EQ(ui.isVisible(cell->aPraiseTView()), c.time && !c.users) << c.name;
        if (c.users) {
            // The users row ends 4 points above the cell's bottom, at 126 in a 130-point cell.
            EXPECT_FLOAT_EQ(cell->aPraiseUView()->frame().maxY(), h - 4);
            EXPECT_FALSE(cell->aPraiseUView()->viewWithTag(40)->isHidden()) << "the first user is verified";
            EXPECT_TRUE(cell->aPraiseUView()->viewWithTag(41)->isHidden());
        }
        if (c.time && !c.users) {
            EXPECT_EQ(pf::cast<pf::Label>(cell->aPraiseTView()->viewWithTag(PraiseTimeView::kTextTag))->text(),
                      "称赞了这条资讯");
        }
    }
}

TEST(TimelineCellBase, OwnRowsShowTheCurrentNameAndPicture) {
    pftest::UiDriver ui;
    auto me = pf::make<JVUser>();
    me->setUserId("77");
    me->setNickname("新名字");
    me->setAvatar("http://img.example/me.png");
    ApiServices::currentRunInfo().setUser(me);
    auto t = TimelineTable::in(ui);
    // This summary's user id matches the signed-in user, so the row shows the current name and
    // picture instead of those in the summary.
    auto own = summary(R"({"infoType":20,"user":{"userId":"77","nickname":"旧名字","userAttr":2}})");
    auto other = summary(R"({"infoType":20,"user":{"userId":"78","nickname":"别人","userAttr":6}})");
    t->show({own, other});
    EXPECT_EQ(t->cell(0)->commonView()->nickName()->text(), "新名字");
    EXPECT_EQ(own->user()->nickname(), "新名字") << "the summary keeps the current name";
    EXPECT_EQ(own->user()->avatar(), "http://img.example/me.png");
    // userAttr 2 gets the synthesize tip and no V mark, while userAttr 6 gets the V mark and no
    // tip.
    EXPECT_EQ(t->cell(0)->commonView()->userTypeView()->image(), TimelineTheme::image("home_tips_synthesize"));
    EXPECT_EQ(t->cell(0)->commonView()->vImage()->image(), nullptr);
    EXPECT_EQ(t->cell(1)->commonView()->nickName()->text(), "别人");
    EXPECT_EQ(t->cell(1)->commonView()->userTypeView()->image(), nullptr);
    EXPECT_EQ(t->cell(1)->commonView()->vImage()->image(), TimelineTheme::image("home_iconV"));

    // A header of one's own follows a later change of the signed-in user's record.
    me->setNickname("又改了");
    // After the user-info notification, only the header of the signed-in user's own row picks up
    // the new name.
    pf::NotificationCenter::defaultCenter().post(kNotificationOfUpdateUserInfo);
    EXPECT_EQ(t->cell(0)->commonView()->nickName()->text(), "又改了");
    EXPECT_EQ(t->cell(1)->commonView()->nickName()->text(), "别人");
    // Clears the signed-in user so the next tests do not inherit it.
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST(TimelineCellBase, PraiseTapAsksTheOppositeAndRecordsTheEvent) {
    pftest::UiDriver ui;
    auto owner = pf::make<RecordingOwner>();
    auto t = TimelineTable::in(ui);
    t->owner = owner;
    std::vector<std::string> lines;
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view s) { lines.emplace_back(s); });
    // The first pass starts unpraised and the second praised. Each tap asks the owner for the
    // opposite value.
    for (bool praised : {false, true}) {
        auto s = summary(
            R"({"infoType":20,"infoId":"9","title":"标题","praiseCount":3,"user":{"userId":"5","nickname":"作者"}})");
        s->setPraised(praised);
        t->show({s});
        auto cell = t->cell(0);
        EXPECT_EQ(cell->praiseButton()->isSelected(), praised);
        EXPECT_EQ(cell->praiseButton()->currentTitle(), "3 称赞");
        ASSERT_TRUE(ui.tap(cell->praiseButton()));
        EXPECT_EQ(owner->last(), praised ? "praiseInfo 0" : "praiseInfo 1");
        EXPECT_EQ(s->praised(), praised) << "only the server's answer changes the flag";
    }
    std::vector<std::string> stats;
    for (const auto& l : lines)
        if (l.find("[Stat]") != std::string::npos) stats.push_back(l);
    // The two taps log one praise line and one unpraise line, each in the form "userId - nickname;
    // infoId - title".
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_NE(stats[0].find("[Stat] NewsPraise: 5 - 作者; 9 - 标题"), std::string::npos) << stats[0];
    EXPECT_NE(stats[1].find("[Stat] NewsUnmarkPraise: 5 - 作者; 9 - 标题"), std::string::npos) << stats[1];
}

TEST(TimelineCellBase, HeaderBackgroundAndAuthorTapsReachTheOwner) {
    pftest::UiDriver ui;
    auto owner = pf::make<RecordingOwner>();
    auto t = TimelineTable::in(ui);
    t->owner = owner;
    t->show({summary(
        R"({"infoType":20,"digest":"正文","user":{"nickname":"作者"},"commentCount":12000,"forwardCount":4})")});
    auto cell = t->cell(0);
    // 12000 comments are shown as 1万, while 4 forwards stay as the plain number.
    EXPECT_EQ(cell->commentView()->commentLabel()->text(), "1万 评论");
    EXPECT_EQ(cell->commentView()->forwardLabel()->text(), "4 转发");
    ASSERT_TRUE(ui.tap(cell->commonView()));
    EXPECT_EQ(owner->last(), "userInfoPressed");
    // The counters row lies under the background button: a tap there is a tap on the row.
    ui.tapAt(cell->convertPoint(pf::Point{160, cell->bounds().size.height - 20}, nullptr));
    EXPECT_EQ(owner->last(), "cellButtonPressed");
    // A cell whose owner has gone sends nothing and does not fail.
    owner.reset();
    ASSERT_TRUE(ui.tap(cell->praiseButton()));
}

TEST(TimelineCellBase, PinMarkIsMadeOnlyOnceItIsNeeded) {
    // No pin mark exists until a header is pinned for the first time.
    auto header = pf::make<UserInfoView>(pf::Rect(5, 5, 310, 40));
    header->setIsTop(false);
    EXPECT_FALSE(header->topMark());
    header->setIsTop(true);
    auto mark = header->topMark();
    ASSERT_TRUE(mark);
    // The 30-point mark is flush with the right edge of the 310-point header: 280 + 30 = 310.
    EXPECT_EQ(mark->frame(), pf::Rect(280, 0, 30, 30));
    header->setIsTop(false);
    EXPECT_EQ(header->topMark(), mark);
    EXPECT_TRUE(mark->isHidden());
}

// A pinned info's time and clock stand left of the pin mark, whether the mark came before or
// after the time was placed; unpinned, they go back to the edge.
TEST(TimelineCellBase, PinnedTimeStandsClearOfThePinMark) {
    // Pinned, the time ends at 278, 2 points before the mark's 280. Unpinned, it ends at 305, 5
    // points inside the edge. Both orders of pinning and placing are checked.
    const struct {
        bool topFirst;
        bool top;
        float timeRight;  // the time label's right edge
    } cases[] = {{false, true, 278}, {true, true, 278}, {false, false, 305}};
    for (const auto& c : cases) {
        auto header = pf::make<UserInfoView>(pf::Rect(5, 5, 310, 40));
        if (c.topFirst) header->setIsTop(c.top);
        header->adjustTimeLocation(50);
        if (!c.topFirst) header->setIsTop(c.top);
        const pf::Rect time = header->publishTime()->frame();
        EXPECT_FLOAT_EQ(time.maxX(), c.timeRight) << c.topFirst << c.top;
        // The clock icon sits 16 points left of the time label in every case.
        EXPECT_FLOAT_EQ(header->iconClock()->frame().origin.x, time.origin.x - 16);
        if (c.top) {
            EXPECT_LE(time.maxX(), header->topMark()->frame().origin.x) << "clear of the mark";
        }
    }
    // Unpinned again, the time returns to the edge.
    auto header = pf::make<UserInfoView>(pf::Rect(5, 5, 310, 40));
    header->adjustTimeLocation(50);
    header->setIsTop(true);
    // Unpinning keeps the mark, only hidden, and moves the time back to 305.
    header->setIsTop(false);
    EXPECT_FLOAT_EQ(header->publishTime()->frame().maxX(), 305);

    // A pinned row as a list draws it: the time ends before the mark begins.
    pftest::UiDriver ui;
    auto t = TimelineTable::in(ui);
    auto pinned = ofType(20);
    pinned->setIsTop(true);
    t->show({pinned});
    auto row = t->cell(0);
    // A summary marked as top yields a row whose header has created the mark and shows it.
    ASSERT_TRUE(row && row->commonView()->topMark());
    EXPECT_FALSE(row->commonView()->topMark()->isHidden());
    EXPECT_LE(row->commonView()->publishTime()->frame().maxX(), row->commonView()->topMark()->frame().origin.x);
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/Timeline-pinned.png");
}

TEST(TimelineCellBase, PraiseUsersRowKeepsItsPositionsForLater) {
    // The row keeps at most nine avatar positions, tagged 10 to 18, each with a button tagged 30
    // upward. These views are made once and kept for later fills.
    auto row = pf::make<PraiseUsersView>(pf::Rect(5, 0, 310, 50));
    auto owner = pf::make<RecordingOwner>();
    row->setDelegate(owner);
    auto users = [](int n) {
        auto list = std::make_shared<std::vector<pf::Ref<JVUser>>>();
        for (int i = 0; i < n; ++i) list->push_back(pf::make<JVUser>());
        return list;
    };
    row->setPraises(users(12));
    EXPECT_FALSE(row->viewWithTag(18)->isHidden());
    EXPECT_FALSE(row->viewWithTag(19)) << "at most nine";
    auto second = row->viewWithTag(11);
    row->setPraises(users(1));
    // Refilling with fewer users keeps the same position views and only hides the unused ones.
    EXPECT_EQ(row->viewWithTag(11), second);
    EXPECT_TRUE(second->isHidden());
    EXPECT_TRUE(row->viewWithTag(32)->isHidden());
    EXPECT_FALSE(row->viewWithTag(PraiseUsersView::kBackgroundTag)->isHidden());
    // Position 31 is hidden after the refill to one user, so pressing its button reaches no
    // delegate. Position 30 holds the one user and does.
    row->butttonPressed(row->viewWithTag(31));  // a left-over position sends nothing
    EXPECT_TRUE(owner->calls.empty());
    row->butttonPressed(row->viewWithTag(30));
    EXPECT_EQ(owner->last(), "userDidSelect");
}
