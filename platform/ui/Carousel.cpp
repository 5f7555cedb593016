/*
 * Lays out a sideways row of item views around a fractional `scrollOffset_`, either as a flat row
 * or as a cover flow with tilted, shrunken neighbours. Each shown item's view sits in a container
 * keyed by index, and containers that scroll out of reach go into `reusePool_` for the data source
 * to reuse. Every change of offset, from a drag, a tap, a display-link frame or a setter, runs the
 * same three steps in order: `loadVisibleViews`, `placeViews` and `noteCurrentIndex`. Releasing a
 * drag or scrolling to an item starts a timed motion, which `step` advances on each display-link
 * frame until `stopMotion`.
 */
#include "pf/ui/Carousel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pf/ui/DisplayLink.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/ui/TapGestureRecognizer.h"

namespace pf {

namespace {

// The carousel's pan takes only sideways drags, so a list around it keeps its vertical ones.
class CarouselPan : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    // The pan begins only when horizontal movement strictly exceeds vertical movement; a perfectly
    // diagonal drag is refused.
    bool shouldBeginWithTranslation(Point d) override { return std::fabs(d.x) > std::fabs(d.y); }
};

constexpr float kFlingThreshold = 0.5f;    // items per second below which a release just settles
constexpr float kDecelerationFactor = 60;  // how quickly a glide loses speed at rate 0
// Bounds for a glide's length, in the display link's time units. `kSettleDuration` is the time
// taken to snap to an item when there is no fling.
constexpr double kMinGlide = 0.2, kMaxGlide = 2.0;
constexpr double kSettleDuration = 0.25;
constexpr float kOverdrag = 0.5f;  // items a drag may go past either end

// Clamping to [−1, 1] gives the two immediate neighbours the full cover-flow shift and turn, and
// items farther out get no more than that.
float clamp1(float v) { return std::max(-1.f, std::min(1.f, v)); }

}  // namespace

Carousel::Carousel(const Rect& frame) : View(frame) { setClipsToBounds(true); }

Carousel::~Carousel() {
    // Invalidating stops frame callbacks once the carousel is gone.
    if (link_) link_->invalidate();
}

void Carousel::setType(Type type) {
    type_ = type;
    setNeedsLayout();
}

// The width comes from an explicit setting, then from the measured width of the first item view,
// then from the bounds width, and last 1, so it is never zero.
float Carousel::itemWidth() const {
    if (itemWidth_ > 0) return itemWidth_;
    if (measuredItemWidth_ > 0) return measuredItemWidth_;
    return bounds().size.width > 0 ? bounds().size.width : 1;
}

void Carousel::setItemWidth(float width) {
    itemWidth_ = std::max(0.f, width);
    setNeedsLayout();
}

// The rate is capped below 1 so that `1 - decelerationRate_` in the glide distance never reaches
// zero.
void Carousel::setDecelerationRate(float rate) { decelerationRate_ = std::max(0.f, std::min(0.999f, rate)); }

void Carousel::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    if (pan_) pan_->setEnabled(on);
}

// ---- Options and looks -------------------------------------------------------------------------------

float Carousel::valueForOption(CarouselDelegate::Option option) const {
    using O = CarouselDelegate::Option;
    constexpr float inf = std::numeric_limits<float>::infinity();
    float value = 0;
    switch (option) {
        case O::Spacing: value = type_ == Type::CoverFlow ? 0.25f : 1.f; break;
        case O::Tilt: value = 0.9f; break;
        case O::FadeMin: value = -inf; break;
        case O::FadeMax: value = inf; break;
        case O::FadeRange: value = 1; break;
        case O::FadeMinAlpha: value = 0; break;
    }
    auto* self = const_cast<Carousel*>(this);
    if (auto d = delegate_.lock()) value = d->carouselValueForOption(*self, option, value);
    return value;
}

Point Carousel::centerForOffset(float offset) const {
    const float w = itemWidth();
    const float spacing = valueForOption(CarouselDelegate::Option::Spacing);
    // Example with width 100: a flat row with spacing 1 at offset 2 puts the item 200 right of
    // centre. A cover flow with spacing 0.25 and tilt 0.9 gives 50 + 45 = 95.
    float x = offset * spacing * w;
    if (type_ == Type::CoverFlow) {
        // Neighbours are pushed out by half their turned width, the rest follow closely.
        x += clamp1(offset) * 0.5f * valueForOption(CarouselDelegate::Option::Tilt) * w;
    }
    return {bounds().midX() + x, bounds().midY()};
}

// Example at offset 1 with tilt 0.9: back = 0.8 and turn = 0.55, so the scale is (0.44, 0.8) and b
// = −0.0864. An offset of −1 leans the other way. The flat row always uses the identity.
AffineTransform Carousel::transformForOffset(float offset) const {
    if (type_ != Type::CoverFlow) return AffineTransform::identity();
    const float c = clamp1(offset);
    const float tilt = valueForOption(CarouselDelegate::Option::Tilt);
    // A turned card is narrower and its far edge leans; a card set back is smaller.
    const float back = 1 - 0.2f * std::fabs(c);
    const float turn = 1 - 0.5f * tilt * std::fabs(c);
    AffineTransform t = AffineTransform::scale(back * turn, back);
    t.b = -0.12f * tilt * c * back;
    return t;
}

// `factor` is how far the offset lies beyond [fadeMin, fadeMax], and alpha falls linearly over
// `range` to `minAlpha`. With fadeMax 1, range 1 and minAlpha 0, offset 1.5 gives 0.5. The
// infinite defaults keep alpha at 1, and a range of zero or less cuts straight to `minAlpha`.
float Carousel::alphaForOffset(float offset) const {
    using O = CarouselDelegate::Option;
    const float fadeMin = valueForOption(O::FadeMin), fadeMax = valueForOption(O::FadeMax);
    const float range = valueForOption(O::FadeRange), minAlpha = valueForOption(O::FadeMinAlpha);
    float factor = 0;
    if (offset > fadeMax) factor = offset - fadeMax;
    else if (offset < fadeMin) factor = fadeMin - offset;
    if (range <= 0) return factor > 0 ? minAlpha : 1;
    return 1 - std::min(factor, range) / range * (1 - minAlpha);
}

// ---- Data -------------------------------------------------------------------------------------------

void Carousel::reloadData() {
    // Every container, with its old item view still inside, goes to the reuse pool. A negative
    // count is treated as 0, and the offset is clamped to the new count.
    for (auto& [index, container] : containers_) {
        container->removeFromSuperview();
        reusePool_.push_back(container);
    }
    containers_.clear();
    itemViews_.clear();
    auto source = dataSource_.lock();
    numberOfItems_ = source ? std::max(0, source->numberOfItemsInCarousel(*this)) : 0;
    scrollOffset_ = clampedOffset(scrollOffset_);
    loadVisibleViews();
    placeViews();
    noteCurrentIndex();
}

Ref<View> Carousel::itemViewAtIndex(int index) const {
    auto it = itemViews_.find(index);
    return it == itemViews_.end() ? nullptr : it->second;
}

std::vector<int> Carousel::indexesForVisibleItems() const {
    std::vector<int> out;
    for (const auto& [index, view] : itemViews_) out.push_back(index);
    return out;
}

// The walk goes up the superview chain and stops at the carousel itself, so a view outside any
// container, or outside the carousel, gives −1.
int Carousel::indexOfItemViewOrSubview(const View* view) const {
    for (const View* v = view; v; v = v->superview().get()) {
        if (v == this) return -1;
        for (const auto& [index, container] : containers_)
            if (container.get() == v) return index;
    }
    return -1;
}

int Carousel::currentItemIndex() const {
    if (numberOfItems_ <= 0) return -1;
    // Rounds to the nearest item and clamps to the valid range; for example, offset 2.5 gives 3.
    return std::max(0, std::min(numberOfItems_ - 1, int(std::lround(scrollOffset_))));
}

float Carousel::clampedOffset(float offset) const {
    if (numberOfItems_ <= 0) return 0;
    return std::max(0.f, std::min(float(numberOfItems_ - 1), offset));
}

float Carousel::visibleReach() const {
    // The offset from the centre at which an item no longer touches the bounds (items turn
    // and shrink monotonically with their offset, so a bisection finds it).
    const float w = itemWidth();
    auto outside = [&](float o) {
        return centerForOffset(o).x - bounds().origin.x - w * std::fabs(transformForOffset(o).a) / 2 >=
               bounds().size.width;
    };
    // `hi` doubles until it lies outside or reaches 64, and then 24 halvings narrow the gap. The
    // returned `hi` is on the outside side.
    float lo = 0, hi = 1;
    while (!outside(hi) && hi < 64) hi *= 2;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (outside(mid) ? hi : lo) = mid;
    }
    return hi;
}

void Carousel::loadVisibleViews() {
    auto source = dataSource_.lock();
    if (!source || numberOfItems_ <= 0) return;
    // The measuring view is parked in a container in the pool, so it is offered back as the
    // reusable view to the first item loaded below.
    if (itemWidth_ <= 0 && measuredItemWidth_ <= 0) {
        // The first item's view sets the width; it is then kept for item 0 below.
        Ref<View> first = source->viewForItemAtIndex(*this, std::max(0, currentItemIndex()), nullptr);
        if (first) {
            measuredItemWidth_ = first->frame().size.width;
            auto container = make<View>(Rect(0, 0, first->frame().size.width, first->frame().size.height));
            first->setFrame(Rect(Point(), first->frame().size));
            container->addSubview(first);
            reusePool_.push_back(container);
        }
    }
    const float reach = visibleReach();
    // Only items strictly inside the reach load. With offset 3 and reach 2.4, lo = 1 and hi = 5;
    // with reach exactly 2, the range is 2..4.
    const int lo = std::max(0, int(std::floor(scrollOffset_ - reach)) + 1);
    const int hi = std::min(numberOfItems_ - 1, int(std::ceil(scrollOffset_ + reach)) - 1);
    // Containers out of range are recycled with their view still inside, so that view becomes a
    // reuse candidate.
    for (auto it = containers_.begin(); it != containers_.end();) {
        if (it->first < lo || it->first > hi) {
            it->second->removeFromSuperview();
            reusePool_.push_back(it->second);
            itemViews_.erase(it->first);
            it = containers_.erase(it);
        } else {
            ++it;
        }
    }
    // A recycled container offers its first subview to the data source. A null answer gets a blank
    // view of item width and carousel height. A container loses an old view it no longer holds,
    // and is cleared of the previous item's transform.
    for (int i = lo; i <= hi; ++i) {
        if (containers_.count(i)) continue;
        Ref<View> container;
        Ref<View> reusing;
        if (!reusePool_.empty()) {
            container = reusePool_.back();
            reusePool_.pop_back();
            if (!container->subviews().empty()) reusing = container->subviews().front();
        }
        Ref<View> view = source->viewForItemAtIndex(*this, i, reusing);
        if (!view) view = make<View>(Rect(0, 0, itemWidth(), bounds().size.height));
        if (!container) container = make<View>();
        if (reusing && reusing != view) reusing->removeFromSuperview();
        container->setTransform(AffineTransform::identity());
        // The container matches the view's size with the view at its origin, so setting the
        // container's centre centres the view.
        container->setBounds(Rect(Point(), view->frame().size));
        view->setFrame(Rect(Point(), view->frame().size));
        if (view->superview().get() != container.get()) container->addSubview(view);
        addSubview(container);
        containers_[i] = container;
        itemViews_[i] = view;
    }
}

// Sorting by distance, farthest first, and then bringing each container to the front leaves the
// nearest on top. The stable sort keeps equal distances in index order. Comparing against the
// current subview order first avoids reordering on every frame when nothing has changed.
void Carousel::placeViews() {
    std::vector<std::pair<float, Ref<View>>> order;
    for (auto& [index, container] : containers_) {
        const float offset = offsetForItemAtIndex(index);
        container->setCenter(centerForOffset(offset));
        container->setTransform(transformForOffset(offset));
        container->setAlpha(alphaForOffset(offset));
        order.emplace_back(std::fabs(offset), container);
    }
    // The item nearest the centre is drawn on top of its neighbours.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<View*> shown;
    for (const auto& sub : subviews())
        if (std::any_of(order.begin(), order.end(), [&](const auto& o) { return o.second == sub; }))
            shown.push_back(sub.get());
    bool sorted = shown.size() == order.size();
    for (size_t i = 0; sorted && i < shown.size(); ++i) sorted = shown[i] == order[i].second.get();
    if (!sorted)
        for (const auto& o : order) bringSubviewToFront(o.second);
}

void Carousel::noteCurrentIndex() {
    const int current = currentItemIndex();
    // The delegate hears only actual changes of the rounded index, not every change of offset.
    if (current == lastCurrentIndex_) return;
    lastCurrentIndex_ = current;
    if (auto d = delegate_.lock()) d->carouselCurrentItemIndexDidChange(*this);
}

void Carousel::setScrollOffset(float offset) {
    // Any running motion is stopped first, so a later frame cannot overwrite the offset just set.
    stopMotion();
    scrollOffset_ = clampedOffset(offset);
    loadVisibleViews();
    placeViews();
    noteCurrentIndex();
}

void Carousel::layoutSubviews() {
    View::layoutSubviews();
    loadVisibleViews();
    placeViews();
}

// ---- Touches -----------------------------------------------------------------------------------------

void Carousel::didMoveToWindow() {
    View::didMoveToWindow();
    // Recognizers are made the first time the carousel is in a window. Leaving the window stops
    // motion, so no frames run while it is off screen.
    if (window()) ensureRecognizers();
    else stopMotion();
}

void Carousel::ensureRecognizers() {
    if (pan_) return;
    pan_ = make<CarouselPan>(Action(self<Carousel>(), &Carousel::onPan));
    pan_->setEnabled(scrollEnabled_);
    addGestureRecognizer(pan_);
    tap_ = make<TapGestureRecognizer>(Action(self<Carousel>(), &Carousel::onTap));
    addGestureRecognizer(tap_);
}

void Carousel::onPan(Ref<Object>) {
    // Points between adjacent item centres, at least 1. Width 100 gives 100 for a flat row and 70
    // for the default cover flow.
    const float step = std::max(1.f, centerForOffset(1).x - centerForOffset(0).x);
    switch (pan_->state()) {
        case GestureRecognizer::State::Began:
            stopMotion();
            dragging_ = true;
            dragStartOffset_ = scrollOffset_;
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            // Dragging 150 points right with a step of 100 lowers the offset by 1.5, revealing
            // lower indexes.
            float offset = dragStartOffset_ - pan_->translationInView(this).x / step;
            // Past either end the items follow the finger at half speed, and not far.
            const float limit = clampedOffset(offset);
            // Example with 5 items (limit 4): offset 5 becomes 4.5, and offset 6 is also capped at
            // 4.5.
            if (offset != limit) offset = limit + std::max(-kOverdrag, std::min(kOverdrag, (offset - limit) / 2));
            scrollOffset_ = offset;
            loadVisibleViews();
            placeViews();
            noteCurrentIndex();
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            dragging_ = false;
            // Items per second, with the sign flipped so that a rightward fling moves towards
            // lower indexes, scaled by `scrollSpeed_`.
            const float velocity = -pan_->velocityInView(this).x / step * scrollSpeed_;
            float target = clampedOffset(std::round(scrollOffset_));
            bool glide = false;
            double duration = kSettleDuration;
            if (pan_->state() == GestureRecognizer::State::Ended && std::fabs(velocity) > kFlingThreshold) {
                // Example: velocity 3 and rate 0.5 give 3 / 30 = 0.1 items. Snapping then rounds
                // the end away from the start in the direction of travel, and the duration 2 × 0.1
                // / 3 is raised to `kMinGlide`.
                const float distance = velocity / (kDecelerationFactor * (1 - decelerationRate_));
                float end = scrollOffset_ + distance;
                if (stopAtItemBoundary_) end = velocity > 0 ? std::ceil(end) : std::floor(end);
                target = clampedOffset(end);
                glide = true;
                // A quadratic ease-out that starts at the release speed.
                duration = std::fabs(target - scrollOffset_) > 0
                               ? std::max(kMinGlide, std::min(kMaxGlide, double(2 * std::fabs(target - scrollOffset_) /
                                                                                std::fabs(velocity))))
                               : kSettleDuration;
            }
            // Without snapping or a fling, a release inside the range stays where it is. A release
            // past an end, or a cancelled drag while snapping, still settles.
            if (!stopAtItemBoundary_ && !glide && scrollOffset_ == clampedOffset(scrollOffset_)) return;
            startMotion(target, duration, glide);
            break;
        }
        default: break;
    }
}

// Containers are hit-tested nearest-first, matching the drawing order. A hit scrolls to the tapped
// item when it must be centred or when the carousel is moving, and always tells the delegate. A
// miss does nothing.
void Carousel::onTap(Ref<Object>) {
    const Point p = tap_->locationInView(this);
    // The item drawn on top under the finger: nearest the centre first.
    std::vector<std::pair<float, int>> byDistance;
    for (const auto& [index, container] : containers_)
        byDistance.emplace_back(std::fabs(offsetForItemAtIndex(index)), index);
    std::sort(byDistance.begin(), byDistance.end());
    for (const auto& [distance, index] : byDistance) {
        const auto& container = containers_.at(index);
        if (!container->bounds().contains(container->convertPointFrom(p, this))) continue;
        if (centerItemWhenSelected_ && index != currentItemIndex()) scrollToItemAtIndex(index, true);
        else if (isDecelerating() || isScrolling()) scrollToItemAtIndex(index, true);
        if (auto d = delegate_.lock()) d->carouselDidSelectItemAtIndex(*this, index);
        return;
    }
}

// ---- Motion ------------------------------------------------------------------------------------------

void Carousel::scrollToItemAtIndex(int index, bool animated) {
    if (numberOfItems_ <= 0) return;
    const float target = clampedOffset(float(index));
    if (!animated) {
        setScrollOffset(target);
        return;
    }
    startMotion(target, kScrollDuration, false);
}

void Carousel::startMotion(float target, double duration, bool glide) {
    motionFrom_ = scrollOffset_;
    motionTo_ = target;
    // A minimum of 1e-3 keeps the division in `step` finite.
    motionDuration_ = std::max(1e-3, duration);
    glide_ = glide;
    decelerating_ = glide;
    scrolling_ = !glide;
    motionStart_ = DisplayLink::frameTime();
    // The link is created once per motion run. It holds only a weak reference and invalidates
    // itself once the carousel is gone.
    if (!link_ || !link_->isValid()) {
        Weak<Carousel> weak = self<Carousel>();
        link_ = DisplayLink::create([weak](DisplayLink& l) {
            if (auto c = weak.lock()) c->step(l.timestamp());
            else l.invalidate();
        });
    }
    link_->start();
}

void Carousel::step(double time) {
    // `f` is progress clamped to [0, 1]. The glide's ease-out 1 − (1 − f)² starts at slope 2, so
    // with a duration of 2·distance/velocity it begins at the release speed. The scroll eases in
    // and out: f = 0.25 gives 0.125, and f = 0.75 gives 0.875.
    const double f = std::min(1.0, std::max(0.0, (time - motionStart_) / motionDuration_));
    // A glide slows down steadily; a scroll eases in and out.
    const double e = glide_ ? 1 - (1 - f) * (1 - f) : (f < 0.5 ? 2 * f * f : 1 - 2 * (1 - f) * (1 - f));
    scrollOffset_ = motionFrom_ + (motionTo_ - motionFrom_) * float(e);
    if (f >= 1) {
        // The last frame lands exactly on the target, and the views are still updated for it after
        // the link stops.
        scrollOffset_ = motionTo_;
        stopMotion();
    }
    loadVisibleViews();
    placeViews();
    noteCurrentIndex();
}

void Carousel::stopMotion() {
    // The link is dropped here, and the next `startMotion` creates a new one.
    decelerating_ = scrolling_ = false;
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
}

}  // namespace pf
