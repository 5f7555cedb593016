/*
 * Builds the discussion row's parts once, then updateContent stacks text, voice clip, thumbnail
 * and quoted box downward, hiding each one that is absent. The quoted box is rebuilt from
 * originInfo on every fill inside originalArea_ and tagged kQuotedBoxTag, which is how quotedBox
 * finds it again. The cell is the delegate of the thumbnail, the box and the box's voting view.
 * Their callbacks forward to the base cell's delegate(), mostly passing the row or the quoted info
 * rather than the tapped item.
 */
#include "timeline/cells/InfoSummaryDiscussCell.h"

#include <cstdio>

#include "model/AudioItem.h"
#include "model/DiscussInfoSummary.h"
#include "model/ImageItem.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryDiscussCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    contentLabel_ = makeContentLabel(pf::Rect(15, 55, 290, 0));
    audioButton_ = pf::make<RecordButton>(pf::Rect(15, 65, 45, 28));
    audioButton_->addTarget(pf::Action(self<InfoSummaryDiscussCell>(), &InfoSummaryDiscussCell::audioButtonPressed),
                            pf::Control::TouchUpInside);
    contentView()->addSubview(audioButton_);
    dura_ = makeLabel(pf::Rect(65, 69, 60, 21));
    borderImageView_ = pf::make<PhotoBorderView>(pf::Rect(15, 65, 96, 96));
    contentView()->addSubview(borderImageView_);
    originalArea_ = pf::make<pf::View>(pf::Rect(10, 65, 300, 60));
    originalArea_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(originalArea_);
}

// Returns null when no box was added on this fill or the tagged view is not a quoted box.
pf::Ref<InfoSummaryOriginalInfoView> InfoSummaryDiscussCell::quotedBox() const {
    return pf::cast<InfoSummaryOriginalInfoView>(originalArea_->viewWithTag(kQuotedBoxTag));
}

void InfoSummaryDiscussCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    discussInfo_ = pf::cast<DiscussInfoSummary>(info);

    // An empty text still takes its place under the header; the row height reserves nothing
    // for it, so the parts below sit 10 points lower than for no text at all.
    float y = 45;
    // With text, y starts at 55 even if fillContentLabel hides the label, which gives the 10-point
    // offset the comment above describes.
    if (info->hasText()) {
        contentLabel_->setFrame(pf::Rect(15, 55, 290, 0));
        fillContentLabel(*contentLabel_);
        y = 55;
        if (!contentLabel_->isHidden()) y += contentLabel_->frame().size.height;
    } else {
        contentLabel_->setHidden(true);
    }

    const auto& audios = discussInfo_ ? discussInfo_->audioItems() : JVList<AudioItem>();
    const auto clip = audios && !audios->empty() ? audios->front() : nullptr;
    // A clip with an empty URL counts as no clip here, unlike the audio row, which shows any first
    // clip.
    if (!clip || clip->url().empty()) {
        audioButton_->setHidden(true);
        dura_->setHidden(true);
        setPlaying(false);
    } else {
        audioButton_->setHidden(false);
        dura_->setHidden(false);
        TimelineTheme::colorLabel(*dura_, "kPublicAudioLengthColor");
        dura_->setFont(TimelineTheme::font("kPublicAudioLengthSize"));
        audioButton_->setBgImageName("audioBox");
        audioButton_->adjustRecordBtnLenght(float(clip->duration()));
        // This length is rounded with %.f rather than truncated, and never split into minutes. For
        // example, 1600 ms gives "2\"" and 125000 ms gives "125\"".
        if (clip->duration() >= 1) {
            char text[32];
            std::snprintf(text, sizeof text, "%.f\"", double(clip->duration()) / 1000.0);
            dura_->setText(text);
        } else {
            dura_->setHidden(true);
        }
        y += 10;
        const pf::Size size = audioButton_->frame().size;
        audioButton_->setFrame(pf::Rect(15, y, size.width, size.height));
        dura_->setFrame(pf::Rect(audioButton_->frame().maxX() + 5, y + 4, 60, 21));
        // Observation is started before the current state is read, so the animation matches the
        // player from this fill on.
        ensureObservingPlayState();
        soundPlayerStateChangeNotification();
        // Only the button's height moves y; the length label sits beside it.
        y += size.height;
    }

    const auto& images = discussInfo_ ? discussInfo_->imageItems() : JVList<ImageItem>();
    const auto picture = images && !images->empty() ? images->front() : nullptr;
    // The thumbnail is requested at the inner image view's width with a free height, and the frame
    // stays a 96-point square.
    if (picture && !picture->url().empty()) {
        borderImageView_->setHidden(false);
        borderImageView_->setDelegate(self<InfoSummaryDiscussCell>());
        y += 10;
        borderImageView_->setFrame(pf::Rect(15, y, 96, 96));
        borderImageView_->setBorderWidth(3);
        y += 96;
        // The thumbnail request uses the inner image view, not the bordered wrapper.
        TimelineTheme::showPicture(borderImageView_->imageView(), picture->url(),
                                   {borderImageView_->imageView()->frame().size.width, 0},
                                   TimelineTheme::image("photo_default_timeline"));
    } else {
        borderImageView_->setHidden(true);
    }

    // The quoted box is made anew on every fill, never stacked on the last one.
    const std::vector<pf::Ref<pf::View>> old = originalArea_->subviews();
    // The loop walks a copy of the subview list, since each removal changes the area's own list.
    for (const auto& v : old) v->removeFromSuperview();
    const auto quoted = discussInfo_ ? discussInfo_->originInfo() : nullptr;
    if (!quoted) {
        originalArea_->setHidden(true);
        return;
    }
    originalArea_->setHidden(false);
    y += 5;
    // The box is 300 wide, matching the area's width.
    auto box = InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(quoted, 300, 0);
    // The box is new on each fill, so its id and every delegate are set again here.
    box->setCurrentInfoId(quoted->infoId());
    box->setDelegate(self<InfoSummaryDiscussCell>());
    box->setSourceDelegate(self<InfoSummaryDiscussCell>());
    // Only a box that has a voting view wires it to this row.
    if (box->votingView()) box->votingView()->setDelegate(self<InfoSummaryDiscussCell>());
    box->setRichTextDelegate(richTextDelegate());
    box->setTag(kQuotedBoxTag);
    originalArea_->addSubview(box);
    // The area takes the box's height, so the row's visible bottom follows the quoted content.
    originalArea_->setFrame(pf::Rect(10, y, 300, box->frame().size.height));
}

void InfoSummaryDiscussCell::audioButtonPressed() {
    audioButtonTapped(*audioButton_, discussInfo_ ? discussInfo_->audioItems() : JVList<AudioItem>());
}

void InfoSummaryDiscussCell::setPlaying(bool playing) {
    InfoSummaryBaseCell::setPlaying(playing);
    if (playing) audioButton_->startAnimation();
    else audioButton_->stopAnimation();
}

void InfoSummaryDiscussCell::soundPlayerStateChangeNotification() {
    const auto& audios = discussInfo_ ? discussInfo_->audioItems() : JVList<AudioItem>();
    const auto clip = audios && !audios->empty() ? audios->front() : nullptr;
    setPlaying(clip && !clip->url().empty() && soundIsPlaying(discussInfo_->infoId(), clip->url()));
}

void InfoSummaryDiscussCell::liveHVRealResponse() {
    const auto quoted = discussInfo_ ? discussInfo_->originInfo() : nullptr;
    // Acts only for a quoted info of type 25 whose box has a live view.
    if (!quoted || quoted->infoType() != 25) return;
    if (auto box = quotedBox(); box && box->liveView()) box->liveView()->realStatePressed();
}

// Both the thumbnail and a quoted image report the row itself; the tapped view or item is ignored.
void InfoSummaryDiscussCell::imageButtonPressed(const pf::Ref<pf::ImageView>&) {
    if (auto d = delegate()) d->clickImageView(self<InfoSummaryBaseCell>());
}

void InfoSummaryDiscussCell::previewImageItem(const pf::Ref<ImageItem>&) {
    if (auto d = delegate()) d->clickImageView(self<InfoSummaryBaseCell>());
}

// Video and live taps send the quoted info to videoPlay, not the item passed in.
void InfoSummaryDiscussCell::playVideoItem(const pf::Ref<VideoItem>&) {
    if (auto d = delegate(); d && discussInfo_) d->videoPlay(discussInfo_->originInfo());
}

void InfoSummaryDiscussCell::playLiveItem(const pf::Ref<LiveItem>&) {
    if (auto d = delegate(); d && discussInfo_) d->videoPlay(discussInfo_->originInfo());
}

void InfoSummaryDiscussCell::setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {
    if (auto d = delegate()) d->subscribeLive(info, on);
}

// The id is ignored; the owner is asked to reload this row's data.
void InfoSummaryDiscussCell::requestLiveInfo(const std::string&) {
    if (auto d = delegate()) d->requestCurrentCellData(self<InfoSummaryBaseCell>());
}

void InfoSummaryDiscussCell::previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {
    if (auto d = delegate()) d->galleryPressed(info, clickIndex);
}

void InfoSummaryDiscussCell::clickSpecialItem(const pf::Ref<SpecialItem>& item) {
    if (auto d = delegate()) d->specialPressed(item);
}

void InfoSummaryDiscussCell::moreSpecials(const pf::Ref<InfoSummary>& info) {
    if (auto d = delegate()) d->moreSpecialsPressed(info);
}

void InfoSummaryDiscussCell::pkSelected(int32_t side) {
    // Sent without asking: every owner answers it.
    if (auto d = delegate()) d->votedInfoItem(self<InfoSummaryBaseCell>(), side);
}

// Votes and PK choices both arrive as votedInfoItem, with the index or side passed on unchanged.
void InfoSummaryDiscussCell::joinInVote(int32_t index) {
    if (auto d = delegate()) d->votedInfoItem(self<InfoSummaryBaseCell>(), index);
}
