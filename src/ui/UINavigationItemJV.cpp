/*
 * Dresses pf::NavigationItem objects with themed title labels and image-backed bar buttons. Each
 * button is made by titled from a themed image pair, one normal and one highlighted. It is then
 * placed by addLeftBarButtonItem or addRightBarButtonItem behind a fixed spacer of kEdgeSpacer,
 * and the left helpers also hide the system back button. rightButton reads back the last right
 * item's custom view.
 */
#include "ui/UINavigationItemJV.h"

#include "pf/graphics/TextLayout.h"
#include "pf/ui/Label.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVBarButtonItem.h"

namespace {

pf::Ref<pf::BarButtonItem> titled(const std::string& title, pf::EdgeInsets insets, const char* normal,
                                  const char* highlighted, pf::Action action) {
    // Both images are resolved through CustomDir on every call, so buttons built after a theme
    // change use the new theme's images.
    return ZVBarButtonItem::barButtonItemWithTitle(title, insets, CustomDir::imageWithFileName(normal),
                                                   CustomDir::imageWithFileName(highlighted), std::move(action));
}

void setLeft(pf::NavigationItem& item, const pf::Ref<pf::BarButtonItem>& button) {
    // Hiding the back button keeps the system's own back button from appearing beside the custom
    // left button.
    item.setHidesBackButton(true);
    JV::addLeftBarButtonItem(item, button);
}

}  // namespace

namespace JV {

void addLeftBarButtonItem(pf::NavigationItem& item, const pf::Ref<pf::BarButtonItem>& button) {
    // The item list is replaced, not extended, so only the latest left button stays. The spacer
    // comes first, so it sits between the button and the bar's edge.
    item.setLeftBarButtonItems({pf::BarButtonItem::fixedSpace(kEdgeSpacer), button});
}

void addRightBarButtonItem(pf::NavigationItem& item, const pf::Ref<pf::BarButtonItem>& button) {
    item.setRightBarButtonItems({pf::BarButtonItem::fixedSpace(kEdgeSpacer), button});
}

void setCustomTitle(pf::NavigationItem& item, const std::string& title) {
    setCustomTitle(item, title, "kPublicNavbarTitleColor");
}

void setCustomTitle(pf::NavigationItem& item, const std::string& title, const std::string& colorKey) {
    pf::Font font = pf::Font::systemFont(kTitleFontSize);
    // The label is as wide as the title measured on one line in the title font, and 40 points
    // high, so the centred text fits it.
    float width = pf::TextLayout::singleLineWidth(title, font);
    auto label = pf::make<pf::Label>(pf::Rect(0, 0, width, 40));
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setBackgroundColor(pf::Color::clear());
    label->setFont(font);
    // The text colour comes from the theme colour named by colorKey; the two-argument form uses
    // "kPublicNavbarTitleColor".
    ColorIdentifier::customInitLabelWithColorId(*label, colorKey);
    label->setText(title);
    item.setTitleView(label);
}

void setBackButtonWithTarget(pf::NavigationItem& item, pf::Action action) {
    setBackButtonWithTarget(item, std::move(action), "返回");
}

void setBackButtonWithTarget(pf::NavigationItem& item, pf::Action action, const std::string& title) {
    // The back and home buttons share one image pair and differ only in title and in left inset,
    // 15 points against 10.
    setLeft(item, titled(title, {0, 15, 0, 0}, "navigation_backButton", "navigation_backButton_highlighted",
                         std::move(action)));
}

void setHomeButtonWithTarget(pf::NavigationItem& item, pf::Action action) {
    setLeft(item, titled("首页", {0, 10, 0, 0}, "navigation_backButton", "navigation_backButton_highlighted",
                         std::move(action)));
}

void setCancelButtonWithTarget(pf::NavigationItem& item, pf::Action action) {
    setLeft(item, titled("取消", {}, "navigation_button", "navigation_button_highlighted", std::move(action)));
}

void setCloseButtonWithTarget(pf::NavigationItem& item, pf::Action action) {
    setLeft(item, titled("关闭", {}, "navigation_button", "navigation_button_highlighted", std::move(action)));
}

void setRightButtonWithTitle(pf::NavigationItem& item, const std::string& title, pf::Action action) {
    addRightBarButtonItem(item,
                          titled(title, {}, "navigation_button", "navigation_button_highlighted", std::move(action)));
}

void setRightButtonWithStyle(pf::NavigationItem& item, int, const std::string& title, pf::Action action) {
    addRightBarButtonItem(item, titled(title, {}, "button_label", "button_label_highlighted", std::move(action)));
}

pf::Ref<pf::Button> rightButton(const pf::NavigationItem& item) {
    const auto& items = item.rightBarButtonItems();
    if (items.empty()) return nullptr;
    // The last item is the button rather than the spacer because addRightBarButtonItem puts the
    // spacer first. Nothing is returned when the custom view is missing or is not a pf::Button.
    return std::dynamic_pointer_cast<pf::Button>(items.back()->customView());
}

}  // namespace JV
