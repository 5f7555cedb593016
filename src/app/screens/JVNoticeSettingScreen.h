// What the push and bubble settings screens share: the record loaded from "jovaAppSetting.plist",
// brought in step with the server when the screen opens (the server's record is fetched, or a
// record the server has not accepted yet is pushed first, as the "draft"), and handed to
// JovaSettingManager when the screen is left after a change. Hub: requestAppSettingsForObserver,
// setAppSettingsWithAppSetting.
#pragma once

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "model/AppSetting.h"
#include "pf/ui/TableView.h"
#include "ui/ScreenServices.h"

class ZVTaskFacade;

class JVNoticeSettingScreen : public ZVViewController,
                              public pf::TableViewDataSource,
                              public pf::TableViewDelegate,
                              protected ScreenServices {
public:
    static constexpr const char* kDraftContext = "draft";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void pressBack();

    void didRequestSetting(pf::Ref<ZVTaskResult> result);
    void didPushSetting(pf::Ref<ZVTaskResult> result, pf::Value context);

    const pf::Ref<AppSetting>& setting() const { return setting_; }
    bool isModified() const { return isModified_; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }

protected:
    virtual const char* screenTitle() const = 0;
    // The push screen stores the server's record without its timestamp; the bubble screen as it came.
    virtual bool clearsTimestamp() const = 0;
    // The record changed under the screen (loaded or from the server).
    virtual void settingDidChange() {}
    void setModified() { isModified_ = true; }

    pf::Ref<ZVTaskFacade> task_;
    pf::Ref<AppSetting> setting_;
    bool isModified_ = false;
    pf::Ref<pf::TableView> tableView_;

private:
    void takeServerSetting(const pf::Ref<ZVTaskResult>& result);
    void dropTask();
};
