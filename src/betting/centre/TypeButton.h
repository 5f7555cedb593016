// The tab button of the board strip and of the my-bets list tabs: a 35-point button whose
// selected background is 41 points high (it reaches 6 points below the button), with the theme's
// tab title colours.
#pragma once

#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "ui/ScreenServices.h"

class TypeButton : public pf::Button, protected ScreenServices {
public:
    explicit TypeButton(const pf::Rect& frame);

    void setSelected(bool selected) override;

    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const std::string& normalImageStr() const { return normalImageStr_; }
    void setNormalImageStr(std::string name) { normalImageStr_ = std::move(name); }
    const std::string& selectImageStr() const { return selectImageStr_; }
    void setSelectImageStr(std::string name) { selectImageStr_ = std::move(name); }

private:
    void customInit();
    pf::Ref<pf::ImageView> bgImageView_;
    std::string normalImageStr_, selectImageStr_;
};
