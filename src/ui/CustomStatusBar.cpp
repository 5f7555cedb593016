#include "ui/CustomStatusBar.h"

#include "pf/graphics/TextLayout.h"
#include "pf/ui/Application.h"
#include "pf/ui/InterfaceRotation.h"
#include "pf/ui/Screen.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<CustomStatusBar> CustomStatusBar::statusBar() {
    static pf::Ref<CustomStatusBar> shared = [] {
        auto bar = pf::make<CustomStatusBar>();
        bar->build();
        return bar;
    }();
    return shared;
}

std::function<void(const std::optional<std::string>&)> CustomStatusBar::tipPresenter() {
    return [](const std::optional<std::string>& text) {
        if (text) statusBar()->showWithText(*text);
        else statusBar()->hide();
    };
}

CustomStatusBar::CustomStatusBar() : pf::Window(pf::Rect()) {}

void CustomStatusBar::build() {
    setWindowLevel(pf::Window::LevelStatusBar + 1);
    float width = pf::Screen::main().bounds().size.width;
    setFrame({0, 0, width, pf::StatusBar::kHeight});
    const pf::Rect b = bounds();
    button_ = pf::make<pf::Button>(b);
    button_->setBackgroundColor(pf::Color::black());
    button_->setAutoresizingMask(FlexibleWidth);
    addSubview(button_);
    backgroundImageView_ = pf::make<pf::ImageView>(b);
    backgroundImageView_->setImage(CustomDir::imageWithFileName("message_tips_bg"));
    backgroundImageView_->setAutoresizingMask(FlexibleWidth);
    addSubview(backgroundImageView_);
    iconImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 3.5f, 12, 13));
    iconImageView_->setImage(CustomDir::imageWithFileName("message_tips_icon"));
    addSubview(iconImageView_);
    label_ = pf::make<pf::Label>(b);
    label_->setAutoresizingMask(FlexibleWidth);
    label_->setBackgroundColor(pf::Color::clear());
    label_->setFont(pf::Font::systemFont(kFontSize));
    label_->setTextColor(pf::Color::white());
    label_->setShadowColor(pf::Color(0, 0, 0, 0.5f));
    label_->setShadowOffset({0, -1});
    label_->setTextAlignment(pf::TextAlignment::Center);
    addSubview(label_);
    // Shown but transparent: the tip fades in and out by its alpha alone.
    setAlpha(0);
    setHidden(false);
    isRealHidden_ = true;
    lifetime_.observe(pf::kStatusBarOrientationDidChangeNotification, {},
                      [this](const pf::Notification&) { statusBarRotated(); });
}

void CustomStatusBar::fadeTo(float alpha, double delay, std::function<void()> finished) {
    uint64_t generation = ++fadeGeneration_;
    auto weak = weakSelf<CustomStatusBar>();
    pf::View::animate(
        kFadeDuration, delay, 0, [this, alpha] { setAlpha(alpha); },
        [weak, generation, finished = std::move(finished)](bool) {
            auto self = weak.lock();
            // A later fade took over; its own end settles the state.
            if (self && generation == self->fadeGeneration_ && finished) finished();
        });
}

void CustomStatusBar::showWithText(const std::optional<std::string>& text) {
    if (!text) return;
    if (!isRealHidden_) {
        setTipText(*text);
        return;
    }
    setTipText(*text);
    // Shown from the moment the fade starts: a second text replaces the words only.
    isRealHidden_ = false;
    isAnimating_ = true;
    fadeTo(1, 0, [this] { isAnimating_ = false; });
}

// The icon stands just left of the centred text, of whichever text shows: a longer text that
// replaces a short one would otherwise run under it.
void CustomStatusBar::setTipText(const std::string& text) {
    label_->setText(text);
    placeIcon();
}

void CustomStatusBar::placeIcon() {
    float textWidth = pf::TextLayout::sizeOfString(label_->text(), pf::Font::systemFont(kFontSize), 320).width;
    iconImageView_->setFrame({(bounds().size.width - textWidth) / 2 - 16, 3.5f, 12, 13});
}

void CustomStatusBar::hide() {
    if (isRealHidden_) return;
    isAnimating_ = true;
    fadeTo(0, 0, [this] {
        isAnimating_ = false;
        isRealHidden_ = true;
    });
}

void CustomStatusBar::statusBarRotated() {
    setAlpha(0);
    // The turned interface has upright coordinates of its own (the windows that fill the screen
    // take the turned size), so the status bar, and the tip over it, runs across its top.
    setTransform(pf::AffineTransform());
    setFrame({0, 0, pf::Screen::main().orientedBounds().size.width, pf::StatusBar::kHeight});
    placeIcon();
    if (!isRealHidden_) fadeTo(1, pf::Application::kRotationDuration, {});
}

void CustomStatusBar::buttonPressed() {
    if (isAnimating_) return;
    hide();
    if (auto d = delegate()) d->statusBarPressed();
}
