// One row of the drafts list: the kind of item ("发讨论", "转发", "评论"), its text, when it was
// saved, and its attachments (a voice button and the picture) or the item it answers (the icon
// strip and the quoted box).
#pragma once

#include "model/Draft.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVCellBase.h"
#include "ui/RichAttributedLabel.h"
#include "ui/ScreenServices.h"

class PhotoBorderView;
class RecordButton;
class InfoSummaryOriginalInfoView;

class JVCell_Draft : public JVCellBase, protected ScreenServices {
public:
    static constexpr const char* kIdentifier = "JVCell_Draft";

    JVCell_Draft();

    // The kind label of a draft type.
    static std::string actionText(int type);
    // The row height of a draft (its text measured at 290 in the timeline's content size).
    static float heightWithDraft(const pf::Ref<Draft>& draft);

    void cellInit();
    void cellReset();
    void configView();
    void fillWithDraft(const pf::Ref<Draft>& draft);
    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;
    void bgButtonPressed();

    const pf::Ref<pf::Label>& actionLabel() const { return actionLabel_; }
    const pf::Ref<pf::Label>& storeTimeLabel() const { return storeTimeLabel_; }
    const pf::Ref<pf::Label>& summaryLabel() const { return summaryLabel_; }
    const pf::Ref<pf::ImageView>& clockIcon() const { return clockIcon_; }
    const pf::Ref<RichAttributedLabel>& textLabelOH() const { return textLabelOH_; }
    const pf::Ref<RecordButton>& audioButton() const { return audioButton_; }
    const pf::Ref<PhotoBorderView>& postPicImageView() const { return postPicImageView_; }
    const pf::Ref<pf::View>& iconsSection() const { return iconsSection_; }
    const pf::Ref<pf::View>& originInfoView() const { return originInfoView_; }

private:
    pf::Ref<RichAttributedLabel> textLabelOH_;
    pf::Ref<pf::Label> summaryLabel_, storeTimeLabel_, actionLabel_;
    pf::Ref<pf::ImageView> clockIcon_, background_;
    pf::Ref<pf::View> iconsSection_, originInfoView_;
    pf::Ref<RecordButton> audioButton_;
    pf::Ref<PhotoBorderView> postPicImageView_;
};
