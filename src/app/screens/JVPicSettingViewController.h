// The upload picture settings screen ("上传图片质量"): the quality of uploaded pictures and
// whether Wi-Fi uploads go in high quality. Takes effect at once through RunInfo; the record is
// written to "jovaAppSetting.plist" when the screen disappears and never goes to the server.
// Pushed by the settings screen (router: "JVPicSettingViewController"). Hub: none.
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "app/screens/JVSettingTableCell.h"
#include "model/AppSetting.h"
#include "pf/ui/TableView.h"
#include "ui/ScreenServices.h"

class JVPicSettingViewController : public ZVViewController,
                                   public pf::TableViewDataSource,
                                   public pf::TableViewDelegate,
                                   public JVSettingTableCellDelegate,
                                   protected ScreenServices {
public:
    static constexpr float kRowHeight = 44, kHeaderHeight = 10;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void pressBack();

    void switchValueDidChangeAtCell(JVSettingTableCell& cell) override;

    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 2; }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override { return section == 0 ? 3 : 1; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    float heightForHeaderInSection(pf::TableView&, int32_t section) override {
        return section == 0 ? 0 : kHeaderHeight;
    }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const pf::Ref<AppSetting>& appSetting() const { return appSetting_; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }

private:
    pf::Ref<AppSetting> appSetting_;
    pf::Ref<pf::TableView> tableView_;
};
