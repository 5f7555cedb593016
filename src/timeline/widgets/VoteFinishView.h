// The result of a vote: one row per option with its number and title, its share of the total
// in whole percent and a bar whose length follows the share (240 points for all of it). Shares
// are rounded to whole percent and then nudged, in one pass, towards a sum of 100: only
// shares that were rounded move, each by at most one point, so a list whose counts do not add
// up to the total keeps another sum. The arithmetic is single precision on purpose: the texts
// must read as they always have.
//
//   auto result = pf::make<VoteFinishView>(pf::Rect(5, y, 310, 0));
//   result->setVoteSum(vote->count());
//   result->generatorViewWithItems(vote->voteItems());
#pragma once

#include <cstdint>
#include <vector>

#include "model/JVResponseObject.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class VoteItem;

// The share of one option: whole percent and how it was rounded (0 exact, -1 down, 1 up).
struct RateItem {
    int32_t rate = 0;
    int32_t offset = 0;
    bool operator==(const RateItem&) const = default;
};

// One result row: title, share text, bar and a separator line at the bottom.
class VotedProgressView : public pf::View {
public:
    VotedProgressView();
    explicit VotedProgressView(const pf::Rect& frame);
    // Nothing of these for a row narrower than 30 points.
    const pf::Ref<pf::Label>& voteTitle() const { return voteTitle_; }
    const pf::Ref<pf::ImageView>& progressView() const { return progressView_; }
    const pf::Ref<pf::Label>& rateLabel() const { return rateLabel_; }

private:
    void customInit();
    pf::Ref<pf::Label> voteTitle_;
    pf::Ref<pf::ImageView> progressView_;
    pf::Ref<pf::Label> rateLabel_;
};

class VoteFinishView : public pf::View {
public:
    static constexpr float kFullBar = 240;
    static constexpr float kMinBar = 13;

    using pf::View::View;
    ~VoteFinishView() override;

    // 45 points an option.
    static float getVoteFinishViewHeight(const JVList<VoteItem>& items);
    // The shares of the options against the total; all 0 for a total below 1.
    static std::vector<RateItem> rateItems(const JVList<VoteItem>& items, int32_t voteSum);
    // The user has voted: some option is selected.
    static bool anySelected(const JVList<VoteItem>& items);
    // The bar of a share: none for 0, at least 13 points otherwise.
    static float barLength(int32_t share);

    int32_t voteSum() const { return voteSum_; }
    void setVoteSum(int32_t sum) { voteSum_ = sum; }
    void generatorViewWithItems(const JVList<VoteItem>& items);

private:
    int32_t voteSum_ = 0;
};
