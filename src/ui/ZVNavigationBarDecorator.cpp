/*
 * Decorates navigation bars with a background image and, once one is set, a shadow image shared by
 * the whole process through a function-local static. makeNavigationController and
 * presentInOwnStack build portrait stacks that go through the same decoration. The shadow is read
 * when a bar is decorated, so setAppearanceShadowImage or applyThemeAppearance must run before the
 * bars it should reach.
 */
#include "ui/ZVNavigationBarDecorator.h"

#include "ui/ThemeManager.h"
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

void ZVNavigationBarDecorator::applyThemeAppearance(ThemeManager& theme) {
    // Sets a shadow only when the theme hides the system one; otherwise any earlier shadow stays.
    if (theme.hidesSystemNavigationBarShadow()) setAppearanceShadowImage(pf::Image::filled({1, 1}, 1, 0, 0, 0, 0));
}

pf::Ref<ZVPortraitNavigationController> ZVNavigationBarDecorator::makeNavigationController(
    const pf::Ref<pf::ViewController>& root) {
    auto nav = ZVPortraitNavigationController::withRootViewController(root);
    decorateNavigationController(nav);
    return nav;
}

bool ZVNavigationBarDecorator::presentInOwnStack(const pf::Ref<pf::ViewController>& screen, pf::ViewController& from,
                                                 bool animated) {
    auto nav = makeNavigationController(screen);
    // The stack, not the screen, is what gets presented, so the stack takes the screen's
    // transition style.
    nav->setModalTransitionStyle(screen->modalTransitionStyle());
    return from.presentViewController(nav, animated);
}

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav) {
    decorateNavigationController(nav, CustomDir::imageWithFileName("navigation_background_ios7"));
}

void ZVNavigationBarDecorator::decorateNavigationController(const pf::Ref<pf::NavigationController>& nav,
                                                            const pf::Ref<const pf::Image>& image) {
    if (!nav) return;
    nav->navigationBar()->setBackgroundImage(image, pf::NavigationBar::BarMetrics::Default);
    // With no stored shadow, the bar's own shadow is left untouched.
    if (appearanceShadow()) nav->navigationBar()->setShadowImage(appearanceShadow());
}
