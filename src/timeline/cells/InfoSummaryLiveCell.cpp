/*
 * Builds and fills the live-broadcast row: the live header sits above a title and the digest.
 * updateContent decides whether the header shows, then reLayout moves the title and digest up when
 * it is hidden. The header reports taps back through the delegate methods at the end, and those
 * forward playback, reminder and refresh requests to the cell's own delegate with the cached
 * liveInfo_.
 */
#include "timeline/cells/InfoSummaryLiveCell.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"

#include "model/LiveInfoSummary.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryLiveCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    headImageView_ = pf::make<LiveHeadView>(pf::Rect(15, 50, 290, 145));
    contentView()->addSubview(headImageView_);
    // Kept for the layout's sake: the live header takes every tap on the picture.
    playButton_ = pf::make<pf::Button>(pf::Rect());
    playButton_->setHidden(true);
    contentView()->addSubview(playButton_);
    titleLabel_ = makeLabel(pf::Rect(15, 210, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 247, 290, 0));
}

void InfoSummaryLiveCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    // liveInfo_ stays null when the summary is not a LiveInfoSummary; hasItems is then false, the
    // header hides, and the delegate callbacks below pass that null ref on.
    liveInfo_ = pf::cast<LiveInfoSummary>(info);
    const bool hasItems = liveInfo_ && liveInfo_->liveItems() && !liveInfo_->liveItems()->empty();
    headImageView_->setHidden(!hasItems);
    if (hasItems) {
        headImageView_->setHasAlarm(info->isSubscribed());
        headImageView_->generatorViewWithLiveClass(liveInfo_);
        headImageView_->setDelegate(self<InfoSummaryLiveCell>());
    }
    titleLabel_->setHidden(info->title().empty());
    titleLabel_->setText(info->subtitle());
    fillContentLabel(*contentLabel_);
    reLayout();
}

void InfoSummaryLiveCell::reLayout() {
    // Example: with the header hidden the title sits at y 60 and the digest at 97; with it shown
    // they sit at 210 and 247, as in loadLayout. The digest keeps the height fillContentLabel gave
    // it.
    titleLabel_->setFrame(pf::Rect(15, headImageView_->isHidden() ? 60 : 210, 290, 25));
    contentLabel_->setFrame(pf::Rect(15, titleLabel_->frame().origin.y + 37, 290, contentLabel_->frame().size.height));
}

void InfoSummaryLiveCell::liveHVRealResponse() { headImageView_->realStatePressed(); }

void InfoSummaryLiveCell::playLive() {
    ZVConsole::write("播放");
    if (auto d = delegate()) d->videoPlay(liveInfo_);
}

void InfoSummaryLiveCell::setAlarm(bool on) {
    if (auto d = delegate()) d->subscribeLive(liveInfo_, on);
}

void InfoSummaryLiveCell::requestNewData() {
    if (auto d = delegate()) d->requestCurrentCellData(self<InfoSummaryBaseCell>());
}
