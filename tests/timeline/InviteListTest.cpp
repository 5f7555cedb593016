// The invite list: sections by friend type and by who already uses the application, the invisible
// "not yet" row of the address book, the letter index and where its entries lead, what a row
// shows, and the invitations: the SNS compose screen's texts per platform and the text message
// with its results.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "PeopleRowStandIn.h"
#include "model/FriendStatus.h"
#include "model/JVInviteUser.h"
#include "pf/foundation/Json.h"
#include "pf/ui/MessageComposeViewController.h"
#include "support/api/Recorders.h"
#include "support/ui/UiDriverAlerts.h"
#include "timeline/lists/JVTable_InviteList.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

using namespace tltest;

namespace {

using Friends = JVTable_InviteList::Friends;

// Builds JVTable_InviteList states by hand inside a bare screen and checks sections, index titles,
// rows, taps, both invitation paths, and the portal's address-book check. Rows are JVInviteUser
// objects parsed from JSON. member makes a status-1 user already on the application and followed,
// and outsider makes a status-0 friend whose at-name and uid come from the nickname. The fixture's
// open sets the friend type, the member and invite arrays, the letter keys and the per-letter
// dictionary before a single reload. Routes are read from the installed router, and the
// text-message test replaces the compose sender with a closure.
pf::Ref<JVInviteUser> friendOf(const std::string& json) {
    return JVInviteUser::inviteUserWithDictionary(*pf::Json::parse(json));
}

pf::Ref<JVInviteUser> member(const std::string& opNickname) {
    return friendOf(R"({"status":1,"userId":"10004","nickname":"冰封的勇士","opNickname":")" + opNickname +
                    R"(","follow":true})");
}
// For example, outsider("小王") gives opAtName "at_小王", opUid "uid_小王" and an empty username unless
// a phone is passed.
pf::Ref<JVInviteUser> outsider(const std::string& opNickname, const std::string& phone = "") {
    return friendOf(R"({"status":0,"opNickname":")" + opNickname + R"(","opAtName":"at_)" + opNickname +
                    R"(","opUid":"uid_)" + opNickname + R"(","username":")" + phone + R"("})");
}

// Bare host screen that only places the list's table. No delegate is set.
class InviteScreen : public JVRichViewController {
public:
    pf::Ref<JVTable_InviteList> list;
    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        list = JVTable_Base::create<JVTable_InviteList>(pf::Rect(0, 0, 320, 504));
        list->setNavigationController(navigationController());
        view()->addSubview(list->tableView());
    }
};

class InviteListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // Every setter runs before reload, so the sections are built once from the complete state. The
    // tests use type 4 as the address book and 1 to 3 as SNS lists.
    pf::Ref<InviteScreen> open(int32_t type, Friends users, Friends invite, std::vector<std::string> keys = {},
                               std::map<std::string, Friends> byLetter = {}) {
        auto screen = show(pf::make<InviteScreen>());
        auto& list = *screen->list;
        list.setFriendType(type);
        list.setDataSource_user(std::move(users));
        list.setDataSource_invite(std::move(invite));
        list.setKeyArray(std::move(keys));
        list.setUserDictionary(std::move(byLetter));
        list.reload();
        list.tableView()->layoutIfNeeded();
        return screen;
    }
    // Asks the list's own data-source methods, so the counts include empty sections.
    static std::vector<int32_t> rowsPerSection(JVTable_InviteList& list) {
        std::vector<int32_t> rows;
        for (int32_t s = 0; s < list.numberOfSectionsInTableView(*list.tableView()); ++s)
            rows.push_back(list.numberOfRowsInSection(*list.tableView(), s));
        return rows;
    }
    pf::Ref<JVTableCell_GL> row(JVTable_InviteList& list, pf::IndexPath p) {
        list.tableView()->layoutIfNeeded();
        return pf::cast<JVTableCell_GL>(list.tableView()->cellForRowAtIndexPath(p));
    }
    AppTextMeasurer measurer;
    InstalledRouter routed;
};

TEST_F(InviteListTest, SectionsByFriendTypeAndMembers) {
    // Section titles embed the application's display name, so they are rebuilt from it rather than
    // written out.
    const std::string app = JVTable_InviteList::appDisplayName();
    const std::string joined = "已加入 " + app + " 的好友", notYet = "未加入 " + app + " 的好友";
    // Letter sections shared by the address-book cases hold 1, 2 and 1 contacts.
    std::map<std::string, Friends> letters{{"A", {outsider("阿杰", "13800000001")}},
                                           {"L", {outsider("李雷", "13800000002"), outsider("刘洋", "13800000003")}},
                                           {"W", {outsider("王芳", "13800000004")}}};
    // A case a row (the long ones go on in a second line); the formatter would give each field of
    // a long row a line of its own.
    // clang-format off
    const struct {
        // Each case gives the name, friend type, members, invitees, letter keys, expected titles,
        // rows per section, index titles, and the section that "A" maps to. The joined section
        // appears only with members. The address book always adds the not-yet section with one
        // invisible row, unless members exist and nobody is to be invited, in which case all but
        // the joined section are empty. An index appears only with three letters.
        const char* name;
        int32_t type;
        Friends users, invite;
        std::vector<std::string> keys;
        std::vector<std::string> titles;
        std::vector<int32_t> rows;
        std::vector<std::string> index;
        int32_t firstLetterSection;
    } cases[] = {
        {"SNS with members", 2, {member("微博阿杰")}, {outsider("小王"), outsider("小李")}, {},
         {joined, notYet}, {1, 2}, {}, 0},
        {"SNS without members", 1, {}, {outsider("小王")}, {}, {notYet}, {1}, {}, 0},
        {"SNS, nobody to invite", 3, {member("人人阿杰")}, {}, {}, {joined, notYet}, {1, 0}, {}, 0},
        {"address book with members", 4, {member("阿杰")}, {outsider("x")}, {"A", "L", "W"},
         {joined, notYet, "A", "L", "W"}, {1, 1, 1, 2, 1}, {"A", "L", "W"}, 2},
        {"address book, members only", 4, {member("阿杰")}, {}, {"A", "L", "W"},
         {joined, notYet, "A", "L", "W"}, {1, 0, 0, 0, 0}, {"A", "L", "W"}, 2},
        {"address book without members", 4, {}, {}, {"A", "L", "W"},
         {notYet, "A", "L", "W"}, {1, 1, 2, 1}, {"A", "L", "W"}, 1},
        {"two letters: no index", 4, {}, {}, {"A", "L"}, {notYet, "A", "L"}, {1, 1, 2}, {}, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto screen = open(c.type, c.users, c.invite, c.keys, letters);
        auto& list = *screen->list;
        auto& table = *list.tableView();
        std::vector<std::string> titles;
        for (int32_t s = 0; s < list.numberOfSectionsInTableView(table); ++s) titles.push_back(list.titleOfSection(s));
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(rowsPerSection(list), c.rows) << c.name;
        EXPECT_EQ(list.sectionIndexTitlesForTableView(table), c.index) << c.name;
        // The address book's letters in the timeline's text colour; SNS lists keep the table's own.
        const auto indexColor =
            c.type == 4 ? std::optional<pf::Color>(
                              ScreenServices::currentThemeManager().getColorDicWithKey("kTimelineContentColor"))
                        : std::nullopt;
        EXPECT_EQ(table.sectionIndexColor(), indexColor) << c.name;
        if (c.type == 4) {
            // The not-yet section moves from 0 to 1 when the joined section sits above it.
            const int32_t notYetSection = c.users.empty() ? 0 : 1;
            EXPECT_FLOAT_EQ(list.heightForRowAtIndexPath(table, pf::IndexPath(notYetSection, 0)), 0.01f) << c.name;
            EXPECT_EQ(list.cellForRowAtIndexPath(table, pf::IndexPath(notYetSection, 0))->reuseIdentifier(), "fake");
            // Index entry "A" leads to the first letter section. The section after it is L, whose
            // second row is the second L contact.
            EXPECT_EQ(list.sectionForSectionIndexTitle(table, "A", 0), c.firstLetterSection) << c.name;
            EXPECT_EQ(list.userOfIndex(pf::IndexPath(c.firstLetterSection + 1, 1))->opNickname(), "刘洋") << c.name;
        }
        // The first header is 30 points tall in every case.
        EXPECT_EQ(list.heightForHeaderInSection(table, 0), 30);
        leaveScreens();
    }
}

TEST_F(InviteListTest, RowsShowWhoUsesTheApplication) {
    // Sections are joined, not-yet, and then L, so the contact sits at section 2.
    auto screen = open(4, {member("阿杰")}, {outsider("x")}, {"L"}, {{"L", {outsider("李雷", "13800000002")}}});
    auto& list = *screen->list;
    auto joined = row(list, pf::IndexPath(0, 0));
    ASSERT_TRUE(joined);
    // Address-book rows use cell type 8. The member's second line joins the user's nickname with
    // the application name.
    EXPECT_EQ(joined->cellType, 8);
    EXPECT_EQ(joined->nameLabel()->text(), "阿杰");
    EXPECT_EQ(joined->subLabel()->text(), "冰封的勇士 在使用" + JVTable_InviteList::appDisplayName());
    EXPECT_EQ(joined->buttonState, 1);
    EXPECT_FALSE(joined->headImageView()->superview()) << "contacts have no pictures";
    // The picture view is left out, so the name starts at x 20 instead of after an avatar.
    EXPECT_EQ(joined->nameLabel()->frame().origin.x, 20);
    auto contact = row(list, pf::IndexPath(2, 0));
    EXPECT_EQ(contact->subLabel()->text(), "13800000002");
    EXPECT_EQ(contact->buttonState, 0);
    // The contact's name stops at least 10 points before its action button.
    EXPECT_LE(contact->nameLabel()->frame().maxX(), contact->actionButton()->frame().origin.x - 10);
    writeScreenshot("JVTable_InviteList-addressBook");

    list.cellHeadImageClick(*contact);
    EXPECT_TRUE(routed.router->opened.empty()) << "a contact outside the application has no page";
    list.cellHeadImageClick(*joined);
    ASSERT_EQ(routed.router->classes(), std::vector<std::string>{"JVUserViewController"});
    EXPECT_EQ(pf::Value(routed.router->opened[0].parameters)["userId"].stringValue(), "10004");
    list.cellActionTriggered(*joined);  // the row follows by itself
    EXPECT_EQ(routed.router->opened.size(), 1u);
    // The action on a member records that member as the current invitee, without routing.
    EXPECT_EQ(list.currentInviteHuman()->opNickname(), "阿杰");
}

// The address book's numbers as the owner of the list asks the portal about them: members come back
// with their profile and follow flags, in the order sent, numbers as people type them included.
TEST_F(InviteListTest, AddressBookNumbersAreCheckedAtThePortal) {
    // The observer collects each result, and check expects exactly one per request.
    auto observer = pf::make<pftest::ResultObserver>();
    auto check = [&](int32_t type, std::vector<std::string> numbers) {
        observer->results.clear();
        dataEngine().checkUsersWithType(type, numbers, pf::Action(observer, &pftest::ResultObserver::onResult), {});
        runUntilIdle();
        EXPECT_EQ(observer->results.size(), 1u);
        return observer->results.empty() ? nullptr : observer->results.back();
    };
    // Numbers are sent as typed, spaces and dashes included, and come back unchanged and in order.
    // The first is member 10003, whom the signed-in user does not follow but who follows back.
    auto result = check(4, {"+86 138-0013-8000", "13900000000"});
    ASSERT_TRUE(result && result->isSuccess());
    const pf::Array* rows = result->data().asArray();
    ASSERT_TRUE(rows && rows->size() == 2u);
    auto member = pf::cast<FriendStatus>((*rows)[0].asObject());
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->status());
    EXPECT_EQ(member->username(), "+86 138-0013-8000");
    EXPECT_EQ(member->userId(), "10003");
    EXPECT_EQ(member->nickname(), "闪电卡牌手");
    EXPECT_FALSE(member->follow());
    EXPECT_TRUE(member->followed()) << "the member follows the signed-in user";
    auto stranger = pf::cast<FriendStatus>((*rows)[1].asObject());
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(stranger->status());
    EXPECT_EQ(stranger->username(), "13900000000");
    EXPECT_EQ(stranger->userId(), "");
    // Only the address book is checked.
    result = check(2, {"13800138000"});
    EXPECT_TRUE(result && !result->isSuccess());
}

TEST_F(InviteListTest, SnsInvitationTexts) {
    // Each case maps a friend type to the platform number and title the compose screen gets. Only
    // type 3 adds the uid in parentheses after the at-name.
    const std::string text = JVTable_InviteList::kInviteText;
    const struct {
        int32_t friendType, platform;
        const char* title;
        std::string content;
    } cases[] = {
        {1, 2, "邀请腾讯微博好友", "@at_小王 " + text},
        {2, 1, "邀请新浪微博好友", "@at_小王 " + text},
        {3, 5, "邀请人人网好友", "@at_小王(uid_小王) " + text},
    };
    for (const auto& c : cases) {
        auto screen = open(c.friendType, {}, {outsider("小王")});
        auto& list = *screen->list;
        // The record is cleared so only this case's route is checked.
        routed.router->opened.clear();
        list.cellActionTriggered(*row(list, pf::IndexPath(0, 0)));
        ASSERT_EQ(routed.router->classes(), std::vector<std::string>{"JVShareToSNSViewController"}) << c.title;
        const auto& opened = routed.router->opened[0];
        pf::Value p(opened.parameters);
        // The SNS compose screen opens modally, with the list's invite text, a fixed title and the
        // download page address.
        EXPECT_EQ(opened.presentation, JVRouter::Presentation::Modal);
        EXPECT_EQ(p["platformType"].intValue(), c.platform);
        EXPECT_EQ(p["title"].stringValue(), c.title);
        EXPECT_EQ(p["postContent"].stringValue(), c.content);
        EXPECT_EQ(p["postTitle"].stringValue(), "推荐");
        EXPECT_EQ(p["shortUrl"].stringValue(), JVTable_InviteList::downloadPageAddress());
        EXPECT_TRUE(std::dynamic_pointer_cast<JVShareToSNSDelegate>(p["delegate"].asObject())) << "results come back";
        leaveScreens();
    }
}

TEST_F(InviteListTest, TextMessageInvitationAndItsResults) {
    auto screen = open(4, {}, {}, {"L"}, {{"L", {outsider("李雷", "13800000002")}}});
    auto& list = *screen->list;
    // The sender closure reads fail each time a message is sent, so one sheet can first fail and
    // then succeed.
    auto fail = true;
    pf::MessageComposeViewController::setSender(
        [&fail](const pf::MessageComposeViewController::Message&, pf::Error*) { return !fail; });

    // Without members, section 0 is the not-yet section with its invisible row, so the L contact
    // is at section 1, row 0.
    list.cellActionTriggered(*row(list, pf::IndexPath(1, 0)));
    runUntilIdle();
    auto sheet = pf::cast<pf::MessageComposeViewController>(navigation().presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->message().recipients, std::vector<std::string>{"13800000002"});
    EXPECT_EQ(sheet->message().body,
              std::string(JVTable_InviteList::kInviteText) + "立即下载： " + JVTable_InviteList::downloadPageAddress());
    EXPECT_EQ(sheet->title(), "短讯分享");

    // A failed send shows an alert and keeps the sheet presented.
    sheet->send();
    runUntilIdle();
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->message(), "发送失败");
    EXPECT_EQ(navigation().presentedViewController(), sheet) << "a failed message leaves the sheet open";
    pftest::pressAlertButton(ui(), "确定");

    // A successful send shows the HUD text, and the sheet is gone once 2 seconds have passed.
    fail = false;
    sheet->send();
    runUntilIdle();
    EXPECT_EQ(hudText(), "邀请成功");
    fastForwardBy(2);
    EXPECT_FALSE(navigation().presentedViewController());
    // Resetting the sender keeps the closure, which captures a local, from reaching later tests.
    pf::MessageComposeViewController::setSender(nullptr);
}

}  // namespace
