// The passport login: a mail-like user name (completed from a list of mail suffixes while it is
// typed) and a password. Pushed by the login screen's passport row; pushes the nickname screen
// when the server needs one (101, 102), the passport registration page, and opens the password
// recovery page in the in-app browser. Hub: the login engine (type 0). Observes the text-field
// change notification while visible.
#pragma once

#include <string>
#include <vector>

#include "account/JVLoginBaseViewController.h"
#include "account/KeyboardTap.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/TableView.h"
#include "pf/ui/TextField.h"

class JVPGVLoginViewController : public JVLoginBaseViewController,
                                 public pf::TextFieldDelegate,
                                 public pf::TableViewDataSource,
                                 public pf::TableViewDelegate {
public:
    static constexpr float kTipRowHeight = 44.0f;

    // The user-name rule, on the name trimmed of white space and line breaks.
    static bool isUsernameLegal(const std::string& username);
    // The completion list for a typed text over the suffixes, in suffix order.
    static std::vector<std::string> tipsForText(const std::string& text, const std::vector<std::string>& suffixes);

    JVPGVLoginViewController();

    bool toFirstPageWhenLogined() const { return toFirstPageWhenLogined_; }
    void setToFirstPageWhenLogined(bool on) { toFirstPageWhenLogined_ = on; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void hidesKeyboard() override;

    void loginButtonPressed() { pgvLogin(); }
    void pgvLogin();
    void registerButtonPressed();
    void forgetButtonPressed();
    void backButtonPressed() { popBack(); }
    void updateTips();
    void textDidChange();

    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override { loginNeedsRegister(); }

    bool textFieldShouldReturn(pf::TextField& field) override;
    void textFieldDidBeginEditing(pf::TextField& field) override;
    void textFieldDidEndEditing(pf::TextField& field) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return int32_t(tips_.size()); }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kTipRowHeight; }
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const std::vector<std::string>& tips() const { return tips_; }
    const std::vector<std::string>& suffixes() const { return suffixes_; }
    const pf::Ref<pf::TextField>& usernameTextField() const { return usernameTextField_; }
    const pf::Ref<pf::TextField>& passwordTextField() const { return passwordTextField_; }
    const pf::Ref<pf::Button>& loginButton() const { return loginButton_; }
    const pf::Ref<KeyboardTap>& keyboardTap() const { return keyboardTap_; }
    const pf::Ref<pf::View>& tipView() const { return tipView_; }
    const pf::Ref<pf::TableView>& tipTableView() const { return tipTableView_; }

private:
    std::vector<std::string> tips_;
    std::vector<std::string> suffixes_;
    bool toFirstPageWhenLogined_ = false;
    pf::Ref<pf::View> loginView_;
    pf::Ref<pf::TextField> usernameTextField_, passwordTextField_;
    pf::Ref<pf::Button> loginButton_;
    pf::Ref<KeyboardTap> keyboardTap_;
    pf::Ref<pf::View> tipView_;
    pf::Ref<pf::TableView> tipTableView_;
    pf::Lifetime whileVisible_;  // the text-change observer, from will-appear to will-disappear
};
