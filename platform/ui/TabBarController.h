// A tab bar controller: several screens side by side, one showing at a time above the tab bar.
// A tap on a tab asks the delegate, then selects. While the selected screen is a navigation
// controller whose stack holds a screen that hides the bottom bar when pushed, the tab bar is
// hidden and that screen gets the whole height.
//
//   auto tabs = pf::make<pf::TabBarController>();
//   tabs->setViewControllers({newsNav, messagesNav, meNav});
//   window->setRootViewController(tabs);
#pragma once

#include <vector>

#include "pf/ui/TabBar.h"
#include "pf/ui/ViewController.h"

namespace pf {

class NavigationController;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelect(TabBarController& tabs, ViewController& controller) { return true; }
    virtual void tabBarControllerDidSelect(TabBarController& tabs, ViewController& controller) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    const std::vector<Ref<ViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated = false);
    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    Ref<ViewController> selectedViewController() const;
    void setSelectedViewController(const Ref<ViewController>& controller);

    const Ref<TabBar>& tabBar() const { return tabBar_; }
    // Hidden while the selected navigation stack holds a screen that asks for it.
    bool isTabBarHidden() const { return barHidden_; }

    void setDelegate(const Weak<TabBarControllerDelegate>& delegate) { delegate_ = delegate; }
    Ref<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // Told by a navigation controller inside when its stack changed.
    void navigationStackDidChange(NavigationController& nav, bool animated);
    // Where the selected screen's view goes.
    Rect contentFrame() const;

    void loadView() override;

private:
    friend class TabContainerView;
    void userSelected(size_t index);
    void show(const Ref<ViewController>& from, const Ref<ViewController>& to);
    void updateBarVisibility();
    void layoutContent();

    std::vector<Ref<ViewController>> controllers_;
    Ref<TabBar> tabBar_;
    Weak<TabBarControllerDelegate> delegate_;
    size_t selected_ = 0;
    bool barHidden_ = false;
};

}  // namespace pf
