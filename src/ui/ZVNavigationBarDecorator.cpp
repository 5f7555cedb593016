#include "ui/ZVNavigationBarDecorator.h"

#include "ui/UIImageCustomDir.h"

namespace {
pf::Ref<const pf::Image>& appearanceShadow() {
    static pf::Ref<const pf::Image> image;
    return image;
}
}  // namespace

void ZVNavigationBarDecorator::setAppearanceShadowImage(pf::Ref<const pf::Image> image) {
    appearanceShadow() = std::move(image);
}

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav) {
    decorateNavigationController(nav, CustomDir::imageWithFileName("navigation_background_ios7"));
}

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav,
                                                            const pf::Ref<const pf::Image>& image) {
    if (!nav) return;
    nav->navigationBar()->setBackgroundImage(image, pf::NavigationBar::BarMetrics::Default);
    if (appearanceShadow()) nav->navigationBar()->setShadowImage(appearanceShadow());
}
