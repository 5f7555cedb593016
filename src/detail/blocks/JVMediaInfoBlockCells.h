// The media rows of the detail screen: a voice clip (type 22) whose button follows the player,
// a radio stream (23), a video cover with its play mark (24) and a live broadcast's header with
// its state and reminder (25). Taps go to the delegate (audio, video, live play, live reminder).
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/widgets/LiveHeadView.h"
#include "timeline/widgets/RadioButton.h"
#include "timeline/widgets/RecordButton.h"

// Voice clip row: a button sized by duration and a time label under the text. The button animates
// while the shared player plays this cell's clip.
class JVAudioInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "AudioInfoBlockCell";
    JVAudioInfoBlockCell();

    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVAudioInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    static std::string formateAudioDuration(float milliseconds);

    // Stores the info id that, together with url_, identifies this row's clip at the player, then
    // starts or stops the animation to match.
    void showPlayStateForInfo(const std::string& infoId) override;
    void audioButtonPressed();
    // Runs through the observer added in cellWithBlock on each play-state notification.
    void soundPlayerStateChangeNotification();

    const pf::Ref<RecordButton>& recordButton() const { return recordButton_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const std::string& url() const { return url_; }
    const std::string& infoId() const { return infoId_; }

private:
    bool isCurrentSound() const;
    pf::Ref<RecordButton> recordButton_;
    pf::Ref<pf::Label> timeLabel_;
    // Both are empty until filled; an empty url_ marks a row without a clip.
    std::string infoId_, url_;
    // Set on the first fill, so the button target and the observer are added only once.
    bool wired_ = false;
    // The play-state observation is registered through this member.
    pf::Lifetime lifetime_;
};

// Radio stream row: text in a 300-wide column from x 10, and a 290 by 30 stream button below it
// that is hidden without a url.
class JVRadioInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "RadioInfoBlockCell";
    JVRadioInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVRadioInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    const pf::Ref<RadioButton>& radioButton() const { return radioButton_; }

private:
    pf::Ref<RadioButton> radioButton_;
};

// Video row: a 190-high cover clipped to the column, a centred play mark and a full-size button
// that plays the video.
class JVVideoInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "VideoInfoBlockCell";
    JVVideoInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVVideoInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    void playButtonPressed();

    const std::string& videoUrl() const { return videoUrl_; }
    const std::string& videoId() const { return videoId_; }
    const pf::Ref<pf::View>& imgView() const { return imgView_; }
    const pf::Ref<pf::Button>& coverButton() const { return coverButton_; }

private:
    // Set on every fill and passed to videoDidClickWithUrl.
    std::string videoUrl_, videoId_;
    pf::Ref<pf::View> imgView_;
    pf::Ref<pf::ImageView> contentImageView_, playImageView_;
    pf::Ref<pf::Button> coverButton_;
    // Set on the first fill, so the cover target is added only once.
    bool wired_ = false;
};

// Live row: a 145-high header under the text. As the header's delegate, the cell forwards play and
// reminder changes to its own delegate.
class JVLiveInfoBlockCell : public JVInfoBlockCell, public LiveHeadViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "LiveInfoBlockCell";
    JVLiveInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVLiveInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    void playLive() override;
    void setAlarm(bool on) override;

    const std::string& videoUrl() const { return videoUrl_; }
    const std::string& videoId() const { return videoId_; }
    const pf::Ref<LiveHeadView>& liveView() const { return liveView_; }

private:
    // The record or live url and id, chosen by the live state in cellWithBlock.
    std::string videoUrl_, videoId_;
    pf::Ref<LiveHeadView> liveView_;
};
