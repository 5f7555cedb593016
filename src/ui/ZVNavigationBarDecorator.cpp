#include "ui/ZVNavigationBarDecorator.h"

#include "ui/UIImageCustomDir.h"

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav) {
    decorateNavigationController(nav, CustomDir::imageWithFileName("navigation_background_ios7"));
}

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav,
                                                            const pf::Ref<const pf::Image>& image) {
    if (!nav) return;
    nav->navigationBar()->setBackgroundImage(image, pf::NavigationBar::BarMetrics::Default);
}
