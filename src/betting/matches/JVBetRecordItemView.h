// One line of the user's bets in the match summary row: "已投注 <side> <points>积分" and a share
// button that stays hidden.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class JVBetRecordItemView : public pf::View, protected ScreenServices {
public:
    explicit JVBetRecordItemView(const pf::Rect& frame);
    void configView();
    const pf::Ref<pf::Label>& betItemLabel() const { return betItemLabel_; }
    const pf::Ref<pf::Button>& shareBtn() const { return shareBtn_; }

private:
    pf::Ref<pf::Label> betItemLabel_;
    pf::Ref<pf::Button> shareBtn_;
};
