// A bet row of the my-bets page: "[game]" and "host VS away", the state or the points won, and
// the side backed with the stake.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVCellBase.h"
#include "ui/ScreenServices.h"

class Bet;

class MyGuessItemTableViewCell : public JVCellBase, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "MyGuessItemTableViewCellIdentifier";

    MyGuessItemTableViewCell();
    void configView();
    // Fills and places the labels for a bet in a table of the width.
    void setBet(const pf::Ref<Bet>& bet, float width);

    const pf::Ref<pf::Label>& gameName() const { return gameName_; }
    const pf::Ref<pf::Label>& betTitle() const { return betTitle_; }
    const pf::Ref<pf::Label>& betState() const { return betState_; }
    const pf::Ref<pf::Label>& betSide() const { return betSide_; }
    const pf::Ref<pf::Label>& betPoint() const { return betPoint_; }
    const pf::Ref<pf::Label>& winPoint() const { return winPoint_; }
    const pf::Ref<pf::ImageView>& winIcon() const { return winIcon_; }

private:
    pf::Ref<pf::Label> gameName_, betTitle_, betState_, betSide_, betPoint_, winPoint_;
    pf::Ref<pf::ImageView> winIcon_, line_, arrow_;
};
