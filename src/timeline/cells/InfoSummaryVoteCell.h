// The row of a vote (type 28): title, digest, a status line with a state tag, and either the open
// vote's option buttons (not voted, not finished) or the result bars. A chosen option goes to the
// owner as votedInfoItem; the owner votes and reloads the row when the server answers.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/VoteFinishView.h"
#include "timeline/widgets/VotingView.h"

class VoteInfoSummary;

class InfoSummaryVoteCell : public InfoSummaryBaseCell, public VotingViewDelegate {
public:
    InfoSummaryVoteCell() : InfoSummaryBaseCell("InfoSummaryVoteCellIdentifier") {}

    // Made on first need.
    const pf::Ref<VotingView>& votingView() const { return votingView_; }
    const pf::Ref<VoteFinishView>& resultView() const { return resultView_; }
    const pf::Ref<VoteInfoSummary>& voteInfo() const { return voteInfo_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& voteCount() const { return voteCount_; }
    const pf::Ref<pf::Label>& votedTag() const { return votedTag_; }

    void loadLayout() override;
    void updateContent() override;
    void joinInVote(int32_t index) override;

private:
    pf::Ref<VotingView> votingView_;
    pf::Ref<VoteFinishView> resultView_;
    pf::Ref<VoteInfoSummary> voteInfo_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::Label> voteCount_;
    pf::Ref<pf::Label> votedTag_;
};
