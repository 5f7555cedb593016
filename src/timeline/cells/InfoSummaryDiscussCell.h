// The row of a user's discussion (type 10): its rich text, an optional voice clip, an optional
// thumbnail and an optional quoted info (the discussed or reposted item) in a box that is made
// anew on every fill. The box's taps come back here and go on to the owner: attachment taps as
// the matching owner operations, votes and PK choices as votedInfoItem, and a tap on the box as
// a tap on the row.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/InfoSummaryOriginalInfoView.h"

class DiscussInfoSummary;

class InfoSummaryDiscussCell : public InfoSummaryBaseCell,
                               public VotingViewDelegate,
                               public InfoSummaryOriginalInfoViewDelegate,
                               public PhotoBorderViewDelegate {
public:
    static constexpr int64_t kQuotedBoxTag = 303;

    InfoSummaryDiscussCell() : InfoSummaryBaseCell("InfoSummaryDiscussCellIdentifier") {}

    const pf::Ref<DiscussInfoSummary>& discussInfo() const { return discussInfo_; }
    const pf::Ref<PhotoBorderView>& borderImageView() const { return borderImageView_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<RecordButton>& audioButton() const { return audioButton_; }
    const pf::Ref<pf::Label>& dura() const { return dura_; }
    const pf::Ref<pf::View>& originalArea() const { return originalArea_; }
    // The quoted box of the current fill, or none.
    pf::Ref<InfoSummaryOriginalInfoView> quotedBox() const;

    void loadLayout() override;
    void updateContent() override;
    void audioButtonPressed();
    void setPlaying(bool playing) override;
    bool observesPlayState() const override { return true; }
    void soundPlayerStateChangeNotification() override;
    void liveHVRealResponse() override;

    // The thumbnail.
    void imageButtonPressed(const pf::Ref<pf::ImageView>& imageView) override;
    // The quoted box.
    void previewImageItem(const pf::Ref<ImageItem>& item) override;
    void playVideoItem(const pf::Ref<VideoItem>& item) override;
    void playLiveItem(const pf::Ref<LiveItem>& item) override;
    void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) override;
    void requestLiveInfo(const std::string& infoId) override;
    void previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) override;
    void clickSpecialItem(const pf::Ref<SpecialItem>& item) override;
    void moreSpecials(const pf::Ref<InfoSummary>& info) override;
    void pkSelected(int32_t side) override;
    void joinInVote(int32_t index) override;

private:
    pf::Ref<DiscussInfoSummary> discussInfo_;
    pf::Ref<PhotoBorderView> borderImageView_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<RecordButton> audioButton_;
    pf::Ref<pf::Label> dura_;
    pf::Ref<pf::View> originalArea_;
};
