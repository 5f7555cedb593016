/*
 * Builds and fills the special row: a head picture with a cover button over it, the title, the
 * digest and a clipped block of up to three entry rows plus a "more" row. updateContent fills the
 * parts and decides which rows show, then adjustLocation stacks picture, title and digest by their
 * content before the entry block is placed under the digest. An entry tap finds its item by button
 * tag, hands it to the delegate and logs a view to JovaStatManager.
 */
#include "timeline/cells/InfoSummarySpecialCell.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/JVUser.h"
#include "model/SpecialInfoSummary.h"
#include "model/SpecialItem.h"
#include "timeline/TimelineTheme.h"

namespace {
// Turns an empty URL into no URL, so an entry without an image is passed on as nullopt.
std::optional<std::string> urlOrNone(const std::string& url) {
    return url.empty() ? std::nullopt : std::optional<std::string>(url);
}
}  // namespace

void InfoSummarySpecialCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    headImage_ = pf::make<pf::ImageView>(pf::Rect(15, 50, 290, 94));
    headImage_->setContentMode(pf::ContentMode::ScaleAspectFill);
    headImage_->setClipsToBounds(true);
    contentView()->addSubview(headImage_);
    coverBtn_ = pf::make<pf::Button>(headImage_->frame());
    coverBtn_->addTarget(pf::Action(self<InfoSummarySpecialCell>(), &InfoSummarySpecialCell::headImagePress),
                         pf::Control::TouchUpInside);
    contentView()->addSubview(coverBtn_);
    titleLabel_ = makeLabel(pf::Rect(15, 159, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 199, 290, 0));
    specialView_ = pf::make<pf::View>(pf::Rect(5, 214, 310, 170));
    specialView_->setBackgroundColor(pf::Color::clear());
    specialView_->setClipsToBounds(true);
    contentView()->addSubview(specialView_);
    for (size_t i = 0; i < 3; ++i) {
        itemBtns_[i] = pf::make<SpecialButton>(pf::Rect(0, 45 * float(i), 310, 45));
        // Tags start at kFirstItemTag so specialItemPressed can recover the index: tag 102 is
        // entry 2.
        itemBtns_[i]->setTag(kFirstItemTag + int64_t(i));
        itemBtns_[i]->addTarget(pf::Action(self<InfoSummarySpecialCell>(), &InfoSummarySpecialCell::specialItemPressed),
                                pf::Control::TouchUpInside);
        specialView_->addSubview(itemBtns_[i]);
    }
    moreBtn_ = pf::make<pf::Button>(pf::Rect(0, 135, 310, 35));
    moreBtn_->setTitle("查看更多", pf::Control::StateNormal);
    moreBtn_->addTarget(pf::Action(self<InfoSummarySpecialCell>(), &InfoSummarySpecialCell::moreSpecialPressed),
                        pf::Control::TouchUpInside);
    specialView_->addSubview(moreBtn_);
}

void InfoSummarySpecialCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    moreBtn_->setBackgroundImage(TimelineTheme::stretchable("label_press", {1, 1, 1, 1}),
                                 pf::Control::StateHighlighted);
    moreBtn_->setBackgroundColor(TimelineTheme::color("kNewsSpecialBgColor"));
    specialInfo_ = pf::cast<SpecialInfoSummary>(info);
    titleLabel_->setText(info->subtitle());

    // A missing special summary counts as having no head picture; the image is then cleared so no
    // earlier picture stays on the row.
    const std::optional<std::string> head = specialInfo_ ? specialInfo_->imageUrl() : std::nullopt;
    if (head) {
        TimelineTheme::showPicture(headImage_, *head, {headImage_->frame().size.width, 0},
                                   TimelineTheme::image("photoHead_default"));
    } else {
        headImage_->setImage(nullptr);
        ZVLogInfo("专题的头图url为nil");
    }
    fillContentLabel(*contentLabel_);

    const auto& items = specialInfo_ ? specialInfo_->specialItems() : JVList<SpecialItem>();
    const size_t n = items ? items->size() : 0;
    int k = 0;
    if (n == 0) {
        specialView_->setHidden(true);
    } else {
        specialView_->setHidden(false);
        // All rows and the more row hide first, then only the first min(n, 3) entry rows show
        // again.
        for (auto& b : itemBtns_) b->setHidden(true);
        moreBtn_->setHidden(true);
        for (size_t i = 0; i < 3 && i < n; ++i) {
            auto& row = itemBtns_[i];
            row->setHidden(false);
            row->setFrame(pf::Rect(0, 45 * float(i), row->frame().size.width, 45));
            const auto& item = (*items)[i];
            row->customInitWithTitle(item ? item->title() : std::string(),
                                     item ? urlOrNone(item->imageUrl()) : std::nullopt);
            // k counts the visible rows and sizes the block: k rows of 45 points each, or 170 once
            // the more row shows.
            k = int(i) + 1;
        }
        // The third row gets setIsLast(true) only when a more row follows it and false for exactly
        // three items; the first two rows are never set here.
        if (n >= 3) itemBtns_[2]->setIsLast(n >= 4);
        if (n >= 4) {
            moreBtn_->titleLabel()->setFont(TimelineTheme::font("kNewsSpecialMoreSize"));
            TimelineTheme::colorTitle(*moreBtn_, "kNewsSpecialMoreColor");
            TimelineTheme::colorTitle(*moreBtn_, "kNewsSpecialMoreColor", pf::Control::StateHighlighted);
            moreBtn_->setFrame(pf::Rect(0, 135, moreBtn_->frame().size.width, 35));
            moreBtn_->setHidden(false);
            k = 4;
        }
    }
    // adjustLocation has to run before the block is placed, since the block's y comes from the
    // digest's bottom. Example: picture 50 to 144, title 159 to 184, a 40-point digest 199 to 239,
    // so the block starts at 254 and is 135 high for three items.
    adjustLocation();
    specialView_->setFrame(pf::Rect(specialView_->frame().origin.x, contentLabel_->frame().maxY() + 15, 310,
                                    k == 4 ? 170.0f : 45.0f * float(k)));
}

void InfoSummarySpecialCell::adjustLocation() {
    // Each part collapses to zero height at the bottom of the part above it when empty, so the
    // next part moves up with no gap; the cover button follows the picture frame and hides with
    // it.
    const bool hasHead = specialInfo_ && specialInfo_->imageUrl();
    headImage_->setFrame(pf::Rect(15, 50, 290, hasHead ? 94 : 0));
    coverBtn_->setFrame(headImage_->frame());
    coverBtn_->setHidden(!hasHead);
    const auto& info = infoSummary();
    const float headBottom = headImage_->frame().maxY();
    if (info && !info->title().empty()) titleLabel_->setFrame(pf::Rect(15, headBottom + 15, 290, 25));
    else titleLabel_->setFrame(pf::Rect(15, headBottom, 290, 0));
    const float titleBottom = titleLabel_->frame().maxY();
    if (info && !info->text().empty())
        contentLabel_->setFrame(pf::Rect(15, titleBottom + 15, 290, contentLabel_->frame().size.height));
    else contentLabel_->setFrame(pf::Rect(15, titleBottom, 290, 0));
}

void InfoSummarySpecialCell::specialItemPressed(pf::Ref<pf::Object> sender) {
    auto row = pf::cast<pf::View>(sender);
    if (!row || !specialInfo_) return;
    // A tag outside the current items, such as one below kFirstItemTag or past the list's end, is
    // ignored.
    const int64_t index = row->tag() - kFirstItemTag;
    const auto& items = specialInfo_->specialItems();
    if (index < 0 || !items || size_t(index) >= items->size()) return;
    auto d = delegate();
    if (!d) return;
    // The view is logged only after the delegate has the item, and no user fields are passed when
    // the special has no author.
    d->specialPressed((*items)[size_t(index)]);
    const auto& author = specialInfo_->user();
    JovaStatManager::sharedInstance().logSpecialNewsView(
        author ? JovaStatManager::Arg(author->userId()) : std::nullopt,
        author ? JovaStatManager::Arg(author->nickname()) : std::nullopt, specialInfo_->resId(), specialInfo_->title(),
        1, specialInfo_->infoId());
}

void InfoSummarySpecialCell::moreSpecialPressed() {
    // Hands the whole cell to the delegate rather than any single item.
    if (auto d = delegate()) d->cellButtonPressed(self<InfoSummaryBaseCell>());
}

void InfoSummarySpecialCell::headImagePress() {
    // Does nothing without a head URL, which is also the case in which the cover button is hidden.
    if (!specialInfo_ || !specialInfo_->imageUrl()) return;
    if (auto d = delegate())
        d->previewHeadImageWithUrl(*specialInfo_->imageUrl(), headImage_->frame(), self<InfoSummaryBaseCell>());
}
