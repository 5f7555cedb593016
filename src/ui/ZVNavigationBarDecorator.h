// Gives a navigation controller's bar the themed background image; every navigation controller
// the application makes (the root stack and each modal flow) is decorated once when made.
//
//   ZVNavigationBarDecorator::decorateNavigationController(nav);
#pragma once

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "pf/graphics/Image.h"
#include "pf/ui/NavigationController.h"

class ThemeManager;

class ZVNavigationBarDecorator {
public:
    // A portrait navigation controller over `root`, decorated: how the application makes the stacks
    // it shows (the root stack, a screen presented in a stack of its own).
    static pf::Ref<ZVPortraitNavigationController> makeNavigationController(const pf::Ref<pf::ViewController>& root);
    // Presents the screen from `from` in a decorated stack of its own, which arrives the way the
    // screen asks to (its modal transition style: the login screen flips in); false when `from`
    // cannot present it.
    static bool presentInOwnStack(const pf::Ref<pf::ViewController>& screen, pf::ViewController& from,
                                  bool animated = true);
    // "navigation_background_ios7" for the default bar metrics.
    static void decorateNavigationController(const pf::Ref<pf::NavigationController>& nav);
    static void decorateNavigationController(const pf::Ref<pf::NavigationController>& nav,
                                             const pf::Ref<const pf::Image>& image);
    // The shadow line every decorated bar gets from now on (an empty image hides it, as the theme
    // may ask); none keeps the bar's own.
    static void setAppearanceShadowImage(pf::Ref<const pf::Image> image);
    // What the theme asks of every bar decorated from now on (its shadow line); the application
    // applies it once at launch, before it makes its first navigation controller.
    static void applyThemeAppearance(ThemeManager& theme);
};
