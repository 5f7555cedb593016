// The row of a radio broadcast (type 23): title, digest and a station bar with a play toggle; the
// station line drifts to the right every half second while this station plays. A toggle tap asks
// the owner to start or stop the stream.
#pragma once

#include "pf/runtime/Timer.h"
#include "timeline/InfoSummaryBaseCell.h"

class RadioInfoSummary;

class InfoSummaryRadioCell : public InfoSummaryBaseCell {
public:
    static constexpr double kScrollInterval = 0.5;

    InfoSummaryRadioCell() : InfoSummaryBaseCell("InfoSummaryRadioCellIdentifier") {}

    const pf::Ref<RadioInfoSummary>& radioInfo() const { return radioInfo_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::ImageView>& radioBG() const { return radioBG_; }
    const pf::Ref<pf::Label>& radioTitle() const { return radioTitle_; }
    const pf::Ref<pf::Button>& radioBtn() const { return radioBtn_; }
    const pf::Ref<pf::View>& radioArea() const { return radioArea_; }
    // The scroll timer while the station plays.
    const pf::Ref<pf::Timer>& scrollTimer() const { return timer_; }

    void loadLayout() override;
    void updateContent() override;
    void radioButtonPress();
    void setPlaying(bool playing) override;
    bool observesPlayState() const override { return true; }
    void soundPlayerStateChangeNotification() override;
    void radioTitleScroll();

private:
    void stopTimer();

    pf::Ref<pf::Timer> timer_;
    pf::Ref<RadioInfoSummary> radioInfo_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::ImageView> radioBG_;
    pf::Ref<pf::Label> radioTitle_;
    pf::Ref<pf::Button> radioBtn_;
    pf::Ref<pf::View> radioArea_;
};
