/*
 * Keeps a page count and a current page clamped into it, and draws one dot a page centred in the
 * bounds. Each setter redraws; only a tap that changes the page sends ValueChanged, and
 * setCurrentPage never does.
 */
#include "pf/ui/PageControl.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // With zero pages the range collapses to 0, so current_ becomes 0 rather than -1.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    page = std::clamp(page, 0, std::max(0, pages_ - 1));
    if (page == current_) return;
    current_ = page;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
    hidesForSingle_ = on;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& c) {
    dotTint_ = c;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& c) {
    currentTint_ = c;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) return {0, 37};
    // Three pages are 3 * 7 + 2 * 9 = 39 points wide; the height is fixed at 37.
    return {pages * kDotSize + (pages - 1) * kDotSpacing, 37};
}

Rect PageControl::dotRect(int page) const {
    float w = sizeForNumberOfPages(pages_).width;
    // Dots start half the row's width left of the centre: with bounds 100 wide and three pages,
    // dot 0 is at x 30.5 and dot 1 at 46.5.
    float x = bounds().midX() - w / 2 + page * (kDotSize + kDotSpacing);
    return {x, bounds().midY() - kDotSize / 2, kDotSize, kDotSize};
}

void PageControl::endTracking(const Touch& touch, const Event&) {
    if (!isTouchInside() || pages_ <= 1) return;
    float x = touch.locationInView(this).x;
    int next = current_ + (x < dotRect(current_).midX() ? -1 : 1);
    next = std::clamp(next, 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ValueChanged);
}

void PageControl::drawRect(GraphicsContext& ctx, const Rect&) {
    if (pages_ == 0 || (pages_ == 1 && hidesForSingle_)) return;
    for (int i = 0; i < pages_; ++i) {
        ctx.setFillColor(i == current_ ? currentTint_ : dotTint_);
        ctx.fillEllipse(dotRect(i));
    }
}

}  // namespace pf
