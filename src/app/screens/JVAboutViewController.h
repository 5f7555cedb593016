// The about screen ("关于"): the application's name and version, and the "版本更新" row with the
// "新版本" badge; a tap offers the update or says the version is the newest. Pushed by the
// settings screen (router: "JVAboutViewController"). Hub: requestAppInfoWithDeviceType through
// its own AppInfoManager (no prompt by itself).
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "app/AppInfoManager.h"
#include "app/screens/JVSettingTableCell.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVAboutViewController : public ZVViewController,
                              public AppInfoManagerDelegate,
                              public JVSettingTableCellDelegate,
                              public pf::TableViewDataSource,
                              public pf::TableViewDelegate,
                              public JVRoutable,
                              protected ScreenServices {
public:
    static constexpr float kRowHeight = 44;
    static constexpr float kHeaderBlockHeight = 180;
    static constexpr int64_t kCopyrightTag = 10;

    ~JVAboutViewController() override;
    void applyRouteParameters(const pf::Dictionary&) override {}

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void appInfoManagerHasNewVersion(const pf::Ref<AppInfo>& info) override;
    void showAcception() {}
    void pressBack();
    void configView();

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 1; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const pf::Ref<AppInfoManager>& appInfoManager() const { return appInfoManager_; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }
    const pf::Ref<pf::View>& tableHeader() const { return tableHeader_; }
    const pf::Ref<pf::Label>& label1() const { return label1_; }
    const pf::Ref<pf::Label>& label2() const { return label2_; }

private:
    pf::Ref<AppInfoManager> appInfoManager_;
    pf::Ref<pf::TableView> tableView_;
    pf::Ref<pf::View> tableHeader_;
    pf::Ref<pf::View> tableFooter_;
    pf::Ref<pf::Label> nameLabel_;
    pf::Ref<pf::Label> label1_;
    pf::Ref<pf::Label> label2_;
};
