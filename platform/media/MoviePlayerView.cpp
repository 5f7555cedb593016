/*
 * Builds the player's picture view and its control bars, keeps them in step with the player's
 * progress, and turns taps and slider releases into the onPlayPause, onSeek and onDone callbacks.
 * The constructor creates every subview and both icons once. setControls hides bars, showProgress
 * rewrites the labels, icon and slider, and layoutSubviews places everything from the bounds
 * alone. sliderReleased depends on the duration that showProgress last stored.
 */
#include "pf/media/MoviePlayerView.h"

#include <cmath>
#include <cstdio>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Slider.h"

namespace pf {

namespace {

constexpr float kBarHeight = 44;
constexpr float kTimeWidth = 50;

// White play triangle or pause bars, 20 points square.
Ref<const Image> icon(bool pause) {
    // Pause draws two 4-by-14 bars at x 4 and x 12. Play fills a triangle with corners (5,3),
    // (17,10) and (5,17), all on the 20 by 20 canvas.
    auto ctx = GraphicsContext::imageContext({20, 20}, 2);
    ctx->setFillColor(Color::white());
    if (pause) {
        ctx->fillRect({4, 3, 4, 14});
        ctx->fillRect({12, 3, 4, 14});
    } else {
        ctx->beginPath();
        ctx->moveTo({5, 3});
        ctx->lineTo({17, 10});
        ctx->lineTo({5, 17});
        ctx->closePath();
        ctx->fillPath();
    }
    return GraphicsContext::takeImage(std::move(ctx));
}

std::string clockText(double seconds) {
    // The small epsilon lets values just under a whole second count as that second, so 59.9999999
    // gives "1:00". Negatives clamp to "0:00". Hours appear only from 3600 on: 3725 gives
    // "1:02:05" and 125 gives "2:05".
    long s = long(std::max(0.0, std::floor(seconds + 1e-6)));
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

Ref<Label> timeLabel(TextAlignment alignment) {
    auto label = make<Label>();
    label->setFont(Font::systemFont(12));
    label->setTextColor(Color::white());
    label->setTextAlignment(alignment);
    label->setText("0:00");
    return label;
}

}  // namespace

MoviePlayerView::MoviePlayerView() {
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    picture_ = make<ImageView>();
    picture_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(picture_);

    const Color barColor(0, 0, 0, 0.55f);
    topBar_ = make<View>();
    topBar_->setBackgroundColor(barColor);
    done_ = Button::buttonWithType(Button::Type::Custom);
    done_->setTitle("完成", Control::StateNormal);
    done_->setTitleColor(Color::white(), Control::StateNormal);
    done_->setTitleColor(Color::lightGray(), Control::StateHighlighted);
    done_->addTarget(Action::withoutTarget([this] { tappedDone(); }), Control::TouchUpInside);
    topBar_->addSubview(done_);
    addSubview(topBar_);

    bottomBar_ = make<View>();
    bottomBar_->setBackgroundColor(barColor);
    playIcon_ = icon(false);
    pauseIcon_ = icon(true);
    playPause_ = Button::buttonWithType(Button::Type::Custom);
    playPause_->setImage(playIcon_, Control::StateNormal);
    playPause_->addTarget(Action::withoutTarget([this] { tappedPlayPause(); }), Control::TouchUpInside);
    elapsed_ = timeLabel(TextAlignment::Right);
    remaining_ = timeLabel(TextAlignment::Left);
    slider_ = make<Slider>();
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(1);
    // Not continuous, so ValueChanged fires once on release rather than throughout a drag, and
    // each release becomes a single seek.
    slider_->setContinuous(false);
    slider_->addTarget(Action::withoutTarget([this] { sliderReleased(); }), Control::ValueChanged);
    for (const Ref<View>& v : std::initializer_list<Ref<View>>{playPause_, elapsed_, slider_, remaining_})
        bottomBar_->addSubview(v);
    addSubview(bottomBar_);
    // Applies the hidden states of the default style, so a new view shows the bottom bar only.
    setControls(Controls::Embedded);
}

void MoviePlayerView::setPicture(Ref<const Image> picture) { picture_->setImage(std::move(picture)); }

Ref<const Image> MoviePlayerView::picture() const { return picture_->image(); }

void MoviePlayerView::setControls(Controls controls) {
    controls_ = controls;
    topBar_->setHidden(controls != Controls::Fullscreen);
    bottomBar_->setHidden(controls == Controls::None);
    setNeedsLayout();
}

void MoviePlayerView::showProgress(bool playing, double position, double duration) {
    playing_ = playing;
    duration_ = duration;
    playPause_->setImage(playing ? pauseIcon_ : playIcon_, Control::StateNormal);
    elapsed_->setText(clockText(position));
    // An unknown length (0 or less) shows "--:--". Otherwise the time left is shown, floored at
    // zero: position 30 of 125 shows "-1:35".
    remaining_->setText(duration > 0 ? "-" + clockText(std::max(0.0, duration - position)) : "--:--");
    // While the user drags, the slider keeps the finger's value, so progress updates do not pull
    // the thumb back. Otherwise it shows position over duration, clamped to 0..1.
    if (!slider_->isTracking()) slider_->setValue(duration > 0 ? float(std::clamp(position / duration, 0.0, 1.0)) : 0);
}

void MoviePlayerView::layoutSubviews() {
    const Rect b = bounds();
    picture_->setFrame(b);
    topBar_->setFrame({0, 0, b.size.width, kBarHeight});
    done_->setFrame({6, 0, 60, kBarHeight});
    bottomBar_->setFrame({0, b.size.height - kBarHeight, b.size.width, kBarHeight});
    playPause_->setFrame({4, 0, kBarHeight, kBarHeight});
    elapsed_->setFrame({kBarHeight + 4, 0, kTimeWidth - 8, kBarHeight});
    remaining_->setFrame({b.size.width - kTimeWidth - 4, 0, kTimeWidth, kBarHeight});
    // The slider fills the space between the two time labels. For width 320 it starts at 94 and is
    // 320 - 94 - 50 - 8 = 168 wide, ending four points before the remaining label at 266. On very
    // narrow views its width stops at 0.
    const float sliderLeft = kBarHeight + kTimeWidth;
    slider_->setFrame({sliderLeft, 0, std::max(0.f, b.size.width - sliderLeft - kTimeWidth - 8), kBarHeight});
}

void MoviePlayerView::tappedPlayPause() {
    if (onPlayPause) onPlayPause();
}

void MoviePlayerView::tappedDone() {
    if (onDone) onDone();
}

void MoviePlayerView::sliderReleased() {
    // Maps the 0..1 value back to seconds: 0.25 of 200 seconds seeks to 50. While the length is
    // unknown, the release is ignored.
    if (onSeek && duration_ > 0) onSeek(double(slider_->value()) * duration_);
}

}  // namespace pf
