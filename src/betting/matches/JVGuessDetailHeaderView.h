// The head of the match detail: the event title, the live mark, the two teams with "VS" or the
// score, the option block, and the pointer under the option the user picked.
#pragma once

#include "betting/matches/JVGuessDetailBetView.h"
#include "model/BetMatch.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

// Receives the header's option presses. Every method has an empty default, so an implementer
// overrides only the presses it handles.
class JVGuessDetailHeaderViewDelegate {
public:
    virtual ~JVGuessDetailHeaderViewDelegate() = default;
    virtual void hostBetPressed() {}
    virtual void drawBetPressed() {}
    virtual void awayBetPressed() {}
};

// prepareWithBetMatch sets the final frame, so the header should be prepared before it is given to
// a table as its header view. The header is kTopHeight alone or kTopHeight plus the option block.
class JVGuessDetailHeaderView : public pf::View, protected ScreenServices {
public:
    // The top part's height, which is also the y where the option block is placed.
    static constexpr float kTopHeight = 70;

    JVGuessDetailHeaderView();
    void configView();
    void prepareWithBetMatch(const pf::Ref<BetMatch>& match);
    void hostBetButtonPressed();
    void drawBetButtonPressed();
    void awayBetButtonPressed();

    // Held weakly, so the header does not keep its delegate alive.
    void setDelegate(pf::Weak<JVGuessDetailHeaderViewDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::ImageView>& liveImageView() const { return liveImageView_; }
    const pf::Ref<pf::Label>& teamALabel() const { return teamALabel_; }
    const pf::Ref<pf::Label>& teamBLabel() const { return teamBLabel_; }
    const pf::Ref<pf::Label>& vsLabel() const { return vsLabel_; }
    const pf::Ref<pf::ImageView>& arrowImageView() const { return arrowImageView_; }
    const pf::Ref<JVGuessDetailBetView>& betView() const { return betView_; }

private:
    pf::Ref<pf::View> background_;
    pf::Ref<pf::Label> titleLabel_, teamALabel_, teamBLabel_, vsLabel_;
    pf::Ref<pf::ImageView> liveImageView_, arrowImageView_;
    pf::Ref<JVGuessDetailBetView> betView_;
    pf::Weak<JVGuessDetailHeaderViewDelegate> delegate_;
};
