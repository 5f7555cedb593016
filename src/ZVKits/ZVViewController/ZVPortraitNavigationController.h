// The navigation controller every stack of the system is made of, the modal flows included:
// a ZVNavigationController that keeps to portrait.
//
//   auto login = ZVPortraitNavigationController::withRootViewController(loginScreen);
//   homeNav->presentViewController(login, true);
#pragma once

#include "ZVKits/ZVViewController/ZVNavigationController.h"

class ZVPortraitNavigationController : public ZVNavigationController {
public:
    using InterfaceOrientation = pf::InterfaceOrientation;

    using ZVNavigationController::ZVNavigationController;
    static pf::Ref<ZVPortraitNavigationController> withRootViewController(const pf::Ref<pf::ViewController>& root);

    bool shouldAutorotate() const override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;
    uint32_t supportedInterfaceOrientations() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
};
