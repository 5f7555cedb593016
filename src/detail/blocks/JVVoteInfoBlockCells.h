// The vote row (type 28: option buttons while open and not voted, result bars after) and the PK
// row (type 29: two sides, a status line once voted or finished). Taps become the delegate's
// vote and PK operations; the screen sends the vote and rebuilds the row.
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/ui/Label.h"
#include "timeline/widgets/PKView.h"
#include "timeline/widgets/VoteFinishView.h"
#include "timeline/widgets/VotingView.h"

class JVVoteInfoBlockCell : public JVInfoBlockCell, public VotingViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "VoteInfoBlockCell";
    JVVoteInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVVoteInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    void joinInVote(int32_t index) override;

    const pf::Ref<VotingView>& votingView() const { return votingView_; }
    const pf::Ref<VoteFinishView>& votedView() const { return votedView_; }
    const pf::Ref<pf::Label>& votedCountLabel() const { return votedCountLabel_; }
    const pf::Ref<pf::Label>& votedLabel() const { return votedLabel_; }

private:
    pf::Ref<VotingView> votingView_;
    pf::Ref<VoteFinishView> votedView_;
    pf::Ref<pf::Label> votedCountLabel_, votedLabel_;
};

class JVPKInfoBlockCell : public JVInfoBlockCell, public PKViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "PKInfoBlockCell";
    JVPKInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVPKInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    void selectItem(int32_t side) override;

    const pf::Ref<PKView>& pkView() const { return pkView_; }
    const pf::Ref<pf::Label>& finishedLabel() const { return finishedLabel_; }

private:
    pf::Ref<PKView> pkView_;
    pf::Ref<pf::Label> finishedLabel_;
};
