// The settings screen ("设置"): the current account, the reading options, the entries to the
// notification settings and the other services (cache cleaning, feedback, rating, about,
// recommended apps). Pushed by the login screen's settings button (with "fromLoginVC") and the
// me tab's (router: "JVSettingsViewController"). Hub: none; it reads RunInfo and the stored
// version answer each time it appears. Observes "NotificationOfUpdateUserInfo" and
// "CleanCacheAnimateFinish".
#pragma once

#include "app/screens/JVSettingTableCell.h"
#include "pf/ui/TableView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class JVSettingsViewController : public JovaBaseViewController,
                                 public pf::TableViewDataSource,
                                 public pf::TableViewDelegate,
                                 public JVSettingTableCellDelegate,
                                 public JVRoutable {
public:
    static constexpr float kRowHeight = 44, kHeaderHeight = 30;
    static constexpr int64_t kSpinnerTag = 10001;
    static constexpr int64_t kNewVersionBadgeTag = 99955;
    static constexpr double kFlipDuration = 0.75;
    enum Section : int32_t { AccountSection = 0, ReadingSection = 1, NoticeSection = 2, OtherSection = 3 };

    void applyRouteParameters(const pf::Dictionary& parameters) override;
    bool fromLoginVC() const { return fromLoginVC_; }
    void setFromLoginVC(bool v) { fromLoginVC_ = v; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The account list when accounts are stored; else back to the login screen it came from;
    // else the login screen.
    void showLogin(bool toFirstPageWhenLogined);
    void customPopToLoginViewController();
    void userInfoUpdated();
    void cacheCleanFinished();
    void backButtonPressed();
    // Starts one cleaning; a tap while it runs does nothing.
    void cleanCache();
    bool isCleaningCache() const { return cleaning_; }

    // The "新版本" badge of the settings and about rows.
    static pf::Ref<pf::View> newVersionBadge();
    // Row titles of a section as shown now (for tests and the row table).
    std::vector<std::string> rowTitles(int32_t section) const;

    void switchValueDidChangeAtCell(JVSettingTableCell& cell) override;

    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 4; }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return kHeaderHeight; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const pf::Ref<pf::TableView>& settingsTableView() const { return settingsTableView_; }

private:
    pf::Ref<pf::TableViewCell> accountCell();
    void pushScreen(const std::string& className);

    bool fromLoginVC_ = false;
    bool cleaning_ = false;
    pf::Ref<pf::TableView> settingsTableView_;
};
