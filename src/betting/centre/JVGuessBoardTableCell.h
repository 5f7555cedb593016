// A row of a leader board: rank (a medal for the first three), avatar, nickname with the VIP mark,
// and the board's score text; the share button of the user's own friends row stays hidden.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVCellBase.h"
#include "ui/ScreenServices.h"

class JVGuessBoardTableCell : public JVCellBase, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "BoardTableCell";

    JVGuessBoardTableCell();
    void configView();

    const pf::Ref<pf::Label>& userNameLabel() const { return userNameLabel_; }
    const pf::Ref<pf::Label>& userScoreLabel() const { return userScoreLabel_; }
    const pf::Ref<pf::Label>& userRankLabel() const { return userRankLabel_; }
    const pf::Ref<pf::ImageView>& userImageView() const { return userImageView_; }
    const pf::Ref<pf::ImageView>& top3ImageView() const { return top3ImageView_; }
    const pf::Ref<pf::ImageView>& vipImageView() const { return vipImageView_; }
    const pf::Ref<pf::Button>& shareButton() const { return shareButton_; }

private:
    pf::Ref<pf::Label> userNameLabel_, userScoreLabel_, userRankLabel_;
    pf::Ref<pf::ImageView> userImageView_, top3ImageView_, vipImageView_, line_;
    pf::Ref<pf::Button> shareButton_;
};
