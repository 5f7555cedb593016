// The option block of the match detail's head: one column per option (host, away and, on
// three-way matches, draw) with its button while bets are open, its number of bettors, the
// points staked on it and its odds; the state view replaces the buttons once bets are closed.
#pragma once

#include "model/BetMatch.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class JVGuessDetailBetView : public pf::View, protected ScreenServices {
public:
    static constexpr float kHeight = 100;
    // The option titles' room inside their buttons: clear of the 1-point border on each side.
    static constexpr pf::EdgeInsets kTitleInsets{0, 5, 0, 5};
    enum Tag : int64_t { kCountCaption = 1010, kPointsCaption = 1011 };

    // The two- or three-column block; nothing for another number of options.
    static pf::Ref<JVGuessDetailBetView> blockForOptions(size_t options);
    explicit JVGuessDetailBetView(size_t columns);

    void configView();
    void fill(const BetMatch& match);
    // 0 host, 1 away, 2 draw.
    pf::Ref<pf::Button> button(int32_t index) const;
    void selectButton(int32_t index);  // -1 deselects all

    const pf::Ref<pf::Button>& hostTeamButton() const { return hostTeamButton_; }
    const pf::Ref<pf::Button>& awayTeamButton() const { return awayTeamButton_; }
    const pf::Ref<pf::Button>& drawButton() const { return drawButton_; }
    const pf::Ref<pf::View>& statusView() const { return statusView_; }
    const pf::Ref<pf::Label>& hostTeamCountLabel() const { return hostTeamCountLabel_; }
    const pf::Ref<pf::Label>& hostTeamPointsLabel() const { return hostTeamPointsLabel_; }
    const pf::Ref<pf::Label>& hostRateLabel() const { return hostRateLabel_; }

private:
    pf::Ref<pf::Button> hostTeamButton_, drawButton_, awayTeamButton_;
    pf::Ref<pf::Label> hostTeamCountLabel_, hostTeamPointsLabel_, hostRateLabel_;
    pf::Ref<pf::Label> drawCountLabel_, drawPointsLabel_, drawRateLabel_;
    pf::Ref<pf::Label> awayTeamCountLabel_, awayTeamPointsLabel_, awayRateLabel_;
    pf::Ref<pf::View> statusView_;
    pf::Ref<pf::Label> countCaption_, pointsCaption_;
};
