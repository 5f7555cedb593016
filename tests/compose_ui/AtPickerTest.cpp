/*
 * Tests the @ picker screen with a scripted UI. The picker builds its rows from a class it looks
 * up by the name JVTableCell_GL, so that class is defined and registered here with only the views
 * the picker uses. Each test presents the picker inside a portrait navigation controller and
 * replaces its data with the given friend and source tables. It then drives the picker by taps,
 * typing and direct row selection, and reads back the section keys, the names, the check states
 * and the names handed to the delegate. The recent-friends list lives in user defaults under the
 * picker's key; SetUp seeds it and TearDown clears it, so tests do not leak state into each other.
 */
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "compose/input/RequestTipDataManager.h"
#include "compose/screens/JVATViewController.h"
#include "model/JVUser.h"
#include "model/Source.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "timeline/lists/NeighbourRows.h"

// What the people subsystem registers as "JVTableCell_GL": here only the check-box row the picker
// asks for (avatar, name, second text, the check button that reports a press as cellClicked).
class JVTableCell_GL : public JVCellBase, public JVTableCell_GLContract {
public:
    // Builds the row in code instead of loading a nib: a fixed 320x55 frame, with the avatar and
    // its border at the same 32x32 rect. SectionsPutRecentNamesFirstAndTheHashLast checks that the
    // two frames are equal.
    void loadNib(const std::string&, const std::string& reuseIdentifier) override {
        setReuseIdentifier(reuseIdentifier);
        setFrame(pf::Rect(0, 0, 320, 55));
        head_ = pf::make<pf::ImageView>(pf::Rect(10, 10, 32, 32));
        border_ = pf::make<pf::ImageView>(pf::Rect(10, 10, 32, 32));
        name_ = pf::make<pf::Label>(pf::Rect(52, 18, 100, 18));
        news_ = pf::make<pf::Label>(pf::Rect(160, 18, 100, 18));
        news_->setTextColor(pf::Color::gray());
        check_ = pf::make<pf::Button>(pf::Rect(286, 18, 19, 19));
        // Two solid images, one for the normal state and one for the selected state, so a check
        // state shows in screenshots and can be read through isSelected.
        check_->setImage(pf::Image::filled({19, 19}, 2, 220, 220, 220), pf::Control::StateNormal);
        check_->setImage(pf::Image::filled({19, 19}, 2, 240, 120, 30), pf::Control::StateSelected);
        // A press on the check button goes through checkPressed to the delegate's cellClicked, the
        // same path the picker uses to toggle a row.
        check_->addTarget(pf::Action(self<JVTableCell_GL>(), &JVTableCell_GL::checkPressed),
                          pf::Control::TouchUpInside);
        for (pf::Ref<pf::View> v : {pf::Ref<pf::View>(head_), pf::Ref<pf::View>(border_), pf::Ref<pf::View>(name_),
                                    pf::Ref<pf::View>(news_), pf::Ref<pf::View>(check_)})
            contentView()->addSubview(v);
    }
    void checkPressed() {
        // Without a delegate a press does nothing.
        if (auto d = delegate()) d->cellClicked(*this);
    }
    pf::Ref<pf::ImageView> headImageView() const override { return head_; }
    // Parts of the contract the picker row does not use are reported as absent.
    pf::Ref<pf::ImageView> verifyIcon() const override { return nullptr; }
    pf::Ref<pf::Label> nameLabel() const override { return name_; }
    pf::Ref<pf::Label> newsLabel() const override { return news_; }
    pf::Ref<pf::Label> subLabel() const override { return nullptr; }
    pf::Ref<pf::Label> recommandLabel() const override { return nullptr; }
    pf::Ref<pf::Label> timeLabel() const override { return nullptr; }
    pf::Ref<pf::ImageView> typeImageView() const override { return nullptr; }
    pf::Ref<pf::Button> actionButton() const override { return nullptr; }
    pf::Ref<pf::View> multiLineTextView() const override { return nullptr; }
    pf::Ref<pf::ImageView> timeline_line() const override { return nullptr; }
    pf::Ref<pf::ImageView> cellBgImageView() const override { return nullptr; }
    pf::Ref<pf::ImageView> borderImageView() const override { return border_; }
    const pf::Ref<pf::Button>& multiSelectBtn() const override { return check_; }
    // Only recorded; it stays -1 until the picker sets a type.
    void setCellType(int32_t t) override { cellType = t; }
    void setUserAttr(int32_t) override {}
    void setActionBtnState(int32_t) override {}
    float setMultiLineNewsContent(const std::string&, const std::string&, float) override { return 0; }
    float cellHeightOfFriendNews(const pf::Ref<Trend>&) const override { return 55; }
    float cellHeightOfNotice(const pf::Ref<Notice>&) const override { return 55; }

    int32_t cellType = -1;

private:
    pf::Ref<pf::ImageView> head_, border_;
    pf::Ref<pf::Label> name_, news_;
    pf::Ref<pf::Button> check_;
};
// The bool exists so that registration runs during static initialisation, before any test asks the
// registry for the class.
const bool kRowRegistered = (pf::ClassRegistry::add<JVTableCell_GL, pf::Object>(), true);

namespace {

// The two-line signature gives the row a second text that spans more than one line; attr is passed
// through to the user.
pf::Value friendRow(const std::string& id, const std::string& nickname, int32_t attr = 0) {
    auto u = pf::make<JVUser>();
    u->setUserId(id);
    u->setNickname(nickname);
    u->setSignature("第一行\n第二行");
    u->setUserAttr(attr);
    return pf::Value(u);
}

pf::Value sourceRow(const std::string& id, const std::string& name) {
    auto s = pf::make<::Source>();
    s->setSourceId(id);
    s->setSourceName(name);
    s->setSourceDesc("每日更新");
    return pf::Value(s);
}

// Friends in "#", "A" and "Z" (the server's letters), as the input tips data keeps them.
pf::Dictionary friendsTable() {
    // Keys are the section letters the server sends. The "#" section's friend begins with digits,
    // and "A" holds both a Chinese name and a Latin one.
    return pf::Dictionary{
        {"#", pf::Value(pf::Array{friendRow("9", "007阿杰迷")})},
        {"A", pf::Value(pf::Array{friendRow("1", "阿杰", 6), friendRow("2", "Alice")})},
        {"Z", pf::Value(pf::Array{friendRow("3", "张三")})},
    };
}

pf::Dictionary sourcesTable() { return pf::Dictionary{{"G", pf::Value(pf::Array{sourceRow("s1", "官方公告")})}}; }

using Keys = std::vector<std::string>;

// Records each (name, isSource) pair in the order the picker reports them when it finishes.
struct Mentions : JVATViewControllerDelegate {
    std::vector<std::pair<std::string, bool>> names;
    void atName(const std::string& name, bool isSource) override { names.emplace_back(name, isSource); }
};

class AtPickerTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Seeds three recent names. The middle one matches no friend in friendsTable, so it must
        // not produce a row.
        auto& store = ZVUserDefaults::sharedInstance();
        store.setArray(pf::Array{pf::Value("张三"), pf::Value("不在了"), pf::Value("Alice")},
                       JVATViewController::kKeyOfLastAtFriends);
        store.removeValueForKey(JVATViewController::kKeyOfLastAtInfos);
    }
    void TearDown() override {
        // Lets pending timed work run out before the picker is dismissed. Only then are the stored
        // keys removed, so nothing the picker writes on its way out survives into the next test.
        fastForwardBy(2.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        auto& store = ZVUserDefaults::sharedInstance();
        store.removeValueForKey(JVATViewController::kKeyOfLastAtFriends);
        store.removeValueForKey(JVATViewController::kKeyOfLastAtInfos);
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }

    // The picker over the given tables (whatever the tips data fetched is replaced by them).
    pf::Ref<JVATViewController> present(const pf::Dictionary& friends, const pf::Dictionary& sources) {
        auto picker = pf::make<JVATViewController>();
        picker->setDelegate(mentions);
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(picker), false);
        // The presentation's timed work runs before the tables are set, so a fetch that finishes
        // during presentation cannot overwrite them.
        fastForwardBy(1.0);
        picker->resetDataWithFriendsData(friends);
        picker->resetDataWithSourcesData(sources);
        // Passing the friends button selects the friends tab. The layout after it makes the
        // visible cells exist for cellForRowAtIndexPath.
        picker->atSourcesPressed(picker->friendsBtn());
        ui().layout();
        return picker;
    }
    // The check button of the visible row showing this name in this section of the current tab.
    pf::Ref<pf::Button> checkOf(const pf::Ref<JVATViewController>& picker, int32_t section, int32_t row) {
        // Uses the table of the tab currently shown. Yields nullptr when the row is not visible or
        // is not the registered row class.
        auto table = picker->isSelectInfo() ? picker->infoTableView() : picker->friendsTableView();
        auto cell =
            std::dynamic_pointer_cast<JVTableCell_GL>(table->cellForRowAtIndexPath(pf::IndexPath(section, row)));
        return cell ? cell->multiSelectBtn() : nullptr;
    }

    std::shared_ptr<Mentions> mentions = std::make_shared<Mentions>();
};

TEST_F(AtPickerTest, SectionsPutRecentNamesFirstAndTheHashLast) {
    auto picker = present(friendsTable(), sourcesTable());
    // The recent section comes first and "#" last, although the server table lists "#" first.
    EXPECT_EQ(picker->shownKeys(false), (Keys{"近", "A", "Z", "#"}));
    // A recent name that is no longer a friend has no row; the others keep their order.
    EXPECT_EQ(picker->shownNames(false, "近"), (Keys{"张三", "Alice"}));
    const auto index = picker->sectionIndexTitlesForTableView(*picker->friendsTableView());
    // The index has one extra title ahead of the sections. So "A" at index position 2 maps to
    // section 1, and the leading title maps to -1.
    EXPECT_EQ(index, (Keys{"🔍", "近", "A", "Z", "#"}));
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->friendsTableView(), "A", 2), 1);
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->friendsTableView(), "🔍", 0), -1);
    EXPECT_TRUE(ui().findByText("最近@好友"));
    EXPECT_TRUE(picker->tipView()->isHidden());
    // Each avatar stands inside its frame.
    for (int32_t row : {0, 1}) {
        auto cell = std::dynamic_pointer_cast<JVTableCell_GL>(
            picker->friendsTableView()->cellForRowAtIndexPath(pf::IndexPath(0, row)));
        ASSERT_TRUE(cell);
        const pf::Rect avatar = cell->headImageView()->frame(), frame = cell->borderImageView()->frame();
        EXPECT_EQ(avatar, frame) << row;
        EXPECT_EQ(frame.size, pf::Size(32, 32)) << row;
    }
    writeScreenshot("JVATViewController-friends");

    // No recent list: no recent section.
    ZVUserDefaults::sharedInstance().removeValueForKey(JVATViewController::kKeyOfLastAtFriends);
    picker->resetDataWithFriendsData(friendsTable());
    EXPECT_EQ(picker->shownKeys(false), (Keys{"A", "Z", "#"}));
}

TEST_F(AtPickerTest, TypingSearchesNamesAtEachChangeAndClearingRestoresBothTabs) {
    auto picker = present(friendsTable(), sourcesTable());
    ASSERT_TRUE(ui().tap(picker->friendsSearchBar()->searchField()));
    ui().typeText("阿");
    // The first character matches a name in "#" and one in "A". Unlike the full list, search
    // results put "#" before the letters.
    EXPECT_EQ(picker->shownKeys(false), (Keys{"#", "A"}));  // here "#" sorts before the letters
    ui().typeText("杰");
    EXPECT_EQ(picker->shownNames(false, "A"), Keys{"阿杰"});
    // Removes the two characters typed so far, leaving the bar empty before the next query.
    ui().deleteBackward(2);
    ui().typeText("ALICE");  // case does not matter
    // Alice matches in the recent section and in "A", so both sections remain.
    EXPECT_EQ(picker->shownKeys(false), (Keys{"近", "A"}));
    EXPECT_EQ(picker->shownNames(false, "近"), Keys{"Alice"});

    ui().typeText("x");
    EXPECT_TRUE(picker->shownKeys(false).empty());
    EXPECT_FALSE(picker->tipView()->isHidden());
    EXPECT_EQ(picker->tipLabel1()->text(), "该用户不存在");
    EXPECT_TRUE(picker->tipLabel2()->isHidden());
    writeScreenshot("JVATViewController-nomatch");

    // "ALICE" plus "x" is six characters, so this empties the bar and the full list returns.
    ui().deleteBackward(6);
    EXPECT_EQ(picker->shownKeys(false), (Keys{"近", "A", "Z", "#"}));
    EXPECT_TRUE(picker->tipView()->isHidden());

    // The search key gives up the keyboard and searches what stands in the bar.
    ui().typeText("张");
    // Return both ends editing and runs the search on what is in the bar.
    ui().pressReturn();
    EXPECT_FALSE(picker->friendsSearchBar()->isFirstResponder());
    EXPECT_EQ(picker->shownKeys(false), (Keys{"近", "Z"}));
}

TEST_F(AtPickerTest, ARecentFriendChecksInBothSectionsAndTheStripFollowsTheChoices) {
    auto picker = present(friendsTable(), sourcesTable());
    // 张三 stands in the recent section (row 0) and in "Z" (section 2).
    picker->didSelectRowAtIndexPath(*picker->friendsTableView(), pf::IndexPath(0, 0));
    ASSERT_TRUE(checkOf(picker, 0, 0));
    EXPECT_TRUE(checkOf(picker, 0, 0)->isSelected());
    EXPECT_TRUE(checkOf(picker, 2, 0)->isSelected());
    // The strip of chosen people shows one cell per choice, and finishing is possible only while
    // at least one is chosen.
    EXPECT_EQ(picker->selectImagesTableView()->numberOfCells(), 1);
    EXPECT_TRUE(picker->finishBtn()->isEnabled());

    ASSERT_TRUE(ui().tap(checkOf(picker, 2, 0)));  // unchecked from its letter section
    EXPECT_FALSE(checkOf(picker, 0, 0)->isSelected());
    EXPECT_FALSE(checkOf(picker, 2, 0)->isSelected());
    EXPECT_TRUE(picker->selectResults().empty());
    EXPECT_EQ(picker->selectImagesTableView()->numberOfCells(), 0);
    EXPECT_FALSE(picker->finishBtn()->isEnabled());

    // Three chosen, the second taken away in the strip: the first and third go back, in order.
    for (auto [section, row] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 0}})
        picker->didSelectRowAtIndexPath(*picker->friendsTableView(), pf::IndexPath(section, row));
    EXPECT_EQ(picker->selectImagesTableView()->numberOfCells(), 3);
    writeScreenshot("JVATViewController-chosen");
    // Removing the strip's second cell, Alice, unchecks her in every section she appears in.
    picker->selectImagesTableView()->selectCellAtIndex(1);
    EXPECT_EQ(picker->selectImagesTableView()->numberOfCells(), 2);
    EXPECT_FALSE(checkOf(picker, 0, 1)->isSelected());  // Alice, also in the recent section
    ASSERT_TRUE(ui().tap(picker->finishBtn()));
    fastForwardBy(1.0);
    const std::vector<std::pair<std::string, bool>> expected{{"阿杰", false}, {"张三", false}};
    // The delegate receives the remaining choices in the order they were made, each marked as not
    // a source.
    EXPECT_EQ(mentions->names, expected);
    EXPECT_FALSE(root()->presentedViewController());
}

TEST_F(AtPickerTest, EmptyTabsExplainThemselvesAndASourceGoesBackAsASource) {
    auto picker = present(pf::Dictionary(), pf::Dictionary());
    // With no friends the list area is hidden and the tip explains why; the second tip line shows
    // only on the friends tab.
    EXPECT_TRUE(picker->aView()->isHidden());
    EXPECT_EQ(picker->tipLabel1()->text(), "你还没有好友");
    EXPECT_FALSE(picker->tipLabel2()->isHidden());
    writeScreenshot("JVATViewController-nofriends");
    ASSERT_TRUE(ui().tap(picker->infoSourcesBtn()));
    EXPECT_TRUE(picker->isSelectInfo());
    EXPECT_EQ(picker->tipLabel1()->text(), "你还没有订阅任何资讯源");
    EXPECT_TRUE(picker->tipLabel2()->isHidden());

    // A table arriving while the picker is open rebuilds its tab and keeps what was chosen.
    picker->resetDataWithFriendsData(friendsTable());
    picker->resetDataWithSourcesData(sourcesTable());
    picker->atSourcesPressed(picker->infoSourcesBtn());
    EXPECT_FALSE(picker->aView()->isHidden());
    EXPECT_TRUE(picker->tipView()->isHidden());
    EXPECT_EQ(picker->infoSearchBar()->placeholder(), "搜索我的资讯源");
    // Chooses the only source before switching to the friends tab.
    picker->didSelectRowAtIndexPath(*picker->infoTableView(), pf::IndexPath(0, 0));
    writeScreenshot("JVATViewController-sources");
    ASSERT_TRUE(ui().tap(picker->friendsBtn()));
    picker->didSelectRowAtIndexPath(*picker->friendsTableView(), pf::IndexPath(1, 0));
    // Resetting the friends table again keeps both choices and the check state of the chosen row.
    picker->resetDataWithFriendsData(friendsTable());
    EXPECT_EQ(picker->selectResults().size(), 2u);
    EXPECT_TRUE(checkOf(picker, 1, 0)->isSelected());
    picker->finishSelected();
    fastForwardBy(1.0);
    // The source comes back first, flagged as a source, followed by the friend.
    const std::vector<std::pair<std::string, bool>> expected{{"官方公告", true}, {"阿杰", false}};
    EXPECT_EQ(mentions->names, expected);
}

TEST_F(AtPickerTest, TheWriteScreensAtButtonOpensItOverThePortalsFriends) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    ZVUserDefaults::sharedInstance().removeValueForKey(JVATViewController::kKeyOfLastAtFriends);
    // Installs the registry-based router for this test's scope, so the write screen's @ button can
    // reach the picker.
    pftest::InstalledRouter<pftest::RegistryRouter> routing;
    auto write = pf::make<JVWriteViewController>();
    // controllerType 0 opens the write screen in its discussion mode, the one whose @ button opens
    // the picker.
    write->applyRouteParameters({{"controllerType", 0}});
    root()->presentViewController(ZVPortraitNavigationController::withRootViewController(write), false);
    fastForwardBy(1.0);
    ASSERT_TRUE(ui().tap(write->atButton()));
    fastForwardBy(1.0);
    // Signs in as the demo user so the picker shows that account's fetched friends rather than the
    // fixture tables.
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(write->presentedViewController());
    ASSERT_TRUE(nav);
    auto picker = std::dynamic_pointer_cast<JVATViewController>(nav->topViewController());
    ASSERT_TRUE(picker);
    ASSERT_FALSE(picker->shownKeys(false).empty());  // the demo user's friends, fetched
    const std::string first = picker->shownNames(false, picker->shownKeys(false).front()).front();
    picker->didSelectRowAtIndexPath(*picker->friendsTableView(), pf::IndexPath(0, 0));
    ASSERT_TRUE(ui().tap(picker->finishBtn()));
    fastForwardBy(1.0);
    EXPECT_FALSE(write->presentedViewController());
    // The chosen name is inserted as "@" plus the name plus a space.
    EXPECT_NE(write->inputTextView()->text().find("@" + first + " "), std::string::npos);
    auto recent = ZVUserDefaults::sharedInstance().arrayForKey(JVATViewController::kKeyOfLastAtFriends);
    ASSERT_TRUE(recent && !recent->empty());
    // Finishing stores the chosen name at the front of the recent-friends list.
    EXPECT_EQ((*recent)[0].stringValue(), first);
}

}  // namespace
