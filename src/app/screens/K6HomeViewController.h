// The home screen, root of the application's navigation stack: a pull-to-refresh table of two
// rows, the banner strip and the tool grid with its news headline, filled from the home request
// and cached between starts. At start it puts the first-run guides (once per version) or the
// cover in a window above the status bar, starts the version check, plays the pending launch
// action through the router once, and forces the login when nobody is signed in. The me and
// search buttons, banners and news open their screens through the router.
// Hub: requestK6HomeInfoWithObserver; at load and after an account change it has the write
// screen's suggestion tables fetched (RequestTipDataManager). Keeps "banners", "news",
// "PullRefreshListView_LastHomeRefresh" and "kKeyOfAppVersion".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "app/AppInfoManager.h"
#include "app/screens/JVAdBannerView.h"
#include "app/screens/JVCoverViewController.h"
#include "app/screens/JVGuidesViewController.h"
#include "model/InfoBanner.h"
#include "model/JVTool.h"
#include "model/RecommendInfoSummary.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/TableView.h"
#include "pf/ui/Window.h"
#include "ui/JovaBaseViewController.h"
#include "ui/K6ToolListViewDelegate.h"
#include "ui/PullListView.h"

class K6HomeViewController : public JovaBaseViewController,
                             public JVCoverViewControllerDelegate,
                             public JVGuidesViewControllerDelegate,
                             public pf::TableViewDataSource,
                             public pf::TableViewDelegate,
                             public pf::GestureRecognizerDelegate,
                             public AppInfoManagerDelegate,
                             public PullListViewDelegate,
                             public JVAdBannerViewDelegate,
                             public K6ToolListViewDelegate {
public:
    static constexpr const char* kKeyOfBanners = "banners";
    static constexpr const char* kKeyOfNews = "news";
    static constexpr const char* kKeyOfLastRefresh = "PullRefreshListView_LastHomeRefresh";
    static constexpr const char* kTitle = "玩家百宝箱";
    static constexpr float kBannerRowHeight = 135;
    static constexpr float kHeaderOffset = -54;
    static constexpr double kDoneLoadingDelay = 0.3;
    static constexpr double kStartWindowSlide = 0.3;
    static constexpr float kStartWindowLevel = pf::Window::LevelStatusBar + 10;

    K6HomeViewController();
    ~K6HomeViewController() override;

    // ---- Start windows -----------------------------------------------------------------------
    void setGuidesHidden(bool hidden);
    void setCoverHidden(bool hidden, bool animated);
    void hideGuides() override;
    void showCoverWithAnimation() override;
    void hideCoverWithAnimation() override;
    void headInfoDidSelect(const std::string& infoId) override;

    // ---- Data --------------------------------------------------------------------------------
    void loadInfo();
    void requestInfoList();  // the request alone, the pull list left as it is
    void infoReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void reloadTableViewDataSource();
    void retryLoading() override { reloadTableViewDataSource(); }
    void resetDataSource();
    void doneLoadingTableViewData();
    void cancelRequestInfoListTask();
    void pullListViewDidTriggerRefresh(PullListView& view) override { reloadTableViewDataSource(); }
    void pullListViewDidTriggerLoadMore(PullListView&) override {}

    // ---- Table -------------------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 1; }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 2; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    // The tool grid's height: 371 on the tall screen, 281 on the short one.
    static float toolListHeight();
    // Decodes the pictures of this screen's first frame on a worker, for a start to call early.
    static void prepareInBackground();
    // Reads the stored tools for the next home to show, for a start to call on the main thread
    // while it waits for the sign-in.
    static void prepareStoredTools();

    // ---- Actions -----------------------------------------------------------------------------
    void meButtonPressed();
    void searchButtonPressed();
    void bannerClicked(const pf::Ref<InfoBanner>& banner, int32_t sequence) override;
    void newsClickedAtIndex(int32_t index) override;
    void setIsPresenting() override { isPresenting_ = true; }
    bool gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer&, const pf::Touch& touch) override;

    // ---- Version check -----------------------------------------------------------------------
    void checkAppVersion();
    void appInfoManagerWorkDidFinished(AppInfoManager& manager) override;

    // The search button shows from version 1.4.0 on.
    static bool showsSearchButton(const std::string& bundleVersion);
    // The message of the tools alert: each name in 《》, the separator before every tool after
    // the first named one, then the tail.
    static std::string toolsMessage(const std::vector<pf::Ref<JVTool>>& tools, const std::string& separator,
                                    const std::string& tail);

    // ---- View --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const pf::Ref<PullListView>& aTableView() const { return aTableView_; }
    const pf::Ref<JVAdBannerView>& bannerView() const { return bannerView_; }
    const pf::Ref<pf::View>& toolListView() const { return toolListView_; }
    const std::vector<pf::Ref<InfoBanner>>& bannerItems() const { return bannerItems_; }
    const std::vector<pf::Ref<RecommendInfoSummary>>& news() const { return news_; }
    const std::vector<pf::Ref<JVTool>>& tools() const { return tools_; }
    const pf::Ref<ZVTaskFacade>& requestInfoListTask() const { return requestInfoListTask_; }
    bool hasRequestInfoList() const { return hasRequestInfoList_; }
    const pf::Ref<pf::Window>& guideswindow() const { return guideswindow_; }
    const pf::Ref<pf::Window>& coverWindow() const { return coverWindow_; }
    const pf::Ref<JVCoverViewController>& coverVC() const { return coverVC_; }
    const pf::Ref<AppInfoManager>& appInfoManager() const { return appInfoManager_; }
    bool isCheckedAppVersion() const { return isCheckedAppVersion_; }
    bool isPresenting() const { return isPresenting_; }

private:
    // What the phone did when the screen was made: the guides or the cover come up over it.
    void showStartWindows();
    void showTableWithStoredTools();
    // Has the write screen's suggestion tables fetched afresh for the current user.
    void refreshSuggestions();
    void dropCoverWindow();
    // The first home request, once the cover has left (hasRequestInfoList).
    void loadInfoAfterCover();
    pf::Ref<pf::Window> makeStartWindow(const pf::Ref<pf::ViewController>& root);

    pf::Ref<PullListView> aTableView_;
    pf::Ref<JVAdBannerView> bannerView_;
    pf::Ref<pf::View> toolListView_;
    std::vector<pf::Ref<InfoBanner>> bannerItems_;
    std::vector<pf::Ref<RecommendInfoSummary>> news_;
    std::vector<pf::Ref<JVTool>> tools_;
    pf::Ref<ZVTaskFacade> requestInfoListTask_;
    bool suggestionsAfterInfo_ = false;  // the suggestion tables are asked once the first list is in
    bool hasRequestInfoList_ = false;
    pf::Ref<pf::Window> guideswindow_;
    pf::Ref<pf::Window> coverWindow_;
    pf::Ref<JVCoverViewController> coverVC_;
    pf::Weak<pf::Window> previousWindow_;
    pf::Ref<AppInfoManager> appInfoManager_;
    bool isCheckedAppVersion_ = false;
    bool everLoad_ = false;
    bool isPresenting_ = false;
    bool startWindowsShown_ = false;
    bool loadsInfo_ = false;  // the load asked for the list (no start window, no launch action)
    pf::Ref<pf::Timer> doneLoadingTimer_;
};
