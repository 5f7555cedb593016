// An action sheet: a column of choices that slides up from the bottom of the screen, in its own
// window above the others, shown from a view (or a tab bar, a toolbar, a bar button). Button
// indexes follow the phone's order: the destructive button first, then the other buttons, then
// the cancel button, which sits apart at the bottom. A tap tells the delegate the index, then
// the sheet slides away (will-dismiss at once, did-dismiss when gone).
//
//   auto sheet = pf::make<pf::ActionSheet>("分享到", self<InfoScreen>(), "取消", std::nullopt,
//                                          std::vector<std::string>{"微信", "微博"});
//   sheet->showInView(view());
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/Label.h"

namespace pf {

class ActionSheet;
class Window;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index) {}
    virtual void willPresentActionSheet(ActionSheet& sheet) {}
    virtual void didPresentActionSheet(ActionSheet& sheet) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& sheet, int64_t index) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int64_t index) {}
};

class ActionSheet : public View {
public:
    enum class Style { Automatic, Default, BlackTranslucent, BlackOpaque };
    static constexpr float kButtonHeight = 44;
    static constexpr double kSlideDuration = 0.3;

    ActionSheet();
    ActionSheet(std::string title, Weak<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    void setDelegate(Weak<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    Ref<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    Style actionSheetStyle() const { return style_; }
    void setActionSheetStyle(Style style) { style_ = style; }

    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return int64_t(titles_.size()); }
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int64_t index) { cancelIndex_ = index; }
    int64_t destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int64_t index) { destructiveIndex_ = index; }
    int64_t firstOtherButtonIndex() const;

    // Every variant shows the sheet at the bottom of the screen, as on the phone.
    void showInView(const Ref<View>& view);
    void showFromTabBar(const Ref<View>& tabBar) { showInView(tabBar); }
    void showFromToolbar(const Ref<View>& toolbar) { showInView(toolbar); }
    void showFromRect(const Rect& rect, const Ref<View>& view, bool animated) { showInView(view); }
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndex(int64_t index, bool animated);
    Ref<Button> buttonAtIndex(int64_t index) const;
    const Ref<Window>& sheetWindow() const { return window_; }

    static std::vector<Ref<ActionSheet>> visibleSheets();

    void layoutSubviews() override;

private:
    void build();
    float layoutContent(bool apply);
    void buttonTapped(const Ref<Object>& sender);

    std::string title_;
    Weak<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    int64_t cancelIndex_ = -1;
    int64_t destructiveIndex_ = -1;
    Style style_ = Style::Automatic;
    Ref<Label> titleLabel_;
    std::vector<Ref<Button>> buttons_;
    Ref<Window> window_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace pf
