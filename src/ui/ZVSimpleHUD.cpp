/*
 * Shows and hides one ProgressOverlay on the window that hudWindow picks, and every show overload
 * goes through showWithTitle. The shared ZVSimpleHUDHandler is the overlay's delegate and keeps
 * the context and delegate of the latest show, so a close-button press reaches whoever showed the
 * box last. Auto-hide is a delayed perform on the overlay. That is why showing again, or hiding,
 * first cancels pending perform requests.
 */
#include "ui/ZVSimpleHUD.h"

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "api/ErrorUtil.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Screen.h"

pf::Ref<ZVSimpleHUDHandler> ZVSimpleHUDHandler::sharedInstance() {
    static pf::Ref<ZVSimpleHUDHandler> shared = pf::make<ZVSimpleHUDHandler>();
    return shared;
}

void ZVSimpleHUDHandler::hudButtonWasPressed(ProgressOverlay&) {
    // Hides at once, then passes the stored context to the delegate if it is still alive.
    ZVSimpleHUD::hideAnimated(false);
    if (auto d = delegate()) d->hudWasCanceled(context_);
}

pf::Ref<pf::Window> ZVSimpleHUD::hudWindow() {
    const float screenH = pf::Screen::main().bounds().size.height;
    pf::Ref<pf::Window> best;
    for (auto& w : pf::Window::windows()) {  // lowest first: ties go to the later window
        // Only windows as tall as the main screen count; when none does, callers get nothing.
        if (w->frame().size.height != screenH) continue;
        if (!best || w->windowLevel() >= best->windowLevel()) best = w;
    }
    return best;
}

pf::Ref<ProgressOverlay> ZVSimpleHUD::currentHUD() { return ProgressOverlay::HUDForView(hudWindow()); }

void ZVSimpleHUD::showWithTitle(const std::string& title, const std::string& message, const pf::Value& context,
                                bool autoDismiss, std::weak_ptr<ZVSimpleHUDDelegate> delegate) {
    auto handler = ZVSimpleHUDHandler::sharedInstance();
    // Context and delegate are replaced before the window check, so even a show with no window
    // forgets the previous delegate.
    handler->setContext(context);
    handler->setDelegate(delegate);
    auto window = hudWindow();
    if (!window) return;
    auto hud = ProgressOverlay::HUDForView(window);
    if (hud) {
        pf::cancelPreviousPerformRequests(hud);
        // A box already on its way out is shown again without animation, rather than a second box
        // being added.
        if (hud->isHiding()) hud->show(false);
    } else {
        hud = ProgressOverlay::showHUDAddedTo(window, true);
        hud->setForJova(true);
        hud->setMargin(kMargin);
        hud->setMinSize({kMinWidth, kMinHeight});
        // Once hidden, the box leaves the window, so the next show builds a new one.
        hud->setRemoveFromSuperViewOnHide(true);
        hud->setLabelFont(pf::Font::systemFont(kFontSize));
        hud->setDetailsLabelFont(pf::Font::systemFont(kFontSize));
    }
    // The close button appears only when a live delegate was passed.
    hud->setShowButton(!delegate.expired());
    hud->setDelegate(handler);
    hud->setLabelText(title);
    hud->setDetailsLabelText(message);
    if (autoDismiss) {
        hud->setMode(ProgressOverlay::Mode::Text);
        hud->hide(true, kAutoHideSeconds);
    } else {
        hud->setMode(ProgressOverlay::Mode::Indeterminate);
    }
    window->layoutIfNeeded();
}

void ZVSimpleHUD::showWithTitle(const std::string& title, const std::string& message) {
    showWithTitle(title, message, pf::Value(), true, {});
}

void ZVSimpleHUD::showProgressWithMessage(const std::string& message) {
    showWithTitle("", message, pf::Value(), false, {});
}

void ZVSimpleHUD::showProgressWithMessage(const std::string& message, std::weak_ptr<ZVSimpleHUDDelegate> delegate) {
    showWithTitle("", message, pf::Value(), false, std::move(delegate));
}

void ZVSimpleHUD::showProgressWithMessage(const std::string& message, const pf::Value& context,
                                          std::weak_ptr<ZVSimpleHUDDelegate> delegate) {
    showWithTitle("", message, context, false, std::move(delegate));
}

void ZVSimpleHUD::hideAnimated(bool animated) {
    if (auto hud = currentHUD()) {
        pf::cancelPreviousPerformRequests(hud);
        hud->hide(animated);
    }
}

void ZVSimpleHUD::showError(const std::optional<pf::Error>& error, const std::string& message) {
    // Checks run in order. A without-result error only hides the box, and any error from the HTTP
    // connection's domain gets the network text whatever its code. Known codes come next. No error
    // counts as code 0, and it shows the caller's message, as any unknown code does.
    if (ErrorUtil::isWithoutResult(error)) return hideAnimated(true);  // the forced login says why
    if (error && error->domain() == ZVHTTPConnection::kErrorDomain) return showWithTitle("网络不给力, 请稍后再试", "");
    switch (error ? error->code() : 0) {
        case 102: return showWithTitle("昵称已存在", "");
        case 3001: return showWithTitle("已达上限, 关注失败", "");
        case 2001: return showWithTitle("投注失败, 竞猜积分不足", "");
        case 2000: return showWithTitle("投注已截止, 去试试其它竞猜吧", "");
        case 2002: return showWithTitle("投注失败, 竞猜不存在或已删除", "");
        case 2005: return showWithTitle("投注失败", "每日最多使用2个帐号进行投注");
        default: return showWithTitle(message, "");
    }
}
