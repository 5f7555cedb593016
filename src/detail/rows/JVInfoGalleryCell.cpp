/*
 * Builds and fills the large row of a gallery info. `galleryBlock` finds the gallery block, and
 * `heightWithInfo` turns the title and gallery text into a row height. `cellWithInfo` dequeues or
 * makes a cell, wires the carousel once, rebuilds the background, hands the pictures to
 * `prepareWithImages` and places the title and text at the same offsets that `heightWithInfo` adds
 * up. The carousel then calls back: `viewForItemAtIndex` builds tiles, and
 * `carouselCurrentItemIndexDidChange` moves the loading spinner and rewrites the position badge. A
 * tap on a picture goes to the delegate with the whole picture list.
 */
#include "detail/rows/JVInfoGalleryCell.h"

#include <cstdio>

#include "detail/DetailText.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "media/JVInfoGalleryImageView.h"
#include "model/GalleryInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoHead.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/TableView.h"
#include "timeline/TimelineTheme.h"
#include "ui/Escaped.h"

namespace {

// Size of every carousel tile; new tiles get this frame, and their failure image and spinner are
// centred in it.
constexpr float kItemWidth = 250, kItemHeight = 272;

// Gives a block only when the info is of type 26, has at least one block, and its first block
// casts to `GalleryInfoBlock` with block type 26. Any other case gives null, including a null info
// or an empty block list, and then `heightWithInfo` returns 0.
pf::Ref<GalleryInfoBlock> galleryBlock(const pf::Ref<Info>& info) {
    if (!info || info->type() != 26 || !info->blocks() || info->blocks()->empty()) return nullptr;
    auto block = pf::cast<GalleryInfoBlock>(info->blocks()->front());
    return block && block->blockType() == 26 ? block : nullptr;
}

// An info without a head counts as untitled; callers must pass a non-null info, which
// `cellWithInfo` checks first.
std::string titleOf(const pf::Ref<Info>& info) { return info->head() ? info->head()->title() : std::string(); }

}  // namespace

JVInfoGalleryCell::JVInfoGalleryCell() : JVRichTableViewCell(Style::Default, kReuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    // A placeholder height of carousel plus 10; `cellWithInfo` resets the frame to the computed
    // height on every fill.
    setFrame(pf::Rect(0, 0, 320, kCarouselHeight + 10));
    // The layout file: the carousel over the top of the row with the badge under it, then the
    // title and the gallery text in the content column.
    flowCover_ = pf::make<pf::Carousel>(pf::Rect(0, 6, 320, 280));
    indexBg_ = pf::make<pf::ImageView>(pf::Rect(132, 288, 56, 22));
    indexLabel_ = pf::make<pf::Label>(indexBg_->frame());
    indexLabel_->setTextAlignment(pf::TextAlignment::Center);
    indexLabel_->setBackgroundColor(pf::Color::clear());
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, kCarouselHeight, 290, 0));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(pf::Color::clear());
    contentLabel_ = pf::make<RichAttributedLabel>(pf::Rect(15, kCarouselHeight, 290, 0));
    contentLabel_->setOnlyCatchTouchesOnLinks(true);
    for (const auto& v :
         std::initializer_list<pf::Ref<pf::View>>{flowCover_, indexBg_, indexLabel_, titleLabel_, contentLabel_})
        contentView()->addSubview(v);
    // Styles the carousel, badge and text; it must run after all the views above exist.
    awakeFromNib();
}

void JVInfoGalleryCell::awakeFromNib() {
    flowCover_->setType(pf::Carousel::Type::CoverFlow);
    flowCover_->setStopAtItemBoundary(true);
    flowCover_->setScrollSpeed(0.5f);
    flowCover_->setDecelerationRate(0.5f);
    flowCover_->setCenterItemWhenSelected(true);
    indexBg_->setImage(TimelineTheme::image("photoset_indexBg"));
    indexLabel_->setTextColor(TimelineTheme::color("kImagesetTitleColor"));
    indexLabel_->setFont(TimelineTheme::font("kImagesetTitleSize"));
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    contentLabel_->setFont(TimelineTheme::systemFont("kTimelineContentSize"));
}

float JVInfoGalleryCell::heightWithInfo(const pf::Ref<Info>& info) {
    auto block = galleryBlock(info);
    if (!block) return 0;
    const std::string title = titleOf(info);
    // Example: a title 40 high gives 40 + 10 + 315 = 365, and gallery text 100 high adds 110 for
    // 475. The fixed 5 makes 480, and with no resource row another 5 gives 485. These offsets must
    // stay in step with where `cellWithInfo` places the title and text.
    float h = title.empty() ? kCarouselHeight : galleryTitleHeight(title) + 10 + kCarouselHeight;
    if (!block->text().empty()) h += block->textHeight() + 10;
    h += 5;
    if (!info->resource()) h += 5;
    return h;
}

pf::Ref<JVInfoGalleryCell> JVInfoGalleryCell::cellWithInfo(const pf::Ref<Info>& info, pf::TableView& table) {
    // The cast yields null if the queue is empty or returns another cell type, and then a fresh
    // cell is made.
    auto cell = pf::cast<JVInfoGalleryCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = pf::make<JVInfoGalleryCell>();
    // Data source and delegates are set once per cell instance, so a reused cell is not wired
    // again.
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->flowCover_->setDataSource(cell);
        cell->flowCover_->setDelegate(cell);
        cell->contentLabel_->setDelegate(cell.get());
    }
    auto block = galleryBlock(info);
    // With a resource row below, this row is an inner one; otherwise the section ends here.
    const float height = heightWithInfo(info);
    cell->setFrame(pf::Rect(0, 0, 320, height));
    // A new background view is built on every fill, sized to this info's height; the image view
    // stretches with the row afterwards.
    auto bg = pf::make<pf::View>(cell->bounds());
    cell->bgImageView_ = pf::make<pf::ImageView>(cell->bounds());
    cell->bgImageView_->setAutoresizingMask(pf::View::FlexibleHeight);
    cell->bgImageView_->setImage(info && info->resource() ? TimelineTheme::image("table_cell_bg")
                                                          : JVInfoBlockCellFactory::footerImage("table_footer_light"));
    bg->addSubview(cell->bgImageView_);
    cell->setBackgroundView(bg);

    // Null items are skipped, so the carousel and the badge count only real pictures.
    std::vector<pf::Ref<ImageItem>> images;
    if (block && block->imageItems())
        for (const auto& item : *block->imageItems())
            if (item) images.push_back(item);
    cell->prepareWithImages(images);
    // With exactly one picture the carousel opens at index 0; otherwise it is set to index 1, the
    // second picture.
    cell->flowCover_->setCurrentItemIndex(images.size() != 1 ? 1 : 0);

    float y = kCarouselHeight;
    const std::string title = info ? titleOf(info) : std::string();
    cell->titleLabel_->setHidden(title.empty());
    if (!title.empty()) {
        const float h = galleryTitleHeight(title);
        TimelineTheme::colorLabel(*cell->titleLabel_, "kTimelineTitleColor");
        cell->titleLabel_->setFont(TimelineTheme::font("kTimelineTitleSize"));
        cell->titleLabel_->setText(title);
        cell->titleLabel_->setFrame(pf::Rect(15, kCarouselHeight, 290, h));
        // The text then starts 10 below the title, the same gap `heightWithInfo` adds.
        y = h + 10 + kCarouselHeight;
    }
    const bool text = block && !block->text().empty();
    cell->contentLabel_->setHidden(!text);
    if (text) {
        cell->contentLabel_->setFrame(pf::Rect(15, y, 290, 0));
        // The label is given the block's precomputed text height, the same value `heightWithInfo`
        // used, so text and row height agree.
        TimelineTheme::creatAttributedLabel(*cell->contentLabel_, block->text(), block->isRich(),
                                            int32_t(TimelineTheme::fontSize("kTimelineContentSize")),
                                            block->textHeight());
        cell->contentLabel_->setOnlyCatchTouchesOnLinks(true);
    }
    return cell;
}

void JVInfoGalleryCell::prepareWithImages(const std::vector<pf::Ref<ImageItem>>& images) {
    images_ = images;
    flowCover_->reloadData();
    // The badge counts the new pictures even when the current index stayed the same.
    carouselCurrentItemIndexDidChange(*flowCover_);
}

// ---- Carousel ------------------------------------------------------------------------------------------

pf::Ref<pf::View> JVInfoGalleryCell::viewForItemAtIndex(pf::Carousel&, int index, const pf::Ref<pf::View>& reusing) {
    // A recycled tile of the right type is reused as is; otherwise one is loaded, sized to the
    // tile constants and its overlays centred.
    auto tile = pf::cast<JVInfoGalleryImageView>(reusing);
    if (!tile) {
        tile = JVInfoGalleryImageView::loadFromNib();
        tile->setFrame(pf::Rect(0, 0, kItemWidth, kItemHeight));
        tile->failedImageView()->setCenter(tile->bounds().center());
        tile->indicatorView()->setCenter(tile->bounds().center());
    }
    // An index outside `images_` returns the tile without touching its picture.
    if (index < 0 || size_t(index) >= images_.size()) return tile;
    // In text-only mode no URL is loaded; the tile shows the default photo with its background and
    // failure image hidden.
    if (TimelineTheme::inTextOnlyMode()) {
        tile->bgImageView()->setHidden(true);
        tile->failedImageView()->setHidden(true);
        tile->imageView()->setImage(TimelineTheme::image("photo_default"));
    } else {
        tile->bgImageView()->setHidden(false);
        tile->failedImageView()->setHidden(false);
        // Requests a variant 320 wide; when escaping gives no URL, the raw item URL is loaded
        // instead.
        auto url = Escaped::imageURLWithUnescapedString(images_[size_t(index)]->url(), {320, 0});
        tile->setImageURL(url ? url->absoluteString() : images_[size_t(index)]->url());
    }
    // Every filled tile starts without a spinner; only `carouselCurrentItemIndexDidChange` turns
    // one back on.
    tile->indicatorView()->stopAnimating();
    return tile;
}

void JVInfoGalleryCell::carouselCurrentItemIndexDidChange(pf::Carousel& carousel) {
    // Stops all visible spinners first, so at most the current tile shows one.
    for (const auto& [index, view] : carousel.visibleItemViews())
        if (auto tile = pf::cast<JVInfoGalleryImageView>(view)) tile->indicatorView()->stopAnimating();
    const int current = carousel.currentItemIndex();
    if (auto tile = pf::cast<JVInfoGalleryImageView>(carousel.itemViewAtIndex(current))) {
        // The spinner runs only while the current tile has no picture yet and is still loading.
        if (!tile->image() && tile->isLoading()) tile->indicatorView()->startAnimating();
    }
    char text[32];
    // Example: current index 1 with 5 items gives "2/5".
    std::snprintf(text, sizeof text, "%d/%d", current + 1, carousel.numberOfItems());
    indexLabel_->setText(text);
}

void JVInfoGalleryCell::carouselDidSelectItemAtIndex(pf::Carousel&, int index) {
    // Sends the whole picture list with the index, so the delegate can open any picture of the
    // set; nothing happens once the delegate is gone.
    if (auto d = delegate_.lock()) d->imageDidClickAtIndex(int32_t(index), images_, *this);
}

float JVInfoGalleryCell::carouselValueForOption(pf::Carousel&, Option option, float value) {
    // Items further than half an item from the centre fade out over two item widths.
    switch (option) {
        case Option::FadeMin: return 0;
        case Option::FadeMax: return 0.5f;
        case Option::FadeRange: return 2.0f;
        // Every other option keeps the value the carousel proposed.
        default: return value;
    }
}
