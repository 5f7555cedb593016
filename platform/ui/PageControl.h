// A row of dots, one a page, the current one filled. A tap on either side of the current dot
// moves one page that way and sends ValueChanged.
#pragma once

#include "pf/ui/Control.h"

namespace pf {

class PageControl : public Control {
public:
    static constexpr float kDotSize = 7;
    static constexpr float kDotSpacing = 9;

    using Control::Control;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool on);
    const Color& pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(const Color& c);
    const Color& currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const Color& c);

    Size sizeForNumberOfPages(int pages) const;
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    // The dot of a page, in bounds coordinates.
    Rect dotRect(int page) const;
    void endTracking(const Touch& touch, const Event& event) override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSingle_ = false;
    Color dotTint_ = Color(1, 1, 1, 0.2f);
    Color currentTint_ = Color::white();
};

}  // namespace pf
