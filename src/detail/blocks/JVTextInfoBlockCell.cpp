/*
 * Works out the height and contents of a text block's row. heightWithBlock answers the height from
 * the block's measured text. cellWithBlock dequeues a cell and lays the block's text into its
 * content label in the column, using the sub-title font and colour for a title and the content
 * ones otherwise.
 */
#include "detail/blocks/JVTextInfoBlockCell.h"

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/InfoTextMeasurer.h"
#include "model/TextInfoBlock.h"
#include "timeline/TimelineTheme.h"

float JVTextInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    // A missing block gives a zero-height row, and cellWithBlock answers no cell for it.
    if (!block) return 0;
    auto text = pf::cast<TextInfoBlock>(block);
    // A title is measured at the title size (and drawn at the sub-title size).
    if (text && text->isTitle())
        return InfoTextMeasurer::measure(block->text(), block->isRich(), "kTimelineTitleSize", kColumnWidth) + 10;
    // A plain paragraph reuses the height stored on the block, plus the label's top margin.
    return block->textHeight() + kTopMargin;
}

pf::Ref<JVTextInfoBlockCell> JVTextInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    if (!block) return nullptr;
    auto cell = dequeue<JVTextInfoBlockCell>(table, kReuseIdentifier);
    auto text = pf::cast<TextInfoBlock>(block);
    const bool title = text && text->isTitle();
    const auto size = int32_t(TimelineTheme::fontSize(title ? "kTimelineSubTitleSize" : "kTimelineContentSize"));
    const auto& label = cell->contentLabel();
    label->setHidden(false);
    label->setTextColor(TimelineTheme::color(title ? "kTimelineSubtitleColor" : "kTimelineContentColor"));
    // The label starts at height 0 at the top margin, and creatAttributedLabel then sizes it for
    // the text.
    label->setFrame(pf::Rect(kColumnX, kTopMargin, kColumnWidth, 0));
    TimelineTheme::creatAttributedLabel(*label, block->text(), block->isRich(), size, 0);
    label->setOnlyCatchTouchesOnLinks(true);
    return cell;
}
