// A search bar: a rounded text field with a magnifier over a tinted bar, and a "取消" button
// that shows on demand. Typing, input-method composition and deleting arrive as in a text field
// (the bar's field is one); its delegate hears every text change, the keyboard's search key and
// the cancel button. The bar's background is a subview of its own that a screen may remove, so
// the bar shows whatever lies under it (a table header of the list's colour, say).
//
//   auto bar = pf::make<pf::SearchBar>(pf::Rect(0, 0, 320, 44));
//   bar->setPlaceholder("搜索我的好友");
//   bar->setDelegate(self<FriendsScreen>());          // weak
//   bar->backgroundView()->removeFromSuperview();
//   header->addSubview(bar);
//   table->setTableHeaderView(header);
#pragma once

#include <optional>
#include <string>

#include "pf/graphics/Color.h"
#include "pf/ui/TextField.h"
#include "pf/ui/View.h"

namespace pf {

class Button;
class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
    virtual bool searchBarShouldEndEditing(SearchBar& bar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
    // Asked before a committed edit (UTF-16 range of the text, replacement).
    virtual bool searchBarShouldChangeText(SearchBar& bar, Range range, const std::string& replacement) { return true; }
    // After every change of the text: typed, deleted, composing, or emptied by the clear button.
    // Not after setText.
    virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
    // The keyboard's search key; the bar keeps the keyboard (the delegate resigns it if it wants).
    virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
    // The cancel button; the text and the keyboard stay as they are.
    virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

class SearchBar : public View {
public:
    static constexpr float kDefaultHeight = 44;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;

    const std::string& text() const;
    void setText(const std::string& text);  // no delegate call
    const std::string& placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    void setDelegate(const Weak<SearchBarDelegate>& delegate) { delegate_ = delegate; }
    Ref<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    const std::string& cancelButtonTitle() const { return cancelTitle_; }
    void setCancelButtonTitle(const std::string& title);

    // The bar's colour (drawn by the background view); none gives the system's light grey.
    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(const std::optional<Color>& color);
    // The view that draws the bar's colour and its bottom hairline, always the bar's first
    // subview until someone removes it; the bar never puts it back.
    const Ref<View>& backgroundView() const { return background_; }

    // The field typed into (font, colours, keyboard type), and the cancel button.
    const Ref<TextField>& searchField() const { return field_; }
    Ref<Button> cancelButton() const { return cancel_; }

    void setReturnKeyType(ReturnKeyType type) { field_->setReturnKeyType(type); }
    void setKeyboardType(KeyboardType type) { field_->setKeyboardType(type); }
    // While on, the search key does nothing for an empty text (on by default).
    bool enablesReturnKeyAutomatically() const { return autoEnablesReturn_; }
    void setEnablesReturnKeyAutomatically(bool on) { autoEnablesReturn_ = on; }

    // The composition in progress, as the field has it (Range::none() when not composing).
    Range markedTextRange() const { return field_->markedTextRange(); }
    bool isEditing() const { return field_->isEditing(); }

    // First responder is the field; the bar answers for it.
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

    // Where the field and the cancel button go for the bar's bounds.
    Rect searchFieldRectForBounds(const Rect& bounds) const;
    Rect cancelButtonRectForBounds(const Rect& bounds) const;

private:
    class FieldForwarder;
    void cancelPressed();
    float cancelWidth() const;

    Ref<FieldForwarder> forwarder_;  // the field's delegate and the button's target, owned here

    Ref<View> background_;
    Ref<TextField> field_;
    Ref<Button> cancel_;
    std::optional<Color> barTint_;
    std::string cancelTitle_ = "取消";
    bool showsCancel_ = false;
    bool autoEnablesReturn_ = true;
    Weak<SearchBarDelegate> delegate_;
};

}  // namespace pf
