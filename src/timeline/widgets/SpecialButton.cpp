/*
 * Builds a topic entry once at construction, from the frame it is given. It makes a left title,
 * plus a 47×35 picture at the right edge and a one-point top line when the frame is wider than 57
 * points. customInitWithTitle later fills the text and the picture and resizes the title to match.
 * setIsLast adds, moves or removes a line under the entry, finding it again by kBottomLineTag.
 */
#include "timeline/widgets/SpecialButton.h"

#include "timeline/TimelineTheme.h"

SpecialButton::SpecialButton() : SpecialButton(pf::Rect()) {}

SpecialButton::SpecialButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) { customInit(); }

void SpecialButton::customInit() {
    const float w = frame().size.width, h = frame().size.height;
    // At 57 points or less there is no picture and no top line, so itemImage_ and lineImage_ stay
    // null and every later use checks them.
    if (w - 57 > 0) {
        specialTitle_ = pf::make<pf::Label>(pf::Rect(10, 0, w - 67, h));
        // The picture is centred vertically, then moved one point down: in a 45-point row it sits
        // at y = 5 + 1 = 6. Its left margin flexes so it stays at the right edge when the width
        // changes.
        itemImage_ = pf::make<pf::ImageView>(pf::Rect(w - 57, (h - 35) / 2 + 1, 47, 35));
        itemImage_->setAutoresizingMask(FlexibleLeftMargin);
        lineImage_ = pf::make<pf::ImageView>(pf::Rect(1, 0, w - 1, 1));
        lineImage_->setAutoresizingMask(FlexibleWidth);
        lineImage_->setImage(TimelineTheme::image("home_horizonal_line"));
    } else {
        specialTitle_ = pf::make<pf::Label>(pf::Rect(0, 0, w, h));
    }
    specialTitle_->setTextAlignment(pf::TextAlignment::Left);
    specialTitle_->setBackgroundColor(pf::Color::clear());
    TimelineTheme::colorLabel(*specialTitle_, "kNewsSpecialTitleColor");
    specialTitle_->setFont(TimelineTheme::font("kNewsSpecialTitleSize"));
    addSubview(specialTitle_);
    if (itemImage_) addSubview(itemImage_);
    if (lineImage_) addSubview(lineImage_);
    setBackgroundColor(TimelineTheme::color("kNewsSpecialBgColor"));
    setBackgroundImage(TimelineTheme::stretchable("label_press", {1, 1, 1, 1}), StateHighlighted);
}

void SpecialButton::customInitWithTitle(const std::string& title, const std::optional<std::string>& imageUrl) {
    const float w = frame().size.width, h = frame().size.height;
    // Colour and font are applied again on each fill, not only at construction.
    TimelineTheme::colorLabel(*specialTitle_, "kNewsSpecialTitleColor");
    specialTitle_->setFont(TimelineTheme::font("kNewsSpecialTitleSize"));
    specialTitle_->setText(title);
    if (imageUrl) {
        if (itemImage_) {
            itemImage_->setHidden(false);
            TimelineTheme::showPicture(itemImage_, *imageUrl, {itemImage_->frame().size.width, 0},
                                       TimelineTheme::image("special_photoDefault"));
        }
        // With a picture the title leaves 10 points on the left and 67 on the right, so it ends
        // before the picture. Without one it leaves 10 on each side. Both versions are a 21-point
        // strip, centred vertically.
        specialTitle_->setFrame(pf::Rect(10, (h - 21) / 2, w - 77, 21));
    } else {
        specialTitle_->setFrame(pf::Rect(10, (h - 21) / 2, w - 20, 21));
        if (itemImage_) itemImage_->setHidden(true);
    }
}

void SpecialButton::setIsLast(bool last) {
    isLast_ = last;
    auto line = viewWithTag(kBottomLineTag);
    if (!last) {
        if (line) line->removeFromSuperview();
        return;
    }
    // The line starts at y equal to the button's height, just below its bounds, and is inset one
    // point on each side.
    const pf::Rect f(1, frame().size.height, frame().size.width - 2, 1);
    // On a repeated call the existing line is only moved, so the entry never gets a second line.
    if (line) {
        line->setFrame(f);
        return;
    }
    auto v = pf::make<pf::ImageView>(f);
    v->setImage(TimelineTheme::image("home_horizonal_line"));
    v->setTag(kBottomLineTag);
    v->setAutoresizingMask(FlexibleWidth);
    addSubview(v);
}
