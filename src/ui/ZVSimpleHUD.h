// Short feedback boxes on the top-most full-screen window: a text box that hides itself after
// 1.5 s, or a box with a spinner and a message that stays until hidden and always offers a close
// button; and the fixed texts for a failed action's error. One box at a time: a new call reuses
// the box on the window (a pending auto-hide is cancelled) and forgets the previous delegate.
//
//   ZVSimpleHUD::showWithTitle("网络不给力,请稍后再试", "");
//   ZVSimpleHUD::showProgressWithMessage("正在提交...", pf::Value(requestId), self<Screen>());
//   ZVSimpleHUD::showError(error, "删除失败, 请稍后再试");
//
// Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"
#include "pf/ui/Window.h"
#include "ui/ProgressOverlay.h"

// Told when the user closed a spinner box, with the context given when it was shown.
class ZVSimpleHUDDelegate {
public:
    virtual ~ZVSimpleHUDDelegate() = default;
    virtual void hudWasCanceled(const pf::Value& context) {}
};

// The overlay's delegate for the whole process: forwards a close as a cancel.
class ZVSimpleHUDHandler : public pf::Object, public ProgressOverlayDelegate {
public:
    static pf::Ref<ZVSimpleHUDHandler> sharedInstance();

    void hudButtonWasPressed(ProgressOverlay& hud) override;
    void hudWasHidden(ProgressOverlay& hud) override {}

    std::shared_ptr<ZVSimpleHUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVSimpleHUDDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Value& context() const { return context_; }
    void setContext(pf::Value context) { context_ = std::move(context); }

private:
    std::weak_ptr<ZVSimpleHUDDelegate> delegate_;
    pf::Value context_;
};

class ZVSimpleHUD {
public:
    static constexpr double kAutoHideSeconds = 1.5;
    static constexpr float kMargin = 15;
    static constexpr float kMinWidth = 230, kMinHeight = 70;
    static constexpr float kFontSize = 14;

    // The core: auto-dismiss gives a text box, otherwise a spinner box.
    static void showWithTitle(const std::string& title, const std::string& message, const pf::Value& context,
                              bool autoDismiss, std::weak_ptr<ZVSimpleHUDDelegate> delegate);
    static void showWithTitle(const std::string& title, const std::string& message);
    static void showProgressWithMessage(const std::string& message);
    static void showProgressWithMessage(const std::string& message, std::weak_ptr<ZVSimpleHUDDelegate> delegate);
    static void showProgressWithMessage(const std::string& message, const pf::Value& context,
                                        std::weak_ptr<ZVSimpleHUDDelegate> delegate);
    static void showError(const std::optional<pf::Error>& error, const std::string& message);
    static void hideAnimated(bool animated);

    // The full-screen window of the highest level (the last of equal levels), or nothing.
    static pf::Ref<pf::Window> hudWindow();
    // The box on that window, or nothing.
    static pf::Ref<ProgressOverlay> currentHUD();
};
