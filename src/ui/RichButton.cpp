#include "ui/RichButton.h"

#include "ui/ThemeManager.h"

pf::Ref<RichButton> RichButton::getRichButonWithType(int type, const std::string& url) {
    auto button = pf::make<RichButton>();
    button->type_ = type;
    button->url_ = url;
    button->setBackgroundColor(pf::Color::clear());
    const char* name = type == kAudio ? "button_audio" : type == kPicture ? "button_image"
                       : type == kVideo ? "button_video" : "button_link";
    auto& theme = ThemeManager::sharedInstance();
    button->setImage(theme.themedImageNamed(name), pf::Control::StateNormal);
    button->setImage(theme.themedImageNamed(std::string(name) + "_highlighted"), pf::Control::StateHighlighted);
    return button;
}
