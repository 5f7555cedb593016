/*
 * Builds the themed buttons a rich label places over attachments, and gives an audio button its
 * playing look by running a frame animation on the button's image view. startAnimation and
 * stopAnimation are meant to pair up: stopping clears the frames and sets the plain audio image
 * back as the normal state.
 */
#include "ui/RichButton.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

pf::Ref<RichButton> RichButton::getRichButonWithType(int type, const std::string& url) {
    auto button = pf::make<RichButton>();
    button->type_ = type;
    button->url_ = url;
    button->setBackgroundColor(pf::Color::clear());
    // Any type other than audio, picture or video, including an unknown number, gets the link
    // images.
    const char* name = type == kAudio     ? "button_audio"
                       : type == kPicture ? "button_image"
                       : type == kVideo   ? "button_video"
                                          : "button_link";
    auto& theme = ScreenServices::currentThemeManager();
    button->setImage(theme.themedImageNamed(name), pf::Control::StateNormal);
    button->setImage(theme.themedImageNamed(std::string(name) + "_highlighted"), pf::Control::StateHighlighted);
    return button;
}

void RichButton::startAnimation() {
    auto& theme = ScreenServices::currentThemeManager();
    auto view = imageView();
    // Returning early while animating keeps a repeated start from restarting the cycle.
    if (view->isAnimating()) return;
    std::vector<pf::Ref<const pf::Image>> frames;
    // Frames the theme lacks are skipped, so the cycle runs over only the images it has.
    for (const char* name : {"button_audio", "button_audio_2", "button_audio_3"})
        if (auto image = theme.themedImageNamed(name)) frames.push_back(image);
    view->setAnimationImages(std::move(frames));
    view->setAnimationDuration(kAnimationCycle);
    // A repeat count of zero repeats the cycle until stopAnimation is called.
    view->setAnimationRepeatCount(0);
    view->startAnimating();
}

void RichButton::stopAnimation() {
    auto view = imageView();
    view->stopAnimating();
    view->setAnimationImages({});
    setImage(ScreenServices::currentThemeManager().themedImageNamed("button_audio"), pf::Control::StateNormal);
}

bool RichButton::isAnimating() { return imageView()->isAnimating(); }
