// One comment or one repost under an info: avatar, nickname, time and the rich text in a speech
// bubble. A tap on the avatar goes to the screen; links in the text go to its rich-text delegate.
#pragma once

#include "detail/rows/JVInfoListRowDelegate.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/RichAttributedLabel.h"

class JVInfoCommentOrRepostCell : public JVRichTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InfoCommentOrRepostCell";
    JVInfoCommentOrRepostCell();

    // A Comment or a repost InfoSummary; any other object has no text (50).
    static float heightOfContent(const pf::Ref<pf::Object>& content);
    void prepareWithContent(const pf::Ref<pf::Object>& content);
    void avatarButtonPressed();
    void setHighlighted(bool highlighted, bool animated = false) override;

    void setDelegate(pf::Weak<JVInfoListRowDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Label>& nicknameLabel() const { return nicknameLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const pf::Ref<pf::ImageView>& vImageView() const { return vImageView_; }
    const pf::Ref<pf::Button>& avatarButton() const { return avatarButton_; }
    const pf::Ref<pf::ImageView>& textBGImageView() const { return textBGImageView_; }

private:
    pf::Weak<JVInfoListRowDelegate> delegate_;
    pf::Ref<pf::ImageView> cellBgView_, avatarImageView_, avatarMark_, vImageView_, textBGImageView_;
    pf::Ref<pf::Button> avatarButton_;
    pf::Ref<pf::Label> nicknameLabel_, timeLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    bool wired_ = false;
};
