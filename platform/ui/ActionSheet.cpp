/*
 * Builds and presents the action sheet: titles are stored up front, and build() turns them into a
 * title label and buttons each time the sheet is shown. showInView registers the sheet in a
 * process-wide list, which keeps it alive while shown. It builds the content, puts the sheet at
 * the bottom of a new alert-level window and slides it up. A button tap reports the index and then
 * calls dismissWithClickedButtonIndex. That method slides the sheet down and, at the end, hides
 * the window, unregisters the sheet and tells the delegate it is gone.
 */
#include "pf/ui/ActionSheet.h"

#include <algorithm>

#include "pf/ui/Screen.h"
#include "pf/ui/TransitionAnimator.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

// Allocated once and never freed, so it survives static destruction. Its Refs keep each shown
// sheet alive until its dismissal completes.
std::vector<Ref<ActionSheet>>& shownSheets() {
    static auto* sheets = new std::vector<Ref<ActionSheet>>;
    return *sheets;
}

constexpr float kSheetMargin = 8;
constexpr float kSheetCancelGap = 8;

}  // namespace

// Screen-wide, with a height of 100 that build() replaces.
ActionSheet::ActionSheet() : View(Rect(0, 0, Screen::main().bounds().size.width, 100)) {
    setBackgroundColor(Color::clear());
}

// Indexes follow the order of the calls. Example: destructive "Delete", others {"A", "B"} and
// cancel "Cancel" give destructive 0, others 1 and 2, and cancel 3.
ActionSheet::ActionSheet(std::string title, Weak<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : ActionSheet() {
    title_ = std::move(title);
    delegate_ = std::move(delegate);
    if (destructiveButtonTitle) destructiveIndex_ = addButtonWithTitle(*destructiveButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
}

ActionSheet::~ActionSheet() = default;

// Only the title is stored here. Its Button is created by build(), which runs at the next
// showInView.
int64_t ActionSheet::addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    return int64_t(titles_.size()) - 1;
}

// An index out of range gives an empty string.
std::string ActionSheet::buttonTitleAtIndex(int64_t index) const {
    return index >= 0 && index < numberOfButtons() ? titles_[size_t(index)] : std::string();
}

// Returns the first index that is neither cancel nor destructive. In the example above that is 1.
// Returns -1 when every button is one of those two.
int64_t ActionSheet::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

// buttons_ is filled by build(), so this returns null before the first show.
Ref<Button> ActionSheet::buttonAtIndex(int64_t index) const {
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

std::vector<Ref<ActionSheet>> ActionSheet::visibleSheets() { return shownSheets(); }

void ActionSheet::build() {
    // Iterates over a copy, because removeFromSuperview changes subviews().
    for (auto& v : std::vector<Ref<View>>(subviews())) v->removeFromSuperview();
    buttons_.clear();
    titleLabel_ = nullptr;
    if (!title_.empty()) {
        titleLabel_ = make<Label>();
        titleLabel_->setFont(Font::systemFont(13));
        titleLabel_->setTextColor(Color::white(0.45f));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setText(title_);
        titleLabel_->setBackgroundColor(Color::white(0.97f));
        addSubview(titleLabel_);
    }
    for (int64_t i = 0; i < numberOfButtons(); ++i) {
        auto b = Button::buttonWithType(Button::Type::System);
        b->setTitle(titles_[size_t(i)], Control::StateNormal);
        // The destructive button gets red ink and every other button blue. Below, only the cancel
        // title is bold.
        Color ink = i == destructiveIndex_ ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255);
        b->setTitleColor(ink, Control::StateNormal);
        b->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystemFont(20) : Font::systemFont(20));
        b->setBackgroundColor(Color::white(0.97f));
        b->setBorderColor(Color::white(0, 0.15f));
        b->setBorderWidth(0.5f);
        b->addTarget(Action(self<ActionSheet>(), &ActionSheet::buttonTapped), Control::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    float w = Screen::main().bounds().size.width;
    // Measures without placing, so the height is known before the sheet is positioned.
    setBounds({0, 0, w, layoutContent(false)});
}

// The title label is at least one button high. Example with no title, two other buttons and a
// cancel button: 44 + 44 = 88, plus the 8 gap gives 96, plus 44 gives 140, plus the 8 margin gives
// 148.
float ActionSheet::layoutContent(bool apply) {
    const float w = bounds().size.width - 2 * kSheetMargin;
    float y = 0;
    if (titleLabel_) {
        float h = std::max(kButtonHeight, titleLabel_->sizeThatFits({w - 20, 1000}).height + 24);
        if (apply) titleLabel_->setFrame({kSheetMargin, y, w, h});
        y += h;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The cancel button is skipped here and placed after the gap.
        if (int64_t(i) == cancelIndex_) continue;
        if (apply) buttons_[i]->setFrame({kSheetMargin, y, w, kButtonHeight});
        y += kButtonHeight;
    }
    if (cancelIndex_ >= 0 && size_t(cancelIndex_) < buttons_.size()) {
        y += kSheetCancelGap;
        if (apply) buttons_[size_t(cancelIndex_)]->setFrame({kSheetMargin, y, w, kButtonHeight});
        y += kButtonHeight;
    }
    return y + kSheetMargin;
}

void ActionSheet::layoutSubviews() { layoutContent(true); }

// The view argument is unused. The sheet is registered and marked visible before willPresent runs,
// and build() runs after it.
void ActionSheet::showInView(const Ref<View>&) {
    if (visible_) return;
    auto self = this->self<ActionSheet>();
    shownSheets().push_back(self);
    visible_ = true;
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    build();
    window_ = make<Window>(Screen::main().bounds());
    window_->setWindowLevel(Window::LevelAlert);
    window_->setBackgroundColor(Color::white(0, 0.4f));
    window_->addSubview(self);
    Rect wb = window_->bounds();
    float h = bounds().size.height;
    // Centred so the bottom edge meets the window's bottom edge.
    Point shown{wb.midX(), wb.maxY() - h / 2};
    setCenter(shown);
    layoutIfNeeded();
    window_->makeKeyAndVisible();
    Weak<ActionSheet> weak = self;
    TransitionAnimator::run(
        kSlideDuration, true,
        [weak, shown, h](float p) {
            // At p = 0 the sheet sits h lower, just off screen, and it rises to `shown` at p = 1.
            if (auto s = weak.lock()) s->setCenter({shown.x, shown.y + (1 - p) * h});
        },
        [weak] {
            auto s = weak.lock();
            // didPresent is skipped if a dismissal began during the slide.
            if (!s || !s->visible_ || s->dismissing_) return;
            if (auto d = s->delegate()) d->didPresentActionSheet(*s);
        });
}

void ActionSheet::buttonTapped(const Ref<Object>& sender) {
    if (!visible_ || dismissing_) return;
    // Holds the sheet alive while the delegate runs, in case the delegate drops its own Ref.
    auto keep = self<ActionSheet>();
    // The sender is matched by identity, and its position is the button index.
    auto it = std::find(buttons_.begin(), buttons_.end(), sender);
    if (it == buttons_.end()) return;
    int64_t index = it - buttons_.begin();
    // clicked comes before will-dismiss and did-dismiss.
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int64_t index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Set at once, so taps and dismiss calls during the slide-out return early.
    dismissing_ = true;
    auto self = this->self<ActionSheet>();
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    // Captured because the completion clears window_.
    auto window = window_;
    Point start = center();
    float h = bounds().size.height;
    TransitionAnimator::run(
        kSlideDuration, animated,
        [self, start, h](float p) {
            // Slides down by the sheet's height from where it stands.
            self->setCenter({start.x, start.y + p * h});
        },
        [self, window, index] {
            window->setHidden(true);
            window->resignKeyWindow();
            self->removeFromSuperview();
            self->window_ = nullptr;
            self->visible_ = false;
            self->dismissing_ = false;
            // Unregistering may drop the last list Ref. The captured self still keeps the sheet
            // alive for the delegate call.
            std::erase(shownSheets(), self);
            if (auto d = self->delegate()) d->actionSheetDidDismissWithButtonIndex(*self, index);
        });
}

}  // namespace pf
