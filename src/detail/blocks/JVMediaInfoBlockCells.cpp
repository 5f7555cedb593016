/*
 * Builds the four media rows. Each class measures its row with commonHeight and a fixed media
 * height. To fill a row it takes a reused or new cell, lays out the shared text, then places its
 * control at the offset layoutText returns. Controls are made in the constructors, while tap
 * targets are added on the first fill behind a flag because cells are reused. The audio cell
 * watches the shared sound player so its button animates only while its own clip plays. Taps and
 * reminder changes go to the delegate only while it is still alive.
 */
#include "detail/blocks/JVMediaInfoBlockCells.h"

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/AudioInfoBlock.h"
#include "model/LiveInfoBlock.h"
#include "model/RadioInfoBlock.h"
#include "model/VideoInfoBlock.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"
#include "ui/JVSoundPlayer.h"
#include "ui/UiNotifications.h"

// ---- Audio ------------------------------------------------------------------------------------------------

JVAudioInfoBlockCell::JVAudioInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    recordButton_ = pf::make<RecordButton>(pf::Rect(kColumnX, kTopMargin, 45, 28));
    timeLabel_ = pf::make<pf::Label>(pf::Rect(65, kTopMargin, 60, 28));
    timeLabel_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(recordButton_);
    contentView()->addSubview(timeLabel_);
}

std::string JVAudioInfoBlockCell::formateAudioDuration(float milliseconds) {
    return TimelineTheme::audioDurationText(milliseconds);
}

float JVAudioInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto audio = pf::cast<AudioInfoBlock>(block);
    // The 28-point button counts only when there is an audio url. For example, no text plus a url
    // gives 5 + 28 + 5 = 38.
    return audio ? commonHeight(*audio, !audio->audioUrl().empty(), 28) : 0;
}

pf::Ref<JVAudioInfoBlockCell> JVAudioInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                  pf::TableView& table) {
    auto audio = pf::cast<AudioInfoBlock>(block);
    if (!audio) return nullptr;
    auto cell = dequeue<JVAudioInfoBlockCell>(table, kReuseIdentifier);
    // Adds the target and the play-state observer once per cell object. Without the flag, every
    // fill of a reused cell would add another target and observer, so one tap would be forwarded
    // several times.
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->recordButton_->addTarget(pf::Action(cell, &JVAudioInfoBlockCell::audioButtonPressed),
                                       pf::Control::TouchUpInside);
        cell->lifetime_.observe(pf::Action(cell, &JVAudioInfoBlockCell::soundPlayerStateChangeNotification),
                                kKeyOfPlayStateChangeNotification);
    }
    TimelineTheme::colorLabel(*cell->timeLabel_, "kPublicAudioLengthColor");
    cell->timeLabel_->setFont(TimelineTheme::font("kPublicAudioLengthSize"));
    // Cleared so that a row without audio keeps no url from the row the cell showed before.
    // infoId_ is set again when the factory calls showPlayStateForInfo.
    cell->url_.clear();
    cell->infoId_.clear();
    const float y = cell->layoutText(*audio);
    const bool has = !audio->audioUrl().empty();
    cell->recordButton_->setHidden(!has);
    cell->timeLabel_->setHidden(!has);
    if (has) {
        cell->url_ = audio->audioUrl();
        cell->recordButton_->setBgImageName(std::string("audioBox"));
        // The button width follows the clip duration. The new width is read back below to place
        // the button and the time label.
        cell->recordButton_->adjustRecordBtnLenght(float(audio->audioDuration()));
        const pf::Rect b = cell->recordButton_->frame();
        cell->recordButton_->setFrame(pf::Rect(kColumnX, y, b.size.width, 28));
        if (audio->audioDuration() != 0) {
            cell->timeLabel_->setText(formateAudioDuration(float(audio->audioDuration())));
            const pf::Rect t = cell->timeLabel_->frame();
            // The time label starts 5 points after the button: an 80-point button puts it at 15 +
            // 80 + 5 = 100.
            cell->timeLabel_->setFrame(pf::Rect(kColumnX + b.size.width + 5, y, t.size.width, t.size.height));
        } else {
            // A zero duration shows the button with no time label.
            cell->timeLabel_->setHidden(true);
        }
    }
    return cell;
}

bool JVAudioInfoBlockCell::isCurrentSound() const {
    // An empty url means the row has no clip, so the player is not asked and the row never counts
    // as current.
    return !url_.empty() &&
           JVSoundPlayer::shared()->isEqualWithSoundIdentifer(SoundIdentifier::identifierWithInfoId(infoId_, url_));
}

void JVAudioInfoBlockCell::showPlayStateForInfo(const std::string& infoId) {
    infoId_ = infoId;
    // A reused cell never keeps the animation of the row it showed before.
    if (isCurrentSound() && JVSoundPlayer::shared()->getPlayerState() == JVSoundPlayer::Playing)
        recordButton_->startAnimation();
    else recordButton_->stopAnimation();
}

void JVAudioInfoBlockCell::soundPlayerStateChangeNotification() {
    // Any non-playing state stops the animation in every observing audio cell. When playing
    // starts, only the cell whose info id and url match the player's identifier animates.
    if (JVSoundPlayer::shared()->getPlayerState() != JVSoundPlayer::Playing) recordButton_->stopAnimation();
    else if (isCurrentSound()) recordButton_->startAnimation();
}

void JVAudioInfoBlockCell::audioButtonPressed() {
    // With no delegate, or one already released, the tap is dropped.
    if (auto d = lockedDelegate()) d->audioDidClickWithUrl(url_);
}

// ---- Radio ------------------------------------------------------------------------------------------------

JVRadioInfoBlockCell::JVRadioInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    // The radio row uses a wider text column, starting at x 10 and 300 wide. cellWithBlock passes
    // the same values to layoutText so the label keeps this frame.
    contentLabel(10, 300);
    radioButton_ = pf::make<RadioButton>(pf::Rect(kColumnX, kTopMargin, 290, 30));
    contentView()->addSubview(radioButton_);
}

float JVRadioInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto radio = pf::cast<RadioInfoBlock>(block);
    // The 30-point button counts only when there is a stream url.
    return radio ? commonHeight(*radio, !radio->radioUrl().empty(), 30) : 0;
}

pf::Ref<JVRadioInfoBlockCell> JVRadioInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                  pf::TableView& table) {
    auto radio = pf::cast<RadioInfoBlock>(block);
    if (!radio) return nullptr;
    auto cell = dequeue<JVRadioInfoBlockCell>(table, kReuseIdentifier);
    const float y = cell->layoutText(*radio, 10, 300);
    cell->radioButton_->setHidden(radio->radioUrl().empty());
    const pf::Rect r = cell->radioButton_->frame();
    // Keeps the button's width and moves it to the text's bottom offset, whether it is shown or
    // hidden.
    cell->radioButton_->setFrame(pf::Rect(kColumnX, y, r.size.width, 30));
    return cell;
}

// ---- Video ------------------------------------------------------------------------------------------------

JVVideoInfoBlockCell::JVVideoInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    imgView_ = pf::make<pf::View>(pf::Rect(kColumnX, kTopMargin, kColumnWidth, 190));
    imgView_->setClipsToBounds(true);
    contentImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kColumnWidth, 190));
    contentImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    contentImageView_->setClipsToBounds(true);
    // Starts at 50 by 50; cellWithBlock resizes it to the theme image.
    playImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 50, 50));
    // Covers the whole 290 by 190 cover above both images, so a tap anywhere on the picture
    // reaches playButtonPressed.
    coverButton_ = pf::make<pf::Button>(pf::Rect(0, 0, kColumnWidth, 190));
    imgView_->addSubview(contentImageView_);
    imgView_->addSubview(playImageView_);
    imgView_->addSubview(coverButton_);
    contentView()->addSubview(imgView_);
}

float JVVideoInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto video = pf::cast<VideoInfoBlock>(block);
    // The 190-point cover counts only when there is a cover image url.
    return video ? commonHeight(*video, !video->imageUrl().empty(), 190) : 0;
}

pf::Ref<JVVideoInfoBlockCell> JVVideoInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                  pf::TableView& table) {
    auto video = pf::cast<VideoInfoBlock>(block);
    if (!video) return nullptr;
    auto cell = dequeue<JVVideoInfoBlockCell>(table, kReuseIdentifier);
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->coverButton_->addTarget(pf::Action(cell, &JVVideoInfoBlockCell::playButtonPressed),
                                      pf::Control::TouchUpInside);
    }
    const float y = cell->layoutText(*video);
    const bool cover = !video->imageUrl().empty();
    cell->imgView_->setHidden(!cover);
    if (cover) {
        cell->imgView_->setFrame(pf::Rect(kColumnX, y, kColumnWidth, 190));
        TimelineTheme::showPicture(cell->contentImageView_, video->imageUrl(), {320, 0},
                                   TimelineTheme::image("photo_default_bg"));
        auto play = TimelineTheme::image("button_videoPlay");
        cell->playImageView_->setImage(play);
        const pf::Size s = play ? play->size() : pf::Size(50, 50);
        // Centres the mark in the cover: a 50 by 50 image lands at ((290 - 50) / 2, (190 - 50) /
        // 2) = (120, 70). A missing image keeps the 50 by 50 size.
        cell->playImageView_->setFrame(pf::Rect((kColumnWidth - s.width) / 2, (190 - s.height) / 2, s.width, s.height));
    }
    // Set on every fill, so a reused cell never forwards the previous row's video.
    cell->videoUrl_ = video->videoUrl();
    cell->videoId_ = video->resId();
    return cell;
}

void JVVideoInfoBlockCell::playButtonPressed() {
    if (auto d = lockedDelegate()) d->videoDidClickWithUrl(videoUrl_, videoId_);
}

// ---- Live -------------------------------------------------------------------------------------------------

JVLiveInfoBlockCell::JVLiveInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    liveView_ = pf::make<LiveHeadView>(pf::Rect(kColumnX, kTopMargin, kColumnWidth, 145));
    contentView()->addSubview(liveView_);
}

float JVLiveInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto live = pf::cast<LiveInfoBlock>(block);
    // The header is placed below the text with or without a cover, so the row always holds it.
    return live ? commonHeight(*live, true, 145) : 0;
}

pf::Ref<JVLiveInfoBlockCell> JVLiveInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto live = pf::cast<LiveInfoBlock>(block);
    if (!live) return nullptr;
    auto cell = dequeue<JVLiveInfoBlockCell>(table, kReuseIdentifier);
    const float y = cell->layoutText(*live);
    cell->liveView_->setHasAlarm(live->isSubscibed());
    // The cell is the header's delegate, so the header's play and reminder taps arrive in playLive
    // and setAlarm.
    cell->liveView_->setDelegate(cell);
    cell->liveView_->generatorViewWithLiveClass(live);
    cell->liveView_->setFrame(pf::Rect(kColumnX, y, kColumnWidth, 145));
    // State 4 uses the recording's url and id; every other state uses the live url and resId.
    if (live->getCurrentLiveState() == 4) {
        cell->videoUrl_ = live->recordUrl();
        cell->videoId_ = live->recordResId();
    } else {
        cell->videoUrl_ = live->liveUrl();
        cell->videoId_ = live->resId();
    }
    return cell;
}

void JVLiveInfoBlockCell::playLive() {
    if (auto d = lockedDelegate()) d->videoDidClickWithUrl(videoUrl_, videoId_);
}

void JVLiveInfoBlockCell::setAlarm(bool on) {
    // Passes this cell along, so the screen knows which row's reminder changed.
    if (auto d = lockedDelegate()) d->setLiveAlarm(on, *this);
}
