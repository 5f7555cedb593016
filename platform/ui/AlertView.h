// An alert: a box with a title, a message, optional text fields and buttons, shown in its own
// window above every other one (the alert level), which becomes the key window while it shows
// and hands back to the window before it afterwards. A tap on a button tells the delegate the
// button's index, then the alert fades out (will-dismiss at once, did-dismiss when gone).
// Button indexes follow the order of adding: the cancel button first when given, then the others.
//
//   auto alert = pf::make<pf::AlertView>("提示", "确定删除吗？", self<InfoScreen>(), "取消",
//                                        std::vector<std::string>{"删除"});
//   alert->setTag(kDeleteAlertTag);
//   alert->show();
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"

namespace pf {

class AlertView;
class Window;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) {}
    virtual void willPresentAlertView(AlertView& alert) {}
    virtual void didPresentAlertView(AlertView& alert) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int64_t index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) {}
    // Asked while the text-input styles edit: false greys the first other button out.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView& alert) { return true; }
};

class AlertView : public View {
public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };
    static constexpr float kWidth = 270;
    static constexpr float kButtonHeight = 44;
    static constexpr double kFadeDuration = 0.2;

    AlertView();
    AlertView(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    void setDelegate(Weak<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    Ref<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return int64_t(titles_.size()); }
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int64_t index) { cancelIndex_ = index; }
    // The first button that is not the cancel button, -1 when none.
    int64_t firstOtherButtonIndex() const;

    Style alertViewStyle() const { return style_; }
    void setAlertViewStyle(Style style);
    // The text fields of the input styles: 0 for the text (or login), 1 for the password.
    Ref<TextField> textFieldAtIndex(size_t index) const;

    void show();
    bool isVisible() const { return visible_; }
    // Closes as if the button were tapped, without telling clicked-button-at-index.
    void dismissWithClickedButtonIndex(int64_t index, bool animated);
    // The button view for an index, once shown.
    Ref<Button> buttonAtIndex(int64_t index) const;
    const Ref<Window>& alertWindow() const { return window_; }

    // The alerts showing, oldest first; only the newest one is on screen.
    static std::vector<Ref<AlertView>> visibleAlerts();

    void layoutSubviews() override;

private:
    void build();
    void buttonTapped(const Ref<Object>& sender);
    void refreshFirstOtherButton();
    float layoutContent(bool apply);

    std::string title_, message_;
    Weak<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    int64_t cancelIndex_ = -1;
    Style style_ = Style::Default;
    std::vector<Ref<TextField>> fields_;
    Ref<Label> titleLabel_, messageLabel_;
    std::vector<Ref<Button>> buttons_;
    Ref<Window> window_;
    Ref<Object> fieldObserver_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace pf
