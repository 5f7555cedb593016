// A title with an arrow that opens a two-row list of options in the key window, above a
// transparent full-screen catcher; choosing a row or tapping outside closes it. The video list
// tool uses it as its navigation title view.
#pragma once

#include <string>
#include <vector>

#include "betting/matches/JVGroupSelectView.h"
#include "pf/ui/Button.h"
#include "ui/ScreenServices.h"

class JVDropdwonSelectViewDelegate : public JVGoupViewDelegate {
public:
    // true when the list has just opened, false when the title or the arrow closed it.
    virtual void groupDropdown(bool opened) {}
};

class JVDropdownSelectView : public pf::View, public JVGoupViewDelegate, protected ScreenServices {
public:
    static pf::Ref<JVDropdownSelectView> initWithFrame(const pf::Rect& frame, const std::string& title,
                                                       const std::vector<std::string>& options,
                                                       pf::Weak<JVDropdwonSelectViewDelegate> delegate);
    explicit JVDropdownSelectView(const pf::Rect& frame);

    void clickGroup();
    void closeGroup();
    void fakeButtonClick();
    void groupViewDidSelectRow(pf::View& view, int32_t row) override;

    void setDelegate(pf::Weak<JVDropdwonSelectViewDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Button>& groupSelectBtn() const { return groupSelectBtn_; }
    const pf::Ref<pf::Button>& groupArrow() const { return groupArrow_; }
    const pf::Ref<JVGroupSelectView>& dropDownOptionView() const { return dropDownOptionView_; }
    const pf::Ref<pf::Button>& fakeButton() const { return fakeButton_; }
    bool isOpen() const { return dropDownOptionView_ && dropDownOptionView_->superview(); }

private:
    pf::Ref<pf::Button> groupSelectBtn_, groupArrow_, fakeButton_;
    pf::Ref<JVGroupSelectView> dropDownOptionView_;
    pf::Weak<JVDropdwonSelectViewDelegate> delegate_;
};
