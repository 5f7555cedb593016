/*
 * Builds the audio row's title, content label, clip button and length label once in loadLayout,
 * then updateContent stacks them downward from the title line. Only the first audio item is shown;
 * without one, the clip parts are hidden and the animation stopped. The button's animation follows
 * setPlaying, which soundPlayerStateChangeNotification drives from whether the player is playing
 * this info's first clip. That check also runs at the end of every fill with a clip.
 */
#include "timeline/cells/InfoSummaryAudioCell.h"

#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "timeline/TimelineTheme.h"

void InfoSummaryAudioCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 96, 290, 0));
    audioButton_ = pf::make<RecordButton>(pf::Rect(15, 111, 45, 28));
    audioButton_->addTarget(pf::Action(self<InfoSummaryAudioCell>(), &InfoSummaryAudioCell::audioButtonPressed),
                            pf::Control::TouchUpInside);
    contentView()->addSubview(audioButton_);
    dura_ = makeLabel(pf::Rect(65, 114, 50, 21));
}

void InfoSummaryAudioCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    contentLabel_->setTag(tag());
    audioInfo_ = pf::cast<AudioInfoSummary>(info);

    float y = showTitleLine(*titleLabel_, 81);
    contentLabel_->setFrame(pf::Rect(15, y + 15, 290, 0));
    fillContentLabel(*contentLabel_);
    // A hidden content label adds no height, so the clip then sits right under the title line.
    if (!contentLabel_->isHidden()) y += contentLabel_->frame().size.height + 15;

    const auto& items = audioInfo_ ? audioInfo_->audioItems() : JVList<AudioItem>();
    const auto clip = items && !items->empty() ? items->front() : nullptr;
    // setPlaying(false) stops an animation a reused row may still be running from its previous
    // item.
    if (!clip) {
        audioButton_->setHidden(true);
        dura_->setHidden(true);
        setPlaying(false);
        return;
    }
    audioButton_->setHidden(false);
    dura_->setHidden(false);
    TimelineTheme::colorLabel(*dura_, "kPublicAudioLengthColor");
    dura_->setFont(TimelineTheme::font("kPublicAudioLengthSize"));
    // Adds a 15-point gap above the button; the content gap was added only if the label is shown.
    y += 15;
    // The duration is taken as milliseconds (e.g. 5000 shows "5\""). Below 1, the length label is
    // hidden but the button still shows.
    if (clip->duration() < 1) dura_->setHidden(true);
    else dura_->setText(TimelineTheme::audioDurationText(float(clip->duration())));
    audioButton_->setBgImageName("audioBox");
    audioButton_->adjustRecordBtnLenght(float(clip->duration()));
    // Reads back the button's width after adjustRecordBtnLenght and keeps only the origin and
    // height fixed.
    audioButton_->setFrame(pf::Rect(15, y, audioButton_->frame().size.width, 28));
    // The length label sits 5 points right of the button and 3 lower, so it follows the button's
    // length.
    dura_->setFrame(pf::Rect(audioButton_->frame().maxX() + 5, y + 3, 50, 21));
    soundPlayerStateChangeNotification();
}

void InfoSummaryAudioCell::audioButtonPressed() {
    // Hands over the whole audio list, or an empty one when the info is not an audio summary.
    audioButtonTapped(*audioButton_, audioInfo_ ? audioInfo_->audioItems() : JVList<AudioItem>());
}

void InfoSummaryAudioCell::setPlaying(bool playing) {
    InfoSummaryBaseCell::setPlaying(playing);
    if (playing) audioButton_->startAnimation();
    else audioButton_->stopAnimation();
}

void InfoSummaryAudioCell::soundPlayerStateChangeNotification() {
    const auto& items = audioInfo_ ? audioInfo_->audioItems() : JVList<AudioItem>();
    const auto clip = items && !items->empty() ? items->front() : nullptr;
    // An empty clip URL counts as not playing. When a clip exists, audioInfo_ is non-null, so the
    // infoId() call is reached only with a valid object.
    setPlaying(clip && !clip->url().empty() && soundIsPlaying(audioInfo_->infoId(), clip->url()));
}
