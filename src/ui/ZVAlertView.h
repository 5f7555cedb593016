// An alert that carries a dictionary for its delegate: the screen that shows it puts in what
// the answer needs (a URL, an id) and reads it back when a button is tapped.
//
//   auto alert = pf::make<ZVAlertView>("", "打开这个链接？", self<Screen>(), "取消", std::vector<std::string>{"打开"});
//   alert->setUserInfo(pf::Dictionary{{"url", url}});
#pragma once

#include "pf/foundation/Value.h"
#include "pf/ui/AlertView.h"

class ZVAlertView : public pf::AlertView {
public:
    using pf::AlertView::AlertView;
    const pf::Dictionary& userInfo() const { return userInfo_; }
    void setUserInfo(pf::Dictionary info) { userInfo_ = std::move(info); }

private:
    pf::Dictionary userInfo_;
};
