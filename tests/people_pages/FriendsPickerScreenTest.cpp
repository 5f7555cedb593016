// The friends picker: sections with the recent contacts first and "#" last, the index with its
// magnifier (none for two sections), a case-free search that leaves the recent contacts out, the
// "木有哦" of a search without a match, the choice handed to the delegate, and the list fetched
// from the portal when none is stored.
#include <gtest/gtest.h>

#include "PeoplePagesTestSupport.h"
#include "people/screens/users/JVMeFriendsListViewController.h"
#include "people/screens/users/cells/JVTableCell_GL.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/Clock.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"

using namespace pptest;

namespace {

// Wraps a JVUser parsed from JSON that holds only an id and nickname, so it can sit in the table's
// arrays.
pf::Value user(const std::string& id, const std::string& nickname) {
    return pf::Value(
        pf::Ref<pf::Object>(userFromJson(R"({"userId":")" + id + R"(","nickname":")" + nickname + R"("})")));
}

// Friends keyed by section letter; "#" holds the nickname that starts with a digit. The picker
// sorts this section after the recent section when recents exist.
pf::Dictionary table() {
    return pf::Dictionary{{"#", pf::Value(pf::Array{user("3", "123木头人")})},
                          {"A", pf::Value(pf::Array{user("1", "阿杰"), user("4", "Alice")})},
                          {"B", pf::Value(pf::Array{user("2", "xaby"), user("5", "冰封")})}};
}

// Keeps the last user the picker hands to its delegate.
struct Chooser : JVMeFriendsListVCDelegate {
    pf::Ref<JVUser> chosen;
    void viewDidSelectAUser(const pf::Ref<JVUser>& user) override { chosen = user; }
};

class FriendsPickerScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // Creates the picker by its registered name, passes a null delegate parameter, sets the
    // fixture's chooser, and presents it in a portrait navigation controller without animation.
    // With stored true, two latest users form the "近" section before the table is loaded. The
    // layout at the end makes cells available to the test.
    pf::Ref<JVMeFriendsListViewController> present(bool stored = true) {
        auto picker =
            pf::cast<JVMeFriendsListViewController>(pf::ClassRegistry::create("JVMeFriendsListViewController"));
        picker->applyRouteParameters({{"delegate", pf::Value(pf::Ref<pf::Object>())}});
        picker->setDelegate(chooser);
        auto nav = ZVPortraitNavigationController::withRootViewController(picker);
        ZVNavigationBarDecorator::decorateNavigationController(nav);
        navigation().topViewController()->presentViewController(nav, false);
        runUntilIdle();
        if (stored) {
            picker->setLatestUsers({userFromJson(R"({"userId":"9","nickname":"最近联系人"})"),
                                    userFromJson(R"({"userId":"8","nickname":"老朋友"})")});
            picker->reloadFriends(table());
        }
        ui().layout();
        return picker;
    }
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(FriendsPickerScreenTest, SectionsIndexAndSearch) {
    auto picker = present();
    EXPECT_EQ(picker->keyArray(), (std::vector<std::string>{"近", "A", "B", "#"}));
    auto titles = picker->tableView()->sectionIndexTitles();
    EXPECT_EQ(titles, (std::vector<std::string>{pf::TableView::kSectionIndexSearch, "近", "A", "B", "#"}));
    auto strip = picker->tableView()->sectionIndexView();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(pf::cast<pf::Label>(strip->subviews().front())) << "the search entry is drawn, not typed";
    writeScreenshot("JVMeFriendsListViewController-loaded");

    // Touching the magnifier goes to the search bar; a letter to its section.
    picker->tableView()->setContentOffset(pf::Point(0, 300));
    // The magnifier maps to no section (−1) and instead scrolls the table back to the top, which
    // shows after one second. "B" at index 3 lands in section 2, because the sections are 近, A, B.
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->tableView(), pf::TableView::kSectionIndexSearch, 0), -1);
    fastForwardBy(1);
    EXPECT_EQ(picker->tableView()->contentOffset().y, 0);
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->tableView(), "B", 3), 2);

    ASSERT_TRUE(ui().tap(picker->searchBar()));
    // "AB" finds "xaby" only because case is ignored; while searching, the index strip is empty.
    ui().typeText("AB");
    EXPECT_EQ(picker->keyArray(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(picker->numberOfRowsInSection(*picker->tableView(), 0), 1) << "xaby, case ignored";
    EXPECT_TRUE(picker->tableView()->sectionIndexTitles().empty());
    ui().deleteBackward(2);
    ui().typeText("最近");
    EXPECT_TRUE(picker->keyArray().empty()) << "recent contacts are not searched";
    EXPECT_TRUE(ui().findByText("木有哦"));
    writeScreenshot("JVMeFriendsListViewController-noMatch");
    picker->searchBarCancelButtonClicked(*picker->searchBar());
    EXPECT_EQ(picker->keyArray(), (std::vector<std::string>{"#", "A", "B"})) << "plain sorted order, no recent section";
    EXPECT_FALSE(ui().findByText("木有哦"));
    picker->hidesKeyboard();
    picker->searchBar()->resignFirstResponder();
    fastForwardBy(1);
}

// Without recents and without "#", only A and B remain, and two sections get no index.
TEST_F(FriendsPickerScreenTest, TwoSectionsHaveNoIndex) {
    auto picker = present(false);
    picker->setLatestUsers({});
    pf::Dictionary two = table();
    two.remove("#");
    picker->reloadFriends(two);
    EXPECT_EQ(picker->keyArray().size(), 2u);
    EXPECT_TRUE(picker->tableView()->sectionIndexTitles().empty());
}

TEST_F(FriendsPickerScreenTest, ChoosingHandsTheUserOverAndCloses) {
    auto picker = present();
    // Section 1 is "A" and row 1 is Alice. Selecting it hands Alice to the chooser and dismisses
    // the presented navigation controller.
    picker->didSelectRowAtIndexPath(*picker->tableView(), pf::IndexPath(1, 1));
    fastForwardBy(1);
    ASSERT_TRUE(chooser->chosen);
    EXPECT_EQ(chooser->chosen->nickname(), "Alice");
    EXPECT_FALSE(navigation().presentedViewController());
}

TEST_F(FriendsPickerScreenTest, RefreshFetchesTheList) {
    auto picker = present(false);
    portal().get().clearRequestLog();
    // With nothing stored, refresh shows the loading text and fetches the list. The first cell is
    // a friends-picker row whose news label starts 5 points right of the name label.
    picker->refresh();
    EXPECT_TRUE(ui().findByText(JVLoadingView::kLoadingText));
    runUntilIdle();
    EXPECT_FALSE(requestsTo(portal(), "/info/getUserInputTipList.json").empty());
    EXPECT_FALSE(picker->keyArray().empty()) << "云中漫步 follows three users";
    auto cell = pf::cast<JVTableCell_GL>(picker->cellForRowAtIndexPath(*picker->tableView(), pf::IndexPath(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->type(), JVTableCell_GL::FriendsPicker);
    EXPECT_EQ(cell->newsLabel()->frame().origin.x, cell->nameLabel()->frame().maxX() + 5);
    writeScreenshot("JVMeFriendsListViewController-portal");
}

}  // namespace
