/*
 * Keeps a thumbnail inset inside a stretchable frame picture, with a full-size cover button above
 * it that forwards taps to the delegate. setBorderWidth recomputes the inset, and the button's
 * action is hooked once, on the first move into a superview.
 */
#include "timeline/widgets/PhotoBorderView.h"

#include "timeline/TimelineTheme.h"

PhotoBorderView::PhotoBorderView() : PhotoBorderView(pf::Rect()) {}

PhotoBorderView::PhotoBorderView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void PhotoBorderView::customInit() {
    const float b = borderWidth_, w = bounds().size.width, h = bounds().size.height;
    // The border width is still 0 at this point, so the picture first fills the whole view until
    // setBorderWidth insets it.
    imageView_ = pf::make<pf::ImageView>(pf::Rect(b, b, w - b, h - b));
    imageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    coverButton_ = pf::make<pf::Button>(bounds());
    // The frame keeps its width whatever the thumbnail's size.
    coverButton_->setBackgroundImage(TimelineTheme::stretchable("home_photoBorder", {4, 4, 4, 4}),
                                     pf::Control::StateNormal);
    addSubview(coverButton_);
}

void PhotoBorderView::didMoveToSuperview() {
    // The flag keeps the target from being added again when the view moves between superviews.
    if (wired_ || !superview()) return;
    wired_ = true;
    coverButton_->addTarget(pf::Action(self<PhotoBorderView>(), &PhotoBorderView::imageButtonPressed),
                            pf::Control::TouchUpInside);
}

void PhotoBorderView::setBorderWidth(float width) {
    borderWidth_ = width;
    coverButton_->setFrame(bounds());
    coverButton_->setCenter(pf::Point{bounds().size.width / 2, bounds().size.height / 2});
    const pf::Size button = coverButton_->bounds().size;
    // Insets the picture by the width on every side, centred on the button. For example, an 80 by
    // 60 view with a width of 3 gives a 74 by 54 picture.
    imageView_->setBounds(pf::Rect(0, 0, button.width - 2 * width, button.height - 2 * width));
    imageView_->setCenter(coverButton_->center());
}

void PhotoBorderView::imageButtonPressed() {
    if (auto d = delegate()) d->imageButtonPressed(imageView_);
}
