// The drop-down list of titles and the drop-down control built on it: separators and the tick by
// row, the delegate told after the tick moved, and the control opened in the key window, closed
// by an outside tap without a delegate call, by the title with one, and by a choice.
#include <gtest/gtest.h>

#include "BettingTestSupport.h"
#include "betting/matches/JVDropdownSelectView.h"
#include "betting/matches/JVGroupSelectView.h"
#include "pf/ui/ImageView.h"

using namespace bettest;

namespace {

// The fixture is built with ScreenServer::None, and no test in this file sends a request.
class SelectorViewsTest : public BettingScreenTest {
protected:
    SelectorViewsTest() : BettingScreenTest(pftest::ScreenServer::None) {}
};

// Heard turns each delegate call into a string, in the order the calls arrive. For a row call, it
// reads the list's selectedIndex at that moment. So "row 1 tick 1" shows the tick had already
// moved when the delegate heard of it. The list is held weakly, so the listener never keeps it
// alive; if it has gone, the tick is logged as -1.
struct Heard : pf::Object, JVDropdwonSelectViewDelegate {
    std::vector<std::string> events;
    pf::Weak<JVGroupSelectView> list;
    void groupViewDidSelectRow(pf::View&, int32_t row) override {
        auto l = list.lock();
        events.push_back("row " + std::to_string(row) + " tick " + std::to_string(l ? l->selectedIndex() : -1));
    }
    // Only open and close notices reach this method. The outside-tap test depends on a close that
    // sends nothing here.
    void groupDropdown(bool opened) override { events.push_back(opened ? "opened" : "closed"); }
};

TEST_F(SelectorViewsTest, TheListTicksTheChosenRowBeforeTellingItsDelegate) {
    // With one title there is no separator, and with two there is one between the rows. A
    // separator is counted as an ImageView subview exactly 2 points high.
    for (size_t n : {1u, 2u}) {
        auto list = pf::make<JVGroupSelectView>();
        std::vector<std::string> titles = {"进行中", "已结束"};
        titles.resize(n);
        list->initWithTitleArray(titles);
        size_t separators = 0;
        for (const auto& v : list->subviews())
            if (auto image = pf::cast<pf::ImageView>(v); image && image->frame().size.height == 2) ++separators;
        EXPECT_EQ(separators, n - 1) << n;
        // The tick starts on row 0 at y 7. After row 1 is chosen it sits at y 37, so the rows are
        // 30 points apart.
        EXPECT_EQ(list->selectedIcon()->frame().origin.y, 7);
    }
    auto list = pf::make<JVGroupSelectView>();
    list->initWithTitleArray({"进行中", "已结束"});
    auto heard = pf::make<Heard>();
    heard->list = list;
    list->setGroupDelegate(std::static_pointer_cast<JVGoupViewDelegate>(heard));
    list->clickButtonAtIndex(1);
    EXPECT_EQ(list->selectedIcon()->frame().origin.y, 37);
    EXPECT_EQ(heard->events, std::vector<std::string>{"row 1 tick 1"});
    // setIndex moves the selection from code and does not call the delegate, so the event count
    // stays at one.
    list->setIndex(0);
    EXPECT_EQ(heard->events.size(), 1u);
}

TEST_F(SelectorViewsTest, TheDropDownClosesSilentlyOnAnOutsideTap) {
    auto heard = pf::make<Heard>();
    auto control =
        JVDropdownSelectView::dropdownWithFrame(pf::Rect(80, 20, 160, 44), "视频", {"最新", "最热"},
                                                std::static_pointer_cast<JVDropdwonSelectViewDelegate>(heard));
    // Pointing Heard at the control's option list makes a row event report that list's tick.
    heard->list = control->dropDownOptionView();
    ui().window().addSubview(control);
    // The first tap on the title opens the list in the key window, not inside the control, and
    // logs "opened".
    control->clickGroup();
    EXPECT_TRUE(control->isOpen());
    EXPECT_EQ(control->dropDownOptionView()->superview(), ui().windowRef());
    // An outside tap closes the list without calling the delegate, so no "closed" is logged.
    control->fakeButtonClick();
    EXPECT_FALSE(control->isOpen());
    // These three taps open, close and open again, adding "opened", "closed", "opened".
    control->clickGroup();
    control->clickGroup();
    control->clickGroup();
    // Choosing a row closes the list. Only the row event is logged, with no "closed" before it.
    control->dropDownOptionView()->clickButtonAtIndex(1);
    EXPECT_FALSE(control->isOpen());
    EXPECT_EQ(heard->events, (std::vector<std::string>{"opened", "opened", "closed", "opened", "row 1 tick 1"}));
}

}  // namespace
