/*
 * Draws one praise entry as a bar background with a text label on the left and a formatted time on
 * the right. Both labels are created on first layout and reused afterwards, and setPraiseTime asks
 * for a new layout so the time label is refreshed.
 */
#include "timeline/widgets/PraiseTimeView.h"

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/TimelineTheme.h"
#include "ui/StringAdditions.h"

PraiseTimeView::PraiseTimeView() : PraiseTimeView(pf::Rect()) {}

PraiseTimeView::PraiseTimeView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void PraiseTimeView::customInit() {
    setBackgroundColor(pf::Color::clear());
    auto bg = pf::make<pf::ImageView>(pf::Rect(0, 0, 310, bounds().size.height));
    bg->setImage(TimelineTheme::image("draft_bar_botton"));
    bg->setTag(kBackgroundTag);
    addSubview(bg);
}

void PraiseTimeView::setPraiseTime(int64_t milliseconds) {
    praiseTime_ = milliseconds;
    setNeedsLayout();
}

void PraiseTimeView::layoutSubviews() {
    // Iterates over a copy because removing views changes the live subview list. Any untagged view
    // is dropped, while the background and the two tagged labels survive.
    const std::vector<pf::Ref<pf::View>> views = subviews();
    for (const auto& v : views)
        if (v->tag() == 0) v->removeFromSuperview();

    // Finds the label by tag, or creates it with the given frame on first use. Its colour and font
    // are reapplied on every layout.
    auto label = [this](int64_t tag, const pf::Rect& frame) {
        auto l = pf::cast<pf::Label>(viewWithTag(tag));
        if (!l) {
            l = pf::make<pf::Label>(frame);
            l->setBackgroundColor(pf::Color::clear());
            l->setTag(tag);
            addSubview(l);
        }
        TimelineTheme::colorLabel(*l, "kMeSketchStatusTextColor");
        l->setFont(TimelineTheme::font("kMeSketchStatusTextSize"));
        return l;
    };
    label(kTextTag, pf::Rect(10, 0, 200, 25))->setText(praiseText_);
    auto time = label(kTimeTag, pf::Rect(200, 0, 100, 25));
    time->setTextAlignment(pf::TextAlignment::Right);
    time->setText(Additions::formatedDateString(praiseTime_));
}
