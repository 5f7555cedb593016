// A one-line tip over the status bar: a window just above the status bar's level that fades in
// (0.5 s) with an icon and a text, and fades out again on hide. There is no queue: the latest
// text wins; a text given while the tip shows only replaces the words.
//
//   CustomStatusBar::statusBar()->showWithText("发送成功");
//   ...
//   CustomStatusBar::statusBar()->hide();
//
// JovaCacheStatusBar::setTipPresenter(CustomStatusBar::tipPresenter()) makes the cache
// cleaning's progress tip use it. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Window.h"

class CustomStatusBarDelegate {
public:
    virtual ~CustomStatusBarDelegate() = default;
    virtual void statusBarPressed() {}
};

class CustomStatusBar : public pf::Window {
public:
    static constexpr double kFadeDuration = 0.5;
    static constexpr float kFontSize = 14;

    static pf::Ref<CustomStatusBar> statusBar();
    // A tip presenter for services that only hand texts: a text shows, nothing hides.
    static std::function<void(const std::optional<std::string>&)> tipPresenter();

    CustomStatusBar();
    void showWithText(const std::optional<std::string>& text);
    void setTipText(const std::string& text);
    void hide();
    // Follows the status bar when the interface turns (the platform's status-bar orientation
    // notification): hidden at once, across the top of the turned screen, and faded back in
    // after the turn when the tip was showing.
    void statusBarRotated();
    // Hides the tip (when no fade runs) and tells the delegate.
    void buttonPressed();

    std::shared_ptr<CustomStatusBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CustomStatusBarDelegate> d) { delegate_ = std::move(d); }

    bool isAnimating() const { return isAnimating_; }
    bool isRealHidden() const { return isRealHidden_; }
    const pf::Ref<pf::Label>& label() const { return label_; }
    const pf::Ref<pf::ImageView>& iconImageView() const { return iconImageView_; }

private:
    void build();
    // Just left of the centred text, for the text shown and the bar's width.
    void placeIcon();
    void fadeTo(float alpha, double delay, std::function<void()> finished);

    pf::Ref<pf::ImageView> backgroundImageView_;
    pf::Ref<pf::ImageView> iconImageView_;
    pf::Ref<pf::Label> label_;
    pf::Ref<pf::Button> button_;
    std::weak_ptr<CustomStatusBarDelegate> delegate_;
    uint64_t fadeGeneration_ = 0;
    bool isAnimating_ = false;
    bool isRealHidden_ = true;
    pf::Lifetime lifetime_;
};
