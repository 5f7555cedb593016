/*
 * Keeps a ZVNavigationController to portrait: it never autorotates, and it supports, accepts and
 * prefers only portrait. It is built through the same makeWithRoot path as its parent, so it
 * starts observing its screens' slides as soon as it is made.
 */
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"

pf::Ref<ZVPortraitNavigationController> ZVPortraitNavigationController::withRootViewController(
    const pf::Ref<pf::ViewController>& root) {
    return makeWithRoot<ZVPortraitNavigationController>(root);
}

bool ZVPortraitNavigationController::shouldAutorotate() const { return false; }

bool ZVPortraitNavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    return orientation == InterfaceOrientation::Portrait;
}

uint32_t ZVPortraitNavigationController::supportedInterfaceOrientations() const { return OrientationPortrait; }

ZVPortraitNavigationController::InterfaceOrientation
ZVPortraitNavigationController::preferredInterfaceOrientationForPresentation() const {
    return InterfaceOrientation::Portrait;
}
