// The row of a video (type 24; it can show a live broadcast the same way): a cover picture with a
// play button that asks the owner to play the summary, then the title and the digest.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"

class InfoSummaryVideoOrLiveCell : public InfoSummaryBaseCell {
public:
    InfoSummaryVideoOrLiveCell() : InfoSummaryBaseCell("InfoSummaryVideoOrLiveCellIdentifier") {}

    const pf::Ref<InfoSummary>& info() const { return info_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::Button>& playButton() const { return playButton_; }

    void loadLayout() override;
    void updateContent() override;
    void reLayout();
    void playButtonPressed();

private:
    pf::Ref<InfoSummary> info_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::ImageView> headImageView_;
    pf::Ref<pf::Button> playButton_;
};
