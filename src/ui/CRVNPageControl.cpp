/*
 * Draws page dots as image views. setNumberOfPages rebuilds one tagged image view per page, and
 * setCurrentPage re-images the dots that already exist. setNumberOfPages lights the dot of the
 * page that is already current, so calling the two in either order ends with the right dot lit.
 */
#include "ui/CRVNPageControl.h"

#include "pf/ui/ImageView.h"
#include "ui/UIImageCustomDir.h"

CRVNPageControl::CRVNPageControl(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(pf::Color::clear());
    onImage_ = CustomDir::imageNamed("guide_dot_actived.png");
    offImage_ = CustomDir::imageNamed("guide_dot.png");
}

void CRVNPageControl::setNumberOfPages(int pages) {
    numberOfPages_ = pages;
    // A second count would otherwise lay its dots over the first ones.
    for (auto& v : std::vector<pf::Ref<pf::View>>(subviews())) v->removeFromSuperview();
    const pf::Size dot = onImage_ ? onImage_->size() : pf::Size{0, 0};
    pf::Point c = center();
    // The bounds hold the dots edge to edge with offset_ between them. With 6-point dots, 4 pages
    // and the default 10, the width is 4*6 + 3*10 = 54.
    setBounds({0, 0, pages * dot.width + (pages - 1) * offset_, dot.height});
    // The row is recentred at x = 160 whatever the frame's centre was; only the vertical centre is
    // kept.
    setCenter({160, c.y});
    for (int i = 0; i < pages; ++i) {
        auto view = pf::make<pf::ImageView>(pf::Rect(i * (dot.width + offset_), 0, dot.width, dot.height));
        // The tag is the page index that setCurrentPage compares against.
        view->setTag(i);
        view->setContentMode(pf::ContentMode::Center);
        view->setImage(i == currentPage_ ? onImage_ : offImage_);
        addSubview(view);
    }
}

void CRVNPageControl::setCurrentPage(int page) {
    currentPage_ = page;
    for (const auto& v : subviews())
        if (auto dot = std::dynamic_pointer_cast<pf::ImageView>(v))
            dot->setImage(v->tag() == page ? onImage_ : offImage_);
}
