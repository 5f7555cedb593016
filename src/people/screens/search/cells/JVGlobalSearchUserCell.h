// A user row of the global search's results: framed avatar, VIP mark, nickname with the searched
// key in the link colour, signature, and one of three follow buttons (follow, followed, mutual).
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/RichAttributedLabel.h"

class JVGlobalSearchUserCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SearchUserInfo";
    JVGlobalSearchUserCell();
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& boardImageView() const { return boardImageView_; }
    const pf::Ref<pf::ImageView>& avatarImageView() const { return avatarImageView_; }
    const pf::Ref<pf::ImageView>& vImageView() const { return vImageView_; }
    const pf::Ref<pf::Label>& signatureLabel() const { return signatureLabel_; }
    const pf::Ref<RichAttributedLabel>& nicknameLabel() const { return nicknameLabel_; }
    const pf::Ref<pf::Button>& followButton() const { return followButton_; }
    const pf::Ref<pf::Button>& followedButton() const { return followedButton_; }
    const pf::Ref<pf::Button>& eachfollowedButton() const { return eachfollowedButton_; }

private:
    pf::Ref<pf::ImageView> bgImageView_, boardImageView_, avatarImageView_, vImageView_;
    pf::Ref<pf::Label> signatureLabel_;
    pf::Ref<RichAttributedLabel> nicknameLabel_;
    pf::Ref<pf::Button> followButton_, followedButton_, eachfollowedButton_;
};
