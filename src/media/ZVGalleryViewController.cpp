/*
 * Runs a full-screen paged photo gallery. A paging scroll view holds a ZVGalleryPhotoView for the
 * current photo and its neighbours, a top bar shows the position with close and save buttons, and
 * a bottom panel shows the current photo's title and caption. Counts, titles, captions and
 * addresses come from a data source, which is either an outside object or the controller itself
 * for a single preview picture. Saving downloads the full-size picture to the temp folder, shows
 * progress in a HUD, gives the file to the delegate and writes the decoded picture to the photo
 * album. The status bar style is switched on load and restored on destruction.
 */
#include "media/ZVGalleryViewController.h"

#include "media/PhotoSaveOutcome.h"

#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/PictureLimits.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Application.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/Screen.h"
#include "ui/RemoteImage.h"
#include "ui/StringAdditions.h"
#include "ui/UIImageCustomDir.h"

namespace {

// The bar spans the 20-point status bar area plus the 44-point label row below it.
constexpr float kBarHeight = 64;
constexpr float kButtonWidth = 55, kButtonHeight = 30;
const pf::Color kButtonTitle = pf::Color::rgb(184, 184, 184);
const pf::Color kCaptionColor = pf::Color::rgb(179, 188, 188);

}  // namespace

ZVGalleryViewController::ZVGalleryViewController() {
    // Remembered so that the destructor can restore the style that viewDidLoad replaces.
    previousStatusBarStyle_ = pf::Application::sharedApplication().statusBarStyle();
    setWantsFullScreenLayout(true);
}

pf::Ref<ZVGalleryViewController> ZVGalleryViewController::withDataSource(
    std::weak_ptr<ZVGalleryViewControllerDataSource> dataSource) {
    auto gallery = pf::make<ZVGalleryViewController>();
    gallery->setUp(std::move(dataSource));
    return gallery;
}

pf::Ref<ZVGalleryViewController> ZVGalleryViewController::withPreviewURL(const std::string& previewURL,
                                                                         const std::string& originURL) {
    auto gallery = pf::make<ZVGalleryViewController>();
    gallery->previewImageURL_ = previewURL;
    gallery->originalImageURL_ = originURL;
    // The controller serves as its own data source here and is held only weakly by itself.
    gallery->setUp(std::static_pointer_cast<ZVGalleryViewControllerDataSource>(gallery));
    return gallery;
}

// The delegate is replaced only when the "delegate" object implements the delegate interface.
// "currentIndex" is applied only along with an outside "dataSource"; otherwise the controller
// becomes its own source.
void ZVGalleryViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    previewImageURL_ = p["previewURL"].stringValue();
    originalImageURL_ = p["originURL"].stringValue();
    if (auto d = std::dynamic_pointer_cast<ZVGalleryViewControllerDelegate>(p["delegate"].asObject())) delegate_ = d;
    // A list's gallery brings its own pictures; a single picture is this screen's own source.
    if (auto source = std::dynamic_pointer_cast<ZVGalleryViewControllerDataSource>(p["dataSource"].asObject())) {
        setUp(source);
        if (p.has("currentIndex")) setCurrentIndex(p["currentIndex"].longLongValue());
        return;
    }
    setUp(std::static_pointer_cast<ZVGalleryViewControllerDataSource>(self<ZVGalleryViewController>()));
}

void ZVGalleryViewController::setUp(std::weak_ptr<ZVGalleryViewControllerDataSource> dataSource) {
    // The photo count is asked for once, here. photoViews_ gets one empty slot per photo, and a
    // later change in the source's count is not picked up.
    dataSource_ = std::move(dataSource);
    auto ds = this->dataSource();
    numberOfPhotos_ = ds ? ds->numberOfPhotosInGallery(*this) : 0;
    photoViews_.assign(numberOfPhotos_, nullptr);
    reusablePhotoViews_.clear();
    reusablePhotoViews_.reserve(5);
}

ZVGalleryViewController::~ZVGalleryViewController() {
    cancelSave();
    if (scrollView_) scrollView_->setDelegate({});
    pf::Application::sharedApplication().setStatusBarStyle(previousStatusBarStyle_);
}

// Only takes effect before the view loads, since viewDidLoad clamps the index and lays out from
// it; later calls are ignored.
void ZVGalleryViewController::setCurrentIndex(int64_t index) {
    if (isViewLoaded()) return;
    currentIndex_ = index;
}

uint32_t ZVGalleryViewController::supportedInterfaceOrientations() const {
    using O = pf::InterfaceOrientation;
    return pf::orientationMask(O::Portrait) | pf::orientationMask(O::PortraitUpsideDown) |
           pf::orientationMask(O::LandscapeLeft) | pf::orientationMask(O::LandscapeRight);
}

// ---- Building and layout ------------------------------------------------------------------------

void ZVGalleryViewController::loadView() {
    // Sized to the screen bounds in the current orientation.
    auto root = pf::make<pf::View>(pf::Screen::main().orientedBounds());
    root->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    setView(root);
}

void ZVGalleryViewController::viewDidLoad() {
    pf::Application::sharedApplication().setStatusBarStyle(pf::StatusBar::Style::LightContent);
    view()->setBackgroundColor(pf::Color::black());
    // Clamps to a valid page, so index 7 with 5 photos becomes 4 and a negative index becomes 0.
    // With no photos, the index is left as it is.
    if (numberOfPhotos_ > 0) currentIndex_ = std::clamp<int64_t>(currentIndex_, 0, numberOfPhotos_ - 1);
    auto me = self<ZVGalleryViewController>();

    scrollView_ = pf::make<pf::ScrollView>(view()->bounds());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    view()->addSubview(scrollView_);

    naviBar_ = pf::make<pf::View>();
    naviBGImageView_ = pf::make<pf::ImageView>();
    naviBGImageView_->setImage(CustomDir::imageWithFileName("gallery_navi_bg_ios7", pf::EdgeInsets{0, 50, 0, 0}));
    naviBar_->addSubview(naviBGImageView_);
    naviLabel_ = pf::make<pf::Label>();
    naviLabel_->setTextAlignment(pf::TextAlignment::Center);
    naviLabel_->setFont(pf::Font::systemFont(24));
    naviLabel_->setTextColor(pf::Color::white());
    naviLabel_->setShadowColor(pf::Color(0, 0, 0, 0.75f));
    naviLabel_->setShadowOffset({0, -1});
    naviLabel_->setBackgroundColor(pf::Color::clear());
    // The "1/1" counter is pointless for a single photo.
    naviLabel_->setHidden(numberOfPhotos_ == 1);
    naviBar_->addSubview(naviLabel_);
    // Builds a bar button with the same title colour in both states and wires its tap to the given
    // member.
    auto button = [&](const char* title, void (ZVGalleryViewController::*action)()) {
        auto b = pf::make<pf::Button>();
        b->setTitle(std::string(title), pf::Control::StateNormal);
        b->titleLabel()->setFont(pf::Font::boldSystemFont(13));
        b->setTitleColor(kButtonTitle, pf::Control::StateNormal);
        b->setTitleColor(kButtonTitle, pf::Control::StateHighlighted);
        b->setBackgroundImage(CustomDir::imageWithFileName("gallery_navi_btn"), pf::Control::StateNormal);
        b->setBackgroundImage(CustomDir::imageWithFileName("gallery_navi_btn_highlight"),
                              pf::Control::StateHighlighted);
        b->addTarget(pf::Action(me, action), pf::Control::TouchUpInside);
        naviBar_->addSubview(b);
        return b;
    };
    // The left button closes the gallery and the right one saves the current photo.
    naviLeftButton_ = button("关闭", &ZVGalleryViewController::close);
    naviRightButton_ = button("保存", &ZVGalleryViewController::download);
    view()->addSubview(naviBar_);

    captionView_ = pf::make<pf::View>();
    captionView_->setBackgroundColor(pf::Color(0, 0, 0, 0.8f));
    titleLabel_ = pf::make<pf::Label>();
    titleLabel_->setFont(pf::Font::systemFont(18));
    titleLabel_->setTextColor(pf::Color::white());
    titleLabel_->setBackgroundColor(pf::Color::clear());
    captionView_->addSubview(titleLabel_);
    captionScrollView_ = pf::make<pf::ScrollView>();
    captionLabel_ = pf::make<pf::Label>();
    captionLabel_->setNumberOfLines(0);
    captionLabel_->setLineBreakMode(pf::LineBreakMode::WordWrap);
    captionLabel_->setFont(pf::Font::systemFont(12));
    captionLabel_->setTextColor(kCaptionColor);
    captionLabel_->setBackgroundColor(pf::Color::clear());
    captionScrollView_->addSubview(captionLabel_);
    captionView_->addSubview(captionScrollView_);
    view()->addSubview(captionView_);

    // Lays out once now; rotation calls layoutSubviews again.
    layoutSubviews();
}

void ZVGalleryViewController::layoutSubviews() {
    layoutScrollView();
    layoutNaviBar();
    layoutCaptionView();
}

void ZVGalleryViewController::layoutScrollView() {
    const pf::Size size = view()->bounds().size;
    scrollView_->setFrame({0, 0, size.width, size.height});
    // With 3 photos on a 320-wide screen, the content is 960 wide, and index 2 scrolls to x = 640.
    scrollView_->setContentSize({size.width * float(numberOfPhotos_), size.height});
    scrollView_->setContentOffset({size.width * float(currentIndex_), 0});
    layoutPhotoViews();
}

void ZVGalleryViewController::layoutNaviBar() {
    const float width = view()->bounds().size.width;
    naviBar_->setFrame({0, 0, width, kBarHeight});
    naviBGImageView_->setFrame({0, 0, width, kBarHeight});
    naviLabel_->setFrame({0, 20, width, 44});
    naviLeftButton_->setFrame({10, 27, kButtonWidth, kButtonHeight});
    // Places the right button 10 points from the right edge, mirroring the left one.
    naviRightButton_->setFrame({width - 65, 27, kButtonWidth, kButtonHeight});
    updateNaviLabel();
}

void ZVGalleryViewController::updateNaviLabel() {
    if (!naviLabel_) return;
    // Capped at the count, so an empty gallery reads "0/0" rather than "1/0".
    const int64_t shown = std::min<int64_t>(currentIndex_ + 1, numberOfPhotos_);
    naviLabel_->setText(std::to_string(shown) + "/" + std::to_string(numberOfPhotos_));
}

void ZVGalleryViewController::layoutCaptionView() {
    const pf::Size size = view()->bounds().size;
    const bool landscape = size.width > size.height;
    const float h = landscape ? kLandscapeCaptionHeight : kPortraitCaptionHeight;
    captionView_->setFrame({0, size.height - h, size.width, h});
    // 26 rather than 24 points: the CJK face needs them for one line at 18 points.
    titleLabel_->setFrame({10, 10, size.width - 20, 26});
    // The caption scrolls within 40 points in landscape and 80 in portrait.
    captionScrollView_->setFrame({10, 40, size.width - 20, landscape ? 40.0f : 80.0f});
    updateCaption();
}

void ZVGalleryViewController::updateCaption() {
    if (!captionView_) return;
    auto ds = dataSource();
    std::optional<std::string> title, caption;
    if (ds && numberOfPhotos_ > 0) {
        title = ds->galleryTitleForPhotoAtIndex(*this, uint32_t(currentIndex_));
        caption = ds->galleryCaptionForPhotoAtIndex(*this, uint32_t(currentIndex_));
    }
    // The panel hides only when both title and caption are missing or empty.
    const bool none = (!title || title->empty()) && (!caption || caption->empty());
    captionView_->setHidden(none);
    if (none) return;
    titleLabel_->setText(title.value_or(""));
    const float width = view()->bounds().size.width - 20;
    captionLabel_->setText(caption.value_or(""));
    // The label is sized to the wrapped text's full height and scrolls inside captionScrollView_
    // when that is taller than the frame.
    const float height = pf::TextLayout::sizeOfString(caption.value_or(""), captionLabel_->font(), width).height;
    captionLabel_->setFrame({0, 0, width, height});
    captionScrollView_->setContentSize({width, height});
}

void ZVGalleryViewController::layoutPhotoViews() {
    if (numberOfPhotos_ == 0) return;
    // Keeps pages current-1 through current+1, clamped to the gallery, so index 0 of 5 keeps pages
    // 0 and 1 and index 4 keeps pages 3 and 4.
    const int64_t first = std::max<int64_t>(currentIndex_ - 1, 0);
    const int64_t last = std::min<int64_t>(currentIndex_ + 1, numberOfPhotos_ - 1);
    for (int64_t i = 0; i < int64_t(numberOfPhotos_); ++i) {
        // A page leaving the window goes to the pool but stays a subview of the scroll view, which
        // the superview check below relies on.
        if ((i < first || i > last) && photoViews_[size_t(i)]) {
            reusablePhotoViews_.push_back(photoViews_[size_t(i)]);
            photoViews_[size_t(i)] = nullptr;
        }
    }
    auto ds = dataSource();
    const pf::Size size = view()->bounds().size;
    for (int64_t i = first; i <= last; ++i) {
        auto& slot = photoViews_[size_t(i)];
        if (!slot) {
            if (!reusablePhotoViews_.empty()) {
                slot = reusablePhotoViews_.back();
                reusablePhotoViews_.pop_back();
                // A reused page may still be zoomed from its previous photo.
                slot->resetZoomWithAnimation(false);
            } else {
                slot = pf::make<ZVGalleryPhotoView>(pf::Rect(float(i) * size.width, 0, size.width, size.height));
                slot->setDelegate(
                    std::static_pointer_cast<ZVGalleryPhotoViewDelegate>(self<ZVGalleryViewController>()));
            }
            // Pages load the thumbnail address. With no data source they get an empty address and
            // show the failure picture.
            slot->setImageURL(ds ? ds->galleryUrlForThumbnailAtIndex(*this, uint32_t(i)) : std::string());
            if (slot->superview() != scrollView_) scrollView_->addSubview(slot);
        }
        // Set on every pass so that pages follow a width change after rotation.
        slot->setFrame({float(i) * size.width, 0, size.width, size.height});
    }
}

// ---- Paging, taps, rotation ---------------------------------------------------------------------

void ZVGalleryViewController::scrollViewDidScroll(pf::ScrollView& scrollView) {
    // Skipped while rotating, because the relayout moves the offset and would otherwise change the
    // page.
    if (isRotating_ || &scrollView != scrollView_.get() || numberOfPhotos_ == 0) return;
    const int64_t w = int64_t(std::floor(view()->bounds().size.width));
    const int64_t x = int64_t(std::floor(scrollView.contentOffset().x));
    if (w <= 0) return;
    int64_t page = 0;
    // Rounds the offset to the nearest page. With w = 320 and x = 500, page = 1 with a remainder
    // of 180; that is more than 160, so the page becomes 2. Offsets below 1 give page 0.
    if (x >= 1) {
        page = x / w;
        if (x - page * w > w / 2) ++page;
    }
    page = std::clamp<int64_t>(page, 0, numberOfPhotos_ - 1);
    if (page == currentIndex_) return;
    currentIndex_ = page;
    layoutPhotoViews();
    updateNaviLabel();
    updateCaption();
}

void ZVGalleryViewController::photoViewSingleTap() {
    // Taps are dropped until the running fade finishes.
    if (isAnimating_) return;
    isAnimating_ = true;
    auto& app = pf::Application::sharedApplication();
    // The caption panel's alpha decides the direction: if it is visible, everything fades out;
    // otherwise everything fades in.
    const bool hide = captionView_->alpha() != 0;
    app.setStatusBarHidden(hide, pf::Application::StatusBarAnimation::Fade);
    auto me = self<ZVGalleryViewController>();
    pf::View::animate(
        kFadeDuration,
        [me, hide] {
            me->naviBar_->setAlpha(hide ? 0 : 1);
            me->captionView_->setAlpha(hide ? 0 : 1);
        },
        [me](bool) { me->isAnimating_ = false; });
}

void ZVGalleryViewController::willRotateToInterfaceOrientation(pf::InterfaceOrientation, double) {
    // Zoom is cleared before rotation so that each page lays out at 1x in the new size.
    for (const auto& page : photoViews_)
        if (page) page->resetZoomWithAnimation(false);
    // Stops scrollViewDidScroll from changing the index while frames and offsets are rebuilt.
    isRotating_ = true;
}

void ZVGalleryViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation, double) {
    // Rebuilds all frames for the new bounds, then fits each page's scroll content to its new
    // size.
    layoutSubviews();
    for (const auto& page : photoViews_)
        if (page) page->resetContentSize();
}

void ZVGalleryViewController::didRotateFromInterfaceOrientation(pf::InterfaceOrientation) { isRotating_ = false; }

// ---- Closing and saving -------------------------------------------------------------------------

void ZVGalleryViewController::close() {
    // A save still in progress is cancelled before the gallery is dismissed.
    cancelSave();
    dismissViewController(true);
}

void ZVGalleryViewController::cancelSave() {
    if (!saveDownload_) return;
    // The delegate is cleared before cancelling, so the cancelled download no longer reports to
    // this controller.
    saveDownload_->setDelegate({});
    saveDownload_->cancel();
    saveDownload_ = nullptr;
}

// Cancelling the progress HUD cancels the save.
void ZVGalleryViewController::hudWasCanceled(const pf::Value&) { cancelSave(); }

void ZVGalleryViewController::download() {
    auto me = std::static_pointer_cast<ZVSimpleHUDDelegate>(self<ZVGalleryViewController>());
    ZVSimpleHUD::showProgressWithMessage("图片保存中...", me);
    auto ds = dataSource();
    // Saves the full-size photo address, not the thumbnail the page shows.
    const std::string url =
        ds && numberOfPhotos_ > 0 ? ds->galleryUrlForPhotoAtIndex(*this, uint32_t(currentIndex_)) : "";
    // No address, no file name to keep it under.
    auto name = url.empty() ? std::nullopt : Additions::MD5(url);
    if (!name) {
        ZVSimpleHUD::showWithTitle("下载失败", "");
        return;
    }
    // Only one save runs at a time; a newer save replaces an older one.
    cancelSave();
    saveDownload_ = pf::make<ZVHTTPDownload>();
    saveDownload_->setUrl(url);
    saveDownload_->setDestinationFilePath(ZVSandbox::tmpPath() + *name);
    saveDownload_->setMaximumLength(PictureLimits::kMaxBytes);
    saveDownload_->setDelegate(std::static_pointer_cast<ZVHTTPDownloadDelegate>(self<ZVGalleryViewController>()));
    saveDownload_->start();
}

void ZVGalleryViewController::downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) {
    // Progress needs a known total. For example, 512 of 2048 bytes shows "25%", with no decimals.
    if (&download != saveDownload_.get() || expected <= 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "图片保存中... %.f%%", double(received) / double(expected) * 100.0);
    ZVSimpleHUD::showProgressWithMessage(
        text, std::static_pointer_cast<ZVSimpleHUDDelegate>(self<ZVGalleryViewController>()));
}

void ZVGalleryViewController::downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) {
    // Progress, finish and fail callbacks for any download other than the current save are
    // ignored.
    if (&download != saveDownload_.get()) return;
    saveDownload_ = nullptr;
    // The delegate receives the saved file as a file URL.
    if (auto d = delegate_.lock()) d->galleryUrlDidDownload(*this, "file://" + filePath);
    ZVSimpleHUD::showProgressWithMessage("图片保存中...");
    saveImage(filePath);
}

void ZVGalleryViewController::saveImage(const std::string& filePath) {
    std::weak_ptr<ZVGalleryViewController> weak = self<ZVGalleryViewController>();
    // The outcome is shown only if the gallery still exists when the album answers.
    auto answer = [weak](std::optional<pf::Error> error) {
        if (!weak.expired()) PhotoSaveOutcome::show(error);
    };
    // The downloaded picture is the album's from here on, whether the gallery stays or not; only
    // the outcome needs the gallery.
    RemoteImage::decodeDownloadedFile(
        filePath, pf::Action::withoutTarget([answer](pf::Ref<pf::Image> image) {
            if (!image) {
                // A file that does not decode is reported as error code 1 in the photo album's
                // domain.
                answer(pf::Error::withDescription(pf::PhotoAlbum::kErrorDomain, 1, "The file is no picture."));
                return;
            }
            pf::PhotoAlbum::saveImage(*image, answer);
        }),
        RemoteImage::kWholePicture);
}

void ZVGalleryViewController::downloadDidFail(ZVHTTPDownload& download, const pf::Error&) {
    if (&download != saveDownload_.get()) return;
    saveDownload_ = nullptr;
    // The subtitle is shown only when the failed download had an address.
    ZVSimpleHUD::showWithTitle("下载失败", download.url().empty() ? "" : "请稍后再试");
}
