/*
 * Turns vote counts into whole-percent shares and draws one 45-point row per option. Rows are
 * found again by tag (option number + 10), and rows beyond the list are hidden. rateItems does all
 * the arithmetic without views, and generatorViewWithItems only places its output into rows. The
 * view's height is set to 45 points an option after the rows are filled.
 */
#include "timeline/widgets/VoteFinishView.h"

#include <algorithm>

#include "model/VoteItem.h"
#include "timeline/TimelineTheme.h"

VotedProgressView::VotedProgressView() : VotedProgressView(pf::Rect()) {}

VotedProgressView::VotedProgressView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void VotedProgressView::customInit() {
    const float w = frame().size.width, h = frame().size.height;
    // Under 30 points wide no part is made and all three accessors return null.
    // generatorViewWithItems checks voteTitle before filling a row.
    if (w - 30 < 0) return;
    voteTitle_ = pf::make<pf::Label>(pf::Rect(10, 5, w - 53, 21));
    voteTitle_->setBackgroundColor(pf::Color::clear());
    TimelineTheme::colorLabel(*voteTitle_, "kNewsVoteButtonVotedTextColor");
    voteTitle_->setFont(TimelineTheme::font("kNewsVoteButtonTextSize"));
    // The share text is right-aligned in the last 70 points and centred vertically. It takes the
    // title's font and colour, which is why it is made after the title is styled.
    rateLabel_ = pf::make<pf::Label>(pf::Rect(w - 70, (h - 21) / 2, 60, 21));
    rateLabel_->setTextAlignment(pf::TextAlignment::Right);
    rateLabel_->setFont(voteTitle_->font());
    rateLabel_->setTextColor(voteTitle_->textColor());
    rateLabel_->setBackgroundColor(pf::Color::clear());
    // The bar starts with an empty frame and only gets one once a nonzero share is known.
    progressView_ = pf::make<pf::ImageView>(pf::Rect());
    addSubview(voteTitle_);
    addSubview(rateLabel_);
    addSubview(progressView_);
    auto line = pf::make<pf::ImageView>(pf::Rect(1, h - 1, w - 1, 1));
    line->setAutoresizingMask(FlexibleWidth);
    line->setImage(TimelineTheme::image("home_horizonal_line"));
    addSubview(line);
    setBackgroundColor(TimelineTheme::color("kNewsSpecialBgColor"));
}

VoteFinishView::~VoteFinishView() {
    // The loop walks a copy, so removing rows does not change the sequence being walked.
    const std::vector<pf::Ref<pf::View>> rows = subviews();
    for (const auto& row : rows) row->removeFromSuperview();
}

float VoteFinishView::getVoteFinishViewHeight(const JVList<VoteItem>& items) {
    return 45.0f * float(items ? items->size() : 0);
}

std::vector<RateItem> VoteFinishView::rateItems(const JVList<VoteItem>& items, int32_t voteSum) {
    const size_t n = items ? items->size() : 0;
    std::vector<RateItem> rates(n);
    // For a total below 1 every share stays {0, 0}, and no nudging is done.
    if (voteSum < 1) return rates;
    int32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& item = (*items)[i];
        // For example, counts 1, 1, 1 of 3 give a ratio of 0.333 and a percent of 33.33. The
        // truncated value is 33, and the rounded one is int(33.83) = 33. All three are marked −1
        // and the sum is 99, so the pass below raises the first option to 34.
        const float ratio = float(item ? item->count() : 0) / float(voteSum);
        const float percent = ratio * 100.0f;
        const auto truncated = int32_t(percent);
        // A share that is already whole, such as 1 of 4 giving 25, is marked 0 and is never
        // nudged.
        if (float(truncated) == percent) {
            rates[i] = {truncated, 0};
        } else {
            // Adding 0.005 before scaling rounds to the nearest percent. 2 of 3 gives int(67.17) =
            // 67 against a truncated 66, so the share is marked 1 (rounded up).
            const auto rounded = int32_t(float((double(ratio) + 0.005) * 100.0));
            rates[i] = {rounded, rounded == truncated ? -1 : 1};
        }
        sum += rates[i].rate;
    }
    // One pass in list order; it stops as soon as the sum is 100.
    for (auto& r : rates) {
        if (sum == 100) break;
        // A low sum raises only shares that were rounded down, and a high sum lowers only shares
        // that were rounded up. Each share changes at most once, since the pass visits it once.
        if (sum < 100 && r.offset == -1) {
            ++r.rate;
            ++sum;
        } else if (sum > 100 && r.offset == 1) {
            --r.rate;
            --sum;
        }
    }
    return rates;
}

bool VoteFinishView::anySelected(const JVList<VoteItem>& items) {
    if (!items) return false;
    return std::any_of(items->begin(), items->end(), [](const pf::Ref<VoteItem>& i) { return i && i->selected(); });
}

float VoteFinishView::barLength(int32_t share) {
    // This is integer arithmetic: share 3 gives 3 · 240 / 100 = 7, which is raised to 13. Share 50
    // gives 120, and share 0 gives no bar.
    const int32_t length = share * int32_t(kFullBar) / 100;
    return length == 0 ? 0.0f : std::max(float(length), kMinBar);
}

void VoteFinishView::generatorViewWithItems(const JVList<VoteItem>& items) {
    const size_t n = items ? items->size() : 0;
    if (n == 0) return;
    // A negative total is treated as 0, which makes every share 0.
    if (voteSum_ < 1) voteSum_ = 0;
    const std::vector<RateItem> rates = rateItems(items, voteSum_);
    for (size_t i = 1; i <= n; ++i) {
        const auto& item = (*items)[i - 1];
        pf::Ref<VotedProgressView> row;
        // For each option all subviews are scanned. The one tagged i + 10 is reused, and any
        // tagged beyond the list size is hidden.
        for (const auto& v : subviews()) {
            if (v->tag() - 10 == int64_t(i)) row = pf::cast<VotedProgressView>(v);
            else if (v->tag() - 10 > int64_t(n)) v->setHidden(true);
        }
        if (!row) {
            // A new row spans the view's current width at a 45-point pitch. Its tag is set so the
            // next fill finds it.
            row = pf::make<VotedProgressView>(pf::Rect(0, float(i - 1) * 45, bounds().size.width, 45));
            if (row->progressView())
                row->progressView()->setImage(TimelineTheme::stretchable("home_progressbar", {0, 5, 0, 5}));
            row->setTag(int64_t(i) + 10);
            addSubview(row);
        }
        if (row->voteTitle()) {
            const int32_t share = rates[i - 1].rate;
            row->voteTitle()->setText(std::to_string(i) + "、 " + (item ? item->title() : std::string()));
            row->rateLabel()->setText(std::to_string(share) + "%");
            const float length = barLength(share);
            // A zero share hides the bar rather than leaving an empty one. A positive share gets
            // the bar at x 10, 29 points down and 8 high.
            row->progressView()->setHidden(length == 0);
            if (length > 0) row->progressView()->setFrame(pf::Rect(10, 29, length, 8));
            row->progressView()->setImage(TimelineTheme::stretchable("home_progressbar", {0, 5, 0, 5}));
        }
        row->setHidden(false);
    }
    pf::Rect f = frame();
    // The height counts only the current options, so hidden surplus rows fall outside the frame.
    f.size.height = 45.0f * float(n);
    setFrame(f);
}
