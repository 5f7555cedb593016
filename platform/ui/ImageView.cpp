/*
 * Draws one image chosen by priority: the current animation frame while the timer runs, else the
 * highlighted image while highlighted, else the plain image. Dimming draws a darkened copy, cached
 * for the last image it was made from. Animation is a repeating timer that advances frame_ and
 * counts framesShown_ until the repeat count is used up; the shown helpers hold the steps while
 * the view is off screen. Setters skip the redraw when nothing changes.
 */
#include "pf/ui/ImageView.h"

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/ShownWatch.h"

namespace pf {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// Sized to the image at the origin; a null image gives an empty frame.
ImageView::ImageView(Ref<const Image> image) : ImageView(Rect({0, 0}, image ? image->size() : Size())) {
    image_ = std::move(image);
}

ImageView::~ImageView() {
    // Stops watching and invalidates the timer so no step remains scheduled for a destroyed view.
    shown::unwatch(this);
    if (timer_) timer_->invalidate();
}

void ImageView::setImage(Ref<const Image> image) {
    // Compares the references, so passing the same image object again does not redraw.
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(Ref<const Image> image) {
    highlightedImage_ = std::move(image);
    if (highlighted_) setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

void ImageView::setDimmed(bool d) {
    if (d == dimmed_) return;
    dimmed_ = d;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<Ref<const Image>> images) {
    // An animation that was running restarts from frame 0 with the new frames.
    bool was = isAnimating();
    stopAnimating();
    animationImages_ = std::move(images);
    if (was) startAnimating();
}

// The frames wait while the view cannot be seen, and go on when it shows again.
void ImageView::startAnimating() {
    if (animationImages_.empty() || timer_) return;
    frame_ = 0;
    // The first frame counts as shown at once.
    framesShown_ = 1;
    // With 12 frames and no duration set, one pass is 12 / 30 = 0.4 s and each step 1/30 s.
    double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    double step = duration / double(animationImages_.size());
    Weak<ImageView> weak = self<ImageView>();
    // Captures the view weakly; the frame advances only when the view still exists and stepOrWait
    // allows it.
    timer_ = Timer::scheduled(step, true, [weak](Timer& timer) {
        if (auto v = weak.lock(); v && shown::stepOrWait(*v, timer)) v->nextFrame();
    });
    shown::runTimerWhileShown(*this, timer_);
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!timer_) return;
    shown::unwatch(this);
    timer_->invalidate();
    timer_ = nullptr;
    frame_ = 0;
    setNeedsDisplay();
}

void ImageView::nextFrame() {
    size_t n = animationImages_.size();
    // With 3 frames and a repeat count of 2, the step after the sixth frame stops instead, and the
    // view falls back to its still image.
    if (repeatCount_ > 0 && framesShown_ >= n * size_t(repeatCount_)) {
        stopAnimating();
        return;
    }
    frame_ = (frame_ + 1) % n;
    ++framesShown_;
    setNeedsDisplay();
}

Ref<const Image> ImageView::dimmedCopy(const Image& img) {
    auto px = img.rgbaPixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (int k = 0; k < 3; ++k) px[i + k] = uint8_t(px[i + k] * 0.6f);
    auto copy = Image::fromRGBA(img.pixelWidth(), img.pixelHeight(), px.data(), img.scale());
    return img.isResizable() ? copy->resizable(img.capInsets(), img.resizingMode()) : copy;
}

Ref<const Image> ImageView::displayedImage() const {
    // Frames show only while the timer exists, so after stopping the still or highlighted image
    // returns.
    if (timer_ && !animationImages_.empty()) return animationImages_[frame_];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const {
    auto img = displayedImage();
    return img ? img->size() : Size();
}

void ImageView::drawRect(GraphicsContext& ctx, const Rect&) {
    auto img = displayedImage();
    if (!img) return;
    if (dimmed_) {
        // A darker copy, made once per image.
        if (dimmedSource_ != img) {
            dimmedCache_ = dimmedCopy(*img);
            dimmedSource_ = img;
        }
        img = dimmedCache_;
    }
    ctx.drawImage(*img, rectForContentMode(contentMode(), img->size(), bounds()));
}

}  // namespace pf
