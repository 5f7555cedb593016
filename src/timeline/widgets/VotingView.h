// The open vote: one button per option, titled "%d、%@" with its number and text; a tap tells the
// delegate the option's index. Rows are found again by tag (option number + 10), so filling the
// view again reuses them and hides the surplus. The view sets its own height: 40 points an
// option less 10.
//
//   auto voting = pf::make<VotingView>(pf::Rect(15, y, 290, 0));
//   voting->setDelegate(self<MyCell>());
//   voting->generatorViewWithItems(vote->voteItems());
#pragma once

#include <cstdint>

#include "model/JVResponseObject.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class VoteItem;

class VotingViewDelegate {
public:
    virtual ~VotingViewDelegate() = default;
    virtual void joinInVote(int32_t index) = 0;
};

// One option: a button with the option's text inside.
class VoteButton : public pf::Button {
public:
    VoteButton();
    explicit VoteButton(const pf::Rect& frame);
    const pf::Ref<pf::Label>& voteTitle() const { return voteTitle_; }

private:
    void customInit();
    pf::Ref<pf::Label> voteTitle_;
};

class VotingView : public pf::View {
public:
    using pf::View::View;
    ~VotingView() override;

    // 40 n - 10 for n options; 0 for none (nobody asks for none).
    static float getVotingViewHeight(const JVList<VoteItem>& items);

    pf::Ref<VotingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<VotingViewDelegate> d) { delegate_ = std::move(d); }

    void generatorViewWithItems(const JVList<VoteItem>& items);
    void voteButtonPressed(pf::Ref<pf::Object> sender);

private:
    pf::Weak<VotingViewDelegate> delegate_;
};
