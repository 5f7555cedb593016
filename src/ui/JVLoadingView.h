// The placeholder a content screen lays over its content while the first page loads. It keeps
// its place with a sad face and a fixed text when the load failed or came back empty, and offers
// a retry link after a transport failure. The band in the middle holds the face (tag 102), the
// text (100), the spinner (101) and the link (103).
//
//   auto loading = JVLoadingView::loadingHardBgView(frame, pf::Action(self(), &Screen::reload));
//   loading->startLoading();
//   ...
//   loading->failLoading(error, "获取资讯列表");
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/runtime/Action.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"

class JVLoadingView : public pf::View {
public:
    static constexpr float kBandHeight = 95.0f;
    static constexpr const char* kLoadingText = "努力加载中...";
    static constexpr const char* kRetryTitle = "点这里再让我试试";

    explicit JVLoadingView(const pf::Rect& frame);
    // A new placeholder, not loading, with the loading look and the retry link hidden; the link
    // fires `retry` on touch-up-inside.
    static pf::Ref<JVLoadingView> loadingHardBgView(const pf::Rect& frame, const pf::Action& retry);

    // Sets the frame and puts the band `margin.height` below the vertical centre.
    void setTheFrame(const pf::Rect& frame, pf::Size margin);
    void startLoading();
    void stopLoading();
    void failLoading(const std::optional<pf::Error>& error, const std::string& operation);
    void failLoadingWithErrorDescription(const std::string& text);
    void emptyMessage(const std::string& text);
    // Sad face and the tip; a non-empty action title shows the link with that title, firing
    // `action` instead of the retry.
    void customLoadTip(const std::string& tip, const std::string& actionTitle, const pf::Action& action);
    void hideRetryButton();
    // The fixed text for a failure: transport, a server result code, or `defaultString` + "失败".
    std::string errorStringWithError(const std::optional<pf::Error>& error, const std::string& defaultString);

    const pf::Ref<pf::View>& theView() const { return theView_; }
    const pf::Ref<pf::Button>& retryBtn() const { return retryBtn_; }
    float theViewHeight() const { return theViewHeight_; }
    bool isLoading() const { return isLoading_; }
    pf::Ref<pf::Label> tipsLabel() const { return tips_; }
    pf::Ref<pf::ImageView> faceView() const { return face_; }
    pf::Ref<pf::ActivityIndicatorView> indicatorView() const { return indicator_; }

private:
    void setFace(const std::string& imageName);
    void setText(const std::string& text, float extraX);
    void sadLook(const std::string& text);
    void styleRetry();

    pf::Ref<pf::View> theView_;
    pf::Ref<pf::Button> retryBtn_;
    pf::Ref<pf::ImageView> face_;
    pf::Ref<pf::Label> tips_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Action retry_;
    float theViewHeight_ = kBandHeight;
    bool isLoading_ = false;
};
