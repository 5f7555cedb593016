// The row of a discussion in the detail screen: its text, first picture and first voice clip
// and, for a repost, the quoted original with its own picture, media and vote. Taps go to the
// screen through JVInfoDiscussCellDelegate; the voice button follows the player's state
// ("kKeyOfPlayStateChangeNotification").
#pragma once

#include "pf/runtime/Lifetime.h"
#include "pf/ui/TableView.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/widgets/PhotoBorderView.h"
#include "timeline/widgets/RecordButton.h"
#include "timeline/widgets/VotingView.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/RichAttributedLabel.h"

class Info;

// Implemented by the owning screen; the cell keeps it only as a weak reference, so callbacks reach
// it only while it exists.
class JVInfoDiscussCellDelegate {
public:
    virtual ~JVInfoDiscussCellDelegate() = default;
    virtual void originalDiscussDidSelect() = 0;
    // Gets the picture itself rather than an index, together with a rectangle.
    virtual void discussImageDidSelect(const pf::Ref<const pf::Image>& image, pf::Rect frameInCell) = 0;
    virtual void discussAudioDidSelect() = 0;
    // An index into the vote items of the quoted original.
    virtual void voteItemDidClickAtIndexInOriginalInfo(int32_t index) = 0;
};

// Besides being a table row, it answers the original-info view, the voting view and the photo
// border view; their callbacks are the overrides listed under Actions.
class JVInfoDiscussCell : public JVRichTableViewCell,
                          public InfoSummaryOriginalInfoViewOwner,
                          public VotingViewDelegate,
                          public PhotoBorderViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "InfoDiscussCell";
    JVInfoDiscussCell();

    static pf::Ref<JVInfoDiscussCell> cellWithInfo(const pf::Ref<Info>& info, pf::TableView& table);
    static float heightWithInfo(const pf::Ref<Info>& info);
    static std::string formateAudioDuration(float milliseconds);

    // Weak, so the row never keeps the screen alive.
    void setDelegate(pf::Weak<JVInfoDiscussCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<InfoSummaryOriginalInfoView>& originalView() const { return originalView_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<RecordButton>& audioButton() const { return audioButton_; }
    const pf::Ref<pf::Label>& audioDurationLabel() const { return audioDurationLabel_; }
    const pf::Ref<PhotoBorderView>& borderImageView() const { return borderImageView_; }
    const pf::Ref<pf::View>& originalInfoView() const { return originalInfoView_; }

    // Actions.
    void bgButtonPressed() override;
    void pkSelected(int32_t side) override;
    void joinInVote(int32_t index) override;
    void imageButtonPressed(const pf::Ref<pf::ImageView>& imageView) override;
    void audioButtonPressed();
    void soundPlayerStateChangeNotification();

private:
    void fill(const pf::Ref<Info>& info);
    bool isCurrentSound() const;

    pf::Weak<JVInfoDiscussCellDelegate> delegate_;
    pf::Ref<InfoSummaryOriginalInfoView> originalView_;
    pf::Ref<Info> info_;
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<RecordButton> audioButton_;
    pf::Ref<pf::Label> audioDurationLabel_;
    pf::Ref<PhotoBorderView> borderImageView_;
    pf::Ref<pf::View> originalInfoView_;
    // Starts false for a fresh cell; a reused cell keeps whatever value it had.
    bool wired_ = false;
    pf::Lifetime lifetime_;
};
