// The controls the account screens share, built in code with the looks the screens give them:
// the big main button, the text field on its form background, the prompt label and the
// password-visibility switch; and the text HUDs of input errors.
#pragma once

#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"
#include "pf/ui/View.h"

namespace AccountViews {

constexpr float kFieldHeight = 44;
constexpr float kBigButtonHeight = 44;

// "button_big" in its three states (cap insets 0, 74, 0, 67), title in the colour key given.
pf::Ref<pf::Button> bigButton(const pf::Rect& frame, const std::string& title,
                              const std::string& colorKey = "kPublicBigKeyButtonTextColor");
// The same look on an existing button (the second, lighter big button uses "button_big_vice").
void styleBigButton(pf::Button& button, const std::string& colorKey);
void styleViceBigButton(pf::Button& button, const std::string& colorKey);
// A field on a "form_textarea" background added to `parent`; answers the field.
pf::Ref<pf::TextField> formField(pf::View& parent, const pf::Rect& frame, const std::string& placeholder,
                                 bool secure = false);
// A prompt label themed "kRegisterPromptTextColor" / "kRegisterPromptTextSize".
pf::Ref<pf::Label> promptLabel(const pf::Rect& frame, const std::string& text, int64_t tag = 0);
// The eye switch beside a password: "icon_pwdOn" while visible, "icon_pwdOff" while hidden.
void showPasswordSwitch(pf::Button& button, bool visible);
// Shows or hides the password as the switch says; the field keeps the focus.
void setPasswordVisible(pf::TextField& field, pf::Button& switchButton, bool visible);
// A text button themed "kLoginOtherChoicesTextColor" / "kLoginOtherChoicesTextSize".
pf::Ref<pf::Button> textButton(const pf::Rect& frame, const std::string& title, int64_t tag);
// A thin line in "kLoginOtherChoicesTextColor".
pf::Ref<pf::View> lineView(const pf::Rect& frame, int64_t tag);

// The input-error HUD: title "输入错误" with the message.
void showInputError(const std::string& message);

}  // namespace AccountViews
