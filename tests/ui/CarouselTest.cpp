#include <gtest/gtest.h>

#include <cmath>

#include "pf/ui/Carousel.h"
#include "pf/ui/DisplayLink.h"
#include "support/ui/UiDriver.h"

using pf::Carousel;
using pf::CarouselDelegate;
using pf::make;
using pf::Rect;
using pf::View;

namespace {

// Items 100 wide; a view's tag is the item it was last filled for.
struct Items : pf::Object, pf::CarouselDataSource, CarouselDelegate {
    int count = 20;
    int created = 0;
    std::vector<int> currentChanges;
    std::vector<int> selected;
    std::map<Option, float> options;
    int numberOfItemsInCarousel(Carousel&) override { return count; }
    pf::Ref<View> viewForItemAtIndex(Carousel&, int index, const pf::Ref<View>& reusing) override {
        pf::Ref<View> view = reusing;
        if (!view) {
            view = make<View>(Rect(0, 0, 100, 150));
            ++created;
        }
        view->setBackgroundColor(pf::Color::rgb(40 + 20 * (index % 8), 90, 200 - 15 * (index % 8)));
        view->setTag(index);
        return view;
    }
    void carouselCurrentItemIndexDidChange(Carousel& c) override { currentChanges.push_back(c.currentItemIndex()); }
    void carouselDidSelectItemAtIndex(Carousel&, int index) override { selected.push_back(index); }
    float carouselValueForOption(Carousel&, Option option, float value) override {
        auto it = options.find(option);
        return it == options.end() ? value : it->second;
    }
};

struct CarouselFixture {
    pftest::UiDriver ui;
    pf::Ref<Carousel> carousel = make<Carousel>(Rect(0, 100, 320, 200));
    pf::Ref<Items> items = make<Items>();
    explicit CarouselFixture(Carousel::Type type = Carousel::Type::Linear) {
        carousel->setType(type);
        carousel->setDataSource(items);
        carousel->setDelegate(items);
        ui.window().addSubview(carousel);
        carousel->reloadData();
        ui.layout();
    }
    // An item view's centre in the carousel, as drawn.
    float centerX(int index) const { return carousel->itemViewAtIndex(index)->superview()->center().x; }
};

}  // namespace

TEST(CarouselTest, ShowsOnlyItemsNearTheCentreAndReusesTheirViews) {
    CarouselFixture f;
    EXPECT_EQ(f.carousel->numberOfItems(), 20);
    EXPECT_EQ(f.carousel->currentItemIndex(), 0);
    EXPECT_NEAR(f.centerX(0), 160, 0.01);
    EXPECT_NEAR(f.centerX(1), 260, 0.01);
    const int firstViews = f.items->created;
    EXPECT_LE(firstViews, 5);
    for (float offset = 0; offset <= 19; offset += 0.5f) {
        f.carousel->setScrollOffset(offset);
        for (int i : f.carousel->indexesForVisibleItems()) {
            EXPECT_EQ(f.carousel->itemViewAtIndex(i)->tag(), i) << "offset " << offset;  // refilled for its item
            EXPECT_NEAR(f.centerX(i), 160 + (float(i) - offset) * 100, 0.01);
        }
        EXPECT_LE(f.carousel->indexesForVisibleItems().size(), 6u);
    }
    // Sliding through twenty items made hardly any views beyond the first screenful.
    EXPECT_LE(f.items->created, firstViews + 2);
    f.items->count = 3;
    f.carousel->reloadData();
    EXPECT_EQ(f.carousel->currentItemIndex(), 2);  // the offset is kept inside the items
    EXPECT_EQ(f.carousel->indexesForVisibleItems(), (std::vector<int>{0, 1, 2}));
}

TEST(CarouselTest, FlingGlidesAndStopsOnAnItem) {
    CarouselFixture f;
    f.carousel->setDecelerationRate(0.5f);
    f.ui.drag({300, 200}, {100, 200}, 0.2, 4);  // 1000 points a second to the left
    EXPECT_FALSE(f.carousel->isDragging());
    ASSERT_TRUE(f.carousel->isDecelerating());
    const float released = f.carousel->scrollOffset();
    EXPECT_NEAR(released, 2, 0.01);  // the items followed the finger
    f.ui.advance(0.1);
    EXPECT_GT(f.carousel->scrollOffset(), released);
    f.ui.advance(3);
    EXPECT_FALSE(f.carousel->isDecelerating());
    EXPECT_EQ(f.carousel->scrollOffset(), std::round(f.carousel->scrollOffset()));
    EXPECT_GE(f.carousel->scrollOffset(), 3);  // it went on past where the finger left it
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);

    // A slow scroll speed carries the same fling less far; a fling never leaves the items.
    CarouselFixture slow;
    slow.carousel->setDecelerationRate(0.5f);
    slow.carousel->setScrollSpeed(0.1f);
    slow.ui.drag({300, 200}, {100, 200}, 0.2, 4);
    slow.ui.advance(3);
    EXPECT_EQ(slow.carousel->scrollOffset(), 3);
    slow.carousel->setScrollOffset(18);
    slow.ui.drag({300, 200}, {100, 200}, 0.2, 4);
    slow.ui.advance(3);
    EXPECT_EQ(slow.carousel->scrollOffset(), 19);
}

TEST(CarouselTest, SidewaysDragsOnlyAndASlowReleaseSettlesOnTheNearestItem) {
    CarouselFixture f;
    f.ui.drag({160, 300}, {160, 120}, 0.2, 4);
    EXPECT_EQ(f.carousel->scrollOffset(), 0);
    f.ui.touchDown({250, 200});
    f.ui.advance(0.1);
    f.ui.touchMove({110, 200});  // 1.4 items
    f.ui.advance(0.5);           // held still before lifting
    f.ui.touchUp({110, 200});
    EXPECT_NEAR(f.carousel->scrollOffset(), 1.4, 0.01);
    f.ui.advance(1);
    EXPECT_EQ(f.carousel->scrollOffset(), 1);
    // Past the first item the drag goes half as far and springs back.
    f.carousel->setScrollOffset(0);
    f.ui.touchDown({100, 200});
    f.ui.advance(0.1);
    f.ui.touchMove({200, 200});
    EXPECT_NEAR(f.carousel->scrollOffset(), -0.5, 0.06);
    f.ui.advance(0.5);
    f.ui.touchUp({200, 200});
    f.ui.advance(1);
    EXPECT_EQ(f.carousel->scrollOffset(), 0);
}

TEST(CarouselTest, CurrentItemAndSelectionCallbacks) {
    CarouselFixture f;
    EXPECT_EQ(f.items->currentChanges, (std::vector<int>{0}));
    f.carousel->scrollToItemAtIndex(3, true);
    EXPECT_TRUE(f.carousel->isScrolling());
    f.ui.advance(Carousel::kScrollDuration + 0.1);
    EXPECT_EQ(f.carousel->scrollOffset(), 3);
    EXPECT_EQ(f.items->currentChanges, (std::vector<int>{0, 1, 2, 3}));

    // A tap on the right neighbour selects it and brings it to the centre.
    f.ui.tapAt({270, 200});
    EXPECT_EQ(f.items->selected, (std::vector<int>{4}));
    f.ui.advance(1);
    EXPECT_EQ(f.carousel->currentItemIndex(), 4);
    // Without centring, a tap only selects.
    f.carousel->setCenterItemWhenSelected(false);
    f.ui.tapAt({60, 200});
    f.ui.advance(1);
    EXPECT_EQ(f.items->selected, (std::vector<int>{4, 3}));
    EXPECT_EQ(f.carousel->currentItemIndex(), 4);
    f.carousel->setCurrentItemIndex(30);
    EXPECT_EQ(f.carousel->currentItemIndex(), 19);
}

TEST(CarouselTest, FadeOptions) {
    CarouselFixture f;
    f.items->options = {{CarouselDelegate::Option::FadeMin, 0.f},
                        {CarouselDelegate::Option::FadeMax, 0.5f},
                        {CarouselDelegate::Option::FadeRange, 2.f}};
    const struct { float offset, alpha; } cases[] = {{0, 1}, {0.5f, 1}, {1.5f, 0.5f}, {2.5f, 0}, {4, 0}, {-1, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(f.carousel->alphaForOffset(c.offset), c.alpha, 1e-5) << c.offset;
    // The views carry it: at offset 2.5, item 3 stands 0.5 from the centre and item 4 1.5.
    f.carousel->setScrollOffset(2.5f);
    EXPECT_NEAR(f.carousel->itemViewAtIndex(3)->superview()->alpha(), 1, 1e-5);
    EXPECT_NEAR(f.carousel->itemViewAtIndex(4)->superview()->alpha(), 0.5, 1e-5);
    // Without fade options every item is opaque.
    f.items->options.clear();
    EXPECT_EQ(f.carousel->alphaForOffset(5), 1);
}

TEST(CarouselTest, CoverFlowKeepsTheCentreFlatAndSetsNeighboursBack) {
    CarouselFixture f(Carousel::Type::CoverFlow);
    f.carousel->setScrollOffset(2);
    auto centre = f.carousel->itemViewAtIndex(2)->superview();
    auto right = f.carousel->itemViewAtIndex(3)->superview();
    auto left = f.carousel->itemViewAtIndex(1)->superview();
    EXPECT_TRUE(centre->transform().isIdentity());
    EXPECT_NEAR(centre->center().x, 160, 0.01);
    EXPECT_LT(right->transform().a, 0.7f);  // turned: narrower
    EXPECT_LT(right->transform().d, 1.f);   // set back: smaller
    EXPECT_GT(right->center().x, 160 + 50);
    EXPECT_NEAR(left->center().x - 160, 160 - right->center().x, 0.01);
    // The centred item is drawn over its neighbours.
    EXPECT_EQ(f.carousel->subviews().back(), centre);
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/Carousel-coverflow.png");
}
