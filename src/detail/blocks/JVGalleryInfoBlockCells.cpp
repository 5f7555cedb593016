/*
 * Builds and sizes two detail rows from their blocks: a strip of up to three gallery thumbnails,
 * and a special block made of a header picture, a title, a description and one button per listed
 * item. Each class has a static height function and a static cellWithBlock that dequeues a
 * reusable cell, wires its buttons once, hides what the block lacks and stacks the rest downward
 * from a running y. Taps read the button's tag as an index into the lists the cell stored at its
 * last fill, and go to the delegate if it is still alive.
 */
#include "detail/blocks/JVGalleryInfoBlockCells.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "detail/DetailText.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/GalleryInfoBlock.h"
#include "model/ImageItem.h"
#include "model/SpecialInfoBlock.h"
#include "model/SpecialItem.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"

namespace {
std::vector<pf::Ref<ImageItem>> itemsOf(const GalleryInfoBlock& block) {
    return block.imageItems() ? *block.imageItems() : std::vector<pf::Ref<ImageItem>>();
}
// Measures the description at a width of 290 and the content font size; heightWithBlock and
// cellWithBlock both call it, so the height the row reserves and the height handed to the label
// come from the same measurement.
float descHeight(const SpecialInfoBlock& block) {
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
        block.specialDesc(), block.isRich(), int32_t(TimelineTheme::fontSize("kTimelineContentSize")), 290);
}
}  // namespace

// ---- Gallery ----------------------------------------------------------------------------------------------

JVGalleryInfoBlockCell::JVGalleryInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    // Placed at kTopMargin here, then moved under the text in cellWithBlock once there is at least
    // one cover.
    galleryView_ = pf::make<pf::View>(pf::Rect(10, kTopMargin, 300, 190));
    // Three fixed slots 98 apart (x is 5, 103 and 201, each 94 by 66). The shadow frame, the
    // picture inset by 2 on every side and the button are added in that order, so the button lies
    // on top and takes the tap; its tag is the slot number.
    for (int i = 0; i < 3; ++i) {
        const pf::Rect r(5 + 98.f * float(i), 0, 94, 66);
        frames_[i] = pf::make<pf::ImageView>(r);
        frames_[i]->setImage(TimelineTheme::stretchable("photoset_shadow", pf::EdgeInsets{10, 10, 10, 10}));
        images_[i] = pf::make<pf::ImageView>(pf::Rect(r.origin.x + 2, 2, r.size.width - 4, r.size.height - 4));
        images_[i]->setContentMode(pf::ContentMode::ScaleAspectFill);
        images_[i]->setClipsToBounds(true);
        buttons_[i] = pf::make<pf::Button>(r);
        buttons_[i]->setTag(i);
        buttons_[i]->setBackgroundImage(TimelineTheme::image("image_mask"), pf::Control::StateHighlighted);
        galleryView_->addSubview(frames_[i]);
        galleryView_->addSubview(images_[i]);
        galleryView_->addSubview(buttons_[i]);
    }
    contentView()->addSubview(galleryView_);
}

float JVGalleryInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto gallery = pf::cast<GalleryInfoBlock>(block);
    // A block that is not a gallery gets zero height; otherwise the shared rule gets whether any
    // picture exists and 70 for the strip.
    return gallery ? commonHeight(*gallery, !itemsOf(*gallery).empty(), 70) : 0;
}

std::vector<pf::Ref<ImageItem>> JVGalleryInfoBlockCell::chooseCovers(const std::vector<pf::Ref<ImageItem>>& gallery) {
    std::vector<pf::Ref<ImageItem>> covers;
    // Two passes over the list, covers first and then the rest, each in list order. An item is
    // either a cover or not, so none is taken twice, null items are skipped and the size check
    // stops at three. Example: A, B(cover), C, D(cover) gives B, D, A.
    for (bool cover : {true, false})
        for (const auto& item : gallery)
            if (item && item->isCover() == cover && covers.size() < 3) covers.push_back(item);
    return covers;
}

pf::Ref<JVGalleryInfoBlockCell> JVGalleryInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                      pf::TableView& table) {
    auto gallery = pf::cast<GalleryInfoBlock>(block);
    if (!gallery) return nullptr;
    auto cell = dequeue<JVGalleryInfoBlockCell>(table, kReuseIdentifier);
    // A dequeued cell may be a reused one; the flag keeps its buttons from getting the same target
    // again on every fill.
    if (!cell->wired_) {
        cell->wired_ = true;
        for (const auto& b : cell->buttons_)
            b->addTarget(pf::Action(cell, &JVGalleryInfoBlockCell::buttonPressed), pf::Control::TouchUpInside);
    }
    const float y = cell->layoutText(*gallery);
    cell->gallery_ = itemsOf(*gallery);
    // Every slot is hidden first, so a reused cell shows none of its earlier block's thumbnails
    // beyond the new cover count.
    for (int i = 0; i < 3; ++i) {
        cell->frames_[i]->setHidden(true);
        cell->images_[i]->setHidden(true);
        cell->buttons_[i]->setHidden(true);
    }
    cell->covers_ = chooseCovers(cell->gallery_);
    if (cell->covers_.size() < 3) ZVLogWarning("图集中图片数量少于3条, resId: %s", gallery->resId().c_str());
    for (size_t i = 0; i < cell->covers_.size(); ++i) {
        cell->frames_[i]->setHidden(false);
        cell->images_[i]->setHidden(false);
        cell->buttons_[i]->setHidden(false);
        TimelineTheme::showPicture(cell->images_[i], cell->covers_[i]->url(), {cell->images_[i]->frame().size.width, 0},
                                   TimelineTheme::image("photoset_default"));
    }
    // With no covers the strip keeps its earlier frame, but all its slots stay hidden.
    if (!cell->covers_.empty()) cell->galleryView_->setFrame(pf::Rect(10, y, 300, 190));
    return cell;
}

void JVGalleryInfoBlockCell::buttonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    auto d = lockedDelegate();
    // The tag is the slot number; a slot past the covers of this fill, or a delegate that is gone,
    // does nothing.
    if (!button || !d || button->tag() < 0 || size_t(button->tag()) >= covers_.size()) return;
    const auto& cover = covers_[size_t(button->tag())];
    // The delegate gets the picture's position in the whole gallery, not the slot number: with
    // gallery A, B, C, D and covers B, D, A, slot 1 opens at 3. covers_ and gallery_ are set
    // together in cellWithBlock.
    const auto at = std::find(gallery_.begin(), gallery_.end(), cover);
    d->imageDidClickAtIndex(int32_t(at - gallery_.begin()), gallery_, *this);
}

// ---- Special ----------------------------------------------------------------------------------------------

JVSpecialInfoBlockCell::JVSpecialInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    // The header is clipped to 290 by 95 so the aspect-fill picture does not spill out; the cover
    // button fills it and sits on top.
    headImgView_ = pf::make<pf::View>(pf::Rect(15, 10, 290, 95));
    headImgView_->setClipsToBounds(true);
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 290, 95));
    headImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    coverButton_ = pf::make<pf::Button>(pf::Rect(0, 0, 290, 95));
    coverButton_->setBackgroundImage(TimelineTheme::image("image_mask"), pf::Control::StateHighlighted);
    headImgView_->addSubview(headImageView_);
    headImgView_->addSubview(coverButton_);
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, 0, 290, 0));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(pf::Color::clear());
    descLabel_ = pf::make<RichAttributedLabel>(pf::Rect(15, 0, 290, 0));
    contentView()->addSubview(headImgView_);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(descLabel_);
}

float JVSpecialInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto special = pf::cast<SpecialInfoBlock>(block);
    if (!special) return 0;
    // Mirrors the layout of cellWithBlock: 110 with a header picture (10 above, 95, 5 below) or 5
    // without; a title adds its height with 8 above and below, a description its height with 5
    // above and below, and the item rows 45 each between margins of 5. Example: picture, no text,
    // three items gives 110 + 5 + 135 + 5 = 255.
    float h = special->imageUrl().empty() ? 5 : 110;
    if (!special->specialTitle().empty()) h += galleryTitleHeight(special->specialTitle()) + 16;
    if (!special->specialDesc().empty()) h += descHeight(*special) + 10;
    const size_t items = special->specialItems() ? special->specialItems()->size() : 0;
    return h + 5 + 45.f * float(items) + 5;
}

pf::Ref<JVSpecialInfoBlockCell> JVSpecialInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                      pf::TableView& table) {
    auto special = pf::cast<SpecialInfoBlock>(block);
    if (!special) return nullptr;
    auto cell = dequeue<JVSpecialInfoBlockCell>(table, kReuseIdentifier);
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->coverButton_->addTarget(pf::Action(cell, &JVSpecialInfoBlockCell::coverButtonPressed),
                                      pf::Control::TouchUpInside);
    }
    // A null list becomes empty, so the loop below adds no rows.
    cell->specialItems_ = special->specialItems() ? *special->specialItems() : std::vector<pf::Ref<SpecialItem>>();
    TimelineTheme::colorLabel(*cell->titleLabel_, "kTimelineTitleColor");
    cell->titleLabel_->setFont(pf::Font::boldSystemFont(TimelineTheme::fontSize("kTimelineTitleSize")));
    cell->descLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    // Kept for coverButtonPressed; when the URL is empty the header is hidden below.
    cell->headImageUrl_ = special->imageUrl();
    // y runs down the cell, and each shown part starts below the one before it.
    float y = 5;
    if (!special->imageUrl().empty()) {
        cell->headImgView_->setHidden(false);
        cell->headImgView_->setFrame(pf::Rect(15, 10, 290, 95));
        TimelineTheme::showPicture(cell->headImageView_, special->imageUrl(), {290, 0},
                                   TimelineTheme::image("photoHead_default"));
        y = 110;
    } else {
        cell->headImgView_->setHidden(true);
    }
    if (!special->specialTitle().empty()) {
        cell->titleLabel_->setHidden(false);
        cell->titleLabel_->setText(special->specialTitle());
        cell->titleLabel_->setFrame(pf::Rect(15, y + 8, 290, galleryTitleHeight(special->specialTitle())));
        y = cell->titleLabel_->frame().maxY() + 8;
    } else {
        cell->titleLabel_->setHidden(true);
    }
    if (!special->specialDesc().empty()) {
        cell->descLabel_->setHidden(false);
        cell->descLabel_->setDelegate(cell.get());
        cell->descLabel_->setFrame(pf::Rect(15, y + 5, 290, 0));
        TimelineTheme::creatAttributedLabel(*cell->descLabel_, special->specialDesc(), special->isRich(),
                                            int32_t(TimelineTheme::fontSize("kTimelineContentSize")),
                                            descHeight(*special));
        y = cell->descLabel_->frame().maxY() + 5;
    } else {
        cell->descLabel_->setHidden(true);
    }
    // Item rows are made fresh on every fill, so the rows a reused cell kept from its earlier
    // block are taken out first.
    for (const auto& old : cell->itemButtons_) old->removeFromSuperview();
    cell->itemButtons_.clear();
    for (size_t i = 0; i < cell->specialItems_.size(); ++i) {
        const auto& item = cell->specialItems_[i];
        // Row i starts at y + 5 + 45·i and is tagged with i for specialButtonPressed; setIsLast
        // marks the final row.
        auto row = pf::make<SpecialButton>(pf::Rect(5, y + 5 + 45.f * float(i), 310, 45));
        row->setTag(int64_t(i));
        row->addTarget(pf::Action(cell, &JVSpecialInfoBlockCell::specialButtonPressed), pf::Control::TouchUpInside);
        row->setIsLast(i + 1 == cell->specialItems_.size());
        row->specialTitle()->setText(item->title());
        // A placeholder is given only in text-only mode; otherwise none is passed.
        if (!item->imageUrl().empty())
            TimelineTheme::showPicture(
                row->itemImage(), item->imageUrl(), {100, 100},
                TimelineTheme::inTextOnlyMode() ? TimelineTheme::image("special_photoDefault") : nullptr);
        cell->contentView()->addSubview(row);
        cell->itemButtons_.push_back(row);
    }
    return cell;
}

void JVSpecialInfoBlockCell::coverButtonPressed() {
    if (auto d = lockedDelegate()) d->headImageDidClickWithUrl(headImageUrl_);
}

void JVSpecialInfoBlockCell::specialButtonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    auto d = lockedDelegate();
    // The tag indexes specialItems_ from the last fill; a tag outside it, or a delegate that is
    // gone, is ignored.
    if (!button || !d || button->tag() < 0 || size_t(button->tag()) >= specialItems_.size()) return;
    d->specialItemDidClick(specialItems_[size_t(button->tag())]);
}
