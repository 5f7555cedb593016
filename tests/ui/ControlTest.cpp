/*
 * Drives a Button through UiDriver touches and checks the control events it sends, how it tracks a
 * touch, and how its per-state title, image, colour and layout settings resolve. Each test builds
 * a Fixture, which wires the button's four touch events to one Screen and puts the button in the
 * window. Touches are given in window points, so (160, 222) is the centre of the button's (100,
 * 200, 120, 44) frame. Screen only appends to its log, so the tests check the order of events as
 * well as which ones came.
 */
#include <gtest/gtest.h>

#include "pf/graphics/Image.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Button.h"
#include "pf/ui/Control.h"

using pf::Button;
using pf::Control;
using pf::make;
using pf::Rect;

namespace {

// A screen-like object receiving control events.
struct Screen : pf::Object {
    // Names of the handlers that ran, in call order; tests compare the whole sequence.
    std::vector<std::string> log;
    // Set only by onUpInside, so the tap test can check that the sender passed along is the button
    // itself.
    pf::Ref<pf::Object> lastSender;
    void onUpInside(pf::Ref<pf::Object> sender) {
        log.push_back("upInside");
        lastSender = sender;
    }
    void onUpOutside() { log.push_back("upOutside"); }
    void onDown() { log.push_back("down"); }
    void onCancel() { log.push_back("cancel"); }
};

struct Fixture {
    pftest::UiDriver ui;
    pf::Ref<Screen> screen = make<Screen>();
    pf::Ref<Button> button = make<Button>(Rect(100, 200, 120, 44));
    Fixture() {
        button->setTitle("确定", Control::StateNormal);
        // Only onUpInside takes a sender; the other three handlers take no argument, so pf::Action
        // is given both forms.
        button->addTarget(pf::Action(screen, &Screen::onUpInside), Control::TouchUpInside);
        button->addTarget(pf::Action(screen, &Screen::onUpOutside), Control::TouchUpOutside);
        button->addTarget(pf::Action(screen, &Screen::onDown), Control::TouchDown);
        button->addTarget(pf::Action(screen, &Screen::onCancel), Control::TouchCancel);
        // The button must be in the window for the driver's touches at its coordinates to reach
        // it.
        ui.window().addSubview(button);
    }
};

}  // namespace

TEST(Control, TapSendsTouchDownThenTouchUpInside) {
    Fixture f;
    f.ui.touchDown({160, 222});
    // Highlighting and tracking both start on touch down, before any lift.
    EXPECT_TRUE(f.button->isHighlighted());
    EXPECT_TRUE(f.button->isTracking());
    f.ui.advance(0.1);
    f.ui.touchUp({160, 222});
    EXPECT_FALSE(f.button->isHighlighted());
    EXPECT_EQ(f.screen->log, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_EQ(f.screen->lastSender, f.button);
}

TEST(Control, LiftingFarAwayIsTouchUpOutside) {
    Fixture f;
    f.ui.touchDown({160, 222});
    f.ui.touchMove({160, 300});  // within 70 points of the edge: still inside, still pressed
    EXPECT_TRUE(f.button->isHighlighted());
    EXPECT_TRUE(f.button->isTouchInside());
    // y 400 is 156 points below the button's bottom edge at 244, far enough that the highlight
    // drops while the finger is still down.
    f.ui.touchMove({160, 400});
    EXPECT_FALSE(f.button->isHighlighted());
    f.ui.touchUp({160, 400});
    EXPECT_EQ(f.screen->log, (std::vector<std::string>{"down", "upOutside"}));
    // Coming back before lifting makes it inside again.
    f.screen->log.clear();
    // The first drag ends at (300, 500), far outside, giving down then upOutside. The second ends
    // at (230, 250), 10 points right of and 6 below the frame, which still counts as inside,
    // giving down then upInside.
    f.ui.drag({160, 222}, {300, 500}, 0.2, 2);
    f.ui.drag({160, 222}, {230, 250}, 0.2, 2);
    EXPECT_EQ(f.screen->log, (std::vector<std::string>{"down", "upOutside", "down", "upInside"}));
}

TEST(Control, CancelledTouchSendsTouchCancel) {
    Fixture f;
    f.ui.touchDown({160, 222});
    // A cancelled touch reports cancel instead of either up event.
    f.ui.touchCancel();
    EXPECT_EQ(f.screen->log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(f.button->isHighlighted());
}

TEST(Control, DisabledControlPassesTouchesOn) {
    Fixture f;
    struct Catcher : pf::View {
        using View::View;
        int began = 0;
        void touchesBegan(const pf::TouchSet&, const pf::Event&) override { ++began; }
    };
    // The catcher covers the whole window and becomes the button's superview, so it is next in
    // line for touches the button does not take.
    auto catcher = make<Catcher>(Rect(0, 0, 320, 568));
    f.ui.window().insertSubview(catcher, 0);
    catcher->addSubview(f.button);
    f.button->setEnabled(false);
    // A disabled button sends none of its events, and the catcher gets the touch exactly once.
    f.ui.tap(f.button);
    EXPECT_TRUE(f.screen->log.empty());
    EXPECT_EQ(catcher->began, 1);
    EXPECT_FALSE(f.button->isHighlighted());
}

TEST(Control, TargetsAreWeakAndRemovable) {
    Fixture f;
    auto other = make<Screen>();
    f.button->addTarget(pf::Action(other, &Screen::onUpInside), Control::TouchUpInside);
    // Removes only the screen's TouchDown target; its other three stay.
    f.button->removeTarget(f.screen.get(), Control::TouchDown);
    other.reset();  // the screen closed
    f.ui.tap(f.button);
    // Only the screen's onUpInside runs: its down handler was removed, and the other object's
    // target is not kept alive by the button.
    EXPECT_EQ(f.screen->log, (std::vector<std::string>{"upInside"}));
    // TouchDown is gone from the union of registered events because no target for it remains.
    EXPECT_EQ(f.button->allControlEvents(), Control::TouchUpInside | Control::TouchUpOutside | Control::TouchCancel);
    // A null target with no events given removes every target.
    f.button->removeTarget(nullptr);
    EXPECT_EQ(f.button->targetCount(), 0u);
}

TEST(Button, PerStateTitlesColoursAndImagesFallBackToNormal) {
    Fixture f;
    auto normal = pf::Image::filled({20, 20}, 2, 255, 0, 0);
    auto pressed = pf::Image::filled({20, 20}, 2, 0, 255, 0);
    auto selected = pf::Image::filled({20, 20}, 2, 0, 0, 255);
    auto& b = *f.button;
    b.setTitle("赞", Control::StateNormal);
    b.setTitle("已赞", Control::StateSelected);
    b.setTitleColor(pf::Color::rgb(255, 102, 0), Control::StateHighlighted);
    b.setImage(normal, Control::StateNormal);
    b.setImage(pressed, Control::StateHighlighted);
    b.setImage(selected, Control::StateSelected);
    b.setBackgroundImage(normal, Control::StateNormal);

    // Each row sets the three state flags and the expected title and image. Highlighted falls back
    // to the normal title because none was set for it. Selected wins over highlighted. Disabled
    // falls back to normal because nothing was set for it. The background image exists only for
    // normal, so it shows in every row.
    const struct {
        bool highlighted, selected, enabled;
        const char* title;
        pf::Ref<pf::Image> image;
    } cases[] = {
        {false, false, true, "赞", normal},   {true, false, true, "赞", pressed}, {false, true, true, "已赞", selected},
        {true, true, true, "已赞", selected},  // pressed while selected looks selected
        {false, false, false, "赞", normal},
    };
    for (const auto& c : cases) {
        b.setHighlighted(c.highlighted);
        b.setSelected(c.selected);
        b.setEnabled(c.enabled);
        EXPECT_EQ(b.currentTitle(), c.title) << c.highlighted << c.selected << c.enabled;
        EXPECT_EQ(b.currentImage(), c.image) << c.highlighted << c.selected << c.enabled;
        // The subviews must show the resolved values too, not just the getters.
        EXPECT_EQ(b.titleLabel()->text(), c.title);
        EXPECT_EQ(b.imageView()->image(), c.image);
        EXPECT_EQ(b.currentBackgroundImage(), normal);
    }
    b.setEnabled(true);
    b.setSelected(false);
    b.setHighlighted(true);
    EXPECT_EQ(b.currentTitleColor(), pf::Color::rgb(255, 102, 0));
    b.setHighlighted(false);
    EXPECT_EQ(b.currentTitleColor(), pf::Color::white());  // the custom kind's default
    // Lookup by visible text finds the button through its title label.
    EXPECT_EQ(f.ui.findByText("赞"), f.button);
}

TEST(Button, PressedImageDarkensUnlessItHasItsOwn) {
    Fixture f;
    auto& b = *f.button;
    // A light grey image with no highlighted image of its own, so any darkening comes from the
    // button.
    b.setImage(pf::Image::filled({20, 20}, 2, 200, 200, 200), Control::StateNormal);
    f.ui.touchDown(pftest::UiDriver::centerOf(b));
    EXPECT_TRUE(b.imageView()->isDimmed());
    f.ui.touchUp(pftest::UiDriver::centerOf(b));
    EXPECT_FALSE(b.imageView()->isDimmed());
    b.setAdjustsImageWhenHighlighted(false);
    // Highlighted by hand, without a touch; with adjusting turned off the image is not dimmed.
    b.setHighlighted(true);
    EXPECT_FALSE(b.imageView()->isDimmed());
    // The pressed screen shows the darker image.
    b.setAdjustsImageWhenHighlighted(true);
    // Clearing the title keeps text off the button's centre, so the sampled pixel is the image.
    b.setTitle(std::nullopt, Control::StateNormal);
    f.ui.layout();
    auto img = f.ui.renderScreen();
    // The button's centre (160, 222) in window points is doubled to pixel coordinates in the
    // render.
    auto p = img->pixelAt(int(160 * 2), int(222 * 2));
    // The image's red channel is 200, so a value below 150 shows the darkened version was drawn.
    EXPECT_LT(p.r, 150);
}

TEST(Button, TitleAndImageSitSideBySideShiftedByInsets) {
    Fixture f;
    auto& b = *f.button;
    b.setTitle("", Control::StateNormal);
    b.setImage(pf::Image::filled({20, 20}, 2, 0, 0, 0), Control::StateNormal);
    b.setTitle("分享", Control::StateNormal);
    f.ui.layout();
    Rect t = b.titleLabel()->frame(), i = b.imageView()->frame();
    EXPECT_EQ(i.size, pf::Size(20, 20));
    EXPECT_FLOAT_EQ(i.maxX(), t.minX());
    // Centred in the button's own coordinates: 60 is half of the 120-point width, and 22 on the
    // next line is half of the 44-point height.
    EXPECT_NEAR((i.minX() + t.maxX()) / 2, 60, 1);  // the pair is centred
    EXPECT_NEAR(i.midY(), 22, 0.5);
    // Swapping sides the usual way: title left by the image width, image right by the title's.
    float tw = t.width();
    // The title moves left by 20 points, the image width, and the image moves right by the title
    // width tw, so they trade places.
    b.setTitleEdgeInsets({0, -20, 0, 20});
    b.setImageEdgeInsets({0, tw, 0, -tw});
    f.ui.layout();
    Rect t2 = b.titleLabel()->frame(), i2 = b.imageView()->frame();
    EXPECT_NEAR(t2.minX(), i.minX(), 1);
    EXPECT_NEAR(i2.minX(), t2.maxX(), 1);
    // Left alignment with content insets.
    b.setTitleEdgeInsets({});
    b.setImageEdgeInsets({});
    b.setContentHorizontalAlignment(Control::HorizontalAlignment::Left);
    b.setContentEdgeInsets({0, 10, 0, 0});
    f.ui.layout();
    // With left alignment the image starts right after the 10-point left content inset.
    EXPECT_EQ(b.imageView()->frame().minX(), 10);
    // sizeToFit wraps the content.
    b.sizeToFit();
    // The expected width adds the 10-point inset, the 20-point image and the title width.
    EXPECT_NEAR(b.frame().width(), 10 + 20 + tw, 1);
}

TEST(Button, SystemKindTintsAndFadesItsTitle) {
    pftest::UiDriver ui;
    auto b = Button::buttonWithType(Button::Type::System);
    b->setTitle("取消", Control::StateNormal);
    // With no superview, the system kind reports this blue as its title colour.
    EXPECT_EQ(b->currentTitleColor(), pf::Color::rgb(0, 122, 255));
    b->setHighlighted(true);
    // Pressing lowers the title colour's alpha below 0.5.
    EXPECT_LT(b->currentTitleColor().alpha, 0.5f);
    b->setHighlighted(false);
    b->setEnabled(false);
    // Disabling changes the colour too; the test checks only that it differs.
    EXPECT_NE(b->currentTitleColor(), pf::Color::rgb(0, 122, 255));
}

TEST(Button, SystemKindFollowsTheInheritedTint) {
    pftest::UiDriver ui;
    auto bar = make<pf::View>(Rect(0, 0, 320, 44));
    auto b = Button::buttonWithType(Button::Type::System);
    b->setTitle("完成", Control::StateNormal);
    bar->addSubview(b);
    ui.window().addSubview(bar);
    // The tint is set on the window after the button is already in place, and it still reaches the
    // title label.
    ui.window().setTintColor(pf::Color::rgb(255, 102, 0));
    EXPECT_EQ(b->titleLabel()->textColor(), pf::Color::rgb(255, 102, 0));
    // The bar's own tint is nearer to the button, so it overrides the window's.
    bar->setTintColor(pf::Color::white());
    EXPECT_EQ(b->titleLabel()->textColor(), pf::Color::white());
    b->removeFromSuperview();
    // Detached, the button has no ancestor tint and goes back to its default blue.
    EXPECT_EQ(b->currentTitleColor(), pf::Color::rgb(0, 122, 255));
    ui.window().addSubview(b);  // moving in picks up the new tint
    EXPECT_EQ(b->titleLabel()->textColor(), pf::Color::rgb(255, 102, 0));
}
