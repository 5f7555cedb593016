// The row of one video in the tool lists (info type 24 in a list in tool mode): the video's
// picture in a frame with a play button, its title and its heat (the sum of its counters). The
// play button hands the info to the list's videoPlay. Made by the timeline's cell factory by
// class name ("InfoSummaryToolVideoCell").
#pragma once

#include "model/VideoInfoSummary.h"
#include "pf/ui/Button.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/PhotoBorderView.h"

class InfoSummaryToolVideoCell : public InfoSummaryBaseCell {
public:
    InfoSummaryToolVideoCell() : InfoSummaryBaseCell("InfoSummaryToolVideoCellIdentifier") {}

    // "%d热度" of the info's comments, reposts and praises.
    static std::string heatText(const InfoSummary& info);

    void loadLayout() override;
    void updateContent() override;
    void playVideo();

    const pf::Ref<VideoInfoSummary>& videoInfo() const { return videoInfo_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<PhotoBorderView>& headImage() const { return headImage_; }
    const pf::Ref<pf::Button>& playBtn() const { return playBtn_; }
    const pf::Ref<pf::Label>& hotLabel() const { return hotLabel_; }

protected:
    float layoutHeight() const override { return 89; }

private:
    pf::Ref<VideoInfoSummary> videoInfo_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<PhotoBorderView> headImage_;
    pf::Ref<pf::Button> playBtn_;
    pf::Ref<pf::Label> hotLabel_;
    pf::Ref<pf::Label> joinLabel_;
    pf::Ref<pf::ImageView> seperateLine_;
    pf::Ref<pf::ImageView> arrow_;
};
