/*
 * Builds the search bar from three subviews added in this order: a background that fills the
 * bounds with the bar tint and a bottom hairline, a rounded text field with a magnifier as its
 * left view, and a cancel button kept hidden until asked for. A private FieldForwarder, made in
 * the constructor's initializer list, is both the field's delegate and the button's target. It
 * turns each field callback into the matching call on the bar's weak delegate.
 * searchFieldRectForBounds and cancelButtonRectForBounds derive both frames from showsCancel_, so
 * the cancel button slides in or out by flipping that flag and applying the two rects again.
 */
#include "pf/ui/SearchBar.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"

namespace pf {

namespace {

// The field sits kSideMargin in from each edge of the bar. The field and the cancel button are
// both kFieldHeight tall and centred vertically, with kCancelButtonGap between them.
constexpr float kSideMargin = 8;
constexpr float kFieldHeight = 28;
constexpr float kCancelButtonGap = 6;
// One font instance is used both for the button's label and for measuring in cancelWidth, so the
// measured width matches the drawn title.
const Font& cancelFont() {
    static const Font font = Font::systemFont(16);
    return font;
}

// Fills the bar with its tint and draws the hairline under it.
class SearchBarBackground : public View {
public:
    // It only draws and never takes touches. It stretches with the bar, so it keeps covering the
    // bounds even if it is never laid out again.
    explicit SearchBarBackground(const Rect& frame) : View(frame) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    void setColor(const Color& c) {
        color_ = c;
        setNeedsDisplay();
    }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        const Rect& b = bounds();
        ctx.setFillColor(color_);
        ctx.fillRect(b);
        ctx.setFillColor(Color::white(0, 0.12f));
        // The hairline is the bottom half point of the bounds, in black at 12% alpha, drawn over
        // the tint.
        ctx.fillRect({b.minX(), b.maxY() - 0.5f, b.width(), 0.5f});
    }

private:
    // This is the same grey that setBarTintColor falls back to when given no colour.
    Color color_ = Color::rgb(201, 201, 206);
};

// The grey magnifier at the start of the field.
Ref<const Image> magnifierGlyph() {
    // The glyph is drawn once, on first use, at scale 2 into a 26 by 14 point image and shared by
    // every bar. The lens and handle sit inside the image with empty space on both sides, which
    // spaces the glyph from the field's edge and from the text.
    static Ref<const Image> glyph = [] {
        auto ctx = GraphicsContext::imageContext({26, 14}, 2);
        ctx->setStrokeColor(Color::rgb(142, 142, 147));
        ctx->setLineWidth(1.5f);
        ctx->beginPath();
        ctx->addEllipse({8.75f, 0.75f, 9.5f, 9.5f});
        ctx->strokePath();
        ctx->beginPath();
        ctx->moveTo({16.5f, 8.5f});
        ctx->lineTo({20.5f, 12.5f});
        ctx->strokePath();
        return Ref<const Image>(ctx->makeImage());
    }();
    return glyph;
}

}  // namespace

// Uses a 320-point-wide frame of the default height.
SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, kDefaultHeight)) {}

// The field's delegate and the cancel button's target: a small object the bar owns, so the
// bar can be wired up in its constructor, before anything holds it.
class SearchBar::FieldForwarder : public Object, public TextFieldDelegate {
public:
    // Holds a plain pointer back to the bar, which owns this object through forwarder_. The
    // pointer keeps nothing alive.
    explicit FieldForwarder(SearchBar* bar) : bar_(bar) {}

    void cancelPressed() { bar_->cancelPressed(); }

    // Each "should" question answers true when the delegate is gone, so a bar without a delegate
    // behaves like a plain field.
    bool textFieldShouldBeginEditing(TextField&) override {
        auto d = bar_->delegate_.lock();
        return !d || d->searchBarShouldBeginEditing(*bar_);
    }
    void textFieldDidBeginEditing(TextField&) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarTextDidBeginEditing(*bar_);
    }
    bool textFieldShouldEndEditing(TextField&) override {
        auto d = bar_->delegate_.lock();
        return !d || d->searchBarShouldEndEditing(*bar_);
    }
    void textFieldDidEndEditing(TextField&) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarTextDidEndEditing(*bar_);
    }
    bool textFieldShouldChangeCharacters(TextField&, Range range, const std::string& replacement) override {
        auto d = bar_->delegate_.lock();
        return !d || d->searchBarShouldChangeText(*bar_, range, replacement);
    }
    void textFieldDidChange(TextField& field) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarTextDidChange(*bar_, field.text());
    }
    // This always returns false. With autoEnablesReturn_ on and empty text, the delegate is not
    // told. For example, text "" returns false at once, while text "ab" calls
    // searchBarSearchButtonClicked and then returns false.
    bool textFieldShouldReturn(TextField& field) override {
        if (bar_->autoEnablesReturn_ && field.text().empty()) return false;
        if (auto d = bar_->delegate_.lock()) d->searchBarSearchButtonClicked(*bar_);
        return false;
    }

private:
    SearchBar* bar_;
};

// The background is added first, so the field and the button draw over it.
SearchBar::SearchBar(const Rect& frame) : View(frame), forwarder_(make<FieldForwarder>(this)) {
    setOpaque(false);
    background_ = make<SearchBarBackground>(bounds());
    addSubview(background_);

    // showsCancel_ is still false here, so the field spans the bounds minus the two side margins.
    field_ = make<TextField>(searchFieldRectForBounds(bounds()));
    field_->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field_->setFont(Font::systemFont(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setClearButtonMode(TextField::ViewMode::WhileEditing);
    auto glass = make<ImageView>(magnifierGlyph());
    field_->setLeftView(glass);
    field_->setLeftViewMode(TextField::ViewMode::Always);
    // The field gets only a weak reference; forwarder_ is what keeps the forwarder alive.
    field_->setDelegate(Weak<TextFieldDelegate>(forwarder_));
    addSubview(field_);

    // The button starts hidden. With showsCancel_ false it is laid out at b.maxX(), just outside
    // the bar's right edge.
    cancel_ = Button::buttonWithType(Button::Type::Custom);
    cancel_->setTitle(cancelTitle_, Control::StateNormal);
    cancel_->setTitleColor(tintColor(), Control::StateNormal);
    cancel_->setTitleColor(tintColor().withAlpha(0.4f), Control::StateHighlighted);
    cancel_->titleLabel()->setFont(cancelFont());
    cancel_->addTarget(Action(forwarder_, &FieldForwarder::cancelPressed), Control::TouchUpInside);
    cancel_->setHidden(true);
    addSubview(cancel_);
}

SearchBar::~SearchBar() = default;

const std::string& SearchBar::text() const { return field_->text(); }

// The field's text is replaced directly, then layout is asked for again.
void SearchBar::setText(const std::string& t) {
    field_->setText(t);
    setNeedsLayout();
}

const std::string& SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }

// Returns early when nothing changes. When showing, the button is unhidden first, at alpha 0 if
// animated, so it can fade in while sliding. apply moves both frames to the rects that the new
// showsCancel_ gives and sets the final alpha.
void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    if (shows == showsCancel_) return;
    showsCancel_ = shows;
    if (shows) {
        cancel_->setHidden(false);
        if (animated) cancel_->setAlpha(0);
    }
    auto apply = [this, shows] {
        field_->setFrame(searchFieldRectForBounds(bounds()));
        cancel_->setFrame(cancelButtonRectForBounds(bounds()));
        cancel_->setAlpha(shows ? 1 : 0);
    };
    // Without animation, alpha is put back to 1, so a hidden button comes back opaque next time.
    // Hidden follows shows at once.
    if (!animated) {
        apply();
        cancel_->setAlpha(1);
        cancel_->setHidden(!shows);
        return;
    }
    // keep holds the bar alive until the completion runs. The completion acts only if showsCancel_
    // still equals shows, so a reversed call made during the animation is not undone by a stale
    // completion. When hiding, the button is hidden only at the end and its alpha is reset to 1.
    auto keep = self<SearchBar>();
    View::animate(0.25, apply, [keep, shows](bool) {
        if (keep->showsCancel_ == shows) {
            keep->cancel_->setHidden(!shows);
            keep->cancel_->setAlpha(1);
        }
    });
}

// A new title changes cancelWidth, and so both rects; setNeedsLayout places them again.
void SearchBar::setCancelButtonTitle(const std::string& title) {
    cancelTitle_ = title;
    cancel_->setTitle(title, Control::StateNormal);
    setNeedsLayout();
}

// The colour is stored as given. With no colour, the background draws the default grey it started
// with.
void SearchBar::setBarTintColor(const std::optional<Color>& color) {
    barTint_ = color;
    if (auto bg = std::dynamic_pointer_cast<SearchBarBackground>(background_))
        bg->setColor(color.value_or(Color::rgb(201, 201, 206)));
}

// ---- Responder ---------------------------------------------------------------------------------

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }

// Answers true without asking the field when the field is not first responder, so resigning an
// idle bar counts as done.
bool SearchBar::resignFirstResponder() {
    if (!field_->isFirstResponder()) return true;
    return field_->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

// ---- Layout ------------------------------------------------------------------------------------

float SearchBar::cancelWidth() const {
    // This is the title's width in cancelFont, rounded up, plus 8 points. For example, a
    // 32.3-point title gives 33 + 8 = 41.
    return std::ceil(TextLayout::sizeOfString(cancelTitle_, cancelFont()).width) + 8;
}

Rect SearchBar::cancelButtonRectForBounds(const Rect& b) const {
    float w = cancelWidth();
    // When shown, the button's right edge sits 6 points in from the bar's right. When hidden, it
    // starts at b.maxX(), outside the bounds. For a 320 by 44 bar and w 41, the shown button has x
    // = 320 - 8 + 2 - 41 = 273 and y = 22 - 14 = 8.
    float x = showsCancel_ ? b.maxX() - kSideMargin + 2 - w : b.maxX();
    return {x, b.midY() - kFieldHeight / 2, w, kFieldHeight};
}

Rect SearchBar::searchFieldRectForBounds(const Rect& b) const {
    float right = b.maxX() - kSideMargin;
    // With the cancel button, the field stops kCancelButtonGap before it: right = 273 - 6 = 267,
    // so the width is 259. Without it, the width is 320 - 16 = 304. On very narrow bars the width
    // is held at 0, and y is rounded to a whole point.
    if (showsCancel_) right = cancelButtonRectForBounds(b).minX() - kCancelButtonGap;
    float x = b.minX() + kSideMargin;
    return {x, std::round(b.midY() - kFieldHeight / 2), std::max(0.f, right - x), kFieldHeight};
}

// Always kDefaultHeight tall; the width is whatever was offered.
Size SearchBar::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

void SearchBar::layoutSubviews() {
    // The button follows the tint the bar inherits where it sits.
    cancel_->setTitleColor(tintColor(), Control::StateNormal);
    cancel_->setTitleColor(tintColor().withAlpha(0.4f), Control::StateHighlighted);
    field_->setFrame(searchFieldRectForBounds(bounds()));
    cancel_->setFrame(cancelButtonRectForBounds(bounds()));
    // The background is resized only while it is still this bar's subview, so a removed one is
    // left wherever the screen put it.
    if (background_ && background_->superview().get() == this) background_->setFrame(bounds());
}

// keep holds the bar alive through the delegate call, even if the delegate drops its last
// reference to the bar.
void SearchBar::cancelPressed() {
    auto keep = self<SearchBar>();
    if (auto d = delegate_.lock()) d->searchBarCancelButtonClicked(*this);
}

}  // namespace pf
