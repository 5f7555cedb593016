// The people row: which picture and state its button takes by kind, state and follow flags
// (and for the signed-in user's own row), what each kind keeps, the follow and unfollow flow
// against the portal (both notifications, the limit, a cut connection, the HUD's close button),
// the heights of news and notices and the text without "@".
#include <gtest/gtest.h>

#include "PeoplePagesTestSupport.h"
#include "api/RunInfo.h"
#include "model/ModelNotifications.h"
#include "model/Notice.h"
#include "model/Trend.h"
#include "people/screens/users/PeopleNotifications.h"
#include "people/screens/users/cells/JVTableCell_GL.h"
#include "pf/foundation/ClassRegistry.h"
#include "ui/ProgressOverlay.h"
#include "ui/ThemeManager.h"

using namespace pptest;

namespace {

// Creates the row by its registered name. Kind 0 loads the timeline nib and every other kind the
// general list nib. Then the kind, the entity and the button state are set, in that order.
pf::Ref<JVTableCell_GL> makeRow(int32_t kind, const pf::Ref<pf::Object>& entity, int32_t state) {
    auto cell = pf::cast<JVTableCell_GL>(pf::ClassRegistry::create("JVTableCell_GL"));
    cell->loadNib(kind == 0 ? JVTableCell_GLContract::kTimelineNib : JVTableCell_GLContract::kGeneralListNib,
                  "GeneralList");
    cell->setCellType(kind);
    cell->setCellEntity(entity);
    cell->setActionBtnState(state);
    return cell;
}

class GeneralListRowTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // A row shown on the blank first screen, so the HUD has a window.
    pf::Ref<JVTableCell_GL> shownRow(int32_t kind, const pf::Ref<pf::Object>& entity, int32_t state) {
        auto cell = makeRow(kind, entity, state);
        navigation().topViewController()->view()->addSubview(cell);
        return cell;
    }
    // Records only follow-change and refresh-self posts, which the follow tests count and inspect.
    NotificationLog log{kNotificationFollowChange, kNotificationRefreshSelfUserData};
};

// Each case gives a kind, a state, the follow flags and whether the row's user is "10001", the id
// the tests use for the signed-in user. The signed-in user's own rows get no picture and a
// disabled button. Kind 8 rows hold a JVInviteUser, whose status is true for state 1: state 0
// shows "inviteBtn", and state 1 picks by the follow flags.
TEST_F(GeneralListRowTest, ButtonPictureByKindStateAndFlags) {
    const struct {
        int32_t kind, state;
        bool follow, followed, mine;
        const char* image;
        bool enabled;
    } cases[] = {
        {3, 0, false, false, false, "button_add", true},
        {3, 1, true, false, false, "button_added", true},
        {3, 1, true, true, false, "button_addedBoth", true},
        {3, 1, true, true, true, nullptr, false},
        {5, 0, false, true, false, "button_add", true},
        {9, 1, true, true, false, "button_addedBoth", true},
        {9, 0, false, false, true, nullptr, false},
        {4, 1, true, true, false, "button_addedBoth", true},
        {4, 1, true, false, true, "button_added", true},
        {4, 0, false, false, false, "button_add", true},
        {8, 0, false, false, false, "inviteBtn", true},
        {8, 1, false, false, false, "button_add", true},
        {8, 1, true, true, false, "button_addedBoth", true},
        {8, 1, true, false, false, "button_added", true},
        {8, 1, true, true, true, nullptr, false},
    };
    for (const auto& c : cases) {
        const std::string id = c.mine ? "10001" : "10002";
        pf::Ref<pf::Object> entity;
        if (c.kind == 8) {
            auto invite = pf::make<JVInviteUser>();
            invite->setUserId(id);
            invite->setFollow(c.follow);
            invite->setFollowed(c.followed);
            invite->setStatus(c.state == 1);
            entity = invite;
        } else {
            auto user = pf::make<JVUser>();
            user->setUserId(id);
            user->setFollow(c.follow);
            user->setFollowed(c.followed);
            entity = user;
        }
        auto cell = makeRow(c.kind, entity, c.state);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state << " mine " << c.mine);
        // A row without a picture reports "" as its image name and has no normal-state background.
        EXPECT_EQ(cell->actionImageName(), c.image ? c.image : "");
        EXPECT_EQ(bool(cell->actionButton()->backgroundImageForState(pf::Control::StateNormal)), c.image != nullptr);
        EXPECT_EQ(cell->actionButton()->isEnabled(), c.enabled);
        // For kinds 3, 5 and 9, the user's follow flag must agree with the state once the row is
        // built.
        if (c.kind == 3 || c.kind == 5 || c.kind == 9) {
            EXPECT_EQ(pf::cast<JVUser>(entity)->follow(), c.state == 1);
        }
    }
}

// Each case says which views stay attached to the row, judged by whether the view has a superview.
// Only kind 7 keeps the check box, only kind 1 the time label, and kind 2 drops the cell button.
TEST_F(GeneralListRowTest, KindsKeepTheirViews) {
    auto user = userFromJson(R"({"userId":"10002","nickname":"小梅同学"})");
    const struct {
        int32_t kind;
        bool button, news, cellButton, checkBox, time;
    } cases[] = {
        {1, false, true, true, false, true},  {3, true, false, true, false, false},
        {4, true, false, true, false, false}, {6, false, true, true, false, false},
        {7, false, true, true, true, false},  {9, true, true, true, false, false},
        {2, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        auto cell = makeRow(c.kind, user, 0);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(bool(cell->actionButton()->superview()), c.button);
        EXPECT_EQ(bool(cell->newsLabel()->superview()), c.news);
        EXPECT_EQ(bool(cell->cellButton()->superview()), c.cellButton);
        EXPECT_EQ(cell->multiSelectBtn() && cell->multiSelectBtn()->superview(), c.checkBox);
        EXPECT_EQ(cell->timeLabel() && cell->timeLabel()->superview(), c.time);
    }
    // Every row's avatar wears its frame, over the same square.
    for (int32_t kind : {0, 1, 3}) {
        auto row = makeRow(kind, user, 0);
        EXPECT_TRUE(row->borderImageView()->image()) << kind;
        EXPECT_EQ(row->borderImageView()->frame(), row->headImageView()->frame()) << kind;
    }
    auto mention = makeRow(7, user, 0);
    EXPECT_EQ(mention->headImageView()->frame().origin.x, 39) << "check rows move right by 29";
    auto recommended = makeRow(5, user, 0);
    // Kind 5 rows are 15 points taller than kHeight, to fit the recommend label.
    EXPECT_EQ(recommended->frame().size.height, JVTableCell_GL::kHeight + 15);
    EXPECT_TRUE(recommended->recommandLabel());
}

// The user follows back but is not yet followed, so a successful follow picks "button_addedBoth".
// The follow-change post carries the cell as its object, with status 1 and the user in userInfo,
// and one refresh-self post goes out with it. A second tap on the same button sends cancelFollow,
// and its post has status 0.
TEST_F(GeneralListRowTest, FollowingAnnouncesTheUserAndRefreshesTheOwnPage) {
    auto user = userFromJson(R"({"userId":"10009","nickname":"卡组研究员","follow":false,"followed":true})");
    auto cell = shownRow(3, user, 0);
    ui().tap(cell->actionButton());
    EXPECT_EQ(hudText(), "正在加关注...");
    runUntilIdle();
    ASSERT_EQ(requestsTo(portal(), "/user/follow.json").size(), 1u);
    EXPECT_EQ(param(requestsTo(portal(), "/user/follow.json")[0], "userId"), "10009");
    EXPECT_TRUE(user->follow());
    EXPECT_EQ(cell->actionBtnState(), 1);
    EXPECT_EQ(cell->actionImageName(), "button_addedBoth");
    ASSERT_EQ(log.count(kNotificationFollowChange), 1u);
    EXPECT_EQ(log.posts[0].object.asObject(), pf::Ref<pf::Object>(cell));
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfStatus].intValue(), 1);
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfFollowUser].asObject(), pf::Ref<pf::Object>(user));
    EXPECT_EQ(log.count(kNotificationRefreshSelfUserData), 1u);

    ui().tap(cell->actionButton());
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/user/cancelFollow.json").size(), 1u);
    EXPECT_FALSE(user->follow());
    EXPECT_EQ(cell->actionImageName(), "button_add");
    EXPECT_EQ(pf::Value(log.posts.back().userInfo)[kKeyOfStatus].intValue(), 0);
}

// Kind 4 with state 1 is a followed user in the follow list. Unfollowing asks the delegate to
// remove the row exactly once.
TEST_F(GeneralListRowTest, UnfollowingInTheFollowListAsksToRemoveTheRow) {
    struct Delegate : JVTableCellDelegate {
        int removed = 0;
        void cellRemoved(JVCellBase&) override { ++removed; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto user = userFromJson(R"({"userId":"10002","nickname":"小梅同学","follow":true,"followed":true})");
    auto cell = shownRow(4, user, 1);
    cell->setDelegate(delegate);
    ui().tap(cell->actionButton());
    runUntilIdle();
    EXPECT_EQ(delegate->removed, 1);
    EXPECT_EQ(log.count(kNotificationRefreshSelfUserData), 2u) << "once from the button state, once from the result";
}

// A 3001 code gives the limit text, a cut connection gives the network text, and any other code
// the generic text. In every case the user, the row state and the notifications stay unchanged.
// Advancing two seconds lets each HUD text go before the next case.
TEST_F(GeneralListRowTest, FailuresKeepTheRowAndSayWhy) {
    const struct {
        int resCode;
        bool cut;
        const char* text;
    } cases[] = {{3001, false, "已达上限, 关注失败"},
                 {0, true, "网络不给力, 请稍后再试"},
                 {999, false, "添加关注失败, 请稍后再试"}};
    for (const auto& c : cases) {
        portal::Fault fault;
        fault.path = "/user/follow.json";
        if (c.cut) fault.cutConnection = true;
        else fault.resCode = c.resCode;
        portal().get().addFault(fault);
        auto user = userFromJson(R"({"userId":"10009","follow":false})");
        auto cell = shownRow(3, user, 0);
        ui().tap(cell->actionButton());
        runUntilIdle();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(user->follow());
        EXPECT_EQ(cell->actionBtnState(), 0);
        EXPECT_EQ(log.count(kNotificationFollowChange), 0u);
        fastForwardBy(2);
    }
}

// The reply is held for 500 ms. Tapping the HUD's button clears the row's request at once, so even
// after the reply's time has passed, the follow flag and posts stay unchanged.
TEST_F(GeneralListRowTest, ClosingTheHudCancelsTheRequest) {
    portal::Fault slow;
    slow.path = "/user/follow.json";
    slow.delayMs = 500;
    portal().get().addFault(slow);
    auto user = userFromJson(R"({"userId":"10009","follow":false})");
    auto cell = shownRow(3, user, 0);
    ui().tap(cell->actionButton());
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud && hud->button());
    ui().tap(hud->button());
    EXPECT_FALSE(cell->request());
    runUntilIdle();
    EXPECT_FALSE(user->follow());
    EXPECT_EQ(log.count(kNotificationFollowChange), 0u);
}

// The request log is cleared after the guest sign-in, so only the tap's requests count. The tap
// goes to the delegate's cellActionTriggered and sends no follow request.
TEST_F(GeneralListRowTest, AGuestGetsTheLoginAndNoRequest) {
    ASSERT_TRUE(pftest::signInAsGuest());
    struct Delegate : JVTableCellDelegate {
        int triggered = 0;
        void cellActionTriggered(JVCellBase&) override { ++triggered; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto cell = shownRow(3, userFromJson(R"({"userId":"10009"})"), 0);
    cell->setDelegate(delegate);
    portal().get().clearRequestLog();
    ui().tap(cell->actionButton());
    runUntilIdle();
    EXPECT_EQ(delegate->triggered, 1);
    EXPECT_TRUE(requestsTo(portal(), "/user/follow.json").empty());
}

// "@" is dropped from the shown text, and the background is the text height plus 30. A friend-news
// row is at least 70 = 55 + 15 high and grows when 40 x's, a space and 40 y's wrap to a second
// line. A notice row is at least 54 = 39 + 15.
TEST_F(GeneralListRowTest, NewsTextLosesItsAtsAndRowsAreAsHighAsTheirText) {
    auto trend = Trend::trendWithDictionary(*pf::Json::parse(
        R"({"userVO":{"userId":"10002","nickname":"小梅同学"},"dynamicInfo":"称赞了 @云中漫步 的讨论","createTime":1700000000000})"));
    auto cell = makeRow(0, trend, 0);
    float h = cell->setMultiLineNewsContent(trend->content(), "小梅同学", JVTableCell_GL::kNewsTextWidth);
    auto text = pf::cast<JVMeTextView>(cell->multiLineTextView());
    EXPECT_EQ(text->theText(), "称赞了 云中漫步 的讨论");
    EXPECT_EQ(cell->cellBgImageView()->frame().size.height, h + 30);
    const float one = JVTableCell_GL::heightOfFriendNews(trend);
    auto longer = Trend::trendWithDictionary(
        *pf::Json::parse(R"({"userVO":{"userId":"10002","nickname":"小梅同学"},"dynamicInfo":")" +
                         std::string(40, 'x') + " " + std::string(40, 'y') + R"(","createTime":1700000000000})"));
    EXPECT_GT(JVTableCell_GL::heightOfFriendNews(longer), one) << "two lines are higher than one";
    EXPECT_GE(one, 55 + 15);
    auto notice =
        Notice::noticeWithDictionary(*pf::Json::parse(R"({"content":"欢迎来到社区","createTime":1700000000000})"));
    EXPECT_GE(JVTableCell_GL::heightOfNotice(notice), 39 + 15);
}

}  // namespace
