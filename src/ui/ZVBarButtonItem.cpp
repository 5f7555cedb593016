/*
 * Builds navigation-bar items whose view is a clear custom button. Each factory makes the button
 * with customButton and gives it background images cut by stretched. It then sets the font,
 * colours and frame, and wrap binds the action and wraps the button in a BarButtonItem. The
 * shorter title overloads fill in the theme's text colour and zero insets, then hand on to the
 * six-argument one. Font size and colours are read from the current ThemeManager when the item is
 * built, so an item keeps the look of the theme that was current then.
 */
#include "ui/ZVBarButtonItem.h"

#include <algorithm>

#include "pf/graphics/TextLayout.h"
#include "pf/ui/Button.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace {

// Null in, null out, so a missing background leaves the button without one. The right cap is what
// remains after the left cap and one column: a 50-point-wide image with a 20-point left cap gets a
// 29-point right cap, so only that middle column stretches. An image narrower than leftCap + 1
// gets a right cap of 0.
pf::Ref<const pf::Image> stretched(const pf::Ref<const pf::Image>& image, float leftCap) {
    if (!image) return nullptr;
    // A left cap with the matching right one; the top cap is 0, so rows stretch as a whole.
    float right = std::max(0.0f, image->size().width - leftCap - 1);
    return image->resizable({0, leftCap, 0, right}, pf::Image::ResizingMode::Stretch);
}

// A clear background, so only the images set on the button show.
pf::Ref<pf::Button> customButton() {
    auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button->setBackgroundColor(pf::Color::clear());
    return button;
}

// The action fires on touch-up-inside only, and the button itself becomes the item's view.
pf::Ref<pf::BarButtonItem> wrap(const pf::Ref<pf::Button>& button, pf::Action action) {
    button->addTarget(std::move(action), pf::Control::TouchUpInside);
    return pf::BarButtonItem::withCustomView(button);
}

}  // namespace

pf::Ref<pf::BarButtonItem> ZVBarButtonItem::barButtonItemWithTitle(
    const std::optional<std::string>& title, const std::optional<pf::Color>&, pf::EdgeInsets insets,
    const pf::Ref<const pf::Image>& normalImage, const pf::Ref<const pf::Image>& highlightedImage, pf::Action action) {
    auto button = customButton();
    auto normal = stretched(normalImage, 20);
    auto highlighted = stretched(highlightedImage, 20);
    // The font size is looked up by id in the current theme, and that theme also supplies the
    // three state colours below.
    pf::Font font = pf::Font::boldSystemFont(
        ScreenServices::currentThemeManager().fontsizeWithIdentifier("kPublicNavbarButtonSize"));
    button->titleLabel()->setFont(font);
    TitleLabelInit::customInitTitleLabelWithColorId(*button, "kPublicNavbarButtonTextColor", pf::Control::StateNormal);
    TitleLabelInit::customInitTitleLabelWithColorId(*button, "kPublicNavbarButtonTextHightlightColor",
                                                    pf::Control::StateHighlighted);
    TitleLabelInit::customInitTitleLabelWithColorId(*button, "kPublicNavbarButtonTextDisableColor",
                                                    pf::Control::StateDisabled);
    // Width is the larger of the background's width and the title's single-line width plus
    // kTitlePadding: a 44-point background and a 60-point title give 84. Height comes from the
    // background alone, so without a normal image the frame is 0 high. A missing title is measured
    // as an empty string.
    float imageWidth = normalImage ? normalImage->size().width : 0;
    float titleWidth = pf::TextLayout::singleLineWidth(title.value_or(""), font);
    float height = normalImage ? normalImage->size().height : 0;
    button->setFrame({0, 0, std::max(imageWidth, titleWidth + kTitlePadding), height});
    button->setTitleEdgeInsets(insets);
    button->setBackgroundImage(normal, pf::Control::StateNormal);
    button->setBackgroundImage(highlighted, pf::Control::StateHighlighted);
    button->setTitle(title, pf::Control::StateNormal);
    return wrap(button, std::move(action));
}

pf::Ref<pf::BarButtonItem> ZVBarButtonItem::barButtonItemWithTitle(const std::optional<std::string>& title,
                                                                   pf::EdgeInsets insets,
                                                                   const pf::Ref<const pf::Image>& normalImage,
                                                                   const pf::Ref<const pf::Image>& highlightedImage,
                                                                   pf::Action action) {
    // Fills the colour argument with the theme's navbar text colour.
    return barButtonItemWithTitle(
        title, ScreenServices::currentThemeManager().getColorDicWithKey("kPublicNavbarButtonTextColor"), insets,
        normalImage, highlightedImage, std::move(action));
}

pf::Ref<pf::BarButtonItem> ZVBarButtonItem::barButtonItemWithTitle(const std::optional<std::string>& title,
                                                                   const pf::Ref<const pf::Image>& normalImage,
                                                                   const pf::Ref<const pf::Image>& highlightedImage,
                                                                   pf::Action action) {
    // Zero title insets; the theme colour is then filled in by the overload above.
    return barButtonItemWithTitle(title, pf::EdgeInsets{0, 0, 0, 0}, normalImage, highlightedImage, std::move(action));
}

pf::Ref<pf::BarButtonItem> ZVBarButtonItem::barButtonItemWithImage(const pf::Ref<const pf::Image>& image,
                                                                   const pf::Ref<const pf::Image>& normalImage,
                                                                   const pf::Ref<const pf::Image>& highlightedImage,
                                                                   pf::Action action) {
    auto button = customButton();
    // A 12-point left cap, narrower than the 20 used by the title items.
    button->setBackgroundImage(stretched(normalImage, 12), pf::Control::StateNormal);
    button->setBackgroundImage(stretched(highlightedImage, 12), pf::Control::StateHighlighted);
    // Sized only when a background is given; otherwise the frame stays as customButton left it.
    if (normalImage) button->setFrame({0, 0, normalImage->size().width, normalImage->size().height});
    button->setImage(image, pf::Control::StateNormal);
    return wrap(button, std::move(action));
}

pf::Ref<pf::BarButtonItem> ZVBarButtonItem::barButtonItemWithImage(const pf::Ref<const pf::Image>& image,
                                                                   const pf::Ref<const pf::Image>& highlightedImage,
                                                                   pf::Action action) {
    auto button = customButton();
    button->setImage(image, pf::Control::StateNormal);
    button->setImage(highlightedImage, pf::Control::StateHighlighted);
    // No background here: the width is 1.2 times the icon's, so a 30-point icon gives a 36-point
    // button. A null image leaves the button unsized.
    if (image) button->setFrame({0, 0, image->size().width * 1.2f, image->size().height});
    return wrap(button, std::move(action));
}
