/*
 * Runs the passport login screen. It validates the typed username and password, appends the
 * default mail domain when the username has no '@', and starts the shared engine's login with a
 * type-0 model. While the username field has focus, each text change recomputes mail-address
 * completions from the configured suffixes and shows them in a list below the field; picking one
 * fills the field. When the engine reports that the account needs registering, the nickname screen
 * is pushed with a model built from the fields.
 */
#include "account/JVPGVLoginViewController.h"

#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "account/JVPGVRegisterViewController.h"
#include "account/JVUpdateNicknameViewController.h"
#include "account/PassportConfiguration.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVWebViewController.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// ---- Rules -----------------------------------------------------------------------------------------

bool JVPGVLoginViewController::isUsernameLegal(const std::string& raw) {
    // Surrounding whitespace is trimmed first, so the space check below catches only inner spaces.
    std::string name = pf::text::trimWhitespaceAndNewlines(raw);
    if (name.empty()) return false;
    // Any byte of 128 or more fails the name, so every non-ASCII character is rejected.
    for (unsigned char c : name)
        if (c >= 128) return false;
    for (const char* bad : {",", "..", " ", "@."})
        if (name.find(bad) != std::string::npos) return false;
    if (name.front() == '@' || name.back() == '.') return false;
    size_t at = name.find('@');
    if (at == std::string::npos) return true;
    std::string domain = name.substr(at + 1);
    return domain.find('@') == std::string::npos && domain.find('.') != std::string::npos;
}

std::vector<std::string> JVPGVLoginViewController::tipsForText(const std::string& text,
                                                               const std::vector<std::string>& suffixes) {
    std::vector<std::string> tips;
    if (text.empty()) return tips;
    size_t at = text.find('@');
    if (at == std::string::npos) {
        for (const auto& suffix : suffixes) tips.push_back(text + suffix);
        return tips;
    }
    std::string name = text.substr(0, at), typed = "@" + text.substr(at + 1);
    if (name.empty()) return tips;
    for (const auto& suffix : suffixes)
        if (suffix.rfind(typed, 0) == 0 && suffix != typed) tips.push_back(name + suffix);
    return tips;
}

// The suffix list is read once, when the screen is built.
JVPGVLoginViewController::JVPGVLoginViewController() : suffixes_(PassportConfiguration::mailSuffixes()) {}

// ---- Layout ---------------------------------------------------------------------------------------

void JVPGVLoginViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVPGVLoginViewController>();
    // The layout is a fixed 320 points wide. The tip view starts at y 66, just under the username
    // field, and textDidChange recomputes its frame.
    loginView_ = pf::make<pf::View>(pf::Rect(0, 0, 320, 200));
    usernameTextField_ = AccountViews::formField(*loginView_, pf::Rect(10, 20, 300, 44), "星港通行证/邮箱");
    usernameTextField_->setKeyboardType(pf::KeyboardType::EmailAddress);
    usernameTextField_->setReturnKeyType(pf::ReturnKeyType::Next);
    passwordTextField_ = AccountViews::formField(*loginView_, pf::Rect(10, 74, 300, 44), "密码", true);
    passwordTextField_->setReturnKeyType(pf::ReturnKeyType::Go);
    loginButton_ = AccountViews::bigButton(pf::Rect(10, 134, 300, 44), "登录");
    loginButton_->addTarget(pf::Action(me, &JVPGVLoginViewController::loginButtonPressed), pf::Control::TouchUpInside);
    loginView_->addSubview(loginButton_);
    root->addSubview(loginView_);

    auto reg = AccountViews::textButton(pf::Rect(10, 194, 100, 30), "注册通行证", 100);
    reg->addTarget(pf::Action(me, &JVPGVLoginViewController::registerButtonPressed), pf::Control::TouchUpInside);
    root->addSubview(reg);
    auto forget = AccountViews::textButton(pf::Rect(210, 194, 100, 30), "忘记密码?", 101);
    forget->addTarget(pf::Action(me, &JVPGVLoginViewController::forgetButtonPressed), pf::Control::TouchUpInside);
    root->addSubview(forget);
    root->addSubview(AccountViews::lineView(pf::Rect(22, 222, 76, 1), 999));
    root->addSubview(AccountViews::lineView(pf::Rect(222, 222, 76, 1), 1000));

    tipView_ = pf::make<pf::View>(pf::Rect(10, 66, 300, 200));
    tipView_->setBackgroundColor(pf::Color::white());
    tipView_->setHidden(true);
    // The completion table fills the tip view and resizes with it.
    tipTableView_ = pf::make<pf::TableView>(tipView_->bounds());
    tipTableView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    tipView_->addSubview(tipTableView_);
    root->addSubview(tipView_);
    setView(root);
}

void JVPGVLoginViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    auto me = self<JVPGVLoginViewController>();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "星港通行证登录");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVPGVLoginViewController::backButtonPressed));
    usernameTextField_->setDelegate(me);
    passwordTextField_->setDelegate(me);
    tipTableView_->setDataSource(me);
    tipTableView_->setDelegate(me);
    // A touch on the completion list while it shows picks a suffix; it does not hide the keyboard.
    keyboardTap_ = KeyboardTap::install(
        *view(), pf::Action(me, &JVPGVLoginViewController::hidesKeyboard), [this](const pf::View& touched) {
            return tipView_ && !tipView_->isHidden() && touched.isDescendantOf(tipTableView_.get());
        });
    usernameTextField_->becomeFirstResponder();
}

// ---- Lifecycle -------------------------------------------------------------------------------------

void JVPGVLoginViewController::viewWillAppear(bool animated) {
    JVLoginBaseViewController::viewWillAppear(animated);
    // The observer is cleared before observing, so appearing again never registers a second one.
    // viewWillDisappear clears it too, so text changes are handled only while the screen is
    // visible.
    whileVisible_.clear();
    whileVisible_.observe(pf::TextField::TextDidChangeNotification, {},
                          [this](const pf::Notification&) { textDidChange(); });
}

void JVPGVLoginViewController::viewWillDisappear(bool animated) {
    whileVisible_.clear();
    JVLoginBaseViewController::viewWillDisappear(animated);
}

void JVPGVLoginViewController::hidesKeyboard() {
    usernameTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVPGVLoginViewController::pgvLogin() {
    std::string username = AccountInput::trimmed(usernameTextField_->text());
    const std::string& password = passwordTextField_->text();
    // The checks run in order and stop at the first failure: empty username, illegal username,
    // then empty password. The password is sent as typed, untrimmed.
    if (username.empty()) return AccountViews::showInputError("用户名不能为空");
    if (!isUsernameLegal(username)) return AccountViews::showInputError("用户名不合法");
    if (password.empty()) return AccountViews::showInputError("密码不能为空");
    ZVSimpleHUD::showProgressWithMessage("登录中...", pf::Value("login"), hudDelegate());
    auto model = LoginModel::modelWithType(0);
    // A bare name gets the default mail domain: "bob" becomes "bob@" followed by
    // defaultMailDomain(). A name that has an '@' is sent as is.
    model->setUsername(username.find('@') == std::string::npos
                           ? username + "@" + PassportConfiguration::defaultMailDomain()
                           : username);
    model->setPassword(password);
    startLogin(model, toFirstPageWhenLogined_);
}

void JVPGVLoginViewController::registerButtonPressed() {
    navigationController()->pushViewController(pf::make<JVPGVRegisterViewController>(), true);
}

void JVPGVLoginViewController::forgetButtonPressed() {
    // The password-reset page opens in a web screen over this flow's navigation controller.
    JVWebViewController::showWithUrl(pf::Url(PassportConfiguration::host() + "/getpasswd/RetakePassword.jsp"),
                                     pf::Ref<pf::ViewController>(navigationController()));
}

void JVPGVLoginViewController::updateTips() {
    tips_ = tipsForText(usernameTextField_->text(), suffixes_);
    // An empty result hides the list, and the table reloads either way.
    tipView_->setHidden(tips_.empty());
    tipTableView_->reloadData();
}

void JVPGVLoginViewController::textDidChange() {
    // Text changes made while the username field is not focused, including any from the password
    // field, are ignored.
    if (!usernameTextField_->isFirstResponder()) return;
    if (tipView_->isHidden()) {
        // The position is computed only when the list goes from hidden to shown. Example: a field
        // at y 20 and 44 high gives y = 66, and in a 480-high view the list is 480 - 216 - 66 =
        // 198 high.
        pf::Rect field = usernameTextField_->convertRect(usernameTextField_->bounds(), view().get());
        float y = field.origin.y + field.size.height + 2;
        tipView_->setFrame(pf::Rect(10, y, 300, view()->bounds().size.height - 216 - y));
        tipView_->setHidden(false);
    }
    updateTips();
}

void JVPGVLoginViewController::loginNeedsRegister() {
    // The model is built from the fields' current text, with the username trimmed and the password
    // as typed.
    ZVSimpleHUD::hideAnimated(true);
    auto model = LoginModel::modelWithType(0);
    model->setUsername(AccountInput::trimmed(usernameTextField_->text()));
    model->setPassword(passwordTextField_->text());
    auto nickname = pf::make<JVUpdateNicknameViewController>();
    nickname->setLoginModel(model);
    navigationController()->pushViewController(nickname, true);
}

// ---- Text fields and completion table --------------------------------------------------------------

bool JVPGVLoginViewController::textFieldShouldReturn(pf::TextField& field) {
    // Return on the username field moves focus to the password field; return on the password field
    // submits through loginButtonPressed.
    if (&field == usernameTextField_.get()) passwordTextField_->becomeFirstResponder();
    else if (&field == passwordTextField_.get()) loginButtonPressed();
    return false;
}

void JVPGVLoginViewController::textFieldDidBeginEditing(pf::TextField& field) {
    // Focusing the username field recomputes completions for whatever text it already holds.
    if (&field == usernameTextField_.get()) updateTips();
}

void JVPGVLoginViewController::textFieldDidEndEditing(pf::TextField& field) {
    // Leaving the username field hides the completion list.
    if (&field == usernameTextField_.get()) tipView_->setHidden(true);
}

pf::Ref<pf::TableViewCell> JVPGVLoginViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                           pf::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell("tipCell");
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "tipCell");
    // Font, colour and text are set on every call, so reused cells are restyled as well.
    cell->textLabel()->setFont(pf::Font::systemFont(18.0f));
    cell->textLabel()->setTextColor(pf::Color::rgb(0xB3, 0xB3, 0xB3, 1.0f));
    cell->textLabel()->setText(tips_[size_t(indexPath.row)]);
    return cell;
}

void JVPGVLoginViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // A picked completion replaces the username text and the list is hidden. An index past tips_
    // only hides the list.
    table.deselectRowAtIndexPath(indexPath, true);
    if (size_t(indexPath.row) < tips_.size()) usernameTextField_->setText(tips_[size_t(indexPath.row)]);
    tipView_->setHidden(true);
}
