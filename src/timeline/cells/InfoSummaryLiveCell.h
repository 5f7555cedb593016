// The row of a live broadcast (type 25): the live header (cover, start time, a state button that
// plays the broadcast or its recording or sets a reminder), then the title and the digest.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/LiveHeadView.h"

class LiveInfoSummary;

class InfoSummaryLiveCell : public InfoSummaryBaseCell, public LiveHeadViewDelegate {
public:
    InfoSummaryLiveCell() : InfoSummaryBaseCell("InfoSummaryLiveCellIdentifier") {}

    const pf::Ref<LiveInfoSummary>& liveInfo() const { return liveInfo_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<LiveHeadView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::Button>& playButton() const { return playButton_; }

    void loadLayout() override;
    void updateContent() override;
    void reLayout();
    void liveHVRealResponse() override;

    void playLive() override;
    void setAlarm(bool on) override;
    void requestNewData() override;

private:
    pf::Ref<LiveInfoSummary> liveInfo_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<LiveHeadView> headImageView_;
    pf::Ref<pf::Button> playButton_;
};
