// A progress box over a whole window: a rounded dark box with a title and a message, and either
// a spinner (while something runs) or text only. It shows and hides with a short fade, and can
// hide itself after a delay. With forJova on it takes the system's own compact layout: the
// spinner at the left, one line of message, then a separator line and a close button whose press
// goes to the delegate.
//
//   auto hud = ProgressOverlay::showHUDAddedTo(window, true);
//   hud->setMode(ProgressOverlay::Mode::Text);
//   hud->setLabelText("已保存");
//   hud->hide(true, 1.5);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pf/graphics/Font.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"

class ProgressOverlay;

class ProgressOverlayDelegate {
public:
    virtual ~ProgressOverlayDelegate() = default;
    virtual void hudWasHidden(ProgressOverlay& hud) {}
    virtual void hudButtonWasPressed(ProgressOverlay& hud) {}
};

class ProgressOverlay : public pf::View {
public:
    enum class Mode { Indeterminate, Text };
    static constexpr double kFadeDuration = 0.2;
    static constexpr float kLineLength = 40;
    static constexpr float kCloseButtonSide = 40;
    static constexpr float kMessageWidth = 130;

    explicit ProgressOverlay(const pf::Rect& frame);
    // A new overlay over the view's bounds, added to it and shown.
    static pf::Ref<ProgressOverlay> showHUDAddedTo(const pf::Ref<pf::View>& view, bool animated);
    // The overlay lying on the view (the last one added), or nothing.
    static pf::Ref<ProgressOverlay> HUDForView(const pf::Ref<pf::View>& view);

    void show(bool animated);
    void hide(bool animated);
    // Hides after the delay unless cancelled (pf::cancelPreviousPerformRequests with the overlay).
    void hide(bool animated, double delay);
    bool isHiding() const { return hiding_; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& text);
    void setLabelFont(const pf::Font& font);
    void setDetailsLabelFont(const pf::Font& font);
    float margin() const { return margin_; }
    void setMargin(float margin);
    pf::Size minSize() const { return minSize_; }
    void setMinSize(pf::Size size);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    std::shared_ptr<ProgressOverlayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ProgressOverlayDelegate> delegate) { delegate_ = std::move(delegate); }

    // The system's additions.
    bool showButton() const { return showButton_; }
    void setShowButton(bool on) { showButton_ = on; }
    const std::optional<std::string>& buttonTitle() const { return buttonTitle_; }
    void setButtonTitle(std::optional<std::string> title);
    bool forJova() const { return forJova_; }
    void setForJova(bool on);
    // The close button's action.
    void pressedHUD();

    // The parts, for layout and tests.
    const pf::Ref<pf::Label>& label() const { return label_; }
    const pf::Ref<pf::Label>& detailsLabel() const { return detailsLabel_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicator() const { return indicator_; }
    const pf::Ref<pf::Button>& button() const { return button_; }
    const pf::Ref<pf::View>& lineView() const { return lineView_; }
    // The box in the overlay's bounds.
    pf::Rect boxRect() const { return box_; }

    void layoutSubviews() override;
    void jovaLayoutSubviews();
    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;
    pf::Ref<pf::View> hitTest(pf::Point point, const pf::Event* event) override;

private:
    void plainLayoutSubviews();
    void done();

    Mode mode_ = Mode::Indeterminate;
    std::string labelText_, detailsText_;
    float margin_ = 20;
    pf::Size minSize_{0, 0};
    bool removeOnHide_ = false;
    bool showButton_ = false;
    std::optional<std::string> buttonTitle_;
    bool forJova_ = false;
    bool hiding_ = false;
    uint64_t hideGeneration_ = 0;
    pf::Rect box_;
    std::weak_ptr<ProgressOverlayDelegate> delegate_;
    pf::Ref<pf::Label> label_, detailsLabel_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Ref<pf::Button> button_;
    pf::Ref<pf::View> lineView_;
};
