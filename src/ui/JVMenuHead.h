// A horizontal strip of tabs with a sliding highlight under the chosen one. Two or three tabs
// share the screen width and stand still; more take two sevenths of it each (three and a half in
// view) and the strip scrolls, centring a tapped tab where the content allows. The owner adds
// headView() to its screen and keeps selectedTabId itself.
//
//   head_ = JVMenuHead::initWithItems(games, self<JVGuessCenterViewController>());
//   view()->addSubview(head_->headView());
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/ScrollView.h"

// What a tab item tells the strip.
class JVTableHeadColumnDelegate {
public:
    virtual ~JVTableHeadColumnDelegate() = default;
    virtual std::string tableHeadColumnName() const { return {}; }
    virtual std::string tableHeadColumnId() const { return {}; }
};

class JVMenuHead;

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuViewClickIndex(JVMenuHead& menu, int index) = 0;
};

class JVMenuHead : public pf::Object {
public:
    static constexpr float kHeight = 35;
    static constexpr int64_t kFirstTag = 10;

    // The items should adopt JVTableHeadColumnDelegate; building stops at the first that does not.
    static pf::Ref<JVMenuHead> initWithItems(std::vector<pf::Ref<pf::Object>> items,
                                             std::weak_ptr<MenuDelegate> delegate);
    JVMenuHead(size_t itemCount, std::weak_ptr<MenuDelegate> delegate);  // use initWithItems

    void setItems(std::vector<pf::Ref<pf::Object>> items);
    void clickTab(const pf::Ref<pf::Object>& sender);
    float widthOfTab(int index) const;
    float originXOfTab(int index) const;

    const pf::Ref<pf::ScrollView>& headView() const { return headView_; }
    const pf::Ref<pf::ImageView>& highlightView() const { return highlightView_; }
    const std::vector<pf::Ref<pf::Object>>& items() const { return items_; }
    const std::string& selectedTabId() const { return selectedTabId_; }
    void setSelectedTabId(std::string id) { selectedTabId_ = std::move(id); }
    bool isFixedWidth() const { return isFixedWidth_; }
    void setIsFixedWidth(bool on) { isFixedWidth_ = on; }
    std::shared_ptr<MenuDelegate> menuDelegate() const { return menuDelegate_.lock(); }
    void setMenuDelegate(std::weak_ptr<MenuDelegate> d) { menuDelegate_ = std::move(d); }
    // The tab buttons, in order.
    std::vector<pf::Ref<pf::Button>> tabButtons() const;

private:
    bool isFixedWidth_ = false;
    pf::Ref<pf::ScrollView> headView_;
    pf::Ref<pf::ImageView> highlightView_;
    std::string selectedTabId_;
    std::weak_ptr<MenuDelegate> menuDelegate_;
    std::vector<pf::Ref<pf::Object>> items_;
};
