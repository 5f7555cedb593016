/*
 * Gives every block cell its shared setup and layout. Each cell is unselectable and starts at 320
 * by 44. The row height is summed from the text, the gap, the media and the margins. One content
 * label is made on first use; subclasses fill it through layoutText and place their media at the
 * offset it returns.
 */
#include "detail/blocks/JVInfoBlockCell.h"

#include "model/InfoBlock.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/TimelineTheme.h"

JVInfoBlockCell::JVInfoBlockCell(std::string reuseIdentifier)
    : JVRichTableViewCell(pf::TableViewCell::Style::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(SelectionStyle::None);
    setFrame(pf::Rect(0, 0, 320, 44));
}

// Example: text 40 high and media 28 give 40 + 5 + 10 + 28 + 5 = 88. No text with the same media
// gives 5 + 28 + 5 = 38. No text and no media give 10.
float JVInfoBlockCell::commonHeight(const InfoBlock& block, bool hasMedia, float mediaHeight) {
    const bool hasText = !block.text().empty();
    float height = hasText ? block.textHeight() + kTopMargin : kTopMargin;
    if (hasMedia) height += (hasText ? kTextGap : 0) + mediaHeight;
    return height + kBottomMargin;
}

const pf::Ref<RichAttributedLabel>& JVInfoBlockCell::contentLabel(float x, float width) {
    // The label is made once per cell, so later calls ignore x and width; only layoutText applies
    // a frame again.
    if (!contentLabel_) {
        contentLabel_ = pf::make<RichAttributedLabel>(pf::Rect(x, kTopMargin, width, 0));
        contentLabel_->setOnlyCatchTouchesOnLinks(true);
        contentLabel_->setDelegate(this);
        contentView()->addSubview(contentLabel_);
    }
    return contentLabel_;
}

float JVInfoBlockCell::layoutText(const InfoBlock& block, float x, float width) {
    const auto& label = contentLabel(x, width);
    if (block.text().empty()) {
        label->setHidden(true);
        return kTopMargin;
    }
    const auto size = int32_t(TimelineTheme::fontSize("kTimelineContentSize"));
    label->setFrame(pf::Rect(x, kTopMargin, width, 0));
    label->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    // The label takes the height the row was measured with, so the media below fits the row.
    TimelineTheme::creatAttributedLabel(*label, block.text(), block.isRich(), size, block.textHeight());
    label->setOnlyCatchTouchesOnLinks(true);
    // A label 40 high puts the media at 40 + 5 + 10 = 55, the same sum commonHeight counts for the
    // row.
    return label->frame().size.height + kTopMargin + kTextGap;
}
