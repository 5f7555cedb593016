/*
 * Builds or refreshes one button per vote option, and turns a tap back into the option's index
 * through the button's tag. Buttons are 30 points high at a 40-point pitch, so the height leaves
 * out the 10-point gap after the last one. A refill reuses buttons by tag and hides those beyond
 * the new list.
 */
#include "timeline/widgets/VotingView.h"

#include "model/VoteItem.h"
#include "timeline/TimelineTheme.h"

namespace {
// Numbers start at 1, so optionTitle(2, "Yes") gives "2、Yes".
std::string optionTitle(size_t number, const std::string& title) { return std::to_string(number) + "、" + title; }
}  // namespace

VoteButton::VoteButton() : VoteButton(pf::Rect()) {}

VoteButton::VoteButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) { customInit(); }

void VoteButton::customInit() {
    const pf::Rect f = frame();
    // The title is inset 10 points on each side and fills the button's height.
    voteTitle_ = pf::make<pf::Label>(pf::Rect(10, 0, f.size.width - 20, f.size.height));
    voteTitle_->setBackgroundColor(pf::Color::clear());
    voteTitle_->setFont(TimelineTheme::font("kNewsVoteButtonTextSize"));
    TimelineTheme::colorLabel(*voteTitle_, "kNewsVoteButtonTextColor");
    addSubview(voteTitle_);
}

VotingView::~VotingView() {
    const std::vector<pf::Ref<pf::View>> rows = subviews();
    for (const auto& row : rows) row->removeFromSuperview();
}

float VotingView::getVotingViewHeight(const JVList<VoteItem>& items) {
    const size_t n = items ? items->size() : 0;
    // Three options give 40 · 3 − 10 = 110 points: three 30-point buttons with two 10-point gaps.
    return n == 0 ? 0.0f : 40.0f * float(n) - 10.0f;
}

void VotingView::generatorViewWithItems(const JVList<VoteItem>& items) {
    const size_t n = items ? items->size() : 0;
    if (n == 0) return;
    for (size_t i = 1; i <= n; ++i) {
        const auto& item = (*items)[i - 1];
        const std::string title = optionTitle(i, item ? item->title() : std::string());
        pf::Ref<VoteButton> row;
        for (const auto& v : subviews()) {
            // The tag minus 10 is the option number. A button tagged beyond the list is hidden,
            // but it stays a subview.
            if (v->tag() - 10 == int64_t(i)) row = pf::cast<VoteButton>(v);
            else if (v->tag() - 10 > int64_t(n)) v->setHidden(true);
        }
        if (row) {
            // A reused button only gets its title and is shown again. Its target was bound when it
            // was made, so no second target is added.
            row->setHidden(false);
            row->voteTitle()->setText(title);
            continue;
        }
        row = pf::make<VoteButton>(pf::Rect(0, float(i - 1) * 40, bounds().size.width, 30));
        row->setBackgroundColor(pf::Color::clear());
        row->setBackgroundImage(TimelineTheme::stretchable("home_btn_skyblue", {5, 5, 10, 5}),
                                pf::Control::StateNormal);
        row->setBackgroundImage(TimelineTheme::stretchable("home_btn_skyblue_highlighted", {5, 5, 10, 5}),
                                pf::Control::StateHighlighted);
        row->setTag(int64_t(i) + 10);
        // The target is bound once per new button. The sender it passes back lets
        // voteButtonPressed read the tag.
        row->addTarget(pf::Action(self<VotingView>(), &VotingView::voteButtonPressed), pf::Control::TouchUpInside);
        row->voteTitle()->setText(title);
        addSubview(row);
    }
    pf::Rect f = frame();
    // This matches getVotingViewHeight for the same list. An empty list returns earlier and leaves
    // the height as it was.
    f.size.height = 40.0f * float(n) - 10.0f;
    setFrame(f);
}

void VotingView::voteButtonPressed(pf::Ref<pf::Object> sender) {
    // The tag carries the option: tag 11 sends index 0 and tag 13 sends index 2. A sender that is
    // not a view is ignored.
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    // Sent without asking: every host answers it.
    if (auto d = delegate()) d->joinInVote(int32_t(button->tag() - 11));
}
