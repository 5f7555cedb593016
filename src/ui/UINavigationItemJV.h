// A screen's navigation item dressed the system's way: a themed title label and the standard
// left buttons ("返回", "首页", "取消", "关闭") or a titled right button, each pulled towards the
// screen edge by a negative spacer so that it stands 6 points from the edge, as on the phone.
//
//   JV::setCustomTitle(*navigationItem(), "设置");
//   JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self(), &Screen::back));
//   JV::rightButton(*navigationItem())->setEnabled(false);
#pragma once

#include <string>

#include "pf/runtime/Action.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/NavigationItem.h"

namespace JV {

constexpr float kButtonEdgeInset = 6;
constexpr float kEdgeSpacer = kButtonEdgeInset - pf::NavigationBar::kEdgeMargin;
constexpr float kTitleFontSize = 21;

void addLeftBarButtonItem(pf::NavigationItem& item, const pf::Ref<pf::BarButtonItem>& button);
void addRightBarButtonItem(pf::NavigationItem& item, const pf::Ref<pf::BarButtonItem>& button);
void setCustomTitle(pf::NavigationItem& item, const std::string& title);
void setCustomTitle(pf::NavigationItem& item, const std::string& title, const std::string& colorKey);
void setBackButtonWithTarget(pf::NavigationItem& item, pf::Action action);
void setBackButtonWithTarget(pf::NavigationItem& item, pf::Action action, const std::string& title);
void setHomeButtonWithTarget(pf::NavigationItem& item, pf::Action action);
void setCancelButtonWithTarget(pf::NavigationItem& item, pf::Action action);
void setCloseButtonWithTarget(pf::NavigationItem& item, pf::Action action);
void setRightButtonWithTitle(pf::NavigationItem& item, const std::string& title, pf::Action action);
// Every style looks alike ("button_label" images); the style is kept for its callers.
void setRightButtonWithStyle(pf::NavigationItem& item, int style, const std::string& title, pf::Action action);
// The button of the right item (after the spacer), or nothing.
pf::Ref<pf::Button> rightButton(const pf::NavigationItem& item);

}  // namespace JV
