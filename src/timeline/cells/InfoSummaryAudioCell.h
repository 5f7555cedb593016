// The row of an audio item (type 22): title, digest and a clip button whose width grows with the
// clip's length and which animates while the player plays this clip. A tap asks the owner to
// play or stop it.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/RecordButton.h"

class AudioInfoSummary;

class InfoSummaryAudioCell : public InfoSummaryBaseCell {
public:
    InfoSummaryAudioCell() : InfoSummaryBaseCell("InfoSummaryAudioCellIdentifier") {}

    const pf::Ref<AudioInfoSummary>& audioInfo() const { return audioInfo_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<RecordButton>& audioButton() const { return audioButton_; }
    const pf::Ref<pf::Label>& dura() const { return dura_; }

    void loadLayout() override;
    void updateContent() override;
    void audioButtonPressed();
    void setPlaying(bool playing) override;
    bool observesPlayState() const override { return true; }
    void soundPlayerStateChangeNotification() override;

private:
    pf::Ref<AudioInfoSummary> audioInfo_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<RecordButton> audioButton_;
    pf::Ref<pf::Label> dura_;
};
