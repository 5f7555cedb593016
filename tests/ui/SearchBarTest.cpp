/*
 * Drives a search bar inside a table's header through a test UI driver and checks what its
 * delegate hears: typing, input-method composing, refused edits, the search and cancel keys, the
 * cancel button's layout, the tint background and scrolling. Each test builds a fresh Fixture. Its
 * Listener records every delegate call as one line in a log, so tests compare whole call sequences
 * rather than single events. The tests set the Listener's flags before a gesture to change how it
 * answers the bar.
 */
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "pf/ui/Button.h"
#include "pf/ui/SearchBar.h"
#include "pf/ui/TableView.h"

using pf::make;
using pf::Range;
using pf::Rect;
using pf::SearchBar;

namespace {

// What a search screen hears from its bar.
struct Listener : pf::Object, pf::SearchBarDelegate {
    // One line per delegate call, in call order (for example "begin", then "change 'zh'"); tests
    // compare the whole vector.
    std::vector<std::string> log;
    // The bar's marked (still-composing) range as it stood at each text change, one entry per
    // "change" line in log.
    std::vector<Range> markedAtChange;
    // Answer to whether editing may begin; false makes a tap on the field leave the bar without
    // the keyboard.
    bool allowBegin = true;
    // When true, the search callback resigns first responder, so a test can show that only the
    // delegate takes the keyboard away.
    bool searchResigns = false;
    bool searchBarShouldBeginEditing(SearchBar&) override { return allowBegin; }
    void searchBarTextDidBeginEditing(SearchBar&) override { log.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log.push_back("end"); }
    // Refuses exactly the edit that inserts "!", so that edit must leave both the text and the log
    // untouched.
    bool searchBarShouldChangeText(SearchBar&, Range, const std::string& s) override { return s != "!"; }
    void searchBarTextDidChange(SearchBar& bar, const std::string& text) override {
        log.push_back("change '" + text + "'");
        // Read inside the callback, so it captures whether the change was still a marked
        // composition.
        markedAtChange.push_back(bar.markedTextRange());
    }
    void searchBarSearchButtonClicked(SearchBar& bar) override {
        log.push_back("search '" + bar.text() + "'");
        if (searchResigns) bar.resignFirstResponder();
    }
    void searchBarCancelButtonClicked(SearchBar& bar) override { log.push_back("cancel '" + bar.text() + "'"); }
};

// A list of a few rows with the bar in its header, as the pickers hold it.
struct Rows : pf::Object, pf::TableViewDataSource {
    // Twelve rows, enough content for the table to scroll under its header.
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 12; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView&, pf::IndexPath p) override {
        auto cell = make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "row");
        cell->textLabel()->setText("好友 " + std::to_string(p.row + 1));
        return cell;
    }
};

// Builds the screen once per test: the table at y 20, a 44-point grey header, and the bar filling
// the header. Layout runs so frames are final before any tap.
struct Fixture {
    pftest::UiDriver ui;
    pf::Ref<Listener> listener = make<Listener>();
    pf::Ref<Rows> rows = make<Rows>();
    pf::Ref<pf::TableView> table;
    pf::Ref<pf::View> header;
    pf::Ref<SearchBar> bar;
    Fixture() {
        table = make<pf::TableView>(Rect(0, 20, 320, 548));
        table->setDataSource(rows);
        header = make<pf::View>(Rect(0, 0, 320, 44));
        // This grey, 240 in each channel, is what shows through once the bar's background is
        // removed.
        header->setBackgroundColor(pf::Color::rgb(240, 240, 240));
        bar = make<SearchBar>(Rect(0, 0, 320, 44));
        bar->setPlaceholder("搜索我的好友");
        bar->setDelegate(listener);
        header->addSubview(bar);
        table->setTableHeaderView(header);
        ui.window().addSubview(table);
        ui.layout();
    }
};

TEST(SearchBar, TypingComposingAndDeletingReachTheDelegateAsTheTextChanges) {
    Fixture f;
    EXPECT_TRUE(f.ui.findByText("搜索我的好友"));
    ASSERT_TRUE(f.ui.tap(f.bar->searchField()));
    EXPECT_TRUE(f.bar->isFirstResponder());
    EXPECT_TRUE(f.bar->isEditing());

    f.ui.compose("zh");  // input method at work: the text changes, marked
    f.ui.compose("zhang");
    f.ui.typeText("张");  // committed
    f.ui.typeText("!");   // refused by the delegate
    f.ui.deleteBackward();
    const std::vector<std::string> expected{"begin", "change 'zh'", "change 'zhang'", "change '张'", "change ''"};
    EXPECT_EQ(f.listener->log, expected);
    // Four entries match the four change lines; "begin" has no mark entry.
    ASSERT_EQ(f.listener->markedAtChange.size(), 4u);
    EXPECT_EQ(f.listener->markedAtChange[0], Range(0, 2));
    EXPECT_EQ(f.listener->markedAtChange[1], Range(0, 5));
    // Committing "张" replaces the marked "zhang", after which no marked range remains.
    EXPECT_FALSE(f.listener->markedAtChange[2].found());
    EXPECT_EQ(f.bar->text(), "");

    // setText is the screen's own doing: no call back.
    f.bar->setText("李");
    // An unchanged count means setText sent no change callback.
    EXPECT_EQ(f.listener->log.size(), expected.size());
    EXPECT_EQ(f.bar->text(), "李");

    // Ending editing on the table reaches the bar in its header, which reports "end" last.
    f.table->endEditing(true);
    EXPECT_FALSE(f.bar->isFirstResponder());
    EXPECT_EQ(f.listener->log.back(), "end");
}

TEST(SearchBar, TheSearchKeyAsksForASearchOnlyWithTextAndLeavesTheKeyboardToTheDelegate) {
    Fixture f;
    f.bar->becomeFirstResponder();
    // With empty text the return key sends no search.
    f.ui.pressReturn();  // nothing to search for yet
    EXPECT_EQ(f.listener->log, std::vector<std::string>{"begin"});

    f.ui.typeText("王");
    f.ui.pressReturn();
    EXPECT_EQ(f.listener->log.back(), "search '王'");
    // After a search the bar keeps the keyboard unless the delegate resigns.
    EXPECT_TRUE(f.bar->isFirstResponder());

    f.listener->searchResigns = true;
    f.ui.pressReturn();
    EXPECT_FALSE(f.bar->isFirstResponder());

    // A delegate that refuses keeps the keyboard away.
    f.listener->allowBegin = false;
    // allowBegin was cleared after the bar resigned, so this tap is a fresh attempt to begin, and
    // it is refused.
    f.ui.tap(f.bar->searchField());
    EXPECT_FALSE(f.bar->isFirstResponder());
}

TEST(SearchBar, CancelButtonShowsOnDemandAndTellsTheDelegate) {
    Fixture f;
    // Field width with no cancel button, kept for comparison with the later frames.
    const float fullWidth = f.bar->searchField()->frame().width();
    EXPECT_FALSE(f.ui.isVisible(f.bar->cancelButton()));

    f.bar->setShowsCancelButton(true, true);
    // Animated show; advancing 0.3 s lets the animation finish before frames are read.
    f.ui.advance(0.3);
    ASSERT_TRUE(f.ui.isVisible(f.bar->cancelButton()));
    const Rect field = f.bar->searchField()->frame(), cancel = f.bar->cancelButton()->frame();
    EXPECT_LT(field.width(), fullWidth);
    EXPECT_LE(field.maxX(), cancel.minX());
    EXPECT_LE(cancel.maxX(), 320);

    f.bar->becomeFirstResponder();
    f.ui.typeText("赵");
    ASSERT_TRUE(f.ui.tapText("取消"));
    // Cancel reports the current text but neither clears it nor resigns.
    EXPECT_EQ(f.listener->log.back(), "cancel '赵'");  // text and keyboard as they were
    EXPECT_TRUE(f.bar->isFirstResponder());
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/SearchBar-editing.png");

    f.bar->setShowsCancelButton(false);
    f.ui.layout();
    EXPECT_FALSE(f.ui.isVisible(f.bar->cancelButton()));
    EXPECT_EQ(f.bar->searchField()->frame().width(), fullWidth);
}

TEST(SearchBar, BarTintIsDrawnByARemovableBackground) {
    Fixture f;
    f.bar->setBarTintColor(pf::Color::rgb(200, 40, 40));
    f.ui.layout();
    // Point 2 across and 3 down into the bar, which sits at y 20 with the table; both are doubled
    // to give pixels of the rendered screen.
    auto tinted = f.ui.renderScreen()->pixelAt(2 * 2, (20 + 3) * 2);
    EXPECT_GT(tinted.r, 180);
    EXPECT_LT(tinted.g, 80);

    // Without its background the bar shows the header under it, and stays so after layout.
    f.bar->backgroundView()->removeFromSuperview();
    // Layout is forced to check that it does not put the background back.
    f.bar->setNeedsLayout();
    f.ui.layout();
    EXPECT_FALSE(f.bar->backgroundView()->superview());
    auto bare = f.ui.renderScreen()->pixelAt(2 * 2, (20 + 3) * 2);
    EXPECT_EQ(bare.r, 240);
    EXPECT_EQ(bare.g, 240);
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/SearchBar-header.png");
}

TEST(SearchBar, ScrollsAwayWithTheTableHeader) {
    Fixture f;
    const float before = pftest::UiDriver::centerOf(*f.bar).y;
    // Scrolling the content down 30 points moves the header and its bar up by the same 30.
    f.table->setContentOffset({0, 30}, false);
    f.ui.layout();
    EXPECT_FLOAT_EQ(pftest::UiDriver::centerOf(*f.bar).y, before - 30);
    EXPECT_EQ(f.bar->sizeThatFits({320, 0}).height, SearchBar::kDefaultHeight);
}

}  // namespace
