/*
 * Builds and themes the shared controls of the account screens. Colours and fonts are looked up in
 * the current theme manager when each function is called, and images come through CustomDir. A
 * control therefore keeps the theme it was built or restyled under. The two big-button stylings
 * share one helper, which derives the state image names from a base name.
 */
#include "account/AccountViews.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"

namespace AccountViews {

namespace {
// The stretch caps given to every state image of the big buttons, so all states stretch alike.
constexpr pf::EdgeInsets kBigButtonCaps{0, 74, 0, 67};

// The state images are the base name with "_highlighted" and "_disabled" appended, e.g.
// "button_big_vice_highlighted". The disabled image is set only when disabledLook is true, so the
// vice button gets no disabled image here.
void styleWith(pf::Button& button, const std::string& image, const std::string& colorKey, bool disabledLook) {
    button.setBackgroundImage(CustomDir::imageWithFileName(image, kBigButtonCaps), pf::Control::StateNormal);
    button.setBackgroundImage(CustomDir::imageWithFileName(image + "_highlighted", kBigButtonCaps),
                              pf::Control::StateHighlighted);
    if (disabledLook)
        button.setBackgroundImage(CustomDir::imageWithFileName(image + "_disabled", kBigButtonCaps),
                                  pf::Control::StateDisabled);
    TitleLabelInit::customInitTitleLabelWithColorId(button, colorKey, pf::Control::StateNormal);
    TitleLabelInit::customInitTitleLabelWithColorId(button, colorKey, pf::Control::StateHighlighted);
    button.titleLabel()->setFont(
        ScreenServices::currentThemeManager().getBoldFontWithIdentifier("kPublicBigButtonTextSize"));
}
}  // namespace

void styleBigButton(pf::Button& button, const std::string& colorKey) {
    styleWith(button, "button_big", colorKey, true);
}
void styleViceBigButton(pf::Button& button, const std::string& colorKey) {
    styleWith(button, "button_big_vice", colorKey, false);
}

// The title is set before styling, because the styling sets the images, title colours and bold
// font but never the title text.
pf::Ref<pf::Button> bigButton(const pf::Rect& frame, const std::string& title, const std::string& colorKey) {
    auto button = pf::make<pf::Button>(frame);
    button->setTitle(title, pf::Control::StateNormal);
    styleBigButton(*button, colorKey);
    return button;
}

// The background image view is added to parent before the field, so it sits beneath it. The field
// is inset 10 points on each side: a frame at x 20 with width 280 gives a field at x 30 with width
// 260, with the same y and height. The caller receives only the field; parent holds the
// background.
pf::Ref<pf::TextField> formField(pf::View& parent, const pf::Rect& frame, const std::string& placeholder, bool secure) {
    auto background = pf::make<pf::ImageView>(frame);
    background->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{10, 10, 10, 10}));
    parent.addSubview(background);
    auto field = pf::make<pf::TextField>(
        pf::Rect(frame.origin.x + 10, frame.origin.y, frame.size.width - 20, frame.size.height));
    field->setPlaceholder(placeholder);
    field->setFont(pf::Font::systemFont(16));
    field->setTextColor(pf::Color::rgb(0x33, 0x33, 0x33));
    field->setSecureTextEntry(secure);
    field->setClearButtonMode(pf::TextField::ViewMode::WhileEditing);
    parent.addSubview(field);
    return field;
}

pf::Ref<pf::Label> promptLabel(const pf::Rect& frame, const std::string& text, int64_t tag) {
    auto label = pf::make<pf::Label>(frame);
    label->setText(text);
    label->setTag(tag);
    // Zero lines lets the prompt wrap onto as many lines as its frame allows.
    label->setNumberOfLines(0);
    label->setBackgroundColor(pf::Color::clear());
    ColorIdentifier::customInitLabelWithColorId(*label, "kRegisterPromptTextColor");
    label->setFont(ScreenServices::currentThemeManager().getFontWithIdentifier("kRegisterPromptTextSize"));
    return label;
}

void showPasswordSwitch(pf::Button& button, bool visible) {
    button.setImage(CustomDir::imageWithFileName(visible ? "icon_pwdOn" : "icon_pwdOff"), pf::Control::StateNormal);
}

// Secure entry is switched while the field is disabled. The field is then made first responder
// again, so editing resumes in the same field. The switch icon is updated last.
void setPasswordVisible(pf::TextField& field, pf::Button& switchButton, bool visible) {
    field.setEnabled(false);
    field.setSecureTextEntry(!visible);
    field.setEnabled(true);
    field.becomeFirstResponder();
    showPasswordSwitch(switchButton, visible);
}

pf::Ref<pf::Button> textButton(const pf::Rect& frame, const std::string& title, int64_t tag) {
    auto& theme = ScreenServices::currentThemeManager();
    auto button = pf::make<pf::Button>(frame);
    button->setTag(tag);
    button->setTitle(title, pf::Control::StateNormal);
    button->setTitleColor(theme.getColorDicWithKey("kLoginOtherChoicesTextColor"), pf::Control::StateNormal);
    button->setTitleColor(theme.getColorDicWithKey("kLoginOtherChoicesTextColor"), pf::Control::StateHighlighted);
    button->titleLabel()->setFont(theme.getFontWithIdentifier("kLoginOtherChoicesTextSize"));
    return button;
}

pf::Ref<pf::View> lineView(const pf::Rect& frame, int64_t tag) {
    auto line = pf::make<pf::View>(frame);
    line->setTag(tag);
    line->setBackgroundColor(ScreenServices::currentThemeManager().getColorDicWithKey("kLoginOtherChoicesTextColor"));
    return line;
}

void showInputError(const std::string& message) { ZVSimpleHUD::showWithTitle("输入错误", message); }

}  // namespace AccountViews
