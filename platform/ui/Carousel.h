// A carousel shows a row of item views that slide past a centre, one of them current. Its data
// source says how many items there are and makes (or refills, when offered one to reuse) the
// view of an item; only the items near the centre have views, and views that slide out are
// handed back for items that slide in. A horizontal drag moves the items, a fling glides on and
// slows down (stopping on an item when asked), a tap selects the item under the finger (and
// centres it when asked). The cover-flow look keeps the centred item flat and turns and sets
// back its neighbours; items can fade with their distance from the centre.
//
//   carousel_ = pf::make<pf::Carousel>(pf::Rect(0, 0, 320, 300));
//   carousel_->setType(pf::Carousel::Type::CoverFlow);
//   carousel_->setStopAtItemBoundary(true);
//   carousel_->setDataSource(self<Row>());
//   carousel_->setDelegate(self<Row>());
//   carousel_->reloadData();
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pf/ui/View.h"

namespace pf {

class Carousel;
class DisplayLink;
class PanGestureRecognizer;
class TapGestureRecognizer;

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItemsInCarousel(Carousel& carousel) = 0;
    // The view of item `index`; `reusing` is a view the carousel no longer shows (or none).
    virtual Ref<View> viewForItemAtIndex(Carousel& carousel, int index, const Ref<View>& reusing) = 0;
};

class CarouselDelegate {
public:
    // Values the delegate may change; each has the carousel's default.
    enum class Option {
        Spacing,  // distance between neighbours, in item widths (cover flow: beyond the turn)
        Tilt,     // how far the cover-flow neighbours are turned, 0 to 1
        FadeMin,  // offsets from the centre (in items) between which items are opaque
        FadeMax,
        FadeRange,     // items fade over this many items beyond FadeMin and FadeMax
        FadeMinAlpha,  // the alpha a fully faded item keeps
    };

    virtual ~CarouselDelegate() = default;
    virtual void carouselCurrentItemIndexDidChange(Carousel&) {}
    virtual void carouselDidSelectItemAtIndex(Carousel&, int index) {}
    virtual float carouselValueForOption(Carousel&, Option, float value) { return value; }
};

class Carousel : public View {
public:
    enum class Type { Linear, CoverFlow };
    static constexpr double kScrollDuration = 0.4;  // scrollToItemAtIndex, animated

    explicit Carousel(const Rect& frame);
    ~Carousel() override;

    void setDataSource(const Weak<CarouselDataSource>& dataSource) { dataSource_ = dataSource; }
    void setDelegate(const Weak<CarouselDelegate>& delegate) { delegate_ = delegate; }

    Type type() const { return type_; }
    void setType(Type type);
    // The width of one item; 0 (the default) takes the width of the first item's view.
    float itemWidth() const;
    void setItemWidth(float width);
    bool stopAtItemBoundary() const { return stopAtItemBoundary_; }
    void setStopAtItemBoundary(bool on) { stopAtItemBoundary_ = on; }
    // How far a fling carries: its speed is multiplied by this (1 by default).
    float scrollSpeed() const { return scrollSpeed_; }
    void setScrollSpeed(float speed) { scrollSpeed_ = speed; }
    // 0 stops at once, towards 1 glides ever longer (0.95 by default).
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float rate);
    bool centerItemWhenSelected() const { return centerItemWhenSelected_; }
    void setCenterItemWhenSelected(bool on) { centerItemWhenSelected_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);

    // Asks the data source again for the number of items and every shown view.
    void reloadData();
    int numberOfItems() const { return numberOfItems_; }
    // Where the carousel stands, in items: 0 shows item 0 at the centre, 1.5 halfway past item 1.
    float scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(float offset);
    // The item nearest the centre (-1 without items).
    int currentItemIndex() const;
    void setCurrentItemIndex(int index) { scrollToItemAtIndex(index, false); }
    void scrollToItemAtIndex(int index, bool animated);
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isScrolling() const { return scrolling_; }

    // Views shown now, by item index.
    const std::map<int, Ref<View>>& visibleItemViews() const { return itemViews_; }
    Ref<View> itemViewAtIndex(int index) const;
    std::vector<int> indexesForVisibleItems() const;
    // The index of the item whose view is `view` or contains it, or -1.
    int indexOfItemViewOrSubview(const View* view) const;
    // Signed distance of an item from the centre, in items.
    float offsetForItemAtIndex(int index) const { return float(index) - scrollOffset_; }
    // What an item at this offset looks like: its centre in the carousel, its transform, alpha.
    Point centerForOffset(float offset) const;
    AffineTransform transformForOffset(float offset) const;
    float alphaForOffset(float offset) const;
    float valueForOption(CarouselDelegate::Option option) const;

    Ref<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    Ref<TapGestureRecognizer> tapGestureRecognizer() const { return tap_; }

    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    void ensureRecognizers();
    void onPan(Ref<Object> sender);
    void onTap(Ref<Object> sender);
    // Moves to `target` over `duration` seconds: eased out (a glide) or in and out (a scroll).
    void startMotion(float target, double duration, bool glide);
    void step(double time);
    void stopMotion();
    void loadVisibleViews();
    void placeViews();
    void noteCurrentIndex();
    float clampedOffset(float offset) const;
    float visibleReach() const;

    Weak<CarouselDataSource> dataSource_;
    Weak<CarouselDelegate> delegate_;
    Type type_ = Type::Linear;
    float itemWidth_ = 0;
    float measuredItemWidth_ = 0;
    bool stopAtItemBoundary_ = true;
    float scrollSpeed_ = 1;
    float decelerationRate_ = 0.95f;
    bool centerItemWhenSelected_ = true;
    bool scrollEnabled_ = true;

    int numberOfItems_ = 0;
    float scrollOffset_ = 0;
    int lastCurrentIndex_ = -1;
    std::map<int, Ref<View>> itemViews_;  // each sits in a container view that carries the look
    std::map<int, Ref<View>> containers_;
    std::vector<Ref<View>> reusePool_;  // containers with their views, off screen

    Ref<PanGestureRecognizer> pan_;
    Ref<TapGestureRecognizer> tap_;
    float dragStartOffset_ = 0;
    bool dragging_ = false, decelerating_ = false, scrolling_ = false;
    Ref<DisplayLink> link_;
    double motionStart_ = 0, motionDuration_ = 0;
    float motionFrom_ = 0, motionTo_ = 0;
    bool glide_ = false;
};

}  // namespace pf
