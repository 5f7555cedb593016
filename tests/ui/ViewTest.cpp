/*
 * Exercises View geometry and hierarchy: how frame, bounds, centre and transform derive from one
 * another, how subview order and superview links change as views are added, moved and removed, and
 * how move callbacks, layout requests and autoresizing travel through a subtree. Further cases
 * cover point and rect conversion between views, sizeToFit, content-mode placement, and the
 * presentation state that shadows the model. Each test builds its own views with make, and the
 * tests that need a window take one from a UiDriver.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/UiDriver.h"
#include "pf/ui/View.h"
#include "pf/ui/Window.h"

using pf::make;
using pf::Point;
using pf::Rect;
using pf::Size;
using pf::View;

namespace {

// Compares each of the four components within 0.01 rather than exactly, because transformed and
// converted rects come out of float trigonometry; what labels a failure with the case under test.
void expectRect(const Rect& a, const Rect& b, const char* what = "") {
    EXPECT_NEAR(a.x(), b.x(), 0.01) << what;
    EXPECT_NEAR(a.y(), b.y(), 0.01) << what;
    EXPECT_NEAR(a.width(), b.width(), 0.01) << what;
    EXPECT_NEAR(a.height(), b.height(), 0.01) << what;
}

}  // namespace

// The frame's origin is the centre minus half the bounds size: for (10, 20, 100, 50) the centre is
// (60, 45), and moving the centre to (100, 100) gives origin (50, 75). Setting bounds keeps the
// centre, so a 40 x 40 size yields origin (80, 80); the bounds origin 5, 5 does not move the
// frame.
TEST(View, FrameBoundsAndCenterFollowEachOther) {
    auto v = make<View>(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(v->center(), Point(60, 45));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
    v->setBounds({5, 5, 40, 40});
    EXPECT_EQ(v->frame(), Rect(80, 80, 40, 40));
    // A transform leaves bounds and centre alone; the frame is the transformed box.
    v->setTransform(pf::AffineTransform::scale(2, 2));
    // Scaling by 2 about the centre (100, 100) gives an 80 x 80 box that starts at 60, 60.
    expectRect(v->frame(), {60, 60, 80, 80});
    EXPECT_EQ(v->bounds().size, Size(40, 40));
    // The rotation replaces the scale instead of composing with it, so a square turned a quarter
    // turn reports the plain 40 x 40 box again.
    v->setTransform(pf::AffineTransform::rotation(float(M_PI / 2)));
    expectRect(v->frame(), {80, 80, 40, 40});
}

// Each comment shows the order after its call, back first; bringSubviewToFront moves a view to the
// end of the list, and the Above and Below forms place a view next to an existing sibling.
TEST(View, SubviewOrderOperations) {
    auto parent = make<View>(Rect(0, 0, 100, 100));
    auto a = make<View>(), b = make<View>(), c = make<View>(), d = make<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);       // c a b
    parent->insertSubviewAbove(d, c);  // c d a b
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{c, d, a, b}));
    parent->bringSubviewToFront(c);  // d a b c
    parent->sendSubviewToBack(b);    // b d a c
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{b, d, a, c}));
    parent->insertSubviewBelow(c, d);  // b c d a
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{b, c, d, a}));
    parent->addSubview(b);  // an existing subview moves to the top
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{c, d, a, b}));
    // Removal clears the link both ways: d leaves the parent's list, and its superview reads as
    // null.
    d->removeFromSuperview();
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{c, a, b}));
    EXPECT_EQ(d->superview(), nullptr);

    // Moving to another parent takes the view out of the first; a view never adopts its ancestor.
    auto other = make<View>();
    other->addSubview(a);
    EXPECT_EQ(parent->subviews(), (std::vector<pf::Ref<View>>{c, b}));
    EXPECT_EQ(a->superview(), other);
    a->addSubview(other);
    EXPECT_EQ(other->superview(), nullptr);
}

// The child does not own its superview: when the inner block drops the parent's last reference,
// the child's superview reads as null instead of keeping the parent alive.
TEST(View, SuperviewIsNotRetained) {
    auto child = make<View>();
    {
        auto parent = make<View>();
        parent->addSubview(child);
        EXPECT_EQ(child->superview(), parent);
    }
    EXPECT_EQ(child->superview(), nullptr);
}

// a's subtree is searched before its later sibling b, so tag 5 finds deep under a rather than b; a
// tag that no view has answers null.
TEST(View, ViewWithTagSearchesDepthFirst) {
    auto root = make<View>();
    auto a = make<View>(), b = make<View>(), deep = make<View>();
    a->setTag(7);
    deep->setTag(5);
    b->setTag(5);
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(5), deep);
    EXPECT_EQ(root->viewWithTag(7), a);
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

namespace {

// Logs each move callback into a shared log as the view's name plus the event, with (null) marking
// a null target, and counts layoutSubviews calls; the log is pointed to, not owned, and must
// outlive the view.
struct Recorder : View {
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void willMoveToSuperview(View* s) override { log->push_back(name + (s ? " willSuper" : " willSuper(null)")); }
    void didMoveToSuperview() override { log->push_back(name + " didSuper"); }
    void willMoveToWindow(pf::Window* w) override { log->push_back(name + (w ? " willWindow" : " willWindow(null)")); }
    void didMoveToWindow() override { log->push_back(name + (window() ? " didWindow" : " didWindow(null)")); }
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

}  // namespace

// Without a window, adding the child yields only the superview pair. When the parent joins the
// window, the superview callbacks go to the moved view alone, the window callbacks reach every
// view in the subtree parent first, and all the will calls come before any did call; removal
// repeats the pattern with null targets.
TEST(View, MoveCallbacksReachTheWholeSubtree) {
    pftest::UiDriver ui;
    std::vector<std::string> log;
    auto parent = make<Recorder>(&log, "p");
    auto child = make<Recorder>(&log, "c");
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"c willSuper", "c didSuper"}));
    log.clear();
    ui.window().addSubview(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p willSuper", "p willWindow", "c willWindow", "p didSuper", "p didWindow",
                                             "c didWindow"}));
    EXPECT_EQ(child->window(), ui.windowRef());
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"p willSuper(null)", "p willWindow(null)", "c willWindow(null)",
                                             "p didSuper", "p didWindow(null)", "c didWindow(null)"}));
}

// A second layoutIfNeeded with nothing changed does not run layoutSubviews again; setNeedsLayout
// arms exactly one more run.
TEST(View, LayoutRunsOnceWhenNeeded) {
    std::vector<std::string> log;
    auto v = make<Recorder>(&log, "v");
    auto child = make<Recorder>(&log, "c");
    v->addSubview(child);
    v->layoutIfNeeded();
    int first = v->layouts;
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, first);
    v->setNeedsLayout();
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, first + 1);
    // A change of size asks for layout, a move does not.
    v->setCenter({50, 50});
    EXPECT_FALSE(v->needsLayout());
    v->setFrame({0, 0, 30, 30});
    EXPECT_TRUE(v->needsLayout());
    // Over the whole test the child lays out once, although v lays out several times, so laying
    // out v does not relay out an unchanged child each time.
    child->layoutIfNeeded();
    v->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 1);
}

// Each row starts from a fresh pair, so the growth is always 100 in width and 60 in height, and
// the flexible parts absorb it: FlexibleWidth gives 30 + 100, FlexibleLeftMargin moves x to 10 +
// 100, and a flexible right margin alone changes nothing that shows.
TEST(View, AutoresizingAfterBoundsChange) {
    using M = View::Autoresizing;
    // Superview 100 x 100 grows to 200 x 160; child at (10, 20, 30, 40).
    const struct {
        uint32_t mask;
        Rect expected;
    } cases[] = {
        {M::None, {10, 20, 30, 40}},
        {M::FlexibleWidth, {10, 20, 130, 40}},
        {M::FlexibleLeftMargin, {110, 20, 30, 40}},
        {M::FlexibleRightMargin, {10, 20, 30, 40}},
        {M::FlexibleHeight, {10, 20, 30, 100}},
        {M::FlexibleTopMargin | M::FlexibleBottomMargin, {10, 20 + 60 * 20.f / 60, 30, 40}},
        // Shared in proportion to the lengths: margins 10 and 60, width 30.
        {M::FlexibleLeftMargin | M::FlexibleWidth | M::FlexibleRightMargin, {20, 20, 60, 40}},
        {M::FlexibleWidth | M::FlexibleHeight, {10, 20, 130, 100}},
    };
    // With both vertical margins flexible, the top margin of 20 and the bottom margin of 40 share
    // the 60 of growth by length, so the top gains 60 * 20 / 60 = 20 and y becomes 40; the
    // three-way row spreads 100 as 10, 30 and 60.
    for (const auto& c : cases) {
        auto parent = make<View>(Rect(0, 0, 100, 100));
        auto child = make<View>(Rect(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setBounds({0, 0, 200, 160});
        // The mask number labels any failure.
        expectRect(child->frame(), c.expected, std::to_string(c.mask).c_str());
    }
    // Nested: a flexible child resizes its own flexible children.
    auto parent = make<View>(Rect(0, 0, 320, 480));
    auto bar = make<View>(Rect(0, 436, 320, 44));
    bar->setAutoresizingMask(M::FlexibleWidth | M::FlexibleTopMargin);
    auto button = make<View>(Rect(270, 7, 44, 30));
    button->setAutoresizingMask(M::FlexibleLeftMargin);
    parent->addSubview(bar);
    bar->addSubview(button);
    // The bar hugs the bottom: going from 480 to 568 high adds 88 to its top margin, taking y from
    // 436 to 524.
    parent->setFrame({0, 0, 320, 568});
    expectRect(bar->frame(), {0, 524, 320, 44});
    // The turn to 480 x 320 adds 160 to the bar's width and takes 248 off its top margin, giving y
    // 276; inside the bar, the button's flexible left margin takes the same 160, so x 270 becomes
    // 430.
    parent->setFrame({0, 0, 480, 320});
    expectRect(bar->frame(), {0, 276, 480, 44});
    expectRect(button->frame(), {430, 7, 44, 30});
    // Turned off, nothing moves.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 320, 568});
    expectRect(bar->frame(), {0, 276, 480, 44});
}

TEST(View, ConvertsPointsAndRectsBetweenViews) {
    auto root = make<View>(Rect(0, 0, 320, 568));
    auto a = make<View>(Rect(10, 20, 100, 100));
    auto b = make<View>(Rect(5, 5, 50, 50));
    auto c = make<View>(Rect(100, 300, 40, 40));
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // nullptr converts to the outermost space, which here equals root's since root sits at the
    // origin: b's (1, 1) becomes (1 + 5 + 10, 1 + 5 + 20) = (16, 26), and converted into c it is
    // that minus c's origin (100, 300).
    EXPECT_EQ(b->convertPoint({1, 1}, nullptr), Point(16, 26));
    EXPECT_EQ(b->convertPoint({1, 1}, c.get()), Point(-84, -274));
    EXPECT_EQ(b->convertPointFrom({-84, -274}, c.get()), Point(1, 1));
    // Scrolled bounds shift the content.
    a->setBounds({0, 10, 100, 100});
    // The bounds origin (0, 10) is subtracted on the way out of a: b's origin (5, 5) becomes (5,
    // -5) in a, then (15, 15) after adding a's origin.
    EXPECT_EQ(b->convertPoint({0, 0}, nullptr), Point(15, 15));
    // A rotated view: its top-left corner goes where the rotation puts it.
    c->setTransform(pf::AffineTransform::rotation(float(M_PI / 2)));
    // c's centre is (120, 320) and its corner sits at (-20, -20) from it; the quarter turn takes
    // that to (20, -20), which gives (140, 300).
    Point p = c->convertPoint({0, 0}, nullptr);
    EXPECT_NEAR(p.x, 140, 0.01);
    EXPECT_NEAR(p.y, 300, 0.01);
    // The answer is the box around the turned rect, so the 40 x 10 strip becomes 10 wide and 40
    // high, from x 130 to 140; that box fits the turned rect exactly, so converting it back gives
    // the original.
    Rect r = c->convertRect({0, 0, 40, 10}, nullptr);
    expectRect(r, {130, 300, 10, 40});
    Rect back = c->convertRectFrom(r, nullptr);
    expectRect(back, {0, 0, 40, 10});
}

// sizeToFit keeps the frame origin and takes the size from sizeThatFits, which in this view
// ignores its argument.
TEST(View, SizeToFitUsesSizeThatFits) {
    struct Fixed : View {
        Size sizeThatFits(Size) const override { return {77, 33}; }
    };
    auto v = make<Fixed>();
    v->setFrame({10, 10, 5, 5});
    v->sizeToFit();
    EXPECT_EQ(v->frame(), Rect(10, 10, 77, 33));
}

// Places 20 x 20 content in a 100 x 50 box. AspectFit scales by the smaller ratio, 2.5, to 50 x 50
// centred at x 25; AspectFill scales by the larger, 5, to 100 x 100 centred at y -25. The unscaled
// modes pin or centre the square, for example Center at ((100 - 20) / 2, (50 - 20) / 2) = (40,
// 15).
TEST(View, ContentModePlacesContent) {
    const Rect in(0, 0, 100, 50);
    const struct {
        pf::ContentMode mode;
        Rect expected;
    } cases[] = {
        {pf::ContentMode::ScaleToFill, {0, 0, 100, 50}},
        {pf::ContentMode::ScaleAspectFit, {25, 0, 50, 50}},
        {pf::ContentMode::ScaleAspectFill, {0, -25, 100, 100}},
        {pf::ContentMode::Center, {40, 15, 20, 20}},
        {pf::ContentMode::Top, {40, 0, 20, 20}},
        {pf::ContentMode::BottomRight, {80, 30, 20, 20}},
        {pf::ContentMode::Left, {0, 15, 20, 20}},
    };
    for (const auto& c : cases) expectRect(View::rectForContentMode(c.mode, {20, 20}, in), c.expected);
}

TEST(View, PresentationDefaultsToTheModel) {
    auto v = make<View>(Rect(0, 0, 10, 10));
    v->setAlpha(0.5f);
    // With no presentation set, presentation() mirrors the model, so the model's alpha shows
    // through.
    EXPECT_EQ(v->presentation().alpha, 0.5f);
    pf::ViewLayerState mid = v->model();
    mid.alpha = 0.25f;
    // A set presentation shadows the model only for reading: alpha() still answers the model's
    // 0.5.
    v->setPresentation(mid);
    EXPECT_EQ(v->presentation().alpha, 0.25f);
    EXPECT_EQ(v->alpha(), 0.5f);
    mid.center = {20, 20};
    v->setPresentation(mid);
    // presentationFrame comes from the presentation centre (20, 20) and size 10 x 10, giving
    // origin 15, 15, while frame stays on the model.
    EXPECT_EQ(v->presentationFrame(), Rect(15, 15, 10, 10));
    EXPECT_EQ(v->frame(), Rect(0, 0, 10, 10));
    // nullopt drops the override, and presentation() follows the model again.
    v->setPresentation(std::nullopt);
    EXPECT_EQ(v->presentation().alpha, 0.5f);
}

// The member initialiser makes icon before the constructor body runs, so addSubview works while
// the cell is still being built. Widening the cell by 80 moves the flexible-left icon from 5 to
// 85, and putting the cell in a window reaches the icon too.
TEST(View, SubviewsCanBeBuiltInTheConstructor) {
    struct Cell : View {
        pf::Ref<View> icon = make<View>(Rect(5, 5, 30, 30));
        Cell() : View(Rect(0, 0, 320, 44)) {
            addSubview(icon);
            icon->setAutoresizingMask(View::FlexibleLeftMargin);
        }
    };
    auto cell = make<Cell>();
    EXPECT_EQ(cell->icon->superview(), cell);
    cell->setFrame({0, 0, 400, 44});
    EXPECT_EQ(cell->icon->frame().x(), 85);
    pftest::UiDriver ui;
    ui.window().addSubview(cell);
    EXPECT_EQ(cell->icon->window(), ui.windowRef());
}
