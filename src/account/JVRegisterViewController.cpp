/*
 * Builds the registration choice screen: loadView lays out a greeting label and two buttons wired
 * to this screen's press handlers. viewDidLoad fills the greeting with the application's name and
 * applies theme colours and fonts, so it relies on loadView having created textLabel_. Each button
 * press pushes a newly made screen onto the navigation stack, which keeps this screen beneath it
 * for the way back.
 */
#include "account/JVRegisterViewController.h"

#include "account/AccountViews.h"
#include "account/JVPGVRegisterViewController.h"
#include "account/JVPhoneNumInputViewController.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UINavigationItemJV.h"

void JVRegisterViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    // One reference to this screen is the target of both button actions below.
    auto me = self<JVRegisterViewController>();
    textLabel_ = pf::make<pf::Label>(pf::Rect(15, 20, 290, 44));
    textLabel_->setTag(kPromptTag);
    textLabel_->setNumberOfLines(0);
    textLabel_->setBackgroundColor(pf::Color::clear());
    root->addSubview(textLabel_);
    phoneNumberRegisterButton_ = AccountViews::bigButton(pf::Rect(10, 80, 300, 44), "手机号注册");
    phoneNumberRegisterButton_->addTarget(pf::Action(me, &JVRegisterViewController::phoneNumberRegisterButtonPressed),
                                          pf::Control::TouchUpInside);
    root->addSubview(phoneNumberRegisterButton_);
    // Unlike the first button, this one is made plain and then styled as the secondary big button
    // with its own text colour key.
    pgvRegisterButton_ = pf::make<pf::Button>(pf::Rect(10, 136, 300, 44));
    pgvRegisterButton_->setTitle("注册星港通行证", pf::Control::StateNormal);
    AccountViews::styleViceBigButton(*pgvRegisterButton_, "kPublicBigButtonTextColor");
    pgvRegisterButton_->addTarget(pf::Action(me, &JVRegisterViewController::PGVRegisterButtonPressed),
                                  pf::Control::TouchUpInside);
    root->addSubview(pgvRegisterButton_);
    setView(root);
}

void JVRegisterViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    auto& theme = themeManager();
    // The name is read from the main bundle's info dictionary at run time, so the greeting follows
    // whatever the build's InAppName holds.
    std::string appName = pf::Bundle::main().objectForInfoDictionaryKey("InAppName").stringValue();
    textLabel_->setText(pf::format("欢迎使用%s, 请选择任一方式注册:", appName.c_str()));
    JV::setCustomTitle(*navigationItem(), "注册");
    JV::setBackButtonWithTarget(
        *navigationItem(), pf::Action(self<JVRegisterViewController>(), &JVRegisterViewController::backButtonPressed));
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    // The colour and font come from the theme after the text is set, so a theme change needs no
    // new text.
    ColorIdentifier::customInitLabelWithColorId(*textLabel_, "kRegisterPromptTextColor");
    textLabel_->setFont(theme.getFontWithIdentifier("kRegisterPromptTextSize"));
}

void JVRegisterViewController::phoneNumberRegisterButtonPressed() {
    auto input = pf::make<JVPhoneNumInputViewController>();
    // The number input serves both registration and password recovery; false picks registration,
    // which later sends the verification screen to the phone registration page.
    input->setIsFetchingPassword(false);
    navigationController()->pushViewController(input, true);
}

void JVRegisterViewController::PGVRegisterButtonPressed() {
    navigationController()->pushViewController(pf::make<JVPGVRegisterViewController>(), true);
}
