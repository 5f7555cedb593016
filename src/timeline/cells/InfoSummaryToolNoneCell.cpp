/*
 * Builds a compact tool row with a two-line title, a heat count, a join hint, an arrow and a
 * separator line, and refreshes its text, fonts and theme images on each update.
 */
#include "timeline/cells/InfoSummaryToolNoneCell.h"

#include "model/InfoSummary.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryToolNoneCell::loadLayout() {
    // Unlike the other rows this does not call the base loadLayout; it sizes the cell to
    // layoutHeight itself and adds only the background button.
    setFrame(pf::Rect(0, 0, kCellWidth, layoutHeight()));
    layoutIfNeeded();
    addBackgroundButton(false);  // a tap on the row opens its info; the parts lie above
    titleLabel_ = makeLabel(pf::Rect(15, 14, 270, 40));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(pf::LineBreakMode::WordWrap);
    hotLabel_ = makeLabel(pf::Rect(15, 58, 120, 18));
    joinLabel_ = makeLabel(pf::Rect(140, 58, 120, 18));
    joinLabel_->setText("点击参与");
    seperateLine_ = pf::make<pf::ImageView>(pf::Rect(0, 88, kCellWidth, 1));
    seperateLine_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    contentView()->addSubview(seperateLine_);
    arrow_ = pf::make<pf::ImageView>(pf::Rect(297, 37, 8, 14));
    contentView()->addSubview(arrow_);
}

void InfoSummaryToolNoneCell::updateContent() {
    const auto& info = infoSummary();
    if (!info) return;
    titleLabel_->setText(info->title());
    // Heat is the sum of comments, forwards and praises: 3 + 1 + 6 shows 10 followed by the heat
    // suffix.
    hotLabel_->setText(std::to_string(info->commentCount() + info->forwardCount() + info->praiseCount()) + "热度");
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    titleLabel_->setFont(TimelineTheme::font("kToolVideoTitleSize"));
    for (auto& label : {hotLabel_, joinLabel_}) {
        TimelineTheme::colorLabel(*label, "kMainSearchListColor");
        label->setFont(TimelineTheme::font("kToolVideoInforSize"));
    }
    seperateLine_->setImage(TimelineTheme::image("square_horisonSeperator"));
    arrow_->setImage(TimelineTheme::image("tool_video_arrow"));
}
