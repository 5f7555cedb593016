// The feature introduction ("功能介绍"): one long picture under the application's name, in a
// scroll view. Nothing in the application opens it yet (router: "JVIntroViewController").
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/ScrollView.h"
#include "ui/JVRouter.h"

class JVIntroViewController : public ZVViewController, public JVRoutable {
public:
    void applyRouteParameters(const pf::Dictionary&) override {}

    void loadView() override;
    void viewDidLoad() override;
    void pressBack();

    const pf::Ref<pf::View>& mainWebview() const { return mainWebview_; }
    const pf::Ref<pf::ScrollView>& mainScrollVIew() const { return mainScrollVIew_; }

private:
    pf::Ref<pf::View> mainWebview_;  // part of the layout; the screen does not fill it
    pf::Ref<pf::ScrollView> mainScrollVIew_;
};
