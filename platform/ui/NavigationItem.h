// What a screen shows in the navigation bar while it is on top: a title (or a title view), the
// buttons on the left and on the right, and what the next screen's back button says.
//
//   navigationItem()->setTitle("消息");
//   navigationItem()->setRightBarButtonItem(pf::BarButtonItem::withCustomView(writeButton));
//   navigationItem()->setHidesBackButton(true);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pf/ui/BarButtonItem.h"

namespace pf {

class NavigationItem : public Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // Shown instead of the title when set.
    const Ref<View>& titleView() const { return titleView_; }
    void setTitleView(const Ref<View>& view);

    // The item the next screen's bar shows as its back button; by default one with this title.
    const Ref<BarButtonItem>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(const Ref<BarButtonItem>& item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // With left items, the back button still shows (before them) when this is true.
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool on);

    // Left items from the left edge inwards; right items from the right edge inwards.
    const std::vector<Ref<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<Ref<BarButtonItem>> items, bool animated = false);
    Ref<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(const Ref<BarButtonItem>& item, bool animated = false);
    const std::vector<Ref<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<Ref<BarButtonItem>> items, bool animated = false);
    Ref<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(const Ref<BarButtonItem>& item, bool animated = false);

    // The bar showing the item rebuilds its content when it changes.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() {
        if (changed_) changed_();
    }

    std::string title_;
    Ref<View> titleView_;
    Ref<BarButtonItem> backItem_;
    std::vector<Ref<BarButtonItem>> left_, right_;
    std::function<void()> changed_;
    bool hidesBackButton_ = false;
    bool supplementBack_ = false;
};

}  // namespace pf
