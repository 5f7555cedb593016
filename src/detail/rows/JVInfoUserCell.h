// The author row at the top of the detail screen: avatar, nickname, publishing time and the
// user's marks, over the stretched "table_header" background. Its author view reports a tap on
// the avatar to the screen (UserInfoViewDelegate).
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"
#include "timeline/widgets/UserInfoView.h"

class Info;

class JVInfoUserCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InfoUserCell";
    static constexpr float kHeight = 45;
    JVInfoUserCell();

    void prepareWithInfo(const pf::Ref<Info>& info);

    const pf::Ref<UserInfoView>& userView() const { return userView_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }

private:
    pf::Ref<UserInfoView> userView_;
    pf::Ref<pf::ImageView> bgImageView_;
};
