// The box that shows a quoted info inside a row (a discussion, a repost, a comment, a draft): the
// author's name with the quoted item's title, its text, and a compact form of its attachment
// (voice clip, picture, video frame, gallery strip, radio bar, vote, PK, special entries or live
// block). Each info type has a layout of its own. A tap on the box acts on the row that owns it; taps on
// the attachment go to the source delegate; votes and PK choices go to that owner. Rows reserve the
// box's height beforehand through the class operations, which follow the same rules without
// building a view (the box itself may draw a few points more for some types).
//
//   auto box = InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(quoted, 300, 0);
//   box->setDelegate(self<MyCell>());         // background-button operations and pkSelected
//   box->setSourceDelegate(self<MyCell>());   // attachment taps
//   float h = InfoSummaryOriginalInfoView::getOriginalInfoHeight(quoted, 300);
#pragma once

#include <cstdint>
#include <string>

#include "model/JVResponseObject.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/widgets/LiveHeadView.h"
#include "timeline/widgets/PKView.h"
#include "timeline/widgets/PhotoBorderView.h"
#include "timeline/widgets/RadioButton.h"
#include "timeline/widgets/RecordButton.h"
#include "timeline/widgets/SpecialButton.h"
#include "timeline/widgets/VoteFinishView.h"
#include "timeline/widgets/VotingView.h"
#include "ui/JVRichView.h"
#include "ui/RichAttributedLabel.h"

class ImageItem;
class InfoSummary;
class LiveItem;
class SpecialItem;
class VideoItem;

// What the box tells the source of its quoted info about taps on the attachment; all optional.
class InfoSummaryOriginalInfoViewDelegate {
public:
    virtual ~InfoSummaryOriginalInfoViewDelegate() = default;
    virtual void previewImageItem(const pf::Ref<ImageItem>& item) {}
    virtual void playVideoItem(const pf::Ref<VideoItem>& item) {}
    virtual void playLiveItem(const pf::Ref<LiveItem>& item) {}
    virtual void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {}
    virtual void requestLiveInfo(const std::string& infoId) {}
    virtual void previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {}
    virtual void clickSpecialItem(const pf::Ref<SpecialItem>& item) {}
    virtual void moreSpecials(const pf::Ref<InfoSummary>& info) {}
};

// What the box tells the row that owns it: a tap on the box acts as a tap on the row; all optional.
class InfoSummaryOriginalInfoViewOwner {
public:
    virtual ~InfoSummaryOriginalInfoViewOwner() = default;
    virtual void bgButtonHightlighted() {}
    virtual void bgButtonPressed() {}
    virtual void bgButtonNomal() {}
    // 0 for the blue side, 1 for the red.
    virtual void pkSelected(int32_t side) {}
};

class InfoSummaryOriginalInfoView : public JVRichView, public LiveHeadViewDelegate, public PKViewDelegate {
public:
    static constexpr float kLayoutWidth = 300;

    // ---- Factory and heights -----------------------------------------------------------------
    // The built box for the quoted info; width 0 keeps the layout's width (300).
    static pf::Ref<InfoSummaryOriginalInfoView> getOriginalInfoViewWithInfoSummary(const pf::Ref<InfoSummary>& info,
                                                                                   float viewWidth, float viewHeight,
                                                                                   bool highlightWhenPressed = false);
    // The layout's name for a quoted info type ("OriginalInfoForDiscuss" ...).
    static std::string layoutNameForType(int32_t infoType);
    static float getOriginalInfoHeight(const pf::Ref<InfoSummary>& info, float viewWidth, bool recalculated);
    static float getOriginalInfoHeight(const pf::Ref<InfoSummary>& info, float viewWidth) {
        return getOriginalInfoHeight(info, viewWidth, false);
    }
    // Rich text at the width in the theme's quoted-text size; 0 for an empty text.
    static float calculationOHALabelHeight(const std::string& text, float width);

    explicit InfoSummaryOriginalInfoView(const pf::Rect& frame = pf::Rect());

    const pf::Ref<InfoSummary>& originalInfo() const { return originalInfo_; }
    pf::Ref<InfoSummaryOriginalInfoViewOwner> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<InfoSummaryOriginalInfoViewOwner> d) { delegate_ = std::move(d); }
    pf::Ref<InfoSummaryOriginalInfoViewDelegate> sourceDelegate() const { return sourceDelegate_.lock(); }
    void setSourceDelegate(pf::Weak<InfoSummaryOriginalInfoViewDelegate> d) { sourceDelegate_ = std::move(d); }

    // The views of the layout; a layout holds only those its type uses (others are null).
    const pf::Ref<RichAttributedLabel>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<PhotoBorderView>& aImageView() const { return aImageView_; }
    const pf::Ref<pf::ImageView>& playMini() const { return playMini_; }
    const pf::Ref<RecordButton>& audioBtn() const { return audioBtn_; }
    const pf::Ref<pf::Label>& duration() const { return duration_; }
    const pf::Ref<pf::View>& galleryViews() const { return galleryViews_; }
    const pf::Ref<PhotoBorderView>& galleryImage(size_t i) const { return galleryImages_[i]; }
    const pf::Ref<pf::View>& specialViews() const { return specialViews_; }
    const pf::Ref<SpecialButton>& special(size_t i) const { return specials_[i]; }
    const pf::Ref<pf::Button>& moreBtn() const { return moreBtn_; }
    const pf::Ref<RadioButton>& radioBtn() const { return radioBtn_; }
    const pf::Ref<pf::Label>& voteTag() const { return voteTag_; }
    const pf::Ref<pf::Label>& votedNum() const { return votedNum_; }
    const pf::Ref<VotingView>& votingView() const { return votingView_; }
    const pf::Ref<VoteFinishView>& votedView() const { return votedView_; }
    const pf::Ref<pf::Label>& winTip() const { return winTip_; }
    const pf::Ref<PKView>& pkView() const { return pkView_; }
    const pf::Ref<LiveHeadView>& liveView() const { return liveView_; }
    const pf::Ref<pf::Button>& boxButton() const { return boxButton_; }

    // ---- Filling ------------------------------------------------------------------------------
    void updateContentView();
    float updateDisscussView();
    float updateAudioView();
    float updateRadioView();
    float updatePictureView();
    float updateGalleryView();
    float updateVoteView();
    float updatePKView();
    float updateSpecial();
    float updateLiveView();
    void setAudioBtnState();
    void setRadioBtnState();
    void soundPlayerStateChangeNotification();

    // ---- Taps ---------------------------------------------------------------------------------
    void viewPressed();
    void viewPressedDown();
    void viewPressCancel();
    void imageViewPressed();
    void audioPlayButton();
    void radioPlayButton();
    void galleryBtnPressed(pf::Ref<pf::Object> sender);
    void specialBtn(pf::Ref<pf::Object> sender);
    void moreBtnPressed();
    void selectItem(int32_t side) override;
    void playLive() override;
    void setAlarm(bool on) override;
    void requestNewData() override;
    void liveEnd() override;

private:
    // The layout of the quoted info's type, built once by the factory.
    void loadLayout(int32_t infoType);
    pf::Ref<RichAttributedLabel> makeLabel(const pf::Rect& frame);
    // The bottom of the text, where a type's part starts.
    float textBottom() const;
    float relaySize() const;

    pf::Ref<RichAttributedLabel> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<PhotoBorderView> aImageView_;
    pf::Ref<pf::ImageView> playMini_;
    pf::Ref<RecordButton> audioBtn_;
    pf::Ref<pf::Label> duration_;
    pf::Ref<pf::View> galleryViews_;
    pf::Ref<PhotoBorderView> galleryImages_[3];
    pf::Ref<pf::View> specialViews_;
    pf::Ref<SpecialButton> specials_[3];
    pf::Ref<pf::Button> moreBtn_;
    pf::Ref<RadioButton> radioBtn_;
    pf::Ref<pf::Label> voteTag_;
    pf::Ref<pf::Label> votedNum_;
    pf::Ref<VotingView> votingView_;
    pf::Ref<VoteFinishView> votedView_;
    pf::Ref<pf::Label> winTip_;
    pf::Ref<PKView> pkView_;
    pf::Ref<LiveHeadView> liveView_;
    pf::Ref<InfoSummary> originalInfo_;
    pf::Weak<InfoSummaryOriginalInfoViewOwner> delegate_;
    pf::Weak<InfoSummaryOriginalInfoViewDelegate> sourceDelegate_;
    pf::Ref<pf::Button> boxButton_;
    pf::Lifetime lifetime_;  // the play-state observer
};
