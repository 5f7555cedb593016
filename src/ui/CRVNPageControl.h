// Page dots drawn with two images ("guide_dot_actived" for the current page, "guide_dot" for the
// others) a fixed spacing apart, the row centred at x = 160.
//
//   auto dots = pf::make<CRVNPageControl>(pf::Rect(0, 540, 320, 10));
//   dots->setNumberOfPages(4);
//   dots->setCurrentPage(1);
#pragma once

#include "pf/graphics/Image.h"
#include "pf/ui/View.h"

class CRVNPageControl : public pf::View {
public:
    static constexpr float kDefaultOffset = 10;

    explicit CRVNPageControl(const pf::Rect& frame);

    // Lays the dots out anew; the dots of an earlier count go.
    void setNumberOfPages(int pages);
    int numberOfPages() const { return numberOfPages_; }
    void setCurrentPage(int page);
    int currentPage() const { return currentPage_; }
    float offset() const { return offset_; }
    void setOffset(float offset) { offset_ = offset; }
    const pf::Ref<const pf::Image>& onImage() const { return onImage_; }
    void setOnImage(pf::Ref<const pf::Image> image) { onImage_ = std::move(image); }
    const pf::Ref<const pf::Image>& offImage() const { return offImage_; }
    void setOffImage(pf::Ref<const pf::Image> image) { offImage_ = std::move(image); }

private:
    float offset_ = kDefaultOffset;
    int currentPage_ = 0;
    int numberOfPages_ = 0;
    pf::Ref<const pf::Image> onImage_, offImage_;
};
