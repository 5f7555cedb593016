// The home page of one user: a profile header (avatar, nickname, VIP mark, then the follow and
// fan counts on the own page, or the signature and game subjects on another's), a tab bar pinned
// under the navigation bar and the list of the chosen tab below, the header and the list
// scrolling as one. Another's page follows or unfollows from the bar's right button. Opened by
// class name with {"userId"} or {"nickname"} ({"userNickName"} from the router); a nickname that
// names an information source embeds the source page instead. The me tab embeds the own page
// with {"userId", "isInMeVC", "isMyself"} and feeds it the fan counts through JVMeHomePage.
// Hub: requestUserWithUserId, requestMentionWithNickname,
// addFollowWithUid, deleteFollowWithUid, requestList (types 1, 3, 4, 5, 6, 19).
// Posts "Notification_FollowChange" and "Notification_RefreshSelfUserData"; the own page observes
// "Notification_RefreshSelfUserData" and "NotificationOfAccountDidChange".
#pragma once

#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/JVUser.h"
#include "model/Source.h"
#include "people/screens/messages/JVMeHomePage.h"
#include "people/screens/users/JVUserHeaderView.h"
#include "people/screens/users/JVUserTabBar.h"
#include "people/screens/users/JVUserTabs.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TableView.h"
#include "timeline/lists/JVTableCounts.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/PullRefreshHeaderView.h"
#include "ui/ZVSimpleHUD.h"

// Declared here only by name, because the header uses it just as the type of the sourceVC_ handle.
class JVSourceViewController;

// Acts as the data source and delegate of its own background table, and as the delegate of the
// header, the tab bar, the HUD and the pull-to-refresh header. Every callback from those views
// therefore arrives at this one object and shares its state.
class JVUserViewController : public JVRichViewController,
                             public JVTableAction,
                             public JVTableCounts,
                             public pf::TableViewDataSource,
                             public pf::TableViewDelegate,
                             public ZVSimpleHUDDelegate,
                             public PullRefreshHeaderDelegate,
                             public JVRoutable,
                             public JVMeHomePage,
                             public JVUserHeaderDelegate,
                             public JVUserTabBarDelegate {
public:
    // Taken from JVUserTabs so that the page requests and the tab lists use one page size.
    static constexpr int32_t kPageSize = JVUserTabs::kPageSize;
    // There are two header heights: the full one for a page opened alone and a shorter one for the
    // page embedded in the me tab. heightHeaderSection_ starts at the me-tab value.
    static constexpr float kHeaderHeight = JVUserHeaderView::kHeight,
                           kHeaderHeightInMeTab = JVUserHeaderView::kHeightInMeTab;
    static constexpr float kTabBarHeight = JVUserTabBar::kHeight;
    // Vertical offsets of the background table used by the pull-to-refresh handling. Both are
    // negative, so they lie above the top of the content.
    static constexpr float kPullOpen = -65, kSpringBack = -146;
    // Delay, in seconds, before a finished pull refresh is closed.
    static constexpr double kRefreshEndDelay = 0.5;
    // Key under which the last refresh time is stored; it is read back for
    // pullRefreshTableHeaderDataSourceLastUpdated.
    static constexpr const char* kLastRefreshKey = "PullRefreshListView_LastRefresh";

    // Members are filled in by applyRouteParameters or by the me tab's setters, not by the
    // constructor.
    JVUserViewController();
    ~JVUserViewController() override;
    // initWithUserId: / initWithUserNickName: through the router's parameters.
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- The me tab's page ------------------------------------------------------------------
    void setIsInMeVC(bool inMeTab) { isInMeVC_ = inMeTab; }
    // Kept out of line, unlike setIsInMeVC, because isMyself_ also decides menuTabCount (5 or 4)
    // and so the whole tab bar.
    void setIsMyself(bool myself);
    // Entry points from JVMeHomePage through which the me tab hands over the fan and follow
    // totals.
    void setNewFansCount(int32_t newFans, int32_t totalFans) override;
    void setFollowsTotalCount(int32_t total) override;
    bool isInMeVC() const { return isInMeVC_; }
    bool isMyself() const { return isMyself_; }
    // Flag read by the lifecycle code to decide whether the next viewWillAppear refreshes the
    // page.
    bool needRefreshWhenAppear() const { return needRefreshWhenAppear_; }
    void setNeedRefreshWhenAppear(bool on) { needRefreshWhenAppear_ = on; }
    void customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated);

    // ---- Layout --------------------------------------------------------------------------------
    void viewDidLoad() override;
    void displayUserLayout();
    void reloadUIData();
    void reloadFollowState();

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    // Runs the refresh that needRefreshWhenAppear_ asks for.
    void refreshWhenViewWillAppear();

    // ---- Results -------------------------------------------------------------------------------
    void requestUserInfo();
    // Task callbacks. The context value that comes back names the finished request, matching the
    // context string that startTask stores in tasks_ and that endTask removes.
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void listReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void retryLoading() override;
    void headImageClicked() override;
    // The spelling must stay as it is, because it overrides the JVUserHeaderDelegate member of the
    // same name.
    void followCountClickd() override;
    void fansCountClicked() override;
    void changeRelationShip();
    // The HUD's cancel arrives here with the context the HUD was shown with.
    void hudWasCanceled(const pf::Value& context) override;
    void writeADiscuss();
    void userInfoRefresh(const pf::Notification& notification);
    void userDidChanged(const pf::Notification& notification);
    // Drops the pending task stored under this context; runningTasks then reports one fewer.
    void endTask(const std::string& context);
    // Counts the requests still pending in tasks_, so a test can wait for them.
    size_t runningTasks() const { return tasks_.size(); }

    // ---- Tabs ----------------------------------------------------------------------------------
    static int32_t tabOfIndex(int32_t index) { return JVUserTabs::tabOfIndex(index); }
    // Both tab and index mappings are delegated to JVUserTabs, so the page and its tab store
    // cannot disagree on the order.
    static int32_t indexOfTab(int32_t tab) { return JVUserTabs::indexOfTab(tab); }
    void tabBarPositionTapped(int32_t position) override;
    void adjustMenuLabel(int32_t index);
    void clickMenuTab(int32_t tab);
    int32_t currentTabSelected() const;
    void reloadDataTab(int32_t tab);
    void reloadDraftStatus();
    // Falls back to kTabWidthOther before the tab bar exists, so the width can be asked for before
    // layout.
    float menuTabWidth() const { return menuView_ ? menuView_->tabWidth() : JVUserTabBar::kTabWidthOther; }
    // The own page shows five tabs and another user's page shows four.
    int32_t menuTabCount() const { return isMyself_ ? 5 : 4; }

    // ---- Coupled scrolling and pull-to-refresh -------------------------------------------------
    void tableScrolls(pf::ScrollView& list) override;
    // The tableX callbacks come from the tab lists through JVTableAction. The scrollViewX
    // callbacks below come from the page's own scroll view. Together they keep the header and the
    // list scrolling as one. The spelling "Beigin" must match the interface.
    void tableBeiginDrag(pf::ScrollView& list) override;
    void tableEndDrag(pf::ScrollView& list, bool willDecelerate) override;
    void tableDidEndDecelerate(pf::ScrollView& list) override;
    void resetBgTableOffset();
    void scrollViewWillBeginDragging(pf::ScrollView& s) override;
    void scrollViewDidScroll(pf::ScrollView& s) override;
    void scrollViewDidEndDragging(pf::ScrollView& s, bool willDecelerate) override;
    void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView& header) override;
    std::optional<pf::Date> pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView& header) override;
    // True while a pull refresh is running, until donePullRefresh clears it.
    bool isPullReloading() const { return isPullReloading_; }
    void donePullRefresh();
    // Sign of the last drag movement, as the scroll handlers recorded it.
    float dragDirection() const { return dragDirection_; }

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    // Returns whether the page took over the refresh the list asked for.
    bool tableRefreshTriggered(PullListView& table) override;
    void tableDataSourceModified(JVTable_Base& list) override;
    // Decrement callbacks from JVTableCounts. The private countMinus takes a tab, an amount, the
    // getter and setter of a JVUser counter and an index.
    void myDiscussCountMinus(int32_t n) override;
    void praiseCountMinus(int32_t n) override;
    void commentCountMinus(int32_t n) override;
    void liveCountMinus(int32_t n) override;
    void subscribeCountMinus(int32_t n) override;
    // The table always has two sections of one row each. The header-height and header-view methods
    // below supply the rest of the layout.
    int32_t numberOfSectionsInTableView(pf::TableView& table) override { return 2; }
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override { return 1; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;

    // ---- What a test reads ---------------------------------------------------------------------
    const pf::Ref<JVUser>& user() const { return user_; }
    const std::string& userId() const { return userId_; }
    const pf::Ref<Source>& source() const { return source_; }
    const pf::Ref<JVSourceViewController>& sourceVC() const { return sourceVC_; }
    const pf::Ref<pf::TableView>& bgTableView() const { return bgTableView_; }
    const pf::Ref<JVUserHeaderView>& userProfileView() const { return userProfileView_; }
    // These forward to the header view and therefore need userProfileView_ to be set. The tab-bar
    // accessors below return null instead when the bar is missing.
    const pf::Ref<pf::View>& relationArea() const { return userProfileView_->relationArea(); }
    const pf::Ref<pf::View>& introArea() const { return userProfileView_->introArea(); }
    const pf::Ref<pf::Label>& nameLabel() const { return userProfileView_->nameLabel(); }
    const pf::Ref<pf::Label>& statementLabel() const { return userProfileView_->statementLabel(); }
    const pf::Ref<pf::Label>& followCountLabel() const { return userProfileView_->followCountLabel(); }
    const pf::Ref<pf::Label>& fansCountLabel() const { return userProfileView_->fansCountLabel(); }
    const pf::Ref<pf::ImageView>& verifyIcon() const { return userProfileView_->verifyIcon(); }
    const pf::Ref<JVUserTabBar>& menuView() const { return menuView_; }
    pf::Ref<pf::ImageView> menuSelectBgView() const { return menuView_ ? menuView_->selectionView() : nullptr; }
    const pf::Ref<pf::ScrollView>& detailView() const { return detailView_; }
    pf::Ref<pf::View> unreadViewMe() const { return userProfileView_ ? userProfileView_->newFansBadge() : nullptr; }
    pf::Ref<pf::Label> numberLabel(int32_t index) const { return menuView_ ? menuView_->numberLabel(index) : nullptr; }
    pf::Ref<pf::Label> nameLabelOfTab(int32_t index) const { return menuView_ ? menuView_->nameLabel(index) : nullptr; }
    pf::Ref<JVTable_Base> listOfTab(int32_t tab) const;
    pf::Ref<JVLoadingView> placeholderOfTab(int32_t tab) const;
    bool needsRefresh(int32_t tab) const;
    // The current header height, which starts at kHeaderHeightInMeTab.
    float headerHeight() const { return heightHeaderSection_; }
    // Zero until the layout code has measured the list area.
    float listAreaHeight() const { return heightMaxTable_; }
    pf::Ref<pf::Button> followButton() const;

private:
    using Tab = JVUserTabs::Tab;
    void makeTabLists();
    void showListTab(Tab& tab);
    void showDraftsTab();
    void requestPage(Tab& tab, int64_t maxTime);
    // Member pointers let one helper update any of the user's counters. The getter returns a const
    // reference to the field.
    void countMinus(int32_t tab, int32_t n, const int32_t& (JVUser::*get)() const, void (JVUser::*set)(int32_t),
                    int32_t index);
    void setTabCounters();
    void clearDetailView();
    // Records the facade together with its context, so that a later endTask or the HUD cancel can
    // find it by context.
    void startTask(const pf::Ref<ZVTaskFacade>& facade, const std::string& context);
    pf::Ref<pf::NavigationController> listNavigationController();

    // One of the two identifies the user, depending on whether the page was opened by id or by
    // nickname.
    std::string userId_, userNickName_;
    pf::Ref<JVUser> user_;
    pf::Ref<Source> source_;
    pf::Ref<JVSourceViewController> sourceVC_;
    // Both start false, so a page opened by the router is another user's page until the me tab
    // sets them.
    bool isMyself_ = false, isInMeVC_ = false;
    // needRefreshUserInfo_ is a separate flag from needRefreshWhenAppear_ and asks only for the
    // user record to be reloaded.
    bool needRefreshWhenAppear_ = false, needRefreshUserInfo_ = false;
    struct Task {
        pf::Ref<ZVTaskFacade> facade;
        std::string context;
    };
    // Pending requests. Several may run at once, each with its own context.
    std::vector<Task> tasks_;
    std::string lastActionName_;
    // heightHeaderSection_ begins at the me-tab height and heightMaxTable_ at zero until laid out.
    float heightHeaderSection_ = kHeaderHeightInMeTab, heightMaxTable_ = 0;
    pf::Point prePoint_;
    float dragDirection_ = 0;
    // isDragging_ tracks a finger on the list; isPullReloading_ guards against starting a second
    // pull refresh.
    bool isDragging_ = false, isPullReloading_ = false;
    // Holds the per-tab lists, placeholders and paging state that the tab methods work on.
    JVUserTabs tabs_;

    // Outer table that scrolls the header and the tab content together.
    pf::Ref<pf::TableView> bgTableView_;
    pf::Ref<PullRefreshHeaderView> refreshHeaderView_;
    pf::Ref<JVUserHeaderView> userProfileView_;
    pf::Ref<JVUserTabBar> menuView_;
    // Area that holds the list of the chosen tab.
    pf::Ref<pf::ScrollView> detailView_;
};
