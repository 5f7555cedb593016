// Page dots drawn as images: the current page's dot and the others, a fixed space apart, the
// row centred in the control. The home banner and the first-run guides show their pages with it.
//
//   auto dots = pf::make<CRVNPageControl>(pf::Rect(121, 121, 78, 6));
//   dots->setOnImage(on); dots->setOffImage(off); dots->setOffset(8);
//   dots->setNumberOfPages(6);
//   dots->setCurrentPage(2);
#pragma once

#include <vector>

#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"

class CRVNPageControl : public pf::View {
public:
    explicit CRVNPageControl(const pf::Rect& frame);

    void setOnImage(pf::Ref<const pf::Image> image);
    void setOffImage(pf::Ref<const pf::Image> image);
    // The space between two dots, in points.
    void setOffset(float offset);
    // Rebuilds the dots.
    void setNumberOfPages(int pages);
    // Clamped to the pages there are.
    void setCurrentPage(int page);

    int numberOfPages() const { return pages_; }
    int currentPage() const { return current_; }
    float offset() const { return offset_; }
    const std::vector<pf::Ref<pf::ImageView>>& dots() const { return dots_; }

    void layoutSubviews() override;

private:
    void refreshImages();

    pf::Ref<const pf::Image> onImage_;
    pf::Ref<const pf::Image> offImage_;
    float offset_ = 0;
    int pages_ = 0;
    int current_ = 0;
    std::vector<pf::Ref<pf::ImageView>> dots_;
};
