// The shared edit menu and the general pasteboard: the menu offers what the first responder
// accepts, points at its rectangle, fades in, runs a chosen command on the responder, and goes
// away at any other touch, which still reaches what it touched.
#include <gtest/gtest.h>

#include "pf/ui/Button.h"
#include "pf/ui/MenuController.h"
#include "pf/ui/Pasteboard.h"
#include "support/ui/UiDriver.h"

namespace {

// A view that takes first responder and accepts the commands it is given.
class Editable : public pf::View {
public:
    // The accepted list is fixed at construction, and canPerformAction answers from it alone,
    // ignoring the sender argument.
    Editable(const pf::Rect& frame, std::vector<pf::EditAction> accepted)
        : pf::View(frame), accepted_(std::move(accepted)) {}
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(pf::EditAction action, const pf::Ref<pf::Object>&) const override {
        return std::find(accepted_.begin(), accepted_.end(), action) != accepted_.end();
    }
    // Records each command the menu runs, repeats included, so tests can compare the exact
    // sequence.
    void performEditAction(pf::EditAction action) override { performed.push_back(action); }
    std::vector<pf::EditAction> performed;

private:
    std::vector<pf::EditAction> accepted_;
};

class MenuControllerTest : public ::testing::Test {
protected:
    // The menu controller is one shared instance, so each test ends by hiding it without
    // animation; otherwise a visible menu and its view would carry into the next test.
    ~MenuControllerTest() override { menu().setMenuVisible(false, false); }
    static pf::MenuController& menu() { return pf::MenuController::sharedMenuController(); }

    // Adds the view to the window before making it first responder, and returns it already
    // focused, so the menu shown next is built from what it accepts.
    pf::Ref<Editable> editable(const pf::Rect& frame, std::vector<pf::EditAction> accepted) {
        auto view = pf::make<Editable>(frame, std::move(accepted));
        ui.window().addSubview(view);
        view->becomeFirstResponder();
        return view;
    }
    // Targets the view's own bounds, given in the view's coordinates, and shows the menu with
    // animation; the layout pass runs before callers inspect the menu view.
    void showAt(const pf::Ref<pf::View>& view) {
        menu().setTargetRect(view->bounds(), view);
        menu().setMenuVisible(true, true);
        ui.layout();
    }

    pftest::UiDriver ui;
};

TEST_F(MenuControllerTest, OffersOnlyWhatTheFirstResponderAccepts) {
    using A = pf::EditAction;
    const struct {
        std::vector<A> accepted;
        std::vector<A> offered;
    } cases[] = {
        {{A::Copy}, {A::Copy}},
        {{A::Paste, A::Cut, A::Copy}, {A::Cut, A::Copy, A::Paste}},  // in the menu's own order
        {{}, {}},
    };
    // Each case hides the menu at once and detaches its view, so the next case starts with no menu
    // and a fresh first responder.
    for (const auto& c : cases) {
        auto view = editable({40, 200, 120, 30}, c.accepted);
        showAt(view);
        EXPECT_EQ(menu().visibleActions(), c.offered);
        EXPECT_EQ(menu().isMenuVisible(), !c.offered.empty());
        // With nothing to offer, the menu neither shows nor keeps a view.
        EXPECT_EQ(bool(menu().menuView()), !c.offered.empty());
        menu().setMenuVisible(false, false);
        view->removeFromSuperview();
    }
}

TEST_F(MenuControllerTest, PointsAtItsRectangleFadesInAndRunsTheChosenCommand) {
    auto view = editable({40, 200, 120, 30}, {pf::EditAction::Copy});
    showAt(view);
    auto bubble = menu().menuView();  // a copy: the menu lets go of it when hidden
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->superview().get(), &ui.window());
    // Above the rectangle, centred on it.
    EXPECT_EQ(bubble->frame().maxY(), 200);
    // The view spans x 40 to 160, so its centre is 40 + 120 / 2 = 100; a maxY of 200 puts the
    // bubble's bottom on the view's top edge.
    EXPECT_NEAR(bubble->frame().midX(), 100, 0.5);
    EXPECT_TRUE(bubble->isAnimating());
    // The fade starts transparent, reaches about 0.5 at half of kFadeDuration and exactly 1 at the
    // full duration.
    EXPECT_NEAR(bubble->presentation().alpha, 0, 0.01);
    ui.advance(pf::MenuController::kFadeDuration / 2);
    EXPECT_NEAR(bubble->presentation().alpha, 0.5, 0.01);
    ui.advance(pf::MenuController::kFadeDuration / 2);
    EXPECT_EQ(bubble->presentation().alpha, 1);
    ui.writePNG("MenuController-copy.png");

    // Tapping the title runs Copy once on the view and hides the menu at once; the bubble leaves
    // the window only after another fade duration.
    ASSERT_TRUE(ui.tapText(pf::MenuController::titleOf(pf::EditAction::Copy)));
    EXPECT_EQ(view->performed, std::vector<pf::EditAction>{pf::EditAction::Copy});
    EXPECT_FALSE(menu().isMenuVisible());
    ui.advance(pf::MenuController::kFadeDuration);
    EXPECT_FALSE(bubble->superview());

    // No room above: below the rectangle.
    auto top = editable({40, 22, 120, 30}, {pf::EditAction::Copy});
    // The view's top is at 22, too close to the window's top for the bubble, so it goes below: 22
    // + 30 = 52 is the view's bottom edge.
    showAt(top);
    ASSERT_TRUE(menu().menuView());
    EXPECT_EQ(menu().menuView()->frame().origin.y, 52);
}

TEST_F(MenuControllerTest, AnyOtherTouchHidesItAndStillReachesWhatItTouched) {
    auto view = editable({40, 200, 120, 30}, {pf::EditAction::Copy});
    int taps = 0;
    auto button = pf::make<pf::Button>(pf::Rect(40, 400, 120, 40));
    button->addTarget(pf::Action(button, [&taps] { ++taps; }), pf::Control::TouchUpInside);
    ui.window().addSubview(button);
    showAt(view);
    ui.advance(pf::MenuController::kFadeDuration);
    ASSERT_TRUE(menu().isMenuVisible());
    // The button is tapped while the menu is fully shown; the touch hides the menu, still fires
    // the button once, and sends no command to the first responder.
    ASSERT_TRUE(ui.tap(button));
    EXPECT_FALSE(menu().isMenuVisible());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(view->performed.empty());
    ui.advance(pf::MenuController::kFadeDuration);
    EXPECT_FALSE(menu().menuView());
}

TEST(Pasteboard, HoldsTheTextAndTellsTheHostOfOwnChangesOnly) {
    auto& board = pf::Pasteboard::generalPasteboard();
    std::vector<std::string> toldHost;
    board.setChangeHandler([&toldHost](const std::string& text) { toldHost.push_back(text); });
    // The count is read first because the pasteboard is shared and may already hold earlier
    // changes.
    const int64_t before = board.changeCount();
    board.setString("HF2026-0815");
    EXPECT_EQ(board.string(), "HF2026-0815");
    // adoptString replaces the text and counts as a change but does not call the host handler;
    // repeating the same text adds nothing, so two changes and one host call are expected.
    board.adoptString("来自别处");
    EXPECT_EQ(board.string(), "来自别处");
    board.adoptString("来自别处");  // the same text again changes nothing
    EXPECT_EQ(board.changeCount(), before + 2);
    EXPECT_EQ(toldHost, std::vector<std::string>{"HF2026-0815"});
    // Clears the handler so the shared pasteboard keeps no callback into this test's local vector.
    board.setChangeHandler(nullptr);
}

}  // namespace
