// The tab bar: the 49-point strip at the bottom of a tab bar controller's screen, one button per
// item, evenly spaced, the selected one tinted (or showing its selected image), with badges.
#pragma once

#include <functional>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TabBarItem.h"

namespace pf {

class TabBar : public View {
public:
    static constexpr float kHeight = 49;

    TabBar();
    explicit TabBar(const Rect& frame);

    const std::vector<Ref<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<Ref<TabBarItem>> items, bool animated = false);
    Ref<TabBarItem> selectedItem() const;
    void setSelectedItem(const Ref<TabBarItem>& item);
    // Told when the user taps an item (the index); the controller decides and selects.
    void setSelectHandler(std::function<void(size_t)> handler) { onSelect_ = std::move(handler); }

    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);
    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(const std::optional<Color>& color);
    const Ref<const Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(Ref<const Image> image);
    const Ref<const Image>& selectionIndicatorImage() const { return selectionIndicator_; }
    void setSelectionIndicatorImage(Ref<const Image> image);
    const Ref<const Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(Ref<const Image> image);

    // The button standing for the item at the index (for taps in tests).
    Ref<Button> buttonAtIndex(size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }
    // The badge label of the item at the index, nullptr when it has no badge.
    Ref<Label> badgeAtIndex(size_t index) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    void attach();
    void rebuild();
    void refreshButtons();
    void tapped(const Ref<Object>& sender);

    std::vector<Ref<TabBarItem>> items_;
    std::vector<Ref<Button>> buttons_;
    std::vector<Ref<Label>> badges_;
    Weak<TabBarItem> selected_;
    std::function<void(size_t)> onSelect_;
    Ref<ImageView> background_, indicator_;
    Ref<const Image> backgroundImage_, selectionIndicator_, shadowImage_;
    std::optional<Color> barTint_;
    Color tint_ = Color::rgb(0, 122, 255);
    bool attached_ = false;
};

}  // namespace pf
