// The recommended applications ("更多精彩应用"): the static host's list, or the last good list
// kept in the settings store, or the list bundled with the application; each row opens the
// installed application or its download page. Pushed by the settings screen's "精品推荐" row
// (router: "JVMoreAppsViewController"). Hub: none; the list is a plain GET of the static host,
// of at most kMaxListBytes (1 MiB): a longer one fails as an unreachable host does.
#pragma once

#include <cstdint>
#include <vector>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "app/RecommendApp.h"
#include "app/screens/JVMoreAppsTableViewCell.h"
#include "pf/net/HttpConnection.h"
#include "pf/ui/TableView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVMoreAppsViewController : public ZVViewController,
                                 public pf::TableViewDataSource,
                                 public pf::TableViewDelegate,
                                 public JVMoreAppsTableViewCellDelegate,
                                 public pf::HttpConnectionDelegate,
                                 public JVRoutable,
                                 protected ScreenServices {
public:
    static constexpr const char* kKeyOfMoreApplicationsData = "kKeyOfMoreApplicationsData";
    static constexpr float kRowHeight = 70;
    static constexpr int64_t kMaxListBytes = int64_t(1) << 20;

    void applyRouteParameters(const pf::Dictionary&) override {}

    void loadView() override;
    void viewDidLoad() override;

    void asyncRequestApps();
    // The list address for the bundle and the device ("phone" or "pad").
    std::string listURL();
    void update();
    void backButtonPressed();

    void openButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) override;
    void downloadButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) override;
    // Opens the installed application when its scheme passes and the system can open it, otherwise
    // a web download address; answers what was opened, or "" when nothing could be.
    static std::string openApp(const RecommendApp& app);

    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) override;
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection&) override;
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override;

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return int32_t(apps_.size()); }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const std::string& bundleId() const { return bundleId_; }
    void setBundleId(const std::string& v) { bundleId_ = v; }
    const std::string& model() const { return model_; }
    void setModel(const std::string& v) { model_ = v; }
    const std::vector<pf::Ref<RecommendApp>>& apps() const { return apps_; }
    const pf::Ref<pf::TableView>& appTableView() const { return appTableView_; }
    bool isLocal() const { return isLocal_; }

private:
    // The stored bytes, else the bundled list (then isLocal_).
    void fallBack();

    std::string bundleId_;
    std::string model_;
    pf::Data responseData_;
    std::vector<pf::Ref<RecommendApp>> apps_;
    pf::Ref<pf::TableView> appTableView_;
    bool isLocal_ = false;
};
