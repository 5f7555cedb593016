/*
 * Shows the start-up cover for the head info chosen for this run. The constructor picks that info
 * from the stored list. loadView lays out the full-screen picture, the bottom panel, the ribbon
 * with its sliding light, and the title. configView themes those views, finding three of them by
 * tag. viewDidLoad shows the default picture, starts one download of the head info's picture, and
 * wires a left swipe and a tap to the delegate; the downloaded file is decoded at the cover's size
 * before it replaces the default. viewDidAppear restarts the ribbon's light on every showing.
 */
#include "app/screens/JVCoverViewController.h"

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/screens/JVLoadingViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "ui/Escaped.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

JVCoverViewController::JVCoverViewController() {
    setWantsFullScreenLayout(true);
    auto infos = JVLoadingViewController::storedHeadInfos();
    // The index was drawn for the list of this start; a list stored since may be shorter.
    int32_t index = ScreenServices::currentRunInfo().headInfoIndex();
    // An index outside the list leaves headInfo_ null. The cover then keeps the default picture
    // and no title, and taps do nothing.
    if (index >= 0 && size_t(index) < infos.size()) headInfo_ = infos[size_t(index)];
}

JVCoverViewController::~JVCoverViewController() = default;

// ---- Layout -----------------------------------------------------------------------------------------

void JVCoverViewController::loadView() {
    const pf::Rect bounds = pf::Screen::main().bounds();
    const float W = bounds.size.width, H = bounds.size.height;
    auto view = pf::make<pf::View>(bounds);
    view->setBackgroundColor(pf::Color::black());

    coverImageView_ = pf::make<pf::ImageView>(bounds);
    coverImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    coverImageView_->setClipsToBounds(true);
    view->addSubview(coverImageView_);

    // The panel fills the bottom 150 points. The ribbon straddles its top edge, 16 points above it
    // and 16 inside.
    auto slider = pf::make<pf::View>(pf::Rect(0, H - kPanelHeight, W, kPanelHeight));
    slider->setTag(kSliderTag);
    view->addSubview(slider);

    auto ribbon = pf::make<pf::ImageView>(pf::Rect(0, H - kPanelHeight - 16, 128, 32));
    ribbon->setTag(kRibbonTag);
    ribbon->setClipsToBounds(true);
    view->addSubview(ribbon);
    // The light lives inside the clipping ribbon, so only the part over the ribbon shows while it
    // slides.
    lightImageView_ = pf::make<pf::ImageView>(pf::Rect(54, 0, 40, 32));
    ribbon->addSubview(lightImageView_);
    fixedLabel_ = pf::make<pf::Label>(pf::Rect(14, 4, 108, 24));
    fixedLabel_->setText(kFixedTitle);
    fixedLabel_->setBackgroundColor(pf::Color::clear());
    ribbon->addSubview(fixedLabel_);

    titleLabel_ = pf::make<pf::Label>(pf::Rect(16, H - kPanelHeight + 30, W - 64, 72));
    titleLabel_->setNumberOfLines(3);
    titleLabel_->setBackgroundColor(pf::Color::clear());
    view->addSubview(titleLabel_);

    auto arrow = pf::make<pf::ImageView>(pf::Rect(W - 40, H - kPanelHeight + 54, 24, 24));
    arrow->setTag(kArrowTag);
    view->addSubview(arrow);
    setView(view);
}

void JVCoverViewController::configView() {
    ThemeManager& theme = ScreenServices::currentThemeManager();
    fixedLabel_->setTextColor(theme.getColorDicWithKey("kFrontPageTitleColor"));
    fixedLabel_->setFont(theme.getBoldFontWithIdentifier("kFrontPageTitleSize"));
    titleLabel_->setTextColor(theme.getColorDicWithKey("kFrontPageSummaryColor"));
    titleLabel_->setFont(theme.getBoldFontWithIdentifier("kFrontPageSummarySize"));
    // Views are found by the tags loadView gave them, and the casts skip any view that is missing
    // or is not an image view.
    if (auto arrow = std::dynamic_pointer_cast<pf::ImageView>(view()->viewWithTag(kArrowTag)))
        arrow->setImage(CustomDir::imageWithFileName("headline_arrow"));
    if (auto ribbon = std::dynamic_pointer_cast<pf::ImageView>(view()->viewWithTag(kRibbonTag)))
        ribbon->setImage(CustomDir::imageWithFileName("headline_ribbon"));
    if (auto slider = view()->viewWithTag(kSliderTag))
        slider->setBackgroundColor(theme.getColorDicWithKey("kFrontPageSliderBgColor"));
    lightImageView_->setImage(CustomDir::imageWithFileName("headline_ribbonLight"));
}

void JVCoverViewController::viewDidLoad() {
    configView();
    coverImageView_->setImage(CustomDir::imageWithFileName("headline_default"));
    auto me = self<JVCoverViewController>();
    if (headInfo_) {
        // The guard keeps a pending download from being started twice.
        if (!downloadTask_) {
            // The picture is asked for at 320 points wide, with height 0.
            auto url = Escaped::imageURLWithUnescapedString(headInfo_->imageUrl(), {320, 0});
            if (url)
                downloadTask_ = lifetime_.add(ScreenServices::currentDataEngine().downloadImageWithUrl(
                    url->absoluteString(), "", pf::Action(me, &JVCoverViewController::onDownloadImageResult), {}));
        }
        titleLabel_->setText(headInfo_->title());
    }
    // Recognizers already on the view are removed first, leaving exactly the swipe and the tap
    // added here.
    for (const auto& recognizer : view()->gestureRecognizers()) view()->removeGestureRecognizer(recognizer);
    auto swipe = pf::make<pf::SwipeGestureRecognizer>(pf::Action(me, &JVCoverViewController::hideCoverWithAnimation));
    swipe->setDirection(pf::SwipeGestureRecognizer::Left);
    view()->addGestureRecognizer(swipe);
    view()->addGestureRecognizer(pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVCoverViewController::enterInfo)));
}

void JVCoverViewController::viewDidAppear(bool) {
    pf::Size size = lightImageView_->bounds().size;
    // Each appearance drops the running animation and puts the light back at x 54, so the slide
    // always starts from the same place.
    lightImageView_->removeAllAnimations();
    lightImageView_->setFrame({54, 0, size.width, size.height});
    auto light = lightImageView_;
    // The light slides left by half its width plus 30 points, repeating linearly every
    // kLightDuration: a 40-point light goes from x 54 to x 4.
    const float x = light->frame().origin.x - (size.width / 2 + 30);
    pf::View::animate(kLightDuration, 0, pf::View::AnimationRepeat | pf::View::AnimationCurveLinear, [light, x, size] {
        light->setFrame({x, 0, size.width, size.height});
    });
}

// ---- Results ----------------------------------------------------------------------------------------

void JVCoverViewController::onDownloadImageResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports and a null result are ignored; only a final result goes on.
    if (!result || result->isProgress()) return;
    if (result->isSuccess()) {
        // Decoded where the downloaded pictures are, at the size the cover shows it: a photo of
        // any size costs the screen's pixels, and the start's frames go on meanwhile.
        RemoteImage::decodeDownloadedFile(
            result->data().stringValue(),
            pf::Action(self<JVCoverViewController>(), &JVCoverViewController::onCoverImageDecoded),
            coverImageView_->bounds().size);
    }
    // On success or failure the task is dropped, so a later viewDidLoad with headInfo_ may start a
    // new download.
    if (downloadTask_) downloadTask_->cancel();
    downloadTask_ = nullptr;
}

void JVCoverViewController::onCoverImageDecoded(pf::Ref<pf::Image> image) {
    // A failed decode keeps the picture already shown.
    if (image) coverImageView_->setImage(image);
}

// ---- Actions ----------------------------------------------------------------------------------------

void JVCoverViewController::enterInfo() {
    // Needs an info with an id, and opens it only once, since clickHandled_ stays set until
    // setClickHandled(false).
    if (!headInfo_ || headInfo_->infoId().empty() || clickHandled_) return;
    clickHandled_ = true;
    if (auto d = delegate_.lock()) d->headInfoDidSelect(headInfo_->infoId());
}

void JVCoverViewController::hideCoverWithAnimation() {
    if (auto d = delegate_.lock()) d->hideCoverWithAnimation();
}
