/*
 * Gives a control a title and an image chosen per state, over a background image. Values live in
 * maps keyed by the state bitmask, and `lookup` resolves a state in this order: the exact entry,
 * then the selected entry (only when both selected and highlighted), then the normal entry.
 * `refresh` puts the resolved values on a title label and an image view, which are created lazily.
 * After that, `layoutSubviews` places them through `placeContent`, and `drawRect` paints only the
 * background. Setters, state changes and tint changes all lead back to `refresh`, to layout or to
 * redraw.
 */
#include "pf/ui/Button.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

Ref<Button> Button::buttonWithType(Type type) { return make<Button>(type); }

Button::Button(Type type) : Button(Rect(), type) {}

// The button paints nothing but its background image, so it is marked not opaque.
Button::Button(const Rect& frame, Type type) : Control(frame), type_(type) { setOpaque(false); }

template <class T>
const T* Button::lookup(const std::map<uint32_t, T>& values, uint32_t state) {
    auto it = values.find(state);
    if (it != values.end()) return &it->second;
    // Pressed while selected looks selected before it looks normal.
    if ((state & StateSelected) && (state & StateHighlighted)) {
        it = values.find(StateSelected);
        if (it != values.end()) return &it->second;
    }
    it = values.find(StateNormal);
    return it != values.end() ? &it->second : nullptr;
}

void Button::setTitle(const std::optional<std::string>& t, uint32_t state) {
    // A nullopt removes the entry for that state, so the state falls back through `lookup` again.
    if (t) titles_[state] = *t;
    else titles_.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(uint32_t state) const {
    auto v = lookup(titles_, state);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

void Button::setTitleColor(const std::optional<Color>& c, uint32_t state) {
    if (c) titleColors_[state] = *c;
    else titleColors_.erase(state);
    refresh();
}

// Colour resolution order: the exact entry, then for System buttons a fixed grey when disabled or
// the tint at 0.2 alpha when highlighted, then the `lookup` fallbacks, and last the tint (System)
// or white (Custom). So a highlighted System button with only a normal colour set shows the faded
// tint, not the normal colour.
Color Button::titleColorForState(uint32_t state) const {
    if (auto it = titleColors_.find(state); it != titleColors_.end()) return it->second;
    if (type_ == Type::System) {
        if (state & StateDisabled) return Color::white(0.56f);
        if (state & StateHighlighted) return tintColor().withAlpha(0.2f);
    }
    if (auto v = lookup(titleColors_, state)) return *v;
    return type_ == Type::System ? tintColor() : Color::white();
}

void Button::setTitleShadowColor(const std::optional<Color>& c, uint32_t state) {
    if (c) shadowColors_[state] = *c;
    else shadowColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleShadowColorForState(uint32_t state) const {
    auto v = lookup(shadowColors_, state);
    return v ? std::optional<Color>(*v) : std::nullopt;
}

void Button::setImage(Ref<const Image> image, uint32_t state) {
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refresh();
}

Ref<const Image> Button::imageForState(uint32_t state) const {
    auto v = lookup(images_, state);
    return v ? *v : nullptr;
}

// The background is drawn in `drawRect`, not by a subview, so only a redraw is requested.
void Button::setBackgroundImage(Ref<const Image> image, uint32_t state) {
    if (image) backgrounds_[state] = std::move(image);
    else backgrounds_.erase(state);
    setNeedsDisplay();
}

Ref<const Image> Button::backgroundImageForState(uint32_t state) const {
    auto v = lookup(backgrounds_, state);
    return v ? *v : nullptr;
}

// The insets only move the content, so a layout pass is enough.
void Button::setContentEdgeInsets(EdgeInsets e) {
    contentInsets_ = e;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets e) {
    titleInsets_ = e;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets e) {
    imageInsets_ = e;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on) {
    adjustsWhenHighlighted_ = on;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool on) {
    adjustsWhenDisabled_ = on;
    refresh();
}

// The label is created on first use, with a 15-point system font and middle truncation. `refresh`
// runs right away so the new label shows the current state's title.
Ref<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = make<Label>();
        titleLabel_->setFont(Font::systemFont(15));
        titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
        addSubview(titleLabel_);
        refresh();
    }
    return titleLabel_;
}

Ref<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        imageView_->setContentMode(ContentMode::Center);
        // Index 0 puts the image view behind the title label and any other subviews.
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::stateDidChange() {
    Control::stateDidChange();
    refresh();
}

// Puts the current state's title, colours and image on the subviews.
void Button::refresh() {
    // A subview is created only once some state has a title or image to show. After that it stays,
    // and gets an empty text or a null image when the state has none. The image is dimmed only
    // when it was borrowed from another state; an image set for exactly this state is shown as
    // given.
    uint32_t s = state();
    auto title = titleForState(s);
    if (title && !titleLabel_) titleLabel();
    if (titleLabel_) {
        titleLabel_->setText(title.value_or(""));
        titleLabel_->setTextColor(titleColorForState(s));
        auto shadow = titleShadowColorForState(s);
        titleLabel_->setShadowColor(shadow.value_or(Color::clear()));
    }
    auto img = imageForState(s);
    if (img && !imageView_) imageView();
    if (imageView_) {
        imageView_->setImage(img);
        bool ownImage = images_.count(s) != 0;
        bool dim = (isHighlighted() && adjustsWhenHighlighted_ && !ownImage) ||
                   (!isEnabled() && adjustsWhenDisabled_ && !ownImage);
        imageView_->setDimmed(dim);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    // A missing label or empty text measures as zero, so a button without a title reserves no room
    // for one.
    if (!titleLabel_ || titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits({0, 0});
}

Size Button::imageSize() const {
    auto img = currentImage();
    return img ? img->size() : Size();
}

Rect Button::contentRectForBounds(const Rect& b) const { return b.inset(contentInsets_); }

// Title and image side by side (image first), placed in the content rectangle by the content
// alignment; each item's insets shift it (by half the difference when centred).
void Button::placeContent(const Rect& content, Rect* titleOut, Rect* imageOut) const {
    Size is = imageSize(), ts = titleSize();
    float avail = content.size.width - is.width;
    if (ts.width > avail) ts.width = std::max(0.f, avail);
    if (ts.height > content.size.height) ts.height = content.size.height;
    float total = is.width + ts.width;
    float x0;
    switch (contentHorizontalAlignment()) {
        case HorizontalAlignment::Left: x0 = content.minX(); break;
        case HorizontalAlignment::Right: x0 = content.maxX() - total; break;
        default: x0 = content.midX() - total / 2; break;
    }
    auto shiftX = [this](const EdgeInsets& e) {
        switch (contentHorizontalAlignment()) {
            case HorizontalAlignment::Left: return e.left;
            case HorizontalAlignment::Right: return -e.right;
            default: return (e.left - e.right) / 2;
        }
    };
    auto placeY = [&](float h, const EdgeInsets& e) {
        switch (contentVerticalAlignment()) {
            case VerticalAlignment::Top: return content.minY() + e.top;
            case VerticalAlignment::Bottom: return content.maxY() - h - e.bottom;
            default: return content.midY() - h / 2 + (e.top - e.bottom) / 2;
        }
    };
    if (imageOut) {
        *imageOut = {x0 + shiftX(imageInsets_), placeY(is.height, imageInsets_), is.width, is.height};
    }
    if (titleOut) {
        float w = ts.width;
        // Fill alignment stretches the title across all the width the image leaves, not just its
        // measured width.
        if (contentHorizontalAlignment() == HorizontalAlignment::Fill) w = std::max(0.f, avail);
        *titleOut = {x0 + is.width + shiftX(titleInsets_), placeY(ts.height, titleInsets_), w, ts.height};
    }
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Rect t;
    placeContent(content, &t, nullptr);
    return t;
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    Rect i;
    placeContent(content, nullptr, &i);
    return i;
}

void Button::layoutSubviews() {
    Rect content = contentRectForBounds(bounds());
    Rect t, i;
    placeContent(content, &t, &i);
    // Origins are rounded and sizes rounded up, so subviews sit on whole points and are never
    // narrower than their content.
    auto snap = [](Rect r) {
        return Rect(std::round(r.x()), std::round(r.y()), std::ceil(r.width()), std::ceil(r.height()));
    };
    if (titleLabel_) titleLabel_->setFrame(snap(t));
    if (imageView_) imageView_->setFrame(snap(i));
}

// The proposed size is ignored. The image and title sit side by side, and a background image acts
// as a minimum size before the content insets are added.
Size Button::sizeThatFits(Size) const {
    Size is = imageSize(), ts = titleSize();
    Size s{is.width + ts.width, std::max(is.height, ts.height)};
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    s.width += contentInsets_.left + contentInsets_.right;
    s.height += contentInsets_.top + contentInsets_.bottom;
    // An empty plain button is still a finger's size, as the phone made it.
    if (type_ == Type::System && s.height < 30) s.height = 30;
    return s;
}

void Button::drawRect(GraphicsContext& ctx, const Rect&) {
    if (auto bg = currentBackgroundImage()) {
        // As with the image view, a background set for exactly this state is never dimmed.
        bool dim = !backgrounds_.count(state()) &&
                   ((isHighlighted() && adjustsWhenHighlighted_) || (!isEnabled() && adjustsWhenDisabled_));
        if (dim) {
            // The dimmed copy is cached against its source image, so repeated highlighted draws
            // reuse it, and a new background makes a fresh copy.
            if (dimmedSource_ != bg) dimmedBackground_ = ImageView::dimmedCopy(*bg), dimmedSource_ = bg;
            bg = dimmedBackground_;
        }
        ctx.drawImage(*bg, backgroundRectForBounds(bounds()));
    }
}

}  // namespace pf
