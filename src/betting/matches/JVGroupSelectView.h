// A drop-down list of a few titles: one 30-point row per title on the pop-up background, a tick
// on the selected row. The owner places it and shows or hides it; a chosen row is reported to the
// delegate. Registered by class name for the lists of other subsystems (the @-me screen).
#pragma once

#include <string>
#include <vector>

#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/ScreenServices.h"

class JVGroupSelectView : public pf::View, public JVGroupSelectViewContract, protected ScreenServices {
public:
    static constexpr float kRowHeight = 30, kWidth = 150;

    JVGroupSelectView();
    void initWithTitleArray(const std::vector<std::string>& titles) override;
    void setGroupDelegate(pf::Weak<JVGoupViewDelegate> delegate) override { delegate_ = std::move(delegate); }
    void clickButtonAtIndex(int32_t index) override;
    int32_t selectedIndex() const override { return selectedIndex_; }

    void groupcliked(const pf::Ref<pf::Object>& sender);
    // Moves the tick without telling the delegate.
    void setIndex(int32_t index);

    const pf::Ref<pf::ImageView>& selectedIcon() const { return selectedIcon_; }

private:
    pf::Ref<pf::ImageView> selectedIcon_, bgImgView_;
    int32_t selectedIndex_ = 0;
    pf::Weak<JVGoupViewDelegate> delegate_;
};
