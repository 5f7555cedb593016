// One picture of a post over everything else: a window of its own above the status bar, the
// preview (a server-resized copy) downloaded and grown from the centre into place, and a button
// that asks the delegate for the full-size picture. A tap anywhere else closes it. Single use:
// made, shown once, gone after hide.
//
//   auto viewer = JVFullscreenImageViewer::loadFromNib();
//   viewer->setDelegate(self<JVRichViewController>());
//   viewer->setPreviewImageUrl(previewUrl);
//   viewer->setOriginalImageUrl(fullUrl);
//   viewer->show();
#pragma once

#include <memory>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Url.h"
#include "pf/runtime/Action.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Window.h"

class JVFullscreenImageViewerDelegate {
public:
    virtual ~JVFullscreenImageViewerDelegate() = default;
    virtual void originalImageButtonPressedWithUrl(const pf::Url& url) = 0;
};

class JVFullscreenImageViewer : public pf::View, public pf::GestureRecognizerDelegate {
public:
    static constexpr double kGrowDuration = 0.3;
    static constexpr double kFadeDuration = 0.15;
    static constexpr float kStartWidth = 20;  // the picture grows from this width
    static constexpr float kButtonBarHeight = 44;

    // The viewer as its layout file made it (awakeFromNib run).
    static pf::Ref<JVFullscreenImageViewer> loadFromNib();

    JVFullscreenImageViewer();
    ~JVFullscreenImageViewer() override;

    void awakeFromNib();
    void show();
    void hide();
    void hideWithAnimation();
    void buttonPressed();
    // Where the picture ends: aspect-fit in the picture view, centred; empty without a picture.
    pf::Rect destFrame() const;
    void onDownloadResult(pf::Ref<ZVTaskResult> result);
    // The downloaded preview, decoded off the main thread; null when the file held no picture.
    void onImageDecoded(pf::Ref<pf::Image> image);
    bool gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer& recognizer, const pf::Touch& touch) override;

    std::shared_ptr<JVFullscreenImageViewerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVFullscreenImageViewerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& previewImageUrl() const { return previewImageUrl_; }
    void setPreviewImageUrl(const std::string& url) { previewImageUrl_ = url; }
    const std::string& originalImageUrl() const { return originalImageUrl_; }
    void setOriginalImageUrl(const std::string& url) { originalImageUrl_ = url; }
    const pf::Ref<pf::Window>& window() const { return window_; }
    bool isVisible() const { return isVisible_; }
    const pf::Ref<ZVTaskFacade>& downloadTask() const { return downloadImageTask_; }

    // Parts, for the tests.
    const pf::Ref<pf::ImageView>& imageView() const { return imageView_; }
    const pf::Ref<pf::ImageView>& failedImageView() const { return failedImageView_; }
    const pf::Ref<pf::Button>& bigButton() const { return bigButton_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicator() const { return indicator_; }

private:
    void cancelDownload();

    pf::Weak<pf::Window> previousKeyWindow_;
    bool isVisible_ = false;
    pf::Ref<pf::Image> image_;
    pf::Ref<ZVTaskFacade> downloadImageTask_;
    pf::Action decoding_;  // detached when the viewer closes before its picture is decoded
    std::weak_ptr<JVFullscreenImageViewerDelegate> delegate_;
    std::string previewImageUrl_;
    std::string originalImageUrl_;
    pf::Ref<pf::Window> window_;
    pf::Ref<pf::View> zoomBg_;
    pf::Ref<pf::Button> bigButton_;
    pf::Ref<pf::ImageView> bigButtonBg_;
    pf::Ref<pf::ImageView> imageView_;
    pf::Ref<pf::ImageView> failedImageView_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Ref<pf::GestureRecognizer> tap_;
};
