/*
 * Keeps a list of child controllers, shows the selected one's view above the tab bar, and keeps
 * the bar's items and selection in step. The root view's layoutSubviews calls back into
 * layoutContent, which puts the bar at the bottom and sizes the selected view to the area above
 * it. Every tab switch goes through show, which swaps child views and sends appearance transitions
 * only while the controller has appeared in a window. The bar hides when any controller in a
 * selected navigation stack asks to hide the bottom bar.
 */
#include "pf/ui/TabBarController.h"

#include <algorithm>

#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"

namespace pf {

// The root view; it holds the controller weakly so it does not keep it alive.
class TabContainerView : public View {
public:
    explicit TabContainerView(const Rect& frame) : View(frame) {}
    void layoutSubviews() override {
        if (auto tabs = controller.lock()) tabs->layoutContent();
    }
    Weak<TabBarController> controller;
};

// The bar exists from construction, so items can be set before the view loads.
TabBarController::TabBarController() { tabBar_ = make<TabBar>(); }

TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
    auto v = make<TabContainerView>(Screen::main().bounds());
    v->controller = self<TabBarController>();
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    v->setBackgroundColor(Color::white());
    setView(v);
    v->addSubview(tabBar_);
    Weak<TabBarController> weak = self<TabBarController>();
    // User taps go through userSelected, which consults the delegate, instead of the bar selecting
    // on its own.
    tabBar_->setSelectHandler([weak](size_t index) {
        if (auto tabs = weak.lock()) tabs->userSelected(index);
    });
    // A selection made before the view loaded is inserted now, below the bar.
    if (auto sel = selectedViewController()) v->insertSubviewBelow(sel->view(), tabBar_);
    updateBarVisibility();
    layoutContent();
}

Ref<ViewController> TabBarController::selectedViewController() const {
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

Rect TabBarController::contentFrame() const {
    // Before the view loads, the main screen's bounds are used.
    Rect b = isViewLoaded() ? const_cast<TabBarController*>(this)->view()->bounds() : Screen::main().bounds();
    if (barHidden_) return b;
    // Example: bounds of 320 x 480 give content of 320 x 431; the height never goes below zero.
    return {b.origin.x, b.origin.y, b.size.width, std::max(0.f, b.size.height - TabBar::kHeight)};
}

void TabBarController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    tabBar_->setFrame({b.origin.x, b.maxY() - TabBar::kHeight, b.size.width, TabBar::kHeight});
    tabBar_->setHidden(barHidden_);
    // The selected view is resized only when it is actually a subview of this root view.
    if (auto sel = selectedViewController(); sel && sel->isViewLoaded() && sel->view()->superview() == view())
        sel->view()->setFrame(contentFrame());
}

void TabBarController::setViewControllers(std::vector<Ref<ViewController>> controllers, bool) {
    std::erase(controllers, nullptr);
    auto old = selectedViewController();
    auto self = this->self<TabBarController>();
    // Order: departing children are told first, then new ones are added, the list and bar items
    // are swapped and the views switched. Finally departing children are removed and new ones told
    // they moved in.
    for (auto& c : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        c->willMoveToParentViewController(nullptr);
    }
    std::vector<Ref<ViewController>> added;
    for (auto& c : controllers)
        if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
            addChildViewController(c);
            added.push_back(c);
        }
    std::vector<Ref<ViewController>> removed;
    for (auto& c : controllers_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    controllers_ = std::move(controllers);
    std::vector<Ref<TabBarItem>> items;
    for (auto& c : controllers_) items.push_back(c->tabBarItem());
    tabBar_->setItems(items);
    auto it = std::find(controllers_.begin(), controllers_.end(), old);
    // The previously selected controller stays selected at its new index if it is still present;
    // otherwise index 0 is selected.
    selected_ = it != controllers_.end() ? size_t(it - controllers_.begin()) : 0;
    show(old, selectedViewController());
    for (auto& r : removed) r->removeFromParentViewController();
    for (auto& a : added) a->didMoveToParentViewController(self);
}

void TabBarController::setSelectedIndex(size_t index) {
    // Out-of-range indices are ignored. Reselecting the current index still runs show, which
    // leaves a view already in place alone.
    if (index >= controllers_.size()) return;
    auto old = selectedViewController();
    selected_ = index;
    show(old, controllers_[index]);
}

void TabBarController::setSelectedViewController(const Ref<ViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(size_t(it - controllers_.begin()));
}

void TabBarController::userSelected(size_t index) {
    if (index >= controllers_.size()) return;
    auto target = controllers_[index];
    auto d = delegate();
    // The delegate can veto, in which case neither the selection nor didSelect happens.
    if (d && !d->tabBarControllerShouldSelect(*this, *target)) return;
    if (index == selected_) {
        // Tapping the selected tab again goes back to the start of its stack.
        if (auto nav = cast<NavigationController>(target)) nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (d) d->tabBarControllerDidSelect(*this, *target);
}

void TabBarController::show(const Ref<ViewController>& from, const Ref<ViewController>& to) {
    tabBar_->setSelectedItem(to ? to->tabBarItem() : nullptr);
    updateBarVisibility();
    if (!isViewLoaded()) return;
    bool showing = appearanceState() == AppearanceState::Appeared && isViewInWindow();
    // from counts only if it differs from to and its view is in this root view, so reselecting the
    // same controller leaves its view in place.
    bool fromIn = from && from != to && from->isViewLoaded() && from->view()->superview() == view();
    bool toIn = to && to->isViewLoaded() && to->view()->superview() == view();
    if (to && !toIn) to->view()->setFrame(contentFrame());
    // Transitions begin before and end after the views are swapped, so each child sees its will
    // and did calls around the change.
    if (showing && fromIn) from->beginAppearanceTransition(false, false);
    if (showing && to && !toIn) to->beginAppearanceTransition(true, false);
    if (fromIn) from->view()->removeFromSuperview();
    // Inserted below the bar so the bar stays on top.
    if (to && !toIn) view()->insertSubviewBelow(to->view(), tabBar_);
    if (showing && fromIn) from->endAppearanceTransition();
    if (showing && to && !toIn) to->endAppearanceTransition();
    layoutContent();
}

void TabBarController::updateBarVisibility() {
    bool hidden = false;
    if (auto nav = cast<NavigationController>(selectedViewController())) {
        // Checks the whole stack, not only the top controller.
        for (auto& c : nav->viewControllers())
            if (c->hidesBottomBarWhenPushed()) hidden = true;
    }
    barHidden_ = hidden;
    if (isViewLoaded()) layoutContent();
}

void TabBarController::navigationStackDidChange(NavigationController& nav, bool) {
    // Only the selected tab's stack affects the bar.
    if (selectedViewController().get() != &nav) return;
    updateBarVisibility();
}

}  // namespace pf
