/*
 * Shows a picture with a strip of ten filters, runs the chosen filter in the background, and
 * caches the filtered images on disk. The chosen one goes back to the caller's image model on
 * "完成". Route parameters may arrive before the view exists, so they are kept in pending_ until
 * viewDidLoad. setCurIndex and startRun bump generation_ so a late result for an older choice is
 * dropped in runFinished. Index 9 is the tilt-shift filter: long press moves the band centre,
 * pinch sets its width, guide lines show the band, and a new run starts when the gesture ends.
 * curScale_ holds the user's zoom, and tilt-shift shows the picture fitted instead.
 */
#include "compose/screens/JVPhotoFilterController.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/RunInfo.h"
#include "compose/JVImageProcess.h"
#include "compose/MCFilter.h"
#include "compose/MCFilterWorker.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/ui/Application.h"
#include "pf/ui/LongPressGestureRecognizer.h"
#include "pf/ui/PinchGestureRecognizer.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

// Tags kLineTag to kLineTag+3 find the guide lines again inside the picture scroll view.
constexpr int kLineTag = 7700;  // the four guide lines: 7700-7703

}  // namespace

// ---- FilterButton ---------------------------------------------------------------------------------------

FilterButton::FilterButton(const pf::Rect& frame) : pf::Button(Type::Custom) {
    // The thumbnail is 49 tall at the top of the button, with the caption from y 50.
    setFrame(frame);
    auto& theme = ScreenServices::currentThemeManager();
    filterImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, frame.size.width, 49));
    filterImageView_->setUserInteractionEnabled(false);
    addSubview(filterImageView_);
    // One whole line of the caption's font under the thumbnail; a caption wider than the button
    // ("对比增强") is drawn smaller to fit it whole, rather than cut short or spilling onto its
    // neighbours.
    const pf::Font captionFont = theme.getFontWithIdentifier("kPublicCameraEffectSize");
    filterCaption_ = pf::make<pf::Label>(
        pf::Rect(0, 50, frame.size.width, std::max(frame.size.height - 49 - 16, std::ceil(captionFont.lineHeight()))));
    filterCaption_->setBackgroundColor(pf::Color::clear());
    filterCaption_->setTextAlignment(pf::TextAlignment::Center);
    filterCaption_->setTextColor(theme.getColorDicWithKey("kPublicCameraEffectColor"));
    filterCaption_->setFont(captionFont);
    filterCaption_->setLineBreakMode(pf::LineBreakMode::TruncateTail);
    filterCaption_->setAdjustsFontSizeToFitWidth(true);
    filterCaption_->setMinimumScaleFactor(0.7f);
    filterCaption_->setUserInteractionEnabled(false);
    addSubview(filterCaption_);
    // The selection overlay covers the thumbnail frame. It is built once and only attached while
    // selected.
    selectedBg_ = pf::make<pf::ImageView>(filterImageView_->frame());
    selectedBg_->setImage(CustomDir::imageWithFileName("filter_seleced"));
    selectedBg_->setUserInteractionEnabled(false);
}

void FilterButton::setSelected(bool selected) {
    pf::Button::setSelected(selected);
    // Adding it last puts the overlay above the thumbnail.
    if (selected) addSubview(selectedBg_);
    else selectedBg_->removeFromSuperview();
}

// ---- Screen ---------------------------------------------------------------------------------------------

JVPhotoFilterController::JVPhotoFilterController() {
    previewImage_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 0, 0));
    previewImage_->setBackgroundColor(pf::Color::rgb(0, 0, 255));
}

const std::vector<std::string>& JVPhotoFilterController::filterNameAry() {
    static const std::vector<std::string> names{"原图", "lomo", "菲林", "日系",     "美白",
                                                "怀旧", "黑白", "素描", "对比增强", "移轴"};
    return names;
}

// Reads delegate, options, source path and model now. The picture and the starting filter need the
// view's scroll views, so they are applied at once only when the view is loaded.
void JVPhotoFilterController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    if (auto d = std::dynamic_pointer_cast<PhotoFilterDelegate>(p["delegate"].asObject())) delegate_ = d;
    isMoreFilter_ = p["isMoreFilter"].boolValue();
    originImagePath_ = p["originImagePath"].stringValue();
    aImageModel_ = p["aImageModel"].as<ImageModel>();
    // The saved band becomes a centre and a full height (tiltShifRadius_). Worked example: top 0.3
    // and bottom 0.5 give centre 0.4 and radius 0.2. startRun and onOkBtn rebuild top and bottom
    // as centre minus or plus radius/2.
    if (aImageModel_ && aImageModel_->hasTiltShiftBand()) {
        tiltShifCenter_ = (aImageModel_->tiltShiftTop() + aImageModel_->tiltShiftBottom()) / 2;
        tiltShifRadius_ = aImageModel_->tiltShiftBottom() - aImageModel_->tiltShiftTop();
    }
    // The picture and the filter are taken once the view exists.
    pending_ = parameters;
    if (isViewLoaded()) {
        if (auto data = p["previewImage"].asData()) setPreviewImage(*data);
        setCurIndex(int(p["curIndex"].intValue()));
        // Already applied, so viewDidLoad must not apply it again.
        pending_.reset();
    }
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVPhotoFilterController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVPhotoFilterController>();
    auto& theme = themeManager();
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    const float S = pf::Screen::main().bounds().size.height;
    view()->setBackgroundColor(pf::Color::rgb(37, 37, 37));

    // The filter strip ends where the toolbar starts, so its captions stay in sight.
    photoBrower_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, S - 125 - (S - H)));
    photoBrower_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    photoBrower_->setBackgroundColor(pf::Color::rgb(37, 37, 37));
    photoBrower_->setMaximumZoomScale(10.0f);
    photoBrower_->setMinimumZoomScale(0.2f);
    photoBrower_->setShowsHorizontalScrollIndicator(false);
    photoBrower_->addSubview(previewImage_);
    view()->addSubview(photoBrower_);

    // The long press moves the tilt-shift band. It does not cancel other touches, so the scroll
    // view still sees them.
    longPress_ =
        pf::make<pf::LongPressGestureRecognizer>(pf::Action(me, &JVPhotoFilterController::longPressGestureUpdated));
    std::static_pointer_cast<pf::LongPressGestureRecognizer>(longPress_)->setMinimumPressDuration(0.2);
    longPress_->setCancelsTouchesInView(false);
    longPress_->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(me));
    view()->addGestureRecognizer(longPress_);
    pinch_ = pf::make<pf::PinchGestureRecognizer>(pf::Action(me, &JVPhotoFilterController::scale));
    pinch_->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(me));
    // A pinch waits for the long press to fail, so a hold is not read as a band resize.
    pinch_->requireGestureRecognizerToFail(longPress_);
    photoBrower_->addGestureRecognizer(pinch_);

    const float stripY = photoBrower_->View::frame().maxY();
    auto stripBg = pf::make<pf::ImageView>(pf::Rect(0, stripY, W, 80));
    stripBg->setImage(CustomDir::imageWithFileName("filter_previewBg"));
    view()->addSubview(stripBg);
    filterBrower_ = pf::make<pf::ScrollView>(pf::Rect(0, stripY, W, 80));
    filterBrower_->setBackgroundColor(pf::Color::clear());
    filterBrower_->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(filterBrower_);
    const auto& names = filterNameAry();
    for (size_t i = 0; i < names.size(); ++i) {
        // Buttons are 64 apart from x 7. The tag 100+i is how filterButton and onFilterBtn map a
        // button back to its index.
        auto b = pf::make<FilterButton>(pf::Rect(7 + 64 * float(i), 6, 49, 80));
        b->setTag(100 + int64_t(i));
        b->setFilterImage(CustomDir::imageWithFileName("filter_" + std::to_string(i)));
        b->setFilterCaption(names[i]);
        b->addTarget(pf::Action(me, &JVPhotoFilterController::onFilterBtn), pf::Control::TouchUpInside);
        filterBrower_->addSubview(b);
    }
    // 7 + 64 × 10 = 647 points of content, so the strip scrolls on narrower screens.
    filterBrower_->setContentSize(pf::Size(7 + 64 * float(names.size()), 80));

    buttonsView_ = pf::make<pf::View>(pf::Rect(0, H - 45, W, 45));
    auto barBg = pf::make<pf::ImageView>(buttonsView_->bounds());
    barBg->setImage(CustomDir::imageWithFileName("home_write_tooBarBackground"));
    buttonsView_->addSubview(barBg);
    auto title = pf::make<pf::Label>(pf::Rect(50, 12, W - 110, 21));
    title->setText("滤镜");
    title->setTextAlignment(pf::TextAlignment::Center);
    title->setBackgroundColor(pf::Color::clear());
    title->setTextColor(theme.getColorDicWithKey("kPublicCameraTextColor"));
    title->setFont(theme.getFontWithIdentifier("kPublicCameraTextSize"));
    buttonsView_->addSubview(title);
    // Builds one 44×27 toolbar button with stretchable normal and highlighted backgrounds and a
    // target on this screen.
    auto button = [&](float x, const char* text, const char* image, const char* highlighted,
                      void (JVPhotoFilterController::*action)()) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(x, 9, 44, 27));
        b->setTitle(std::string(text), pf::Control::StateNormal);
        b->titleLabel()->setFont(pf::Font::systemFont(12));
        b->setBackgroundImage(CustomDir::imageWithFileName(image, pf::EdgeInsets{4, 4, 4, 4}),
                              pf::Control::StateNormal);
        b->setBackgroundImage(CustomDir::imageWithFileName(highlighted, pf::EdgeInsets{4, 4, 4, 4}),
                              pf::Control::StateHighlighted);
        b->addTarget(pf::Action(me, action), pf::Control::TouchUpInside);
        buttonsView_->addSubview(b);
        return b;
    };
    auto back = button(10, "取消", "button_toolbar_vice", "button_toolbar_vice_highlighted",
                       &JVPhotoFilterController::backButton);
    back->setTitleColor(theme.getColorDicWithKey("PublicButtonTextColor"), pf::Control::StateNormal);
    auto finish =
        button(W - 54, "完成", "button_toolbar", "button_toolbar_highlighted", &JVPhotoFilterController::onOkBtn);
    finish->setTitleColor(pf::Color::white(), pf::Control::StateNormal);
    view()->addSubview(buttonsView_);

    activityView_ = pf::make<pf::ActivityIndicatorView>();
    activityView_->setFrame(pf::Rect(0, 0, W, H - 80));

    worker_ = pf::make<MCFilterWorker>();
    if (pending_) {
        const pf::Value p(*pending_);
        if (auto data = p["previewImage"].asData()) setPreviewImage(*data);
        // The filter is only chosen once a picture has been decoded; without one, startRun would
        // do nothing.
        if (originImage_) setCurIndex(int(p["curIndex"].intValue()));
        pending_.reset();
    }
}

void JVPhotoFilterController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void JVPhotoFilterController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    pf::Application::sharedApplication().setStatusBarHidden(true);
}

void JVPhotoFilterController::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    auto& app = pf::Application::sharedApplication();
    app.setStatusBarHidden(false);
    // A run-info status bar style of 1 restores light content. Any other value restores the
    // default.
    app.setStatusBarStyle(runInfo().statusBarStyle() == 1 ? pf::StatusBar::Style::LightContent
                                                          : pf::StatusBar::Style::Default);
}

// Null before viewDidLoad, or when no view carries that tag.
pf::Ref<FilterButton> JVPhotoFilterController::filterButton(int index) const {
    return filterBrower_ ? std::dynamic_pointer_cast<FilterButton>(filterBrower_->viewWithTag(100 + index)) : nullptr;
}

// ---- Picture, zoom and centring -----------------------------------------------------------------------

void JVPhotoFilterController::setPreviewImage(const pf::Data& jpeg) {
    // Decodes at scale 1. Layout waits until the scroll view exists, since viewDidLoad also calls
    // here with pending data.
    originImage_ = pf::Image::fromData(jpeg, 1);
    previewImage_->setImage(originImage_);
    if (photoBrower_) resizeImageView();
}

void JVPhotoFilterController::resizeImageView() {
    if (!originImage_) return;
    const pf::Size size = originImage_->size();
    // Zoom is reset to 1 first, so the frame and content size are set in unzoomed picture points.
    zoomTo(1);
    previewImage_->setFrame(pf::Rect(0, 0, size.width, size.height));
    photoBrower_->setContentSize(size);
    const pf::Rect b = photoBrower_->bounds();
    // Fits with a 2-point margin and never enlarges. Worked example: a 1000×800 picture in 320×400
    // gives min(1, 0.318, 0.4975) = 0.318.
    curScale_ = std::min({1.0f, (b.size.width - 2) / size.width, (b.size.height - 2) / size.height});
    zoomTo(curScale_);
    centre(false);
}

// Unlike curScale_, this has no margin and no cap at 1, so a small picture is enlarged to fill. It
// returns 1 for an empty picture to avoid dividing by zero.
float JVPhotoFilterController::fitScale() const {
    const pf::Size size = previewImage_->bounds().size;
    if (size.width <= 0 || size.height <= 0) return 1;
    const pf::Rect b = photoBrower_->bounds();
    return std::min(b.size.width / size.width, b.size.height / size.height);
}

pf::Size JVPhotoFilterController::zoomedImageSize() const {
    const pf::Size size = previewImage_->bounds().size;
    // Tilt-shift always shows the picture fitted, so its guide lines and touch area use the fitted
    // size.
    const float s = curIndex_ == 9 ? fitScale() : curScale_;
    return pf::Size(size.width * s, size.height * s);
}

void JVPhotoFilterController::centre(bool animated) {
    const pf::Size z = zoomedImageSize();
    const pf::Rect b = photoBrower_->bounds();
    // Worked example: 320 of width and a 300-wide zoomed picture give dx 10. A picture larger than
    // the view gets 0 and scrolls normally.
    const float dx = std::max(0.0f, (b.size.width - z.width) / 2), dy = std::max(0.0f, (b.size.height - z.height) / 2);
    auto apply = [this, dx, dy] {
        photoBrower_->setContentInset(pf::EdgeInsets{dy, dx, -dy, -dx});
        photoBrower_->setContentOffset(pf::Point(-dx, -dy));
    };
    if (animated) pf::View::animate(0.5, apply);
    else apply();
}

void JVPhotoFilterController::zoomTo(float scale) {
    // While the flag is set, a zoom-end report is ignored, so fitting or resetting does not
    // overwrite the user's curScale_ or start an animated centre.
    zoomingByCode_ = true;
    photoBrower_->setZoomScale(scale);
    zoomingByCode_ = false;
}

void JVPhotoFilterController::scrollViewDidEndZooming(pf::ScrollView&, pf::View*, float scale) {
    if (zoomingByCode_) return;
    curScale_ = scale;
    centre(true);
}

// ---- Filters ------------------------------------------------------------------------------------------

void JVPhotoFilterController::showActiveView() {
    // busy_ is set and the strip is locked while a run works, so the filter cannot be scrolled
    // away mid-run.
    busy_ = true;
    if (activityView_) {
        view()->addSubview(activityView_);
        activityView_->startAnimating();
    }
    if (filterBrower_) filterBrower_->setScrollEnabled(false);
}

void JVPhotoFilterController::hideActiveView() {
    busy_ = false;
    if (activityView_) {
        activityView_->stopAnimating();
        activityView_->removeFromSuperview();
    }
    if (filterBrower_) filterBrower_->setScrollEnabled(true);
}

void JVPhotoFilterController::onFilterBtn(pf::Ref<pf::Object> sender) {
    auto b = pf::cast<pf::View>(sender);
    // Tapping the filter already chosen does nothing, so no run is repeated.
    if (b && int(b->tag()) - 100 != curIndex_) setCurIndex(int(b->tag()) - 100);
}

void JVPhotoFilterController::setCurIndex(int index) {
    // Lines from an earlier tilt-shift are removed even when the index is out of range.
    hideTiltLines();
    if (index < 0 || index >= kFilterCount) return;
    curIndex_ = index;
    for (int i = 0; i < kFilterCount; ++i)
        if (auto b = filterButton(i)) b->setSelected(i == index);
    // A cached hit still bumps the generation, so a run still working for the old choice is
    // dropped when it finishes.
    ++generation_;  // whatever runs now is no longer the choice
    const std::string cache = JVImageProcess::sharedInstance().getFilterImagePath(index);
    pf::Ref<pf::Image> cached = pf::FileManager::isFile(cache) ? pf::Image::fromFile(cache, 1) : nullptr;
    // A cached result from an earlier run is shown at once, and any spinner from an abandoned run
    // is taken down.
    if (cached) {
        filterImage_ = cached;
        previewImage_->setImage(cached);
        hideActiveView();
    } else if (index == 9) {
        // Only tilt-shift shows its guide lines when the run finishes.
        startRun(9, true);
    } else {
        startRun(index, false);
    }
    if (photoBrower_ && originImage_) {
        // Switching to or from tilt-shift swaps between the fitted view and the user's zoom.
        zoomTo(index == 9 ? fitScale() : curScale_);
        centre(false);
    }
    if (filterBrower_)
        if (auto b = filterButton(index)) filterBrower_->scrollRectToVisible(b->frame(), false);
}

void JVPhotoFilterController::startRun(int index, bool showLines) {
    // Without a picture or a worker, no spinner is shown and nothing runs.
    if (!originImage_ || !worker_) return;
    showActiveView();
    ++runsStarted_;
    // The callback carries this generation. runFinished compares it with generation_, so only the
    // newest run is applied.
    const uint64_t generation = ++generation_;
    const float top = tiltShifCenter_ - tiltShifRadius_ / 2, bottom = tiltShifCenter_ + tiltShifRadius_ / 2;
    // Captured weakly, so a result that arrives after the screen is gone is dropped.
    pf::Weak<JVPhotoFilterController> weak = self<JVPhotoFilterController>();
    pf::Ref<pf::Image> source = originImage_;
    worker_->run(source, index, top, bottom, [weak, index, generation, showLines](pf::Ref<pf::Image> result) {
        if (auto screen = weak.lock()) screen->runFinished(index, generation, result, showLines);
    });
}

void JVPhotoFilterController::runFinished(int index, uint64_t generation, pf::Ref<pf::Image> result, bool showLines) {
    // A run that is no longer the current choice (another filter was chosen, or the band moved)
    // is neither shown nor cached under whatever is chosen now.
    if (generation != generation_ || index != curIndex_) return;
    hideActiveView();
    if (!result) return;
    filterImage_ = result;
    previewImage_->setImage(result);
    // Index 0 is never written. Results 1 to 9 are cached as full-quality JPEG at the path
    // setCurIndex reads back.
    if (index >= 1 && index <= 9)
        if (auto jpeg = result->jpegData(1.0f))
            pf::FileManager::writeFile(JVImageProcess::sharedInstance().getFilterImagePath(index), *jpeg);
    if (showLines) {
        showTiltLines();
        if (hideLinesTimer_) hideLinesTimer_->invalidate();
        // The lines are hidden after kGuideLinesShown, unless showTiltLines or hideTiltLines
        // cancels the timer first.
        hideLinesTimer_ =
            lifetime().add(pf::Timer::scheduled(kGuideLinesShown, false, [this](pf::Timer&) { hideTiltLines(); }));
    }
}

// ---- Tilt-shift gestures and guide lines --------------------------------------------------------------

std::vector<std::pair<float, float>> JVPhotoFilterController::guideLines(float c, float radius, float h) {
    // c and radius are fractions of the picture height, and h turns them into points. Worked
    // example: c 0.5, radius 0.2, h 400 gives lines at 160 and 240 (2 thick) and at 80 and 320 (1
    // thick). All are clamped to 0…h.
    const float r = radius / 2;
    return {{std::max(c - r, 0.0f) * h, 2},
            {std::min(c + r, 1.0f) * h, 2},
            {std::max(c - 0.2f - r, 0.0f) * h, 1},
            {std::min(c + 0.2f + r, 1.0f) * h, 1}};
}

std::vector<pf::Ref<pf::View>> JVPhotoFilterController::tiltLines() const {
    std::vector<pf::Ref<pf::View>> out;
    if (!photoBrower_) return out;
    for (int i = 0; i < 4; ++i)
        if (auto v = photoBrower_->viewWithTag(kLineTag + i)) out.push_back(v);
    return out;
}

void JVPhotoFilterController::showTiltLines() {
    // A pending hide is cancelled and old lines are removed, so repeated shows never stack lines.
    if (hideLinesTimer_) hideLinesTimer_->invalidate();
    hideLinesTimer_ = nullptr;
    for (const auto& v : tiltLines()) v->removeFromSuperview();
    const pf::Size z = zoomedImageSize();
    const auto lines = guideLines(tiltShifCenter_, tiltShifRadius_, z.height);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto line = pf::make<pf::View>(pf::Rect(0, lines[i].first, z.width, lines[i].second));
        // The two band edges are darker than the two outer lines.
        line->setBackgroundColor(pf::Color(0, 0, 0, i < 2 ? 0.7f : 0.5f));
        line->setUserInteractionEnabled(false);
        line->setTag(kLineTag + int64_t(i));
        photoBrower_->addSubview(line);
    }
}

// Frames only move when lines are already shown. If none exist, nothing is drawn.
void JVPhotoFilterController::moveLines() {
    const pf::Size z = zoomedImageSize();
    const auto lines = guideLines(tiltShifCenter_, tiltShifRadius_, z.height);
    auto views = tiltLines();
    for (size_t i = 0; i < views.size() && i < lines.size(); ++i)
        views[i]->setFrame(pf::Rect(0, lines[i].first, z.width, lines[i].second));
}

void JVPhotoFilterController::hideTiltLines() {
    if (hideLinesTimer_) hideLinesTimer_->invalidate();
    hideLinesTimer_ = nullptr;
    for (const auto& v : tiltLines()) v->removeFromSuperview();
}

bool JVPhotoFilterController::gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) {
    // Both gestures only start on tilt-shift, and only inside the picture area.
    if (curIndex_ != 9 || !photoBrower_) return false;
    return photoBrower_->View::frame().contains(recognizer.locationInView(view().get()));
}

void JVPhotoFilterController::longPressGestureUpdated(pf::Ref<pf::Object> sender) {
    auto recognizer = pf::cast<pf::GestureRecognizer>(sender);
    if (!recognizer) return;
    const pf::Size z = zoomedImageSize();
    pf::Rect visible = photoBrower_->View::frame();
    // The touch area shrinks to the part of the view the zoomed picture covers. Worked example: a
    // 300-wide picture in 320 drops 10 points at each side.
    const float dx = (visible.size.width - z.width) / 2, dy = (visible.size.height - z.height) / 2;
    if (dx > 0) visible.origin.x += dx, visible.size.width -= 2 * dx;
    if (dy > 0) visible.origin.y += dy, visible.size.height -= 2 * dy;
    const pf::Point at = recognizer->locationInView(view().get());
    if (!visible.contains(at)) return;
    const pf::Point inPicture = recognizer->locationInView(previewImage_.get());
    // The centre is a fraction of the unzoomed picture height. The max guards against a zero
    // height.
    tiltShifCenter_ = inPicture.y / std::max(1.0f, previewImage_->bounds().size.height);
    switch (recognizer->state()) {
        case pf::GestureRecognizer::State::Began:
            showTiltLines();
            moveLines();
            break;
        case pf::GestureRecognizer::State::Changed: moveLines(); break;
        case pf::GestureRecognizer::State::Ended:
            // Bumped first, so any run still in flight for the old band is dropped.
            ++generation_;
            startRun(9, false);
            hideTiltLines();
            break;
        default: break;
    }
}

void JVPhotoFilterController::scale(pf::Ref<pf::Object> sender) {
    if (auto pinch = pf::cast<pf::PinchGestureRecognizer>(sender)) applyPinch(pinch->scale(), pinch->state());
}

void JVPhotoFilterController::applyPinch(float recognizerScale, pf::GestureRecognizer::State state) {
    // lastPinchScale_ is stored only at Ended, so each pinch continues from the last width. Worked
    // example: a stored 2 and a pinch of 1.5 give 3, capped at kMaxPinch, then a radius of 0.3.
    const float s = std::min(kMaxPinch, recognizerScale * lastPinchScale_);
    tiltShifRadius_ = s * 0.1f;
    switch (state) {
        case pf::GestureRecognizer::State::Began: showTiltLines(); break;
        case pf::GestureRecognizer::State::Changed: moveLines(); break;
        case pf::GestureRecognizer::State::Ended:
            startRun(9, false);
            hideTiltLines();
            lastPinchScale_ = s;
            break;
        default: break;
    }
}

// ---- Results ------------------------------------------------------------------------------------------

void JVPhotoFilterController::onOkBtn() {
    // With no filtered image, or no model, the model is left unchanged, but the delegate is still
    // told and the screen closes.
    if (filterImage_ && aImageModel_) {
        if (auto jpeg = filterImage_->jpegData(0.8f)) {
            const std::string path = JVImageProcess::sharedInstance().saveImageWithIndex(2, curIndex_, *jpeg);
            if (!path.empty()) {
                aImageModel_->setEditeFilterImage(path);
                aImageModel_->setFiltertype(curIndex_);
                // The band is saved back as top and bottom fractions, the reverse of
                // applyRouteParameters.
                if (curIndex_ == 9) {
                    aImageModel_->setTiltShiftTop(tiltShifCenter_ - tiltShifRadius_ / 2);
                    aImageModel_->setTiltShiftBottom(tiltShifCenter_ + tiltShifRadius_ / 2);
                }
            }
        }
    }
    if (auto d = delegate_.lock()) d->originPhotoChanged(aImageModel_);
    close();
}

void JVPhotoFilterController::backButton() { close(); }

void JVPhotoFilterController::close() {
    // Bumped so a run that finishes after the screen closes changes nothing.
    ++generation_;
    hideTiltLines();
    dismissViewController(true);
}

JVPhotoFilterController::PickedPhoto JVPhotoFilterController::presentForPickedImage(pf::ViewController& presenter,
                                                                                    const pf::Ref<pf::Object>& delegate,
                                                                                    const pf::Ref<pf::Image>& picked) {
    // The picked image is saved and its model returned either way. filtering is set only when a
    // preview exists and the screen was presented.
    auto saved = PhotoFilterHandOver::savePickedImage(picked);
    PickedPhoto out{saved.model};
    if (!saved.preview) return out;
    auto screen = pf::make<JVPhotoFilterController>();
    screen->applyRouteParameters(PhotoFilterHandOver::routeParameters(saved, delegate));
    presenter.presentViewController(ZVPortraitNavigationController::withRootViewController(screen), true);
    out.filtering = true;
    return out;
}
