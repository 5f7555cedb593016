/*
 * Fills the vote row from top to bottom, placing each part under the one before. updateContent
 * themes the labels, shows the title through showTitleLine and puts the digest 10 points under it
 * when the digest is shown. The status line and state tag follow, then either the VotingView of
 * open options or the VoteFinishView of result bars. Both views are created on first need and
 * kept. Which one shows depends on whether the vote is finished or one of its items is already
 * selected. A tapped option comes back through joinInVote and goes to the delegate together with
 * this cell.
 */
#include "timeline/cells/InfoSummaryVoteCell.h"

#include "model/VoteInfoSummary.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryVoteCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    contentLabel_ = makeContentLabel(pf::Rect(15, 97, 290, 0));
    voteCount_ = makeLabel(pf::Rect(15, 107, 200, 21));
    votedTag_ = makeLabel(pf::Rect(235, 107, 70, 21));
    votedTag_->setTextAlignment(pf::TextAlignment::Right);
}

void InfoSummaryVoteCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    for (auto& label : {voteCount_, votedTag_}) {
        TimelineTheme::colorLabel(*label, "kNewsVoteStatusColor");
        label->setFont(TimelineTheme::font("kNewsVoteStatusSize"));
    }
    voteInfo_ = pf::cast<VoteInfoSummary>(info);

    float y = showTitleLine(*titleLabel_, 87);
    contentLabel_->setFrame(pf::Rect(15, y + 10, 290, 0));
    fillContentLabel(*contentLabel_);
    // The frame is set before fillContentLabel to give the width, then set again with the height
    // the label has afterwards; a hidden digest adds no height.
    if (!contentLabel_->isHidden()) {
        contentLabel_->setFrame(pf::Rect(15, y + 10, 290, contentLabel_->frame().size.height));
        y = y + 10 + contentLabel_->frame().size.height;
    }
    voteCount_->setFrame(pf::Rect(15, y + 10, 200, 21));
    votedTag_->setFrame(pf::Rect(votedTag_->frame().origin.x, y + 10, 70, 21));
    // Example: a title ending at y 85 and a 40-point digest give y = 135, so the status line sits
    // at 145 and the options or results start at y2 = 166.
    const float y2 = y + 31;

    if (!resultView_) {
        resultView_ = pf::make<VoteFinishView>();
        resultView_->setUserInteractionEnabled(false);
        contentView()->addSubview(resultView_);
    }
    resultView_->setFrame(pf::Rect(5, y2, 310, 0));
    if (!votingView_) {
        votingView_ = pf::make<VotingView>();
        votingView_->setDelegate(self<InfoSummaryVoteCell>());
        contentView()->addSubview(votingView_);
    }
    votingView_->setFrame(pf::Rect(15, y2, 290, 0));

    const auto& items = voteInfo_ ? voteInfo_->voteItems() : JVList<VoteItem>();
    const bool hasItems = items && !items->empty();
    const bool finished = voteInfo_ && voteInfo_->finished();
    // Whether the user voted is judged by VoteFinishView::anySelected on the items, not by a field
    // of the summary.
    const bool voted = VoteFinishView::anySelected(items);
    if (!finished && !voted) {
        voteCount_->setText("投票后即可查看结果");
        resultView_->setHidden(true);
        votedTag_->setHidden(true);
        votingView_->setHidden(!hasItems);
        if (hasItems) votingView_->generatorViewWithItems(items);
    } else {
        // A count below 1 is shown as 0, while setVoteSum receives the raw count.
        const int32_t count = voteInfo_->count() < 1 ? 0 : voteInfo_->count();
        voteCount_->setText("已投 " + std::to_string(count) + " 票");
        votedTag_->setHidden(false);
        votingView_->setHidden(true);
        votedTag_->setText(finished ? "投票已结束" : "你已投票");
        resultView_->setHidden(!hasItems);
        if (hasItems) {
            resultView_->setVoteSum(voteInfo_->count());
            resultView_->generatorViewWithItems(items);
        }
    }
}

void InfoSummaryVoteCell::joinInVote(int32_t index) {
    // Sent without asking: every owner answers it.
    if (auto d = delegate()) d->votedInfoItem(self<InfoSummaryBaseCell>(), index);
}
