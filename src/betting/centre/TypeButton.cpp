/*
 * Builds a tab button with a background image view under its content; the view's height and image
 * follow the selected state.
 */
#include "betting/centre/TypeButton.h"

#include "ui/ThemeManager.h"

TypeButton::TypeButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) { customInit(); }

void TypeButton::customInit() {
    // The view is inserted at index 0 and takes no touches, so the title stays on top and taps
    // reach the button.
    bgImageView_ = pf::make<pf::ImageView>(bounds());
    bgImageView_->setUserInteractionEnabled(false);
    insertSubview(bgImageView_, 0);
}

void TypeButton::setSelected(bool selected) {
    pf::Button::setSelected(selected);
    ThemeManager& theme = themeManager();
    // The normal title colour is reset on every call before the selected branch overrides it, so
    // deselecting the button restores that colour.
    setTitleColor(theme.getColorDicWithKey("kGuessCenterTagTextColor"), StateNormal);
    setTitleColor(theme.getColorDicWithKey("kGuessCenterTagHoverTextColor"), StateHighlighted);
    setTitleColor(theme.getColorDicWithKey("kGuessCenterTagHoverTextColor"), StateSelected);
    titleLabel()->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kMyGuessTagHoverTextSize")));
    const float w = frame().size.width;
    if (selected) {
        bgImageView_->setFrame(pf::Rect(0, 0, w, 41));
        bgImageView_->setImage(theme.themedImageNamed(selectImageStr_));
        setTitleColor(theme.getColorDicWithKey("kMyGuessTagHoverTextColor"), StateNormal);
    } else {
        bgImageView_->setFrame(pf::Rect(0, 0, w, 35));
        bgImageView_->setImage(theme.themedImageNamed(normalImageStr_));
    }
}
