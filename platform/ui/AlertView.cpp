/*
 * Builds and presents the alert box. It measures its content, centres itself in its own
 * alert-level window, and fades and scales in. Shown alerts form a stack in which only the top
 * window is visible: show hides the one below, and the end of a dismissal reveals it again. Text
 * fields come from the alert style. While they exist, a text-change observer asks the delegate
 * whether the first non-cancel button should be enabled. A tap reports the index and then
 * dismisses; the dismissal ends editing, fades out, clears state and tells the delegate.
 */
#include "pf/ui/AlertView.h"

#include <algorithm>

#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TransitionAnimator.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

// Refs keep each shown alert alive until its dismissal completes. The back of the list is the
// topmost alert.
std::vector<Ref<AlertView>>& shownAlerts() {
    // Never destroyed: an alert left showing at exit must not outlive what it uses.
    static auto* alerts = new std::vector<Ref<AlertView>>;
    return *alerts;
}

const Color kSeparator = Color::white(0, 0.2f);

}  // namespace

// A fixed width of kWidth, with a height of 100 that build() replaces.
AlertView::AlertView() : View(Rect(0, 0, kWidth, 100)) {
    setBackgroundColor(Color::white(0.97f));
    setCornerRadius(7);
    setClipsToBounds(true);
}

// With a cancel title, cancel is index 0 and the others follow. Example: cancel "No" and others
// {"Yes"} give No 0 and Yes 1.
AlertView::AlertView(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : AlertView() {
    title_ = std::move(title);
    message_ = std::move(message);
    delegate_ = std::move(delegate);
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const std::string& title) {
    title_ = title;
    // The labels exist only after the first show. Before that, the stored text is used by build().
    if (titleLabel_) titleLabel_->setText(title);
    setNeedsLayout();
}

void AlertView::setMessage(const std::string& message) {
    message_ = message;
    if (messageLabel_) messageLabel_->setText(message);
    setNeedsLayout();
}

int64_t AlertView::addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    return int64_t(titles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int64_t index) const {
    return index >= 0 && index < numberOfButtons() ? titles_[size_t(index)] : std::string();
}

// Returns -1 when there are no buttons or only the cancel button.
int64_t AlertView::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(Style style) {
    style_ = style;
    // Every call replaces the fields with new ones. LoginAndPasswordInput gives a plain field at
    // index 0 and a secure field at index 1.
    fields_.clear();
    auto makeField = [this](bool secure, const std::string& placeholder) {
        auto f = make<TextField>(Rect(0, 0, kWidth - 30, 30));
        f->setBorderStyle(TextField::BorderStyle::Line);
        f->setSecureTextEntry(secure);
        f->setPlaceholder(placeholder);
        f->setFont(Font::systemFont(15));
        fields_.push_back(f);
    };
    switch (style) {
        case Style::Default: break;
        case Style::SecureTextInput: makeField(true, ""); break;
        case Style::PlainTextInput: makeField(false, ""); break;
        case Style::LoginAndPasswordInput:
            makeField(false, "Login");
            makeField(true, "Password");
            break;
    }
}

Ref<TextField> AlertView::textFieldAtIndex(size_t index) const {
    // An index out of range gives null.
    return index < fields_.size() ? fields_[index] : nullptr;
}

Ref<Button> AlertView::buttonAtIndex(int64_t index) const {
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

std::vector<Ref<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

// ---- Content ----------------------------------------------------------------------------------

void AlertView::build() {
    // Rebuilds from scratch over a copy of subviews(). The labels are always created;
    // layoutContent skips a label whose text is empty.
    for (auto& v : std::vector<Ref<View>>(subviews())) v->removeFromSuperview();
    buttons_.clear();
    titleLabel_ = make<Label>();
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    titleLabel_->setBackgroundColor(Color::clear());
    addSubview(titleLabel_);
    messageLabel_ = make<Label>();
    messageLabel_->setFont(Font::systemFont(13));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    messageLabel_->setBackgroundColor(Color::clear());
    addSubview(messageLabel_);
    for (auto& f : fields_) addSubview(f);
    for (int64_t i = 0; i < numberOfButtons(); ++i) {
        auto b = Button::buttonWithType(Button::Type::System);
        b->setTitle(titles_[size_t(i)], Control::StateNormal);
        b->setTitleColor(Color::white(0.6f), Control::StateDisabled);
        b->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystemFont(17) : Font::systemFont(17));
        b->setBorderColor(kSeparator);
        b->setBorderWidth(0.5f);
        b->addTarget(Action(self<AlertView>(), &AlertView::buttonTapped), Control::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    if (!fields_.empty()) {
        Weak<AlertView> weak = self<AlertView>();
        // Replaces any earlier observer. The weak capture lets the alert be freed while the
        // observer is still registered.
        fieldObserver_ = NotificationCenter::defaultCenter().addObserverForName(TextField::TextDidChangeNotification,
                                                                                {}, [weak](const Notification&) {
                                                                                    if (auto a = weak.lock())
                                                                                        a->refreshFirstOtherButton();
                                                                                });
    }
    // Sets the starting state of the first other button before the alert is shown.
    refreshFirstOtherButton();
    Rect b = bounds();
    setBounds({b.origin, {kWidth, layoutContent(false)}});
}

void AlertView::refreshFirstOtherButton() {
    // Without fields the button is left alone. With fields it is enabled unless a delegate
    // declines.
    if (fields_.empty()) return;
    auto other = buttonAtIndex(firstOtherButtonIndex());
    if (!other) return;
    auto d = delegate();
    other->setEnabled(!d || d->alertViewShouldEnableFirstOtherButton(*this));
}

// Places everything when `apply`; returns the height the alert needs.
float AlertView::layoutContent(bool apply) {
    // Example: title height 20, message height 32, no fields, two buttons. 19 + 20 + 4 = 43, plus
    // 32 gives 75, plus 19 gives 94, plus 44 gives 138.
    const float margin = 16, inner = kWidth - 2 * margin;
    float y = 19;
    if (titleLabel_ && !title_.empty()) {
        float h = titleLabel_->sizeThatFits({inner, 1000}).height;
        if (apply) titleLabel_->setFrame({margin, y, inner, h});
        y += h + 4;
    }
    if (messageLabel_ && !message_.empty()) {
        float h = messageLabel_->sizeThatFits({inner, 1000}).height;
        if (apply) messageLabel_->setFrame({margin, y, inner, h});
        y += h;
    }
    for (auto& f : fields_) {
        y += 8;
        if (apply) f->setFrame({margin, y, inner, 30});
        y += 30;
    }
    y += 19;
    size_t n = buttons_.size();
    if (n == 2) {
        // Two buttons sit side by side, the cancel button on the left.
        size_t left = cancelIndex_ == 1 ? 1 : 0;
        if (apply) {
            buttons_[left]->setFrame({0, y, kWidth / 2, kButtonHeight});
            buttons_[1 - left]->setFrame({kWidth / 2, y, kWidth / 2, kButtonHeight});
        }
        y += kButtonHeight;
    } else {
        // Stacked, with the cancel button last.
        for (size_t i = 0; i < n; ++i) {
            if (int64_t(i) == cancelIndex_) continue;
            if (apply) buttons_[i]->setFrame({0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
        // The cancel index is bounds-checked, because setCancelButtonIndex accepts any value.
        if (cancelIndex_ >= 0 && size_t(cancelIndex_) < n) {
            if (apply) buttons_[size_t(cancelIndex_)]->setFrame({0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    return y;
}

void AlertView::layoutSubviews() { layoutContent(true); }

// ---- Showing and dismissing -------------------------------------------------------------------

void AlertView::show() {
    // A second show while visible does nothing.
    if (visible_) return;
    auto self = this->self<AlertView>();
    auto& alerts = shownAlerts();
    // Only the newest alert shows; the one under it waits for it to go.
    if (!alerts.empty() && alerts.back()->window_) alerts.back()->window_->setHidden(true);
    alerts.push_back(self);
    visible_ = true;
    if (auto d = delegate()) d->willPresentAlertView(*this);
    build();
    window_ = make<Window>(Screen::main().bounds());
    window_->setWindowLevel(Window::LevelAlert);
    window_->setBackgroundColor(Color::white(0, 0.4f));
    window_->addSubview(self);
    Rect wb = window_->bounds();
    // With fields, the alert is raised 108 points to make room for the keyboard.
    float keyboardLift = fields_.empty() ? 0 : 108;
    setCenter({wb.midX(), wb.midY() - keyboardLift});
    layoutIfNeeded();
    window_->makeKeyAndVisible();
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    Weak<AlertView> weak = self;
    TransitionAnimator::run(
        kFadeDuration, true,
        [weak](float p) {
            if (auto a = weak.lock(); a && a->window_) {
                a->window_->setAlpha(p);
                // The scale falls from 1.2 at p = 0 to 1.0 at p = 1. Halfway it is 1.1.
                float s = 1.2f - 0.2f * p;
                a->setTransform(AffineTransform::scale(s, s));
            }
        },
        [weak] {
            auto a = weak.lock();
            // If a dismissal started during the fade-in, didPresent is not sent.
            if (!a || !a->visible_ || a->dismissing_) return;
            if (a->window_) a->window_->setAlpha(1);
            a->setTransform(AffineTransform());
            if (auto d = a->delegate()) d->didPresentAlertView(*a);
        });
}

void AlertView::buttonTapped(const Ref<Object>& sender) {
    if (!visible_ || dismissing_) return;
    // Holds the alert alive while the delegate runs.
    auto keep = self<AlertView>();
    auto it = std::find(buttons_.begin(), buttons_.end(), sender);
    if (it == buttons_.end()) return;
    int64_t index = it - buttons_.begin();
    // clicked comes before will-dismiss and did-dismiss.
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int64_t index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Set at once, so repeat taps and dismiss calls during the fade return early.
    dismissing_ = true;
    auto self = this->self<AlertView>();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Ends editing before the fade, so a field's keyboard is dismissed first.
    endEditing(true);
    auto window = window_;
    TransitionAnimator::run(
        kFadeDuration, animated, [window](float p) { window->setAlpha(1 - p); },
        [self, window, index] {
            window->setHidden(true);
            window->resignKeyWindow();
            self->removeFromSuperview();
            self->window_ = nullptr;
            // Dropping the observer stops text-change callbacks for this alert.
            self->fieldObserver_ = nullptr;
            self->visible_ = false;
            self->dismissing_ = false;
            auto& alerts = shownAlerts();
            // The captured self keeps the alert alive through the delegate call, even after it
            // leaves the list.
            std::erase(alerts, self);
            // The alert that was waiting under this one shows again.
            if (!alerts.empty() && alerts.back()->window_) {
                alerts.back()->window_->setHidden(false);
                alerts.back()->window_->makeKeyWindow();
            }
            if (auto d = self->delegate()) d->alertViewDidDismissWithButtonIndex(*self, index);
        });
}

}  // namespace pf
