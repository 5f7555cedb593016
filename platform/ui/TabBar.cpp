/*
 * Builds one button and one badge label per item and lays them out in equal-width columns.
 * Optional background and selection-indicator image views are kept at the bottom of the subview
 * order. Each item reports changes through a change handler that refreshes the buttons. The
 * selection is held weakly and compared by identity. rebuild must run whenever the items change,
 * because refreshButtons and layoutSubviews index items_, buttons_ and badges_ in parallel.
 */
#include "pf/ui/TabBar.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"

namespace pf {

namespace {

const Color kUnselected = Color::rgb(146, 146, 146);
constexpr float kTitleHeight = 14;

// A tab: the image centred above the title.
class TabButton : public Button {
public:
    TabButton() : Button(Type::Custom) {}
    Rect imageRectForContentRect(const Rect& content) const override {
        auto image = currentImage();
        Size s = image ? image->size() : Size();
        // Centres the image plus the 14-point title vertically. Example: content 49 high with a
        // 30-high image gives top = (49 - 30 - 14) / 2 = 2.5.
        float top = content.origin.y + std::max(0.f, (content.size.height - s.height - kTitleHeight) / 2);
        return {content.midX() - s.width / 2, top, s.width, s.height};
    }
    Rect titleRectForContentRect(const Rect& content) const override {
        auto image = currentImage();
        float ih = image ? image->size().height : 0;
        // The title sits just under the image; with no image, the next line centres it alone in
        // the content.
        float top = content.origin.y + std::max(0.f, (content.size.height - ih - kTitleHeight) / 2) + ih;
        if (!image) top = content.origin.y + (content.size.height - kTitleHeight) / 2;
        return {content.origin.x, top, content.size.width, kTitleHeight};
    }
    // Runs after Button's own layout so these frames replace the ones it set.
    void layoutSubviews() override {
        Button::layoutSubviews();
        Rect content = contentRectForBounds(bounds());
        titleLabel()->setFrame(titleRectForContentRect(content));
        imageView()->setFrame(imageRectForContentRect(content));
    }
};

}  // namespace

// By default the bar fills the bottom strip of the main screen, full width.
TabBar::TabBar()
    : TabBar(Rect(0, Screen::main().bounds().size.height - kHeight, Screen::main().bounds().size.width, kHeight)) {}

TabBar::TabBar(const Rect& frame) : View(frame) {
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    setBackgroundColor(Color::rgb(247, 247, 247));
    // Both image views start hidden and are only added in attach; setBackgroundImage and
    // layoutSubviews show them when needed.
    background_ = make<ImageView>();
    background_->setHidden(true);
    indicator_ = make<ImageView>();
    indicator_->setHidden(true);
    setNeedsLayout();
}

// Subviews can only be added once the bar is owned by a Ref: on first layout or first change.
void TabBar::attach() {
    if (attached_) return;
    attached_ = true;
    // Indices 0 and 1 keep them below every button and badge added later.
    insertSubview(background_, 0);
    insertSubview(indicator_, 1);
}

void TabBar::setItems(std::vector<Ref<TabBarItem>> items, bool) {
    // Clears the old items' handlers so those items no longer refresh this bar.
    for (auto& i : items_) i->setChangeHandler(nullptr);
    items_ = std::move(items);
    // Null items are dropped, and a selected item that is no longer in the list is forgotten.
    std::erase(items_, nullptr);
    if (auto s = selected_.lock(); s && std::find(items_.begin(), items_.end(), s) == items_.end()) selected_.reset();
    rebuild();
}

Ref<TabBarItem> TabBar::selectedItem() const { return selected_.lock(); }

void TabBar::setSelectedItem(const Ref<TabBarItem>& item) {
    selected_ = item;
    refreshButtons();
}

Ref<Label> TabBar::badgeAtIndex(size_t index) const {
    if (index >= badges_.size() || badges_[index]->isHidden()) return nullptr;
    return badges_[index];
}

void TabBar::rebuild() {
    attach();
    for (auto& b : buttons_) b->removeFromSuperview();
    for (auto& b : badges_) b->removeFromSuperview();
    buttons_.clear();
    badges_.clear();
    // Captured weakly, so an item's handler does not keep the bar alive.
    Weak<TabBar> weak = self<TabBar>();
    for (auto& item : items_) {
        Ref<Button> b = make<TabButton>();
        b->addTarget(Action(self<TabBar>(), &TabBar::tapped), Control::TouchUpInside);
        b->titleLabel()->setFont(Font::systemFont(10));
        b->titleLabel()->setTextAlignment(TextAlignment::Center);
        addSubview(b);
        buttons_.push_back(b);
        auto badge = make<Label>();
        badge->setFont(Font::systemFont(12));
        badge->setTextColor(Color::white());
        badge->setBackgroundColor(Color::rgb(255, 59, 48));
        badge->setTextAlignment(TextAlignment::Center);
        badge->setClipsToBounds(true);
        badge->setCornerRadius(9);
        addSubview(badge);
        badges_.push_back(badge);
        item->setChangeHandler([weak] {
            if (auto bar = weak.lock()) bar->refreshButtons();
        });
    }
    refreshButtons();
}

void TabBar::refreshButtons() {
    auto selected = selected_.lock();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        auto& b = buttons_[i];
        // Compared by identity; with no selection, selected is null and no button is on.
        bool on = item == selected;
        b->setTitle(item->title(), Control::StateNormal);
        b->setTitleColor(on ? tint_ : kUnselected, Control::StateNormal);
        b->setImage(on ? item->selectedImage() : item->image(), Control::StateNormal);
        b->setSelected(on);
        b->setEnabled(item->isEnabled());
        b->setAdjustsImageWhenHighlighted(false);
        auto& badge = badges_[i];
        badge->setText(item->badgeValue());
        // An empty badge value hides the badge, which badgeAtIndex then reports as nullptr.
        badge->setHidden(item->badgeValue().empty());
    }
    setNeedsLayout();
}

void TabBar::tapped(const Ref<Object>& sender) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] != sender) continue;
        // keep holds the bar alive while the handler may replace the items and remove this very
        // button.
        auto keep = self<TabBar>();
        // With a select handler, the bar does not change its own selection; the handler decides.
        if (onSelect_) onSelect_(i);
        else setSelectedItem(items_[i]);
        return;
    }
}

void TabBar::layoutSubviews() {
    attach();
    const Rect b = bounds();
    background_->setFrame(b);
    size_t n = buttons_.size();
    if (n == 0) return;
    // Example: a width of 320 with 4 items gives 80-point columns at x 0, 80, 160 and 240.
    float w = b.size.width / float(n);
    auto selected = selected_.lock();
    for (size_t i = 0; i < n; ++i) {
        Rect f{w * float(i), 0, w, b.size.height};
        buttons_[i]->setFrame(f);
        auto& badge = badges_[i];
        Size s = badge->sizeThatFits({100, 18});
        // A badge is the text width plus 10, but at least 18 wide, and starts 6 points right of
        // its column's centre.
        float bw = std::max(18.f, s.width + 10);
        badge->setFrame({f.midX() + 6, 2, bw, 18});
        if (items_[i] == selected && selectionIndicator_) {
            indicator_->setFrame(f);
            indicator_->setHidden(false);
        }
    }
    // The indicator is hidden when nothing is selected or no indicator image is set.
    if (!selected || !selectionIndicator_) indicator_->setHidden(true);
}

void TabBar::drawRect(GraphicsContext& ctx, const Rect&) {
    // The hairline along the top edge, unless a shadow image replaces it.
    if (shadowImage_) {
        ctx.drawImage(*shadowImage_, {0, 0, bounds().size.width, shadowImage_->size().height});
        return;
    }
    ctx.setFillColor(Color::white(0, 0.3f));
    ctx.fillRect({0, 0, bounds().size.width, 0.5f});
}

void TabBar::setTintColor(const Color& color) {
    tint_ = color;
    refreshButtons();
}

void TabBar::setBarTintColor(const std::optional<Color>& color) {
    // Clearing the bar tint restores the default light grey background.
    barTint_ = color;
    setBackgroundColor(color.value_or(Color::rgb(247, 247, 247)));
}

void TabBar::setBackgroundImage(Ref<const Image> image) {
    backgroundImage_ = std::move(image);
    background_->setImage(backgroundImage_);
    // A null image hides the background view.
    background_->setHidden(!backgroundImage_);
}

void TabBar::setSelectionIndicatorImage(Ref<const Image> image) {
    selectionIndicator_ = std::move(image);
    indicator_->setImage(selectionIndicator_);
    // Only a relayout is needed, since layoutSubviews places and shows the indicator over the
    // selected column.
    setNeedsLayout();
}

void TabBar::setShadowImage(Ref<const Image> image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

}  // namespace pf
