/*
 * Stores what a screen shows in the navigation bar. Each setter then calls the change handler so a
 * bar showing the item rebuilds.
 */
#include "pf/ui/NavigationItem.h"

namespace pf {

void NavigationItem::setTitle(const std::string& title) {
    // This is the only setter that skips the notification when the value is unchanged.
    if (title_ == title) return;
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(const Ref<View>& view) {
    titleView_ = view;
    changed();
}

void NavigationItem::setBackBarButtonItem(const Ref<BarButtonItem>& item) {
    backItem_ = item;
    changed();
}

// The animation flag is ignored here and in the button-item setters.
void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool on) {
    supplementBack_ = on;
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<Ref<BarButtonItem>> items, bool) {
    left_ = std::move(items);
    // Nulls are dropped, so leftBarButtonItem() returns a real item whenever the list is
    // non-empty.
    std::erase(left_, nullptr);
    changed();
}

void NavigationItem::setLeftBarButtonItem(const Ref<BarButtonItem>& item, bool animated) {
    // A null item clears the left items instead of storing a null.
    setLeftBarButtonItems(item ? std::vector<Ref<BarButtonItem>>{item} : std::vector<Ref<BarButtonItem>>{}, animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<Ref<BarButtonItem>> items, bool) {
    right_ = std::move(items);
    std::erase(right_, nullptr);
    changed();
}

void NavigationItem::setRightBarButtonItem(const Ref<BarButtonItem>& item, bool animated) {
    setRightBarButtonItems(item ? std::vector<Ref<BarButtonItem>>{item} : std::vector<Ref<BarButtonItem>>{}, animated);
}

}  // namespace pf
