// A title with an arrow that opens a two-row list of options in the key window, above a
// transparent full-screen catcher; choosing a row or tapping outside closes it. The video list
// tool uses it as its navigation title view.
#pragma once

#include <string>
#include <vector>

#include "betting/matches/JVGroupSelectView.h"
#include "pf/ui/Button.h"
#include "ui/ScreenServices.h"

class JVDropdownSelectView : public pf::View,
                             public JVGoupViewDelegate,
                             public JVDropdownSelectViewContract,
                             protected ScreenServices {
public:
    // Made and set up in one step.
    static pf::Ref<JVDropdownSelectView> dropdownWithFrame(const pf::Rect& frame, const std::string& title,
                                                           const std::vector<std::string>& options,
                                                           pf::Weak<JVDropdwonSelectViewDelegate> delegate);
    JVDropdownSelectView() = default;
    // Takes the frame and builds the title, the arrow, the option list and the catcher.
    void initWithFrame(const pf::Rect& frame, const std::string& title, const std::vector<std::string>& options,
                       pf::Weak<JVDropdwonSelectViewDelegate> delegate) override;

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
