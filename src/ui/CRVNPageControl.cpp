#include "ui/CRVNPageControl.h"

#include <algorithm>

CRVNPageControl::CRVNPageControl(const pf::Rect& frame) : pf::View(frame) {
    setUserInteractionEnabled(false);
}

void CRVNPageControl::setOnImage(pf::Ref<const pf::Image> image) {
    onImage_ = std::move(image);
    refreshImages();
}

void CRVNPageControl::setOffImage(pf::Ref<const pf::Image> image) {
    offImage_ = std::move(image);
    refreshImages();
}

void CRVNPageControl::setOffset(float offset) {
    offset_ = offset;
    setNeedsLayout();
}

void CRVNPageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    for (auto& dot : dots_) dot->removeFromSuperview();
    dots_.clear();
    for (int i = 0; i < pages_; ++i) {
        auto dot = pf::make<pf::ImageView>(pf::Rect(0, 0, 0, 0));
        addSubview(dot);
        dots_.push_back(dot);
    }
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    refreshImages();
    setNeedsLayout();
}

void CRVNPageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    refreshImages();
}

void CRVNPageControl::refreshImages() {
    for (int i = 0; i < int(dots_.size()); ++i) dots_[size_t(i)]->setImage(i == current_ ? onImage_ : offImage_);
    setNeedsLayout();
}

void CRVNPageControl::layoutSubviews() {
    if (dots_.empty()) return;
    // Every dot takes the size of the larger image, so the current one does not shift the row.
    pf::Size size{0, 0};
    for (const auto& image : {onImage_, offImage_})
        if (image) size = {std::max(size.width, image->size().width), std::max(size.height, image->size().height)};
    if (size.width <= 0 || size.height <= 0) size = {6, 6};
    const float row = float(dots_.size()) * size.width + float(dots_.size() - 1) * offset_;
    float x = (bounds().size.width - row) / 2;
    const float y = (bounds().size.height - size.height) / 2;
    for (auto& dot : dots_) {
        dot->setFrame({x, y, size.width, size.height});
        x += size.width + offset_;
    }
}
