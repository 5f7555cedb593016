/*
 * Builds the rows for vote and PK blocks. Each heightWithBlock adds up the text height, a status
 * line and the height its widget reports for the items. Each cellWithBlock places the text, then
 * stacks the status labels and the widget below it. Both use the block's finished flag and whether
 * any item is selected, so the measured height and the drawn parts follow the same branch. The
 * widgets call back into joinInVote or selectItem, which hand the tap and the cell to the locked
 * delegate.
 */
#include "detail/blocks/JVVoteInfoBlockCells.h"

#include <algorithm>
#include <cstdio>

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/PKInfoBlock.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteItem.h"
#include "timeline/TimelineTheme.h"

namespace {

// The height of a status line, such as the vote count, the voted marker or the PK status. It is
// counted in both the height and the layout.
constexpr float kStatusHeight = 16;

// True once any item is marked selected. A null list or null items count as not voted, so such a
// vote still shows its option buttons unless it is finished.
bool voted(const JVList<VoteItem>& items) {
    return items &&
           std::any_of(items->begin(), items->end(), [](const pf::Ref<VoteItem>& i) { return i && i->selected(); });
}

// The text as the vote and PK rows place it: (15, 5), 290 wide; answers the label's bottom.
float placeText(JVInfoBlockCell& cell, RichAttributedLabel& label, const InfoBlock& block) {
    // Empty text hides the label and answers 0. The callers then start their parts at y 0 instead
    // of below the label.
    if (block.text().empty()) {
        label.setHidden(true);
        return 0;
    }
    label.setHidden(false);
    label.setTextColor(TimelineTheme::color("kTimelineContentColor"));
    label.setFrame(pf::Rect(JVInfoBlockCell::kColumnX, JVInfoBlockCell::kTopMargin, JVInfoBlockCell::kColumnWidth, 0));
    // The label takes the height the row was measured with, so the parts below fit the row.
    TimelineTheme::creatAttributedLabel(label, block.text(), block.isRich(),
                                        int32_t(TimelineTheme::fontSize("kTimelineContentSize")), block.textHeight());
    label.setOnlyCatchTouchesOnLinks(true);
    return label.frame().maxY();
}

}  // namespace

// ---- Vote -------------------------------------------------------------------------------------------------

JVVoteInfoBlockCell::JVVoteInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    votingView_ = pf::make<VotingView>(pf::Rect(kColumnX, 0, kColumnWidth, 0));
    // The result view is wider than the column (x 5, width 310), while the other parts sit in the
    // 290-wide column.
    votedView_ = pf::make<VoteFinishView>(pf::Rect(5, 0, 310, 0));
    votedCountLabel_ = pf::make<pf::Label>(pf::Rect(kColumnX, 0, 150, kStatusHeight));
    // The voted marker shares the status line with the count label. It is right-aligned, and both
    // get the same y in cellWithBlock.
    votedLabel_ = pf::make<pf::Label>(pf::Rect(160, 0, 145, kStatusHeight));
    votedLabel_->setText("你已投票");
    votedLabel_->setTextAlignment(pf::TextAlignment::Right);
    for (const auto& l : {votedCountLabel_, votedLabel_}) l->setBackgroundColor(pf::Color::clear());
    for (const auto& v :
         std::initializer_list<pf::Ref<pf::View>>{votingView_, votedView_, votedCountLabel_, votedLabel_})
        contentView()->addSubview(v);
}

float JVVoteInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto vote = pf::cast<VoteInfoBlock>(block);
    if (!vote) return 0;
    // Worked example with textHeight 40, assuming the (15, 5) placement noted above: the label
    // ends at 45, the status line sits at 50, the widget starts at 71 and ends at 71 + H. The row
    // is 40 + 26 + H + 10, which leaves 5 points below the widget. With no text, the status line
    // is at 0, the widget starts at 21 and the row is 26 + H.
    float h = vote->text().empty() ? kStatusHeight : vote->textHeight() + 26;
    // This uses the same open-or-voted test as cellWithBlock, so the height counted belongs to the
    // widget that is actually shown.
    if (!vote->finished() && !voted(vote->voteItems())) h += VotingView::getVotingViewHeight(vote->voteItems()) + 10;
    else h += VoteFinishView::getVoteFinishViewHeight(vote->voteItems()) + 10;
    return h;
}

pf::Ref<JVVoteInfoBlockCell> JVVoteInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto vote = pf::cast<VoteInfoBlock>(block);
    if (!vote) return nullptr;
    auto cell = dequeue<JVVoteInfoBlockCell>(table, kReuseIdentifier);
    // The status labels are styled again on each dequeue, since a reused cell carries no theme
    // guarantee.
    for (const auto& l : {cell->votedCountLabel_, cell->votedLabel_}) {
        TimelineTheme::colorLabel(*l, "kNewsVoteStatusColor");
        l->setFont(TimelineTheme::font("kNewsVoteStatusSize"));
    }
    const float bottom = placeText(*cell, *cell->contentLabel(), *vote);
    const float y0 = vote->text().empty() ? 0 : bottom + 5;
    const bool isVoted = voted(vote->voteItems());
    char status[64];
    // The 64-byte buffer holds either text. snprintf truncates instead of overrunning, and a
    // negative count prints as 0.
    if (isVoted || vote->finished()) std::snprintf(status, sizeof status, "已投%d票", std::max(0, vote->count()));
    else std::snprintf(status, sizeof status, "投票后即可查看结果");
    cell->votedCountLabel_->setText(status);
    cell->votedCountLabel_->setFrame(pf::Rect(kColumnX, y0, 150, kStatusHeight));
    const float y1 = y0 + kStatusHeight + 5;
    if (isVoted || vote->finished()) {
        cell->votedView_->setHidden(false);
        cell->votingView_->setHidden(true);
        // A finished vote the user did not join shows the results without the voted marker.
        cell->votedLabel_->setHidden(!isVoted);
        // The bounds are reset to zero height before generating. The frame then keeps whatever
        // height generatorViewWithItems leaves and only moves the view to y1.
        cell->votedView_->setBounds(pf::Rect(0, 0, 310, 0));
        cell->votedView_->setVoteSum(vote->count());
        cell->votedView_->generatorViewWithItems(vote->voteItems());
        cell->votedView_->setFrame(pf::Rect(5, y1, 310, cell->votedView_->frame().size.height));
        cell->votedLabel_->setFrame(pf::Rect(160, y0, 145, kStatusHeight));
    } else {
        cell->votedView_->setHidden(true);
        cell->votedLabel_->setHidden(true);
        cell->votingView_->setHidden(false);
        cell->votingView_->setBounds(pf::Rect(0, 0, kColumnWidth, 0));
        cell->votingView_->generatorViewWithItems(vote->voteItems());
        // As the voting view's delegate, the cell receives option taps in joinInVote.
        cell->votingView_->setDelegate(cell);
        cell->votingView_->setFrame(pf::Rect(kColumnX, y1, kColumnWidth, cell->votingView_->frame().size.height));
    }
    return cell;
}

void JVVoteInfoBlockCell::joinInVote(int32_t index) {
    // If the delegate is gone, lockedDelegate yields nothing and the tap is dropped.
    if (auto d = lockedDelegate()) d->voteItemDidClickAtIndex(index, *this);
}

// ---- PK ---------------------------------------------------------------------------------------------------

JVPKInfoBlockCell::JVPKInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    // The PK status line spans the full 290-point column.
    finishedLabel_ = pf::make<pf::Label>(pf::Rect(kColumnX, 0, 290, kStatusHeight));
    finishedLabel_->setBackgroundColor(pf::Color::clear());
    pkView_ = pf::make<PKView>(pf::Rect(kColumnX, 0, kColumnWidth, 0));
    contentView()->addSubview(finishedLabel_);
    contentView()->addSubview(pkView_);
}

float JVPKInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto pk = pf::cast<PKInfoBlock>(block);
    if (!pk) return 0;
    // Worked example with textHeight 30, voted, and a PKView height of 80: the label ends at 35,
    // the status sits at 40 to 56 and the PK view runs from 61 to 141. The row is 30 + 10 + 16 +
    // 80 + 10 = 146, which leaves 5 points spare.
    float h = pk->text().empty() ? 0 : pk->textHeight() + 10;
    if (pk->finished() || voted(pk->voteItems())) h += kStatusHeight;
    return h + PKView::getPKViewHeight(pk->voteItems(), kColumnWidth) + 10;
}

pf::Ref<JVPKInfoBlockCell> JVPKInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto pk = pf::cast<PKInfoBlock>(block);
    if (!pk) return nullptr;
    auto cell = dequeue<JVPKInfoBlockCell>(table, kReuseIdentifier);
    TimelineTheme::colorLabel(*cell->finishedLabel_, "kNewsPkStatusColor");
    cell->finishedLabel_->setFont(TimelineTheme::font("kNewsPkStatusSize"));
    const float bottom = placeText(*cell, *cell->contentLabel(), *pk);
    const float y0 = pk->text().empty() ? 0 : bottom + 5;
    float y = y0;
    if (pk->finished() || voted(pk->voteItems())) {
        cell->finishedLabel_->setHidden(false);
        const pf::Rect f = cell->finishedLabel_->frame();
        // Only y moves. The x, width and height come from the constructor's frame, so the status
        // height added to y matches the kStatusHeight counted in heightWithBlock.
        cell->finishedLabel_->setFrame(pf::Rect(f.origin.x, y0, f.size.width, f.size.height));
        // When the block is both finished and voted, the finished text wins.
        cell->finishedLabel_->setText(pk->finished() ? "投票已结束" : "你已投票");
        y = y0 + f.size.height;
    } else {
        cell->finishedLabel_->setHidden(true);
    }
    cell->pkView_->setBounds(pf::Rect(0, 0, kColumnWidth, 0));
    cell->pkView_->setIsFinish(pk->finished());
    cell->pkView_->generatorViewWithItems(pk->voteItems());
    cell->pkView_->setDelegate(cell);
    // The PK view sits 5 points below the text or status line. With neither, it starts at y 5.
    cell->pkView_->setFrame(pf::Rect(kColumnX, y + 5, kColumnWidth, cell->pkView_->frame().size.height));
    return cell;
}

void JVPKInfoBlockCell::selectItem(int32_t side) {
    // Hands the chosen side to the delegate only while the delegate is alive.
    if (auto d = lockedDelegate()) d->pkItemDidClickAtIndex(side, *this);
}
