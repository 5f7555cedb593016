// The navigation bar: the 44-point strip at the top of a navigation controller's screen. It
// keeps a stack of navigation items and shows the top one: its title (or title view) in the
// middle, its left and right bar button items at the edges, and a back button titled after the
// item below (unless the top item hides it or its left items replace it). Its background is a
// colour or an image per bar metrics, with a shadow line under it, and reaches up under the
// status bar.
//
//   auto bar = nav->navigationBar();
//   bar->setBackgroundImage(barImage, pf::NavigationBar::BarMetrics::Default);
//   bar->titleLabel()->text();   // the top item's title
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "pf/graphics/Font.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationItem.h"

namespace pf {

class NavigationBar : public View {
public:
    enum class BarStyle { Default, Black };
    enum class BarMetrics { Default, LandscapePhone, DefaultPrompt, LandscapePhonePrompt };
    static constexpr float kHeight = 44;
    // Space between the bar's edge and the first item, and between items.
    static constexpr float kEdgeMargin = 8;
    static constexpr float kItemSpacing = 8;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);

    // ---- Items -------------------------------------------------------------------------------
    const std::vector<Ref<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<Ref<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(const Ref<NavigationItem>& item, bool animated = false);
    Ref<NavigationItem> popNavigationItem(bool animated = false);
    Ref<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    Ref<NavigationItem> backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    // What the back button does; the navigation controller pops.
    void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }

    // ---- Appearance --------------------------------------------------------------------------
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    // The colour of the buttons' titles and images.
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);
    // The background colour, when no background image is set.
    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(const std::optional<Color>& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    void setBackgroundImage(Ref<const Image> image, BarMetrics metrics);
    Ref<const Image> backgroundImageForBarMetrics(BarMetrics metrics) const;
    const Ref<const Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(Ref<const Image> image);
    const Font& titleFont() const { return titleFont_; }
    void setTitleFont(const Font& font);
    const Color& titleColor() const { return titleColor_; }
    void setTitleColor(const Color& color);

    // ---- What shows now ----------------------------------------------------------------------
    // The label of the top item's title (hidden while a title view shows).
    const Ref<Label>& titleLabel() const { return titleLabel_; }
    // The back button, or nullptr when none shows.
    Ref<Button> backButton() const { return backButton_; }
    // The views standing for the top item's left and right bar button items, in item order
    // (buttons made for the items, or their custom views); spaces have none.
    Ref<View> viewForItem(const BarButtonItem* item) const;
    // The title shown in the back button for the item below the top one.
    std::string backButtonTitle() const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }

private:
    void setUp();
    void attach();
    void rebuild();
    void applyBackground();
    Ref<View> makeItemView(const Ref<BarButtonItem>& item);
    void onBack();

    std::vector<Ref<NavigationItem>> items_;
    std::function<void()> backHandler_;
    Ref<View> background_;
    Ref<ImageView> backgroundImage_, shadow_;
    Ref<Label> titleLabel_;
    Ref<View> titleView_;
    Ref<Button> backButton_;
    std::vector<std::pair<Ref<BarButtonItem>, Ref<View>>> left_, right_;
    std::map<BarMetrics, Ref<const Image>> backgroundImages_;
    Ref<const Image> shadowImage_;
    std::optional<Color> barTint_;
    Color tint_ = Color::rgb(0, 122, 255);
    Color titleColor_ = Color::black();
    Font titleFont_ = Font::boldSystemFont(17);
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    bool attached_ = false;
};

}  // namespace pf
