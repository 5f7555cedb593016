/*
 * Draws a translucent rounded box centred over a host view, holding a spinner and/or title and
 * details text. The box fades in and out. showHUDAddedTo covers the host's bounds and shows the
 * box. hide, optionally delayed, fades it and then calls done, which may remove it and tells the
 * delegate. A generation counter lets a later show or hide cancel an earlier fade's completion.
 * Layout computes box_, which drawRect fills. It uses either a fixed-size layout with a close
 * button (forJova_) or a box sized to its content.
 */
#include "ui/ProgressOverlay.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/Timer.h"
#include "ui/UIImageCustomDir.h"

namespace {
// Both labels start white, centred and one line; layout may change their line count and alignment.
pf::Ref<pf::Label> boxLabel(const pf::Font& font) {
    auto label = pf::make<pf::Label>(pf::Rect());
    label->setFont(font);
    label->setTextColor(pf::Color::white());
    label->setBackgroundColor(pf::Color::clear());
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setNumberOfLines(1);
    return label;
}
}  // namespace

// Starts fully transparent, so nothing shows until show. The spinner animates from the start, and
// the line and close button stay hidden until the fixed-size spinner layout reveals them.
ProgressOverlay::ProgressOverlay(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(pf::Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setAlpha(0);
    label_ = boxLabel(pf::Font::boldSystemFont(16));
    detailsLabel_ = boxLabel(pf::Font::boldSystemFont(12));
    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::White);
    indicator_->startAnimating();
    lineView_ = pf::make<pf::View>(pf::Rect(0, 0, 1, kLineLength));
    lineView_->setBackgroundColor(pf::Color(0.2109375f, 0.2109375f, 0.2109375f, 1));
    lineView_->setAlpha(1);
    lineView_->setHidden(true);
    button_ = pf::make<pf::Button>(pf::Rect(0, 0, 30, 30));
    button_->setImage(CustomDir::imageWithFileName("alert_close"), pf::Control::StateNormal);
    button_->setHidden(true);
    for (const auto& v :
         std::initializer_list<pf::Ref<pf::View>>{indicator_, label_, detailsLabel_, lineView_, button_})
        addSubview(v);
}

pf::Ref<ProgressOverlay> ProgressOverlay::showHUDAddedTo(const pf::Ref<pf::View>& view, bool animated) {
    auto hud = pf::make<ProgressOverlay>(view->bounds());
    // The close button reaches the overlay only through a weak binding, so a shown box never
    // keeps itself alive.
    hud->button_->addTarget(pf::Action(hud, &ProgressOverlay::pressedHUD), pf::Control::TouchUpInside);
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Searches the direct subviews from the last one added, so the topmost overlay wins; a null view
// gives null.
pf::Ref<ProgressOverlay> ProgressOverlay::HUDForView(const pf::Ref<pf::View>& view) {
    if (!view) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return hud;
    return nullptr;
}

// Bumping the generation makes a running animated hide's completion skip done.
void ProgressOverlay::show(bool animated) {
    hiding_ = false;
    ++hideGeneration_;
    setNeedsLayout();
    if (animated) pf::View::animate(kFadeDuration, [this] { setAlpha(1); });
    else setAlpha(1);
}

// Without animation, done runs at once. With it, done waits for the fade and runs only if no show
// or later hide has bumped the generation since.
void ProgressOverlay::hide(bool animated) {
    hiding_ = true;
    uint64_t generation = ++hideGeneration_;
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    auto weak = weakSelf<ProgressOverlay>();
    pf::View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [weak, generation](bool) {
            auto self = weak.lock();
            // A show in the meantime keeps the overlay.
            if (self && generation == self->hideGeneration_) self->done();
        });
}

// The delayed call holds only a weak reference, so an overlay released before the delay ends is
// neither hidden nor kept alive.
void ProgressOverlay::hide(bool animated, double delay) {
    auto weak = weakSelf<ProgressOverlay>();
    pf::performAfterDelay(
        weak,
        [weak, animated] {
            if (auto self = weak.lock()) self->hide(animated);
        },
        delay, "hide");
}

void ProgressOverlay::done() {
    // The strong reference stops removeFromSuperview from freeing the overlay before the delegate
    // is told.
    auto keep = shared_from_this();
    // Without removeOnHide_, the overlay stays in the host at alpha 0.
    if (removeOnHide_) removeFromSuperview();
    if (auto d = delegate()) d->hudWasHidden(*this);
}

void ProgressOverlay::setMode(Mode mode) {
    mode_ = mode;
    if (mode_ == Mode::Indeterminate) indicator_->startAnimating();
    else indicator_->stopAnimating();
    setNeedsLayout();
}

// The text is stored as well because both layouts decide on its emptiness and width.
void ProgressOverlay::setLabelText(const std::string& text) {
    labelText_ = text;
    label_->setText(text);
    setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelText(const std::string& text) {
    detailsText_ = text;
    detailsLabel_->setText(text);
    setNeedsLayout();
}

void ProgressOverlay::setLabelFont(const pf::Font& font) {
    label_->setFont(font);
    setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelFont(const pf::Font& font) {
    detailsLabel_->setFont(font);
    setNeedsLayout();
}

void ProgressOverlay::setMargin(float margin) {
    margin_ = margin;
    setNeedsLayout();
}

void ProgressOverlay::setMinSize(pf::Size size) {
    minSize_ = size;
    setNeedsLayout();
}

void ProgressOverlay::setButtonTitle(std::optional<std::string> title) {
    buttonTitle_ = std::move(title);
    button_->setTitle(buttonTitle_, pf::Control::StateNormal);
}

void ProgressOverlay::setForJova(bool on) {
    forJova_ = on;
    setNeedsLayout();
}

void ProgressOverlay::pressedHUD() {
    if (auto d = delegate()) d->hudButtonWasPressed(*this);
}

// Layout moves box_, so a redraw is requested to paint the box in its new place.
void ProgressOverlay::layoutSubviews() {
    if (forJova_) jovaLayoutSubviews();
    else plainLayoutSubviews();
    setNeedsDisplay();
}

// Keeps the box at exactly minSize, centred, whatever the text; without a superview, nothing is
// placed.
void ProgressOverlay::jovaLayoutSubviews() {
    if (!superview()) return;
    const float W = minSize_.width, H = minSize_.height, m = margin_;
    const pf::Rect b = bounds();
    const float left = (b.size.width - W) / 2, top = (b.size.height - H) / 2;
    box_ = {left, top, W, H};
    const bool spinner = mode_ == Mode::Indeterminate;
    lineView_->setHidden(!spinner);
    button_->setHidden(!spinner);
    label_->setHidden(spinner);
    indicator_->setHidden(!spinner);
    label_->setTextAlignment(pf::TextAlignment::Center);
    label_->setNumberOfLines(1);
    // In text modes, a label on its own gets the whole inset box and two lines. Both labels
    // together get a 20-point row each, at the top and the bottom.
    if (!spinner) {
        detailsLabel_->setTextAlignment(pf::TextAlignment::Center);
        detailsLabel_->setNumberOfLines(1);
        const pf::Rect whole{left + m, top + m, W - 2 * m, H - 2 * m};
        if (labelText_.empty()) {
            detailsLabel_->setNumberOfLines(2);
            detailsLabel_->setFrame(whole);
            label_->setFrame({});
        } else if (detailsText_.empty()) {
            label_->setNumberOfLines(2);
            label_->setFrame(whole);
            detailsLabel_->setFrame({});
        } else {
            label_->setFrame({left + m, top + m, W - 2 * m, 20});
            detailsLabel_->setFrame({left + m, top + H - m - 20, W - 2 * m, 20});
        }
        return;
    }
    // In spinner mode the title is hidden. The spinner sits at the left and the message sits in a
    // kMessageWidth column, starting at left + m + spinner width + 10. A 1-point line follows 10
    // points after the column, and the close button sits 4 points past the line.
    pf::Size spin = indicator_->sizeThatFits({});
    indicator_->setFrame({left + m, top + (H - spin.height) / 2, spin.width, spin.height});
    const float messageX = left + m + spin.width + 10;
    detailsLabel_->setNumberOfLines(1);
    detailsLabel_->setLineBreakMode(pf::LineBreakMode::Clip);
    float messageWidth = pf::TextLayout::singleLineWidth(detailsText_, detailsLabel_->font());
    // A message narrower than its column is centred; a wider one is left-aligned and clipped, so
    // its start stays visible.
    detailsLabel_->setTextAlignment(detailsText_.empty() || messageWidth < kMessageWidth ? pf::TextAlignment::Center
                                                                                         : pf::TextAlignment::Left);
    detailsLabel_->setFrame({messageX, top + m, kMessageWidth, H - 2 * m});
    const float lineX = messageX + kMessageWidth + 10;
    lineView_->setFrame({lineX, top + (H - kLineLength) / 2, 1, kLineLength});
    button_->setFrame({lineX + 1 + 4, top + (H - kCloseButtonSide) / 2, kCloseButtonSide, kCloseButtonSide});
}

// Sizes the box to its content, with minSize as a floor. The width is the widest of spinner, title
// and details, capped at bounds width − 4m. The height stacks the spinner, 22 for a title, 18 for
// details and a 4-point gap after a spinner with text. Example: margin 20, a 20×20 spinner, a
// 100-point title and minSize zero give content 100×46 and a box of 140×86.
void ProgressOverlay::plainLayoutSubviews() {
    const pf::Rect b = bounds();
    const float m = margin_;
    const bool spinner = mode_ == Mode::Indeterminate;
    lineView_->setHidden(true);
    button_->setHidden(true);
    indicator_->setHidden(!spinner);
    label_->setHidden(labelText_.empty());
    pf::Size spin = spinner ? indicator_->sizeThatFits({}) : pf::Size{0, 0};
    float titleW = pf::TextLayout::singleLineWidth(labelText_, label_->font());
    float detailW = pf::TextLayout::singleLineWidth(detailsText_, detailsLabel_->font());
    float maxText = b.size.width - 4 * m;
    float contentW = std::min(maxText, std::max({spin.width, titleW, detailW}));
    float titleH = labelText_.empty() ? 0 : 22, detailH = detailsText_.empty() ? 0 : 18;
    float contentH = spin.height + titleH + detailH + (spinner && (titleH + detailH) > 0 ? 4 : 0);
    float W = std::max(minSize_.width, contentW + 2 * m), H = std::max(minSize_.height, contentH + 2 * m);
    box_ = {(b.size.width - W) / 2, (b.size.height - H) / 2, W, H};
    float y = box_.origin.y + (H - contentH) / 2;
    if (spinner) {
        indicator_->setFrame({box_.origin.x + (W - spin.width) / 2, y, spin.width, spin.height});
        y += spin.height + 4;
    }
    label_->setFrame({box_.origin.x + m, y, W - 2 * m, titleH});
    detailsLabel_->setFrame({box_.origin.x + m, y + titleH, W - 2 * m, detailH});
}

// Fills box_ in 80% black with 10-point corners; the rest of the overlay stays clear.
void ProgressOverlay::drawRect(pf::GraphicsContext& ctx, const pf::Rect&) {
    ctx.setFillColor(pf::Color(0, 0, 0, 0.8f));
    ctx.beginPath();
    ctx.addRoundedRect(box_, 10);
    ctx.fillPath();
}

pf::Ref<pf::View> ProgressOverlay::hitTest(pf::Point point, const pf::Event* event) {
    // A text box only informs: touches around it reach the screen. A spinner box holds the
    // screen until it is closed or hidden.
    if (mode_ == Mode::Text && !box_.contains(point)) return nullptr;
    return pf::View::hitTest(point, event);
}
