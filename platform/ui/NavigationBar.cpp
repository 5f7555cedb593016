/*
 * The bar keeps a stack of items. Whenever the stack, the tint or an observed item changes,
 * rebuild removes and recreates the views for the top item: title label or title view, an optional
 * back button, and one view per left and right bar button item. layoutSubviews then places them:
 * the back button and left items from the left edge, right items from the right edge, and the
 * title in between. applyBackground works out the background image, fill and shadow from the
 * appearance fields on its own. Items report changes through handlers that hold the bar weakly and
 * call rebuild.
 */
#include "pf/ui/NavigationBar.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/StatusBar.h"

namespace pf {

namespace {

// The back button's chevron, drawn in the bar's tint.
Ref<const Image> chevronImage(const Color& tint) {
    // A 12 × 21 point image at screen scale: an open chevron stroked 3 points wide from (10, 1.5)
    // to (2, 10.5) to (10, 19.5).
    auto ctx = GraphicsContext::imageContext({12, 21}, Screen::main().scale());
    ctx->setStrokeColor(tint);
    ctx->setLineWidth(3);
    ctx->moveTo({10, 1.5f});
    ctx->lineTo({2, 10.5f});
    ctx->lineTo({10, 19.5f});
    ctx->strokePath();
    return GraphicsContext::takeImage(std::move(ctx));
}

}  // namespace

// By default the bar sits just under the status bar, full screen width and kHeight tall.
NavigationBar::NavigationBar()
    : NavigationBar(Rect(0, StatusBar::kHeight, Screen::main().bounds().size.width, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) { setUp(); }

// Subviews can only be added once the bar is owned by a Ref: on first layout or first change.
void NavigationBar::attach() {
    // Runs once; the background goes in at index 0 so it stays behind everything added later.
    if (attached_) return;
    attached_ = true;
    insertSubview(background_, 0);
    addSubview(shadow_);
    addSubview(titleLabel_);
}

void NavigationBar::setUp() {
    // The bar stretches with the width and stays pinned to the top.
    setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    setBackgroundColor(Color::clear());
    // The background reaches up under the status bar, as the phone's bars do.
    background_ = make<View>();
    background_->setUserInteractionEnabled(false);
    backgroundImage_ = make<ImageView>();
    background_->addSubview(backgroundImage_);
    shadow_ = make<ImageView>();
    // The default shadow is a 30% black line; applyBackground swaps in shadowImage_ when one is
    // set.
    shadow_->setBackgroundColor(Color::white(0, 0.3f));
    titleLabel_ = make<Label>();
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(Color::clear());
    applyBackground();
    setNeedsLayout();
}

// ---- Items ------------------------------------------------------------------------------------

void NavigationBar::setItems(std::vector<Ref<NavigationItem>> items, bool) {
    // Handlers are detached from the old items so a removed item no longer rebuilds this bar;
    // rebuild attaches one to the new top.
    for (auto& i : items_) i->setChangeHandler(nullptr);
    items_ = std::move(items);
    // Nulls are dropped, so topItem and backItem never return a null that is in the stack.
    std::erase(items_, nullptr);
    rebuild();
}

void NavigationBar::pushNavigationItem(const Ref<NavigationItem>& item, bool animated) {
    // A null push is ignored.
    if (!item) return;
    auto items = items_;
    items.push_back(item);
    setItems(std::move(items), animated);
}

Ref<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
    // Popping an empty stack changes nothing and returns nullptr.
    if (items_.empty()) return nullptr;
    auto items = items_;
    auto top = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    return top;
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    // The title comes from the back item's back bar button title, then the back item's own title,
    // then a fixed default.
    if (auto b = back->backBarButtonItem(); b && !b->title().empty()) return b->title();
    return back->title().empty() ? "返回" : back->title();
}

Ref<View> NavigationBar::makeItemView(const Ref<BarButtonItem>& item) {
    // Spaces get no view; they affect layout only through their width.
    if (item->isFixedSpace() || item->isFlexibleSpace()) return nullptr;
    // A custom view is used as it is, not wrapped in a button.
    if (item->customView()) return item->customView();
    auto b = Button::buttonWithType(Button::Type::System);
    // The item's own tint wins over the bar's.
    b->setTintColor(item->tintColor().value_or(tint_));
    b->setTitleColor(item->tintColor().value_or(tint_), Control::StateNormal);
    if (item->image()) {
        b->setImage(item->image(), Control::StateNormal);
    } else {
        b->setTitle(item->displayTitle(), Control::StateNormal);
        b->titleLabel()->setFont(item->style() == BarButtonItem::Style::Done ? Font::boldSystemFont(17)
                                                                             : Font::systemFont(17));
    }
    b->setEnabled(item->isEnabled());
    b->addTarget(Action(item, &BarButtonItem::trigger), Control::TouchUpInside);
    // This gives the natural size; layout may widen it to the item's width.
    b->sizeToFit();
    return b;
}

void NavigationBar::rebuild() {
    // Called here as well because rebuild can run before the first layout, for example when items
    // are set right after construction.
    attach();
    for (auto& [item, v] : left_)
        if (v) v->removeFromSuperview();
    for (auto& [item, v] : right_)
        if (v) v->removeFromSuperview();
    left_.clear();
    right_.clear();
    if (titleView_) titleView_->removeFromSuperview();
    titleView_ = nullptr;
    if (backButton_) backButton_->removeFromSuperview();
    backButton_ = nullptr;

    auto top = topItem();
    titleLabel_->setText(top ? top->title() : "");
    // The text is always set, but the label is hidden when there is no item or the top item has a
    // title view.
    titleLabel_->setHidden(!top || top->titleView());
    if (!top) return;
    // A weak capture, so the handler stored in an item does not keep the bar alive.
    Weak<NavigationBar> weak = self<NavigationBar>();
    auto refresh = [weak] {
        if (auto bar = weak.lock()) bar->rebuild();
    };
    top->setChangeHandler(refresh);
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    }
    // Example: with two items and a top item that has one left item without supplementing, there
    // is no back button and the left item takes its place.
    bool showBack = backItem() && !top->hidesBackButton() &&
                    (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        backButton_ = Button::buttonWithType(Button::Type::System);
        backButton_->setTintColor(tint_);
        backButton_->setTitleColor(tint_, Control::StateNormal);
        backButton_->setTitle(backButtonTitle(), Control::StateNormal);
        backButton_->titleLabel()->setFont(Font::systemFont(17));
        backButton_->setImage(chevronImage(tint_), Control::StateNormal);
        backButton_->setTitleEdgeInsets({0, 6, 0, 0});
        backButton_->addTarget(Action(self<NavigationBar>(), &NavigationBar::onBack), Control::TouchUpInside);
        backButton_->sizeToFit();
        Rect f = backButton_->frame();
        // The frame is widened by 6 to hold the 6-point title inset, which keeps the title clear
        // of the chevron.
        backButton_->setFrame({f.origin, {f.size.width + 6, f.size.height}});
        addSubview(backButton_);
    }
    for (auto& item : top->leftBarButtonItems()) {
        auto v = makeItemView(item);
        item->setChangeHandler(refresh);
        if (v) addSubview(v);
        // The pair is kept even with no view, so layout can still add a fixed space's width.
        left_.push_back({item, v});
    }
    for (auto& item : top->rightBarButtonItems()) {
        auto v = makeItemView(item);
        item->setChangeHandler(refresh);
        if (v) addSubview(v);
        right_.push_back({item, v});
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// Matched by pointer identity; returns nullptr for spaces and for items not on the top item.
Ref<View> NavigationBar::viewForItem(const BarButtonItem* item) const {
    for (auto& [i, v] : left_)
        if (i.get() == item) return v;
    for (auto& [i, v] : right_)
        if (i.get() == item) return v;
    return nullptr;
}

void NavigationBar::onBack() {
    // Keeps the bar alive while the handler may pop and release it.
    auto keep = self<NavigationBar>();
    if (backHandler_) backHandler_();
    else popNavigationItem(true);
}

// ---- Layout -----------------------------------------------------------------------------------

void NavigationBar::layoutSubviews() {
    attach();
    const float w = bounds().size.width, h = bounds().size.height;
    // The background reaches StatusBar::kHeight above the bar: for a status bar height s, its
    // frame is (0, −s, w, h + s).
    background_->setFrame({0, -StatusBar::kHeight, w, h + StatusBar::kHeight});
    backgroundImage_->setFrame(background_->bounds());
    // The shadow sits below the bar's bottom edge, outside its bounds, as tall as the image or 0.5
    // points.
    float shadowHeight = shadowImage_ ? shadowImage_->size().height : 0.5f;
    shadow_->setFrame({0, h, w, shadowHeight});

    // Centres the view vertically, capping its height at the bar's: in a 44-point bar a 30-point
    // view goes to y 7, and a 50-point one is cut to 44 at y 0.
    auto place = [h](View& v, float x, float width) {
        Size s = v.frame().size;
        float vh = std::min(s.height, h);
        v.setFrame({x, (h - vh) / 2, width, vh});
    };
    float left = kEdgeMargin;
    if (backButton_) {
        place(*backButton_, left - 2, backButton_->frame().size.width);
        left = backButton_->frame().maxX() + kItemSpacing;
    }
    for (auto& [item, v] : left_) {
        // Fixed spaces only move the cursor; flexible spaces have no view and add nothing.
        if (item->isFixedSpace()) {
            left += item->width();
            continue;
        }
        if (!v) continue;
        // The item's width acts as a minimum width.
        float width = std::max(v->frame().size.width, item->width());
        place(*v, left, width);
        left += width + kItemSpacing;
    }
    // Right items are laid out inward from the right edge, so the first right item is the
    // outermost.
    float right = w - kEdgeMargin;
    for (auto& [item, v] : right_) {
        if (item->isFixedSpace()) {
            right -= item->width();
            continue;
        }
        if (!v) continue;
        float width = std::max(v->frame().size.width, item->width());
        right -= width;
        place(*v, right, width);
        right -= kItemSpacing;
    }
    // The title is centred on the bar when it fits between the items, else in the space left.
    View* title = titleView_ ? titleView_.get() : titleLabel_.get();
    Size fit = titleView_ ? titleView_->frame().size : titleLabel_->sizeThatFits({w, h});
    float room = std::max(0.f, right - left);
    float tw = std::min(fit.width, room);
    // Example: w 320, left 150, right 240, fit 120 gives room 90 and tw 90; the centred x of 115
    // is clamped up to 150.
    float tx = std::clamp((w - tw) / 2, left, std::max(left, right - tw));
    // The label takes the full bar height; a title view keeps its own height, up to the bar's.
    float th = titleView_ ? std::min(fit.height, h) : h;
    title->setFrame({tx, (h - th) / 2, tw, th});
}

// ---- Appearance -------------------------------------------------------------------------------

void NavigationBar::applyBackground() {
    // Only the Default metrics image is used.
    auto image = backgroundImageForBarMetrics(BarMetrics::Default);
    backgroundImage_->setImage(image);
    backgroundImage_->setHidden(!image);
    // The bar tint wins; without one, the style picks a dark or light fill; with an image, the
    // fill is clear.
    Color fill = barTint_.value_or(barStyle_ == BarStyle::Black ? Color::rgb(20, 20, 20) : Color::rgb(247, 247, 247));
    background_->setBackgroundColor(image ? Color::clear() : fill);
    shadow_->setImage(shadowImage_);
    shadow_->setBackgroundColor(shadowImage_ ? Color::clear() : Color::white(0, 0.3f));
    setNeedsLayout();
}

void NavigationBar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    // Switching to Black turns only a black title white; a custom colour is kept, and switching
    // back does not restore black.
    if (style == BarStyle::Black && titleColor_ == Color::black()) setTitleColor(Color::white());
    applyBackground();
}

void NavigationBar::setTintColor(const Color& color) {
    tint_ = color;
    // Rebuilt because the tint is baked into each button and chevron when they are made.
    rebuild();
}

void NavigationBar::setBarTintColor(const std::optional<Color>& color) {
    barTint_ = color;
    applyBackground();
}

void NavigationBar::setBackgroundImage(Ref<const Image> image, BarMetrics metrics) {
    // A null image removes the entry for those metrics.
    if (image) backgroundImages_[metrics] = std::move(image);
    else backgroundImages_.erase(metrics);
    applyBackground();
}

Ref<const Image> NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const {
    auto it = backgroundImages_.find(metrics);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void NavigationBar::setShadowImage(Ref<const Image> image) {
    shadowImage_ = std::move(image);
    applyBackground();
}

void NavigationBar::setTitleFont(const Font& font) {
    titleFont_ = font;
    titleLabel_->setFont(font);
    // A new font can change the title's width, so layout runs again.
    setNeedsLayout();
}

void NavigationBar::setTitleColor(const Color& color) {
    titleColor_ = color;
    titleLabel_->setTextColor(color);
}

}  // namespace pf
