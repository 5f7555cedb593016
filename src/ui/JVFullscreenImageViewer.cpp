/*
 * Shows one picture full-screen in its own window above the status bar. loadFromNib builds the
 * views and awakeFromNib sets up the window, the tap and the button, so show needs an object made
 * that way. show downloads previewImageUrl_ through the data engine, and onDownloadResult hands
 * the file to the decoder. onImageDecoded then grows the picture from kStartWidth to its fitted
 * frame, or shows the failure picture. A tap outside the button, or the button itself, calls hide,
 * which fades the viewer out and releases the window; the button also passes originalImageUrl_ to
 * the delegate.
 */
#include "ui/JVFullscreenImageViewer.h"

#include "api/DataEngine.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "pf/ui/Touch.h"
#include "ui/Escaped.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<JVFullscreenImageViewer> JVFullscreenImageViewer::loadFromNib() {
    auto viewer = pf::make<JVFullscreenImageViewer>();
    // Construction alone leaves the window unmade, so awakeFromNib is called right away.
    viewer->awakeFromNib();
    return viewer;
}

JVFullscreenImageViewer::JVFullscreenImageViewer() : pf::View(pf::Screen::main().orientedBounds()) {
    // The layout file: a backdrop over everything, the picture, the failure picture and the
    // spinner in the middle, the full-size button on a bar at the bottom.
    const pf::Rect all = bounds();
    zoomBg_ = pf::make<pf::View>(all);
    zoomBg_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(zoomBg_);
    // The picture area ends above the bottom bar, so the fitted frame never runs under the button.
    imageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, all.size.width, all.size.height - kButtonBarHeight));
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(imageView_);
    failedImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 103, 78));
    // The failure picture and the spinner are centred on the picture area, not on the whole view.
    failedImageView_->setCenter(imageView_->center());
    failedImageView_->setHidden(true);
    addSubview(failedImageView_);
    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::White);
    indicator_->setCenter(imageView_->center());
    addSubview(indicator_);
    bigButtonBg_ =
        pf::make<pf::ImageView>(pf::Rect(0, all.size.height - kButtonBarHeight, all.size.width, kButtonBarHeight));
    bigButtonBg_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    addSubview(bigButtonBg_);
    bigButton_ =
        pf::make<pf::Button>(pf::Rect((all.size.width - 150) / 2, all.size.height - kButtonBarHeight + 5, 150, 34));
    bigButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    bigButton_->setTitle("查看原图", pf::Control::StateNormal);
    addSubview(bigButton_);
}

// Stops a running download and detaches the decode action when the viewer goes away.
JVFullscreenImageViewer::~JVFullscreenImageViewer() { cancelDownload(); }

void JVFullscreenImageViewer::awakeFromNib() {
    // Kept weakly so that hide can give key status back to the window that had it.
    previousKeyWindow_ = pf::Window::keyWindow();
    window_ = pf::make<pf::Window>(pf::Screen::main().orientedBounds());
    window_->setBackgroundColor(pf::Color::clear());
    // The level is far above the status bar, so the viewer covers the status bar too.
    window_->setWindowLevel(pf::Window::LevelStatusBar + 1000);
    setFrame(window_->bounds());

    // A tap anywhere on the view hides it, unless gestureRecognizerShouldReceiveTouch turns the
    // touch away.
    tap_ = pf::make<pf::TapGestureRecognizer>(
        pf::Action(self<JVFullscreenImageViewer>(), &JVFullscreenImageViewer::hideWithAnimation));
    tap_->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(self<JVFullscreenImageViewer>()));
    addGestureRecognizer(tap_);
    bigButton_->addTarget(pf::Action(self<JVFullscreenImageViewer>(), &JVFullscreenImageViewer::buttonPressed),
                          pf::Control::TouchUpInside);

    imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    imageView_->setHidden(true);
    auto& theme = ScreenServices::currentThemeManager();
    zoomBg_->setBackgroundColor(theme.getColorDicWithKey("kImageZoomBgColor"));
    TitleLabelInit::customInitTitleLabelWithColorId(*bigButton_, "kPublicViceButtonTextColor");
    bigButton_->titleLabel()->setFont(pf::Font::boldSystemFont(15));
    // The caps keep the button image's 74-point left end and 67-point right end from stretching.
    const pf::EdgeInsets caps{0, 74, 0, 67};
    bigButton_->setBackgroundImage(CustomDir::imageWithFileName("button_long", caps), pf::Control::StateNormal);
    bigButton_->setBackgroundImage(CustomDir::imageWithFileName("button_long_highlighted", caps),
                                   pf::Control::StateHighlighted);
    bigButtonBg_->setImage(CustomDir::imageWithFileName("home_write_tooBarBackground"));
    failedImageView_->setImage(CustomDir::imageWithFileName("photo_downloadFailed"));
}

void JVFullscreenImageViewer::show() {
    // Calling show while visible, or with no preview address, hides the viewer instead, so a
    // second call closes it.
    if (isVisible_ || previewImageUrl_.empty()) {
        hide();
        return;
    }
    isVisible_ = true;
    window_->makeKeyAndVisible();
    window_->addSubview(self<JVFullscreenImageViewer>());
    imageView_->setHidden(false);
    failedImageView_->setHidden(true);
    indicator_->startAnimating();
    // Drops any earlier download or decode before starting this one.
    cancelDownload();
    // No destination: the image cache's file.
    downloadImageTask_ = ScreenServices::currentDataEngine().downloadImageWithUrl(
        previewImageUrl_, "", pf::Action(self<JVFullscreenImageViewer>(), &JVFullscreenImageViewer::onDownloadResult),
        {});
}

void JVFullscreenImageViewer::cancelDownload() {
    // The detach comes before the task check because, once a download has finished,
    // downloadImageTask_ is already null while decoding_ may still be set.
    decoding_.detach();
    if (!downloadImageTask_) return;
    ScreenServices::currentDataEngine().cancelTask(downloadImageTask_);
    downloadImageTask_ = nullptr;
}

void JVFullscreenImageViewer::hide() {
    cancelDownload();
    // The captured reference keeps the viewer alive until the fade ends. After that, the window
    // and the viewer let go of each other.
    auto keep = self<JVFullscreenImageViewer>();
    pf::View::animate(
        kFadeDuration, [keep] { keep->setAlpha(0); },
        [keep](bool) {
            if (auto previous = keep->previousKeyWindow_.lock()) previous->makeKeyAndVisible();
            if (auto w = keep->window_) {
                w->resignKeyWindow();
                w->setHidden(true);
            }
            // The window held the viewer and the viewer its window: both go now.
            keep->removeFromSuperview();
            keep->window_ = nullptr;
        });
}

void JVFullscreenImageViewer::hideWithAnimation() { hide(); }

void JVFullscreenImageViewer::buttonPressed() {
    // Hides first, then tells the delegate. With no delegate, or with an original address that
    // does not make a URL, nothing more happens.
    hide();
    auto d = delegate_.lock();
    if (!d) return;
    if (auto url = Escaped::URLWithUnescapedString(originalImageUrl_)) d->originalImageButtonPressedWithUrl(*url);
}

pf::Rect JVFullscreenImageViewer::destFrame() const {
    if (!image_) return pf::Rect();
    const float w = image_->size().width, h = image_->size().height;
    if (w <= 0 || h <= 0) return pf::Rect();
    const pf::Rect box = imageView_->bounds();
    const float W = box.size.width, H = box.size.height;
    // Fits the image inside the box while keeping its aspect ratio. A 400x300 image in a 320x480
    // box has ratio 0.75, which is below 1.5, so it gets 320x240. A 300x600 image has ratio 2,
    // which is above 1.5, so it gets 240x480.
    pf::Size fit = h / w > H / W ? pf::Size(H * w / h, H) : pf::Size(W, W * h / w);
    const pf::Point c = imageView_->center();
    return pf::Rect(c.x - fit.width / 2, c.y - fit.height / 2, fit.width, fit.height);
}

void JVFullscreenImageViewer::onDownloadResult(pf::Ref<ZVTaskResult> result) {
    // Progress results are ignored, and only the final result goes on.
    if (!result || result->type() == ZVTaskResult::Progress) return;
    // Clears the finished task, and detaches any earlier decode, before a new decode action is
    // set.
    cancelDownload();
    if (!result->isSuccess()) {
        onImageDecoded(nullptr);
        return;
    }
    // The spinner keeps turning while the picture decodes.
    decoding_ = pf::Action(self<JVFullscreenImageViewer>(), &JVFullscreenImageViewer::onImageDecoded);
    // At most the screen shows it, turned either way: covering the viewer keeps it sharp in both.
    RemoteImage::decodeDownloadedFile(result->data().stringValue(), decoding_, bounds().size);
}

void JVFullscreenImageViewer::onImageDecoded(pf::Ref<pf::Image> image) {
    indicator_->stopAnimating();
    indicator_->setHidden(true);
    image_ = std::move(image);
    if (!image_) {
        failedImageView_->setHidden(false);
        return;
    }
    const pf::Rect dest = destFrame();
    const pf::Point c = imageView_->center();
    // The picture starts kStartWidth wide, with the fitted frame's aspect ratio and centred, then
    // animates to the fitted frame over kGrowDuration. With no fitted size it starts, and stays, a
    // zero rect at the centre.
    if (dest.size.width != 0)
        imageView_->setFrame(pf::Rect(c.x - kStartWidth / 2, c.y - kStartWidth * dest.size.height / dest.size.width / 2,
                                      kStartWidth, kStartWidth * dest.size.height / dest.size.width));
    else imageView_->setFrame(pf::Rect(c.x, c.y, 0, 0));
    imageView_->setImage(image_);
    auto view = imageView_;
    pf::View::animate(kGrowDuration, [view, dest] { view->setFrame(dest); });
}

bool JVFullscreenImageViewer::gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer&, const pf::Touch& touch) {
    // The full-size button takes its own taps.
    for (auto v = touch.view(); v; v = v->superview())
        if (pf::cast<pf::Button>(v)) return false;
    return true;
}
