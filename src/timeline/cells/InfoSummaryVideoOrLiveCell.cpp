/*
 * Builds and fills the cover-and-digest row of video and live summaries. loadLayout must run
 * first: it creates the cover image, a play button laid over it, the title label and the digest
 * label. updateContent themes those views and takes the cover from the first item of the summary's
 * video or live list. It hides the cover and the button when there is no cover, then calls
 * reLayout, which places the title and digest by whether the cover is shown. The play button hands
 * the stored summary to the delegate's videoPlay.
 */
#include "timeline/cells/InfoSummaryVideoOrLiveCell.h"

#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/VideoInfoSummary.h"
#include "model/VideoItem.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryVideoOrLiveCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(15, 50, 290, 98));
    headImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    headImageView_->setClipsToBounds(true);
    contentView()->addSubview(headImageView_);
    // The button takes the cover's frame, so the whole picture is the tap target; it is hidden and
    // shown together with the cover.
    playButton_ = pf::make<pf::Button>(headImageView_->frame());
    playButton_->setImage(TimelineTheme::image("button_videoPlay"), pf::Control::StateNormal);
    playButton_->addTarget(
        pf::Action(self<InfoSummaryVideoOrLiveCell>(), &InfoSummaryVideoOrLiveCell::playButtonPressed),
        pf::Control::TouchUpInside);
    contentView()->addSubview(playButton_);
    titleLabel_ = makeLabel(pf::Rect(15, 158, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 195, 290, 0));
}

void InfoSummaryVideoOrLiveCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    headImageView_->setBackgroundColor(TimelineTheme::color("kPublicMainBgColor"));
    info_ = info;

    std::optional<std::string> cover;
    // Type 25 is read as a live summary and 24 as a video summary. The cover URL is taken only
    // when the item list exists, is non-empty and its first element is set. Any other type returns
    // here, so visibility, text and layout keep their previous values.
    if (info->infoType() == 25) {
        auto live = pf::cast<LiveInfoSummary>(info);
        if (live && live->liveItems() && !live->liveItems()->empty() && live->liveItems()->front())
            cover = live->liveItems()->front()->imageUrl();
    } else if (info->infoType() == 24) {
        auto video = pf::cast<VideoInfoSummary>(info);
        if (video && video->videoItems() && !video->videoItems()->empty() && video->videoItems()->front())
            cover = video->videoItems()->front()->imageUrl();
    } else {
        return;
    }
    headImageView_->setHidden(!cover);
    playButton_->setHidden(!cover);
    if (cover)
        TimelineTheme::showPicture(headImageView_, *cover, {headImageView_->frame().size.width, 0},
                                   TimelineTheme::image("photo_default_bg"));
    titleLabel_->setHidden(info->subtitle().empty());
    titleLabel_->setText(info->subtitle());
    fillContentLabel(*contentLabel_);
    reLayout();
}

void InfoSummaryVideoOrLiveCell::reLayout() {
    // Example: with the cover hidden the title sits at y 60 and the digest at 97; with it shown,
    // at 158 and 195, the positions loadLayout uses.
    titleLabel_->setFrame(pf::Rect(15, headImageView_->isHidden() ? 60 : 158, 290, 25));
    contentLabel_->setFrame(pf::Rect(15, titleLabel_->frame().origin.y + 37, 290, contentLabel_->frame().size.height));
}

void InfoSummaryVideoOrLiveCell::playButtonPressed() {
    // info_ holds the last non-null summary given to updateContent, and is empty before the first
    // one.
    if (auto d = delegate()) d->videoPlay(info_);
}
