// A row of the stored-accounts list (also the settings screen's account row): avatar, VIP mark,
// nickname, the kind of account and the tick of the current one.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"

class JVAccountTableCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JVAccountTableCell";
    static constexpr float kHeight = 44;

    JVAccountTableCell();
    void configView();
    void layoutSubviews() override;

    const pf::Ref<pf::ImageView>& avatarImageView() const { return avatarImageView_; }
    const pf::Ref<pf::ImageView>& vipImageView() const { return vipImageView_; }
    const pf::Ref<pf::ImageView>& stateImageView() const { return stateImageView_; }
    const pf::Ref<pf::ImageView>& arrowImageView() const { return arrowImageView_; }
    const pf::Ref<pf::Label>& nicknameLabel() const { return nicknameLabel_; }
    const pf::Ref<pf::Label>& usernameLabel() const { return usernameLabel_; }

private:
    pf::Ref<pf::ImageView> frameImageView_, avatarImageView_, vipImageView_, stateImageView_, arrowImageView_;
    pf::Ref<pf::Label> nicknameLabel_, usernameLabel_;
};
