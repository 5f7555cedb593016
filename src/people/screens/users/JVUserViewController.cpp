/*
 * Runs a user's home page, or a news source's page when neither a user nor an id is known. The
 * outer table has two sections: the profile header in section 0, and in section 1 the tab bar as
 * header with a detail scroll view as the row, which holds the current tab's list or placeholder.
 * viewDidLoad asks for the user, dataReturn stores the result, and reloadUIData builds the layout
 * once (displayUserLayout, then makeTabLists). Tab switches go through clickMenuTab into
 * showListTab or reloadDataTab. Requests are kept in tasks_ by context string, so a new request
 * cancels the last one with the same context, and listReturn routes each result to its tab by that
 * string. tableScrolls ties the inner list's scrolling to the outer table, so the header folds
 * away before the list itself moves.
 */
#include "people/screens/users/JVUserViewController.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "people/screens/sources/JVSourceViewController.h"
#include "people/screens/users/PeopleNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "model/ModelNotifications.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

pf::Size screenSize() { return pf::Screen::main().bounds().size; }

// Context strings for the user-info and follow requests; list requests use each tab's own context.
constexpr const char* kReqUserInfo = "reqUserInfo";
constexpr const char* kChangeRelation = "changeRelation";

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVUserViewController::JVUserViewController() = default;

// Every request of the page is in its lifetime, which ends them with it.
JVUserViewController::~JVUserViewController() = default;

// A userId wins over nicknames, and "nickname" wins over "userNickName". An explicit "isMyself"
// overrides the comparison with the signed-in user. viewDidLoad reads both flags for its observers
// and first display.
void JVUserViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    auto me = runInfo().user();
    if (!p["userId"].stringValue().empty()) {
        userId_ = p["userId"].stringValue();
        isMyself_ = me && me->userId() == userId_;
    } else {
        userNickName_ =
            !p["nickname"].stringValue().empty() ? p["nickname"].stringValue() : p["userNickName"].stringValue();
        isMyself_ = me && !userNickName_.empty() && me->nickname() == userNickName_;
    }
    if (p.has("isInMeVC")) isInMeVC_ = p["isInMeVC"].boolValue();
    if (p.has("isMyself")) isMyself_ = p["isMyself"].boolValue();
}

void JVUserViewController::customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated) {
    // Inside the me tab the page's stack is the me tab's; pushed screens hide its bottom bar.
    if (isInMeVC_) screen->setHidesBottomBarWhenPushed(true);
    // Without any navigation controller the push is dropped.
    if (auto nav = listNavigationController()) nav->pushViewController(screen, animated);
}

// The screen's own stack comes first, then its parent's when the page is embedded as a child, then
// richNC.
pf::Ref<pf::NavigationController> JVUserViewController::listNavigationController() {
    if (auto nav = navigationController()) return nav;
    if (auto parent = parentViewController()) return parent->navigationController();
    return richNC();
}

// The header exists before any user data. Only the own page listens for self-data refreshes and
// account changes. The me tab draws the signed-in user at once; any other page shows a loading
// placeholder until dataReturn.
void JVUserViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    userProfileView_ = JVUserHeaderView::create(
        screenSize().width, std::static_pointer_cast<JVUserHeaderDelegate>(self<JVUserViewController>()));
    auto me = self<JVUserViewController>();
    if (isMyself_) {
        lifetime().observe(pf::Action(me, &JVUserViewController::userInfoRefresh), kNotificationRefreshSelfUserData);
        lifetime().observe(pf::Action(me, &JVUserViewController::userDidChanged), kNotificationOfAccountDidChange);
    }
    needRefreshWhenAppear_ = false;
    if (navigationController())
        JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVUserViewController::backButtonPressed));
    if (isInMeVC_) {
        user_ = runInfo().user();
        reloadUIData();
        initLoadingView();
    } else {
        showLoading();
    }
    requestUserInfo();
    // Set after the request, so the first clickMenuTab fetches the user again only on pages whose
    // layout was not built during reloadUIData above.
    needRefreshUserInfo_ = true;
    tabs_.setAllFlags();
}

void JVUserViewController::setIsMyself(bool myself) {
    isMyself_ = myself;
    if (userProfileView_) userProfileView_->layoutForOwner(isMyself_);
}

// Runs once, since reloadUIData calls it only while bgTableView_ is null. heightMaxTable_ is the
// screen height minus 114, e.g. 553 on a 667-point screen. Tab lists use it, so makeTabLists comes
// after it, and clickMenuTab needs menuView_ and detailView_, so it comes last.
void JVUserViewController::displayUserLayout() {
    const auto screen = screenSize();
    userProfileView_->layoutForOwner(isMyself_);
    heightHeaderSection_ = isInMeVC_ ? kHeaderHeightInMeTab : kHeaderHeight;
    heightMaxTable_ = screen.height - 114;
    userProfileView_->setHeaderHeight(heightHeaderSection_);
    auto me = self<JVUserViewController>();
    menuView_ = JVUserTabBar::create(screen.width, isMyself_, std::static_pointer_cast<JVUserTabBarDelegate>(me));
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("home_mainBg")));

    bgTableView_ =
        pf::make<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height - 64), pf::TableView::Style::Plain);
    bgTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    bgTableView_->setBackgroundColor(pf::Color::clear());
    bgTableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    bgTableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    // The pull-refresh header sits just above the content, at y -15.
    refreshHeaderView_ = pf::make<PullRefreshHeaderView>(pf::Rect(0, -15, screen.width, 15));
    refreshHeaderView_->setDelegate(this);
    bgTableView_->addSubview(refreshHeaderView_);
    view()->addSubview(bgTableView_);

    if (isMyself_) {
        userProfileView_->addNewFansBadge();
        // -1 leaves the fans total untouched; only the badge takes the unread count.
        setNewFansCount(runInfo().unreadFansCount(), -1);
    }
    userProfileView_->setButtonHighlight();
    detailView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, screen.width, heightMaxTable_));
    detailView_->setBackgroundColor(pf::Color::clear());
    makeTabLists();
    // Position 0 is tab 1, the discussions.
    adjustMenuLabel(0);
    clickMenuTab(1);
}

// With no user and no id the page becomes a source page: any earlier source child is removed and a
// new one is added. Otherwise the layout is built on first use. With only an id the header stays
// empty until the user arrives.
void JVUserViewController::reloadUIData() {
    if (!user_ && userId_.empty()) {
        if (sourceVC_) {
            sourceVC_->view()->removeFromSuperview();
            sourceVC_->removeFromParentViewController();
        }
        sourceVC_ = pf::make<JVSourceViewController>();
        sourceVC_->setSource(source_);
        sourceVC_->setVc(self<JVRichViewController>());
        sourceVC_->setNavC(listNavigationController());
        sourceVC_->setNavItem(navigationItem());
        JV::setCustomTitle(*navigationItem(), "资讯源");
        addChildViewController(sourceVC_);
        view()->addSubview(sourceVC_->view());
        return;
    }
    JV::setCustomTitle(*navigationItem(), "个人主页");
    if (!bgTableView_) displayUserLayout();
    if (!user_) return;
    userProfileView_->showUser(*user_, isMyself_);
    setTabCounters();
    if (!isMyself_) reloadFollowState();
    else reloadDraftStatus();
}

// Needs a non-null user_. Positions 2 and 3 carry different counts on the own page and on
// another's; position 4, the drafts count, is set by reloadDraftStatus.
void JVUserViewController::setTabCounters() {
    if (!menuView_) return;
    menuView_->setCount(0, user_->infoCount());
    menuView_->setCount(1, user_->praiseCount());
    menuView_->setCount(2, isMyself_ ? user_->commentCount() : user_->focusCount());
    menuView_->setCount(3, isMyself_ ? user_->liveCount() : user_->fansCount());
}

void JVUserViewController::reloadFollowState() {
    if (isMyself_ || !user_) return;
    // Three titles: not following, following each other (follow and followed), or following only.
    const char* title = !user_->follow() ? "加关注" : user_->followed() ? "互相关注" : "已关注";
    JV::setRightButtonWithTitle(*navigationItem(), title,
                                pf::Action(self<JVUserViewController>(), &JVUserViewController::changeRelationShip));
}

pf::Ref<pf::Button> JVUserViewController::followButton() const {
    return JV::rightButton(*const_cast<JVUserViewController*>(this)->navigationItem());
}

// A negative total means the badge alone changes: (3, -1) sets the badge to 3 and leaves the
// total.
void JVUserViewController::setNewFansCount(int32_t newFans, int32_t totalFans) {
    if (userProfileView_) userProfileView_->setNewFansCount(newFans);
    if (totalFans >= 0 && user_) {
        user_->setFansCount(totalFans);
        if (userProfileView_) userProfileView_->setFansCount(totalFans);
    }
}

// Negative totals, or no user yet, are ignored.
void JVUserViewController::setFollowsTotalCount(int32_t total) {
    if (total < 0 || !user_) return;
    user_->setFocusCount(total);
    if (userProfileView_) userProfileView_->setFollowCount(total);
}

// ---- Tabs ---------------------------------------------------------------------------------------------

void JVUserViewController::makeTabLists() {
    auto me = self<JVUserViewController>();
    JVUserTabs::Owner owner{me, std::static_pointer_cast<JVTableAction>(me), listNavigationController(),
                            pf::Action(me, &JVUserViewController::refreshWhenViewWillAppear)};
    tabs_.make(isMyself_, pf::Rect(0, 0, screenSize().width, heightMaxTable_), owner);
}

pf::Ref<JVTable_Base> JVUserViewController::listOfTab(int32_t tab) const {
    auto t = tabs_.tabFor(tab);
    return t ? t->list : nullptr;
}

pf::Ref<JVLoadingView> JVUserViewController::placeholderOfTab(int32_t tab) const {
    auto t = tabs_.tabFor(tab);
    return t ? t->loading : nullptr;
}

bool JVUserViewController::needsRefresh(int32_t tab) const {
    auto t = tabs_.tabFor(tab);
    return t && t->needRefresh;
}

void JVUserViewController::tabBarPositionTapped(int32_t position) {
    adjustMenuLabel(position);
    clickMenuTab(tabOfIndex(position));
}

void JVUserViewController::adjustMenuLabel(int32_t index) {
    if (menuView_) menuView_->adjustMenuLabel(index);
}

// 0 before the bar exists; no tab has that number, so every comparison against it fails.
int32_t JVUserViewController::currentTabSelected() const {
    return menuView_ ? tabOfIndex(menuView_->selectedPosition()) : 0;
}

void JVUserViewController::clearDetailView() {
    // Removes both the previous list table and any placeholder before the next tab adds its own.
    for (const auto& v : detailView_->subviews()) v->removeFromSuperview();
}

// Needs menuView_ and detailView_, both made by displayUserLayout. Tab 2 maps to -1, so its list
// is never shown from here. A pending user-info refresh is sent first. Drafts are local and go
// straight to reloadDataTab.
void JVUserViewController::clickMenuTab(int32_t tab) {
    const int32_t p = indexOfTab(tab);
    menuView_->moveSelection(p);
    clearDetailView();
    if (needRefreshUserInfo_) {
        requestUserInfo();
        needRefreshUserInfo_ = false;
    }
    if (tab == JVUserTabs::kDraftsTab) return reloadDataTab(tab);
    if (auto t = tabs_.tabFor(tab); t && p >= 0) showListTab(*t);
}

// Cancelling the running request of the same context lets only the newest page land. maxTime -1
// asks for the first page; load-more passes the last row's pagingKey. The id falls back to userId_
// before the user has arrived.
void JVUserViewController::requestPage(Tab& tab, int64_t maxTime) {
    endTask(tab.context);
    const std::string uid = user_ ? user_->userId() : userId_;
    startTask(dataEngine().requestList(tab.listType, uid, -1, maxTime, kPageSize,
                                       pf::Action(self<JVUserViewController>(), &JVUserViewController::listReturn),
                                       pf::Value(tab.context)),
              tab.context);
}

// The table goes in first. Unflagged tabs just redisplay their rows, except another user's follows
// or fans list that is still empty with load-more state 0, which is fetched. The spinner covers
// the list only when it has no rows, so old rows stay visible while they are refreshed.
void JVUserViewController::showListTab(Tab& tab) {
    detailView_->addSubview(tab.list->tableView());
    const bool otherPeople = !isMyself_ && (tab.tab == 4 || tab.tab == 5);
    if (!tab.needRefresh && !(otherPeople && tab.list->dataSource().empty() && tab.list->loadMoreState() == 0))
        return reloadDataTab(tab.tab);
    requestPage(tab, -1);
    if (tab.list->dataSource().empty()) {
        detailView_->addSubview(tab.loading);
        tab.loading->startLoading();
    }
}

// Draft rows are read again from DraftManager on every call. With no drafts the empty message is
// shown. Any pending pull refresh ends here, since drafts start no request.
void JVUserViewController::showDraftsTab() {
    if (currentTabSelected() == JVUserTabs::kDraftsTab) clearDetailView();
    reloadDraftStatus();
    auto t = tabs_.tabFor(JVUserTabs::kDraftsTab);
    if (!t) return;
    if (!t->list->dataSource().empty()) {
        detailView_->addSubview(t->list->tableView());
    } else {
        t->loading->emptyMessage(t->emptyText);
        detailView_->addSubview(t->loading);
    }
    if (isPullReloading_) donePullRefresh();
}

// Lists with rows decide whether to hide the load-more row: another user's fans list hides it
// below 25 rows (e.g. 24), and other lists hide it only in state NoMore. The table goes back into
// the view only for the current tab. An empty list still marked MoreAvailable is flagged and
// fetched, at once if the page is in a window and otherwise on next appear. Empty own discussions
// get a tip linked to writeADiscuss.
void JVUserViewController::reloadDataTab(int32_t tabNumber) {
    if (tabNumber == JVUserTabs::kDraftsTab) return showDraftsTab();
    const bool current = currentTabSelected() == tabNumber;
    auto t = tabs_.tabFor(tabNumber);
    if (!t) return;
    if (current) clearDetailView();
    const bool otherPeople = !isMyself_ && (tabNumber == 4 || tabNumber == 5);
    if (!t->list->dataSource().empty()) {
        const bool hide = tabNumber == 5 && !isMyself_ ? t->list->dataSource().size() < size_t(kPageSize)
                                                       : t->list->loadMoreState() == LoadMoreCell::NoMore;
        if (hide) t->list->setNeedShowLoadMoreCell(false);
        t->list->tableView()->reloadData();
        if (current) detailView_->addSubview(t->list->tableView());
        return;
    }
    if (t->list->loadMoreState() == LoadMoreCell::MoreAvailable && !otherPeople) {
        needRefreshWhenAppear_ = true;
        t->needRefresh = true;
        if (view()->window()) refreshWhenViewWillAppear();
        return;
    }
    if (tabNumber == 1 && isMyself_)
        t->loading->customLoadTip(t->emptyText, "",
                                  pf::Action(self<JVUserViewController>(), &JVUserViewController::writeADiscuss));
    else t->loading->emptyMessage(t->emptyText);
    if (current) detailView_->addSubview(t->loading);
}

// Drafts belong to the signed-in account, or to an empty id if there is none. The bar counter text
// is set only on the own page.
void JVUserViewController::reloadDraftStatus() {
    auto me = runInfo().user();
    auto drafts = DraftManager::draftsWithUserId(me ? me->userId() : std::string());
    if (auto l = numberLabel(4); l && isMyself_) l->setText(pf::format("%d", int(drafts.size())));
    tabs_.showDrafts(drafts);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVUserViewController::viewWillAppear(bool animated) {
    JVRichViewController::viewWillAppear(animated);
    // After a user change, another user's page refetches the user plus subscriptions, follows and
    // fans, since these depend on the viewer.
    if (userChanged()) {
        setUserChanged(false);
        if (bgTableView_) bgTableView_->setContentOffset(pf::Point(0, 0));
        if (!isMyself_) {
            needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
            for (int32_t tab : {2, 4, 5})
                if (auto t = tabs_.tabFor(tab)) t->needRefresh = true;
        }
    }
    // After a long enough stay in the background, the user and every server list are fetched
    // again.
    if (stickBackendLongEnough()) {
        needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
        tabs_.setAllFlags();
    }
    if (needRefreshWhenAppear_) refreshWhenViewWillAppear();
    // The own page rereads drafts each time it appears and redraws the drafts tab if it is
    // showing.
    if (isMyself_ && bgTableView_) {
        reloadDraftStatus();
        if (currentTabSelected() == 6) clickMenuTab(6);
    }
}

// The flag is cleared first. Rerunning the current tab through clickMenuTab fetches it again if
// its record is flagged.
void JVUserViewController::refreshWhenViewWillAppear() {
    needRefreshWhenAppear_ = false;
    if (needRefreshUserInfo_) {
        requestUserInfo();
        needRefreshUserInfo_ = false;
    }
    if (bgTableView_ && currentTabSelected() != 0) clickMenuTab(currentTabSelected());
}

// ---- Results ------------------------------------------------------------------------------------------

void JVUserViewController::startTask(const pf::Ref<ZVTaskFacade>& facade, const std::string& context) {
    // A null facade is not tracked. Tasks join the page's lifetime and are recorded with their
    // context for endTask.
    if (!facade) return;
    lifetime().add(facade);
    tasks_.push_back({facade, context});
}

// Cancels and drops every task with that context; erase returns the next iterator, so none is
// skipped.
void JVUserViewController::endTask(const std::string& context) {
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->context == context) {
            dataEngine().cancelTask(it->facade);
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
}

// With no id from userId_ or the stored user, the user is looked up by nickname; otherwise by id,
// preferring userId_.
void JVUserViewController::requestUserInfo() {
    setLastEnterTime(pf::Clock::current().now().timeIntervalSince1970());
    endTask(kReqUserInfo);
    auto action = pf::Action(self<JVUserViewController>(), &JVUserViewController::dataReturn);
    if (userId_.empty() && !(user_ && !user_->userId().empty())) {
        startTask(dataEngine().requestMentionWithNickname(userNickName_, action, pf::Value(kReqUserInfo)),
                  kReqUserInfo);
        return;
    }
    JV::setCustomTitle(*navigationItem(), "个人主页");
    startTask(dataEngine().requestUserWithUserId(!userId_.empty() ? userId_ : user_->userId(), action,
                                                 pf::Value(kReqUserInfo)),
              kReqUserInfo);
}

void JVUserViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    // The request ended: it leaves the running list without being cancelled.
    std::erase_if(tasks_, [&](const Task& t) { return t.context == context.stringValue(); });
    auto stopPlaceholder = [this] {
        if (auto loading = loadingBgView()) {
            loading->stopLoading();
            loading->removeFromSuperview();
        }
    };
    // On success during a pull refresh the current tab is run again; the pull trigger has already
    // flagged it.
    if (result->isSuccess()) {
        if (isPullReloading_) clickMenuTab(currentTabSelected());
        const pf::Ref<pf::Object> object = result->data().asObject();
        if (auto user = pf::cast<JVUser>(object)) {
            // In the me tab the fetched user also replaces the app's current user.
            if (isInMeVC_) runInfo().updateCurrentUser(user);
            stopPlaceholder();
            user_ = user;
            if (userId_.empty()) userId_ = user->userId();
            if (userNickName_.empty()) userNickName_ = user->nickname();
            auto me = runInfo().user();
            // The page becomes the own page only before its layout exists, since the bar and lists
            // are built for one kind of page.
            if (me && me->userId() == user->userId() && !isMyself_ && !bgTableView_) isMyself_ = true;
            reloadUIData();
        } else if (auto source = pf::cast<Source>(object)) {
            stopPlaceholder();
            source_ = source;
            reloadUIData();
        } else {
            if (auto loading = loadingBgView()) loading->failLoading(result->error(), "获取个人主页");
            ZVLogError("返回的类 %s", object ? object->className().c_str() : "null");
        }
        // The last-refresh time is stored after any successful reply, even one of an unexpected
        // class.
        pf::UserDefaults::standard().setDouble(pf::Clock::current().now().timeIntervalSince1970(), kLastRefreshKey);
        pf::UserDefaults::standard().synchronize();
        return;
    }
    donePullRefresh();
    if (auto loading = loadingBgView()) {
        // Error code 1001 gets a fixed not-found message instead of the generic failure text.
        if (result->error() && result->error()->code() == 1001)
            loading->failLoadingWithErrorDescription("该用户或资讯源不存在");
        else loading->failLoading(result->error(), "获取个人主页");
    }
    ZVLogWarning("获取用户信息失败, error: %s", result->error() ? std::to_string(result->error()->code()).c_str() : "");
}

// Results are routed by context string; one with no matching tab is dropped. A flagged tab is
// emptied before the page is added, so a refresh replaces rows instead of appending. On failure
// the rows stay and the load-more cell shows Failed.
void JVUserViewController::listReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    const std::string ctx = context.stringValue();
    std::erase_if(tasks_, [&](const Task& t) { return t.context == ctx; });
    Tab* tab = tabs_.tabOfContext(ctx);
    if (!tab) return;
    if (result->isSuccess()) {
        tab->loading->stopLoading();
        tab->loading->removeFromSuperview();
        if (tab->needRefresh) tab->list->setDataSource({});
        tab->needRefresh = false;
        JVUserTabs::addToTable(*tab, result->data().asArray());
        reloadDataTab(tab->tab);
    } else {
        tab->loading->failLoading(result->error(), tab->failText);
        tab->list->setLoadMoreState(LoadMoreCell::Failed);
    }
    if (isPullReloading_) donePullRefresh();
}

void JVUserViewController::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    std::erase_if(tasks_, [&](const Task& t) { return t.context == context.stringValue(); });
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), lastActionName_ + "失败, 请稍后再试");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    // The follow flag flips locally without a refetch. Then the follow change is broadcast with
    // status 1 or 0, and a self-data refresh is asked for.
    user_->setFollow(!user_->follow());
    reloadFollowState();
    pf::NotificationCenter::defaultCenter().post(
        kNotificationFollowChange, pf::Value(pf::Ref<pf::Object>(self<JVUserViewController>())),
        pf::Dictionary{{kKeyOfStatus, user_->follow() ? 1 : 0},
                       {kKeyOfFollowUser, pf::Value(pf::Ref<pf::Object>(user_))}});
    pf::NotificationCenter::defaultCenter().post(kNotificationRefreshSelfUserData);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVUserViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVUserViewController::retryLoading() {
    if (auto loading = loadingBgView()) loading->startLoading();
    requestUserInfo();
}

void JVUserViewController::headImageClicked() {
    if (isMyself_) {
        // Screens are created by class name from the registry; an unregistered name gives null and
        // nothing is pushed.
        auto screen = pf::cast<pf::ViewController>(pf::ClassRegistry::create("JVMeProfileEditViewController"));
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen))
            routable->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(user_))}});
        if (screen) customPushViewController(screen, true);
        return;
    }
    // Another user's detail screen needs the fetched user.
    if (!user_) return;
    auto screen = pf::cast<pf::ViewController>(pf::ClassRegistry::create("JVUserDetailViewController"));
    if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen))
        routable->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(user_))}});
    if (screen) customPushViewController(screen, true);
}

void JVUserViewController::followCountClickd() {
    JVRouter::shared()->openScreen("JVMeRelationListViewController", {{"type", 1}}, listNavigationController(),
                                   JVRouter::Presentation::Push);
}

void JVUserViewController::fansCountClicked() {
    JVRouter::shared()->openScreen("JVMeRelationListViewController", {{"type", 2}}, listNavigationController(),
                                   JVRouter::Presentation::Push);
}

void JVUserViewController::changeRelationShip() {
    // Guests are sent to login. The current follow state picks the request, and lastActionName_
    // feeds both the progress box and the failure message.
    if (runInfo().isGuestUser()) return login();
    if (!user_) return;
    auto action = pf::Action(self<JVUserViewController>(), &JVUserViewController::actionReturn);
    if (user_->follow()) {
        lastActionName_ = "取消关注";
        startTask(dataEngine().deleteFollowWithUid(user_->userId(), action, pf::Value(kChangeRelation)),
                  kChangeRelation);
    } else {
        lastActionName_ = "添加关注";
        startTask(dataEngine().addFollowWithUid(user_->userId(), action, pf::Value(kChangeRelation)), kChangeRelation);
    }
    // Closing the box gives the change up: its request is cancelled and the button stays as it was,
    // rather than a change going on that the user was shown to have stopped.
    ZVSimpleHUD::showProgressWithMessage("正在" + lastActionName_, pf::Value(kChangeRelation),
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVUserViewController>()));
}

// The box carries kChangeRelation as its context, so cancelling it cancels the follow request.
void JVUserViewController::hudWasCanceled(const pf::Value& context) { endTask(context.stringValue()); }

void JVUserViewController::writeADiscuss() {
    JVRouter::shared()->openScreen("JVWriteViewController", {{"controllerType", 0}}, listNavigationController(),
                                   JVRouter::Presentation::Modal);
}

// Takes the signed-in user's stored data, redraws if the layout exists, then fetches a fresh copy.
void JVUserViewController::userInfoRefresh(const pf::Notification&) {
    user_ = runInfo().user();
    if (user_) {
        userId_ = user_->userId();
        userNickName_ = user_->nickname();
    }
    if (bgTableView_) reloadUIData();
    requestUserInfo();
}

void JVUserViewController::userDidChanged(const pf::Notification&) {
    // The badge clears; the fans total stays what the records say until the new one arrives.
    setNewFansCount(0, -1);
    // Every running request is cancelled, whatever its context.
    for (auto& t : tasks_) dataEngine().cancelTask(t.facade);
    tasks_.clear();
    tabs_.emptyLists();
    // A signed-in account refetches its user and marks every server list for fetch; for a guest
    // the emptied lists stay empty.
    if (!runInfo().isGuestUser()) {
        user_ = runInfo().user();
        if (user_) {
            userId_ = user_->userId();
            userNickName_ = user_->nickname();
        }
        requestUserInfo();
        needRefreshWhenAppear_ = true;
        tabs_.setAllFlags();
    }
    if (bgTableView_ || user_) reloadUIData();
}

// ---- Coupled scrolling ----------------------------------------------------------------------------

void JVUserViewController::tableScrolls(pf::ScrollView& list) {
    // B is the outer offset and L the inner one. When the list scrolls up while the header is
    // still showing, the outer table takes the movement, capped at the header height, and the list
    // stays at 0. With header 200, B 150 and L 80, the outer table goes to 200. A downward pull
    // with the outer table scrolled moves it back and feeds the refresh header.
    if (!bgTableView_) return;
    const float B = bgTableView_->contentOffset().y;
    const float L = list.contentOffset().y;
    const float x = bgTableView_->contentOffset().x;
    if (L > 0 && B < heightHeaderSection_) {
        bgTableView_->setContentOffset(pf::Point(x, std::min(B + L, heightHeaderSection_)), false);
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    } else if (L < 0 && B > 0) {
        bgTableView_->setContentOffset(pf::Point(x, B + L), false);
        scrollViewDidScroll(*bgTableView_);
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    } else if (L < 0 && B <= 0) {
        // Beyond kSpringBack the pull is damped: B -30 and L -10 give -30 + -10 × 0.8 = -38.
        if (B > kSpringBack) {
            // The pull stiffens as it grows.
            bgTableView_->setContentOffset(pf::Point(x, B + L * (1 - std::fabs(B) / 150)), false);
        } else {
            resetBgTableOffset();
        }
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    }
    const pf::Point now = bgTableView_->contentOffset();
    // dragDirection_ keeps the sign of the last outer movement for resetBgTableOffset.
    if (now.y != prePoint_.y) {
        dragDirection_ = now.y - prePoint_.y;
        prePoint_ = now;
    }
}

void JVUserViewController::tableBeiginDrag(pf::ScrollView&) { isDragging_ = true; }

// The end of the inner drag is passed to the outer pull-refresh handling as if the outer table had
// been dragged, and then the outer table snaps.
void JVUserViewController::tableEndDrag(pf::ScrollView&, bool willDecelerate) {
    if (bgTableView_) scrollViewDidEndDragging(*bgTableView_, willDecelerate);
    isDragging_ = false;
    resetBgTableOffset();
}

void JVUserViewController::tableDidEndDecelerate(pf::ScrollView&) { resetBgTableOffset(); }

// During a pull reload the outer table is held open at kPullOpen. Otherwise it snaps fully folded
// or fully open: the threshold is 15 after an upward move and 80 otherwise. So y 20 while moving
// up folds the header, and y 50 while moving down opens it.
void JVUserViewController::resetBgTableOffset() {
    if (!bgTableView_) return;
    const float x = bgTableView_->contentOffset().x;
    if (isPullReloading_) return bgTableView_->setContentOffset(pf::Point(x, kPullOpen), true);
    const float threshold = dragDirection_ > 0 ? 15 : 80;
    const float y = bgTableView_->contentOffset().y > threshold ? heightHeaderSection_ : 0;
    bgTableView_->setContentOffset(pf::Point(x, y), true);
}

void JVUserViewController::scrollViewWillBeginDragging(pf::ScrollView& s) {
    if (&s == bgTableView_.get()) isDragging_ = true;
}

// Only the outer table, while being dragged, drives the pull-refresh header.
void JVUserViewController::scrollViewDidScroll(pf::ScrollView& s) {
    if (&s == bgTableView_.get() && isDragging_ && refreshHeaderView_)
        refreshHeaderView_->pullRefreshScrollViewDidScroll(s);
}

void JVUserViewController::scrollViewDidEndDragging(pf::ScrollView& s, bool) {
    if (&s != bgTableView_.get()) return;
    isDragging_ = false;
    if (refreshHeaderView_) refreshHeaderView_->pullRefreshScrollViewDidEndDragging(s);
}

// Tab 0 (no bar yet) is logged and ignored. The current non-draft tab is flagged, and the user
// request goes first; dataReturn then reruns the tab.
void JVUserViewController::pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) {
    const int32_t tab = currentTabSelected();
    if (tab < 1 || tab > 6) return ZVLogInfo(" 这是什么情况");
    if (tab != 6)
        if (auto t = tabs_.tabFor(tab)) t->needRefresh = true;
    isPullReloading_ = true;
    requestUserInfo();
}

// Reads the time that dataReturn stores; with none stored the header shows no date.
std::optional<pf::Date> JVUserViewController::pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    const pf::Value stored = pf::UserDefaults::standard().objectForKey(kLastRefreshKey);
    if (stored.isNull()) return std::nullopt;
    return pf::Date(stored.doubleValue());
}

// Runs once per pull. The header closes after kRefreshEndDelay, on a task tied to the page's
// lifetime.
void JVUserViewController::donePullRefresh() {
    if (!isPullReloading_) return;
    isPullReloading_ = false;
    lifetime().performAfterDelay(kRefreshEndDelay, [this] {
        if (refreshHeaderView_ && bgTableView_)
            refreshHeaderView_->pullRefreshScrollViewDataSourceDidFinishedLoading(*bgTableView_);
    });
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVUserViewController::tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) {
    Tab* tab = tabs_.tabOfTable(table);
    if (!tab) return ZVLogInfo("what kind of return??");
    // Subscriptions and drafts never page, and a NoMore list asks for nothing.
    if (tab->tab == 2 || tab->tab == JVUserTabs::kDraftsTab) return;
    if (tab->list->loadMoreState() == LoadMoreCell::NoMore) return;
    // Loading marks the fetch; the next page starts before the last row's key.
    tab->list->setLoadMoreState(LoadMoreCell::Loading);
    requestPage(*tab, JVUserTabs::pagingKey(lastObject, tab->listType));
}

// Flags subscriptions and praised lists, plus comments and live on the own page. The refetch runs
// now if the page is in a window, otherwise on next appear. Returning false hands the refresh over
// to this page.
bool JVUserViewController::tableRefreshTriggered(PullListView& table) {
    if (auto t = tabs_.tabOfTable(table);
        t && (t->tab == 2 || t->tab == 3 || (isMyself_ && (t->tab == 4 || t->tab == 5))))
        t->needRefresh = true;
    needRefreshUserInfo_ = needRefreshWhenAppear_ = true;
    if (view()->window()) refreshWhenViewWillAppear();
    return false;
}

void JVUserViewController::tableDataSourceModified(JVTable_Base& list) {
    auto t = tabs_.tabOfList(list);
    if (t && t->tab == currentTabSelected()) reloadDataTab(t->tab);
}

// Own page only. If the list is not waiting for a refetch, or already has rows, the local count
// drops and the bar label follows; e.g. praise 10 and n 1 show 9 at position 1. Index -1 updates
// no label. An empty list still waiting for a refetch instead gets the user and the list fetched
// again.
void JVUserViewController::countMinus(int32_t tab, int32_t n, const int32_t& (JVUser::*get)() const,
                                      void (JVUser::*set)(int32_t), int32_t index) {
    if (!isMyself_ || !user_) return;
    auto t = tabs_.tabFor(tab);
    if (!t) return;
    if (!t->needRefresh || !t->list->dataSource().empty()) {
        (user_.get()->*set)((user_.get()->*get)() - n);
        if (index >= 0 && menuView_) menuView_->setCount(index, (user_.get()->*get)());
    } else {
        needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
        t->needRefresh = true;
    }
}

void JVUserViewController::myDiscussCountMinus(int32_t n) {
    countMinus(1, n, &JVUser::infoCount, &JVUser::setInfoCount, 0);
}
void JVUserViewController::praiseCountMinus(int32_t n) {
    countMinus(3, n, &JVUser::praiseCount, &JVUser::setPraiseCount, 1);
}
void JVUserViewController::commentCountMinus(int32_t n) {
    countMinus(4, n, &JVUser::commentCount, &JVUser::setCommentCount, 2);
}
void JVUserViewController::liveCountMinus(int32_t n) { countMinus(5, n, &JVUser::liveCount, &JVUser::setLiveCount, 3); }
// Subscriptions have no bar position, so only the stored count changes.
void JVUserViewController::subscribeCountMinus(int32_t n) {
    countMinus(2, n, &JVUser::subscribeCount, &JVUser::setSubscribeCount, -1);
}

pf::Ref<pf::TableViewCell> JVUserViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    const char* reuse = indexPath.section == 0 ? "header" : "detail";
    auto cell = table.dequeueReusableCell(reuse);
    if (!cell) {
        cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, reuse);
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(pf::Color::clear());
    }
    // The same two views are added to whichever cell is returned, which moves them out of any
    // earlier cell.
    cell->contentView()->addSubview(indexPath.section == 0 ? userProfileView_ : pf::Ref<pf::View>(detailView_));
    return cell;
}

float JVUserViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    return indexPath.section == 0 ? heightHeaderSection_ : screenSize().height - 114;
}

float JVUserViewController::heightForHeaderInSection(pf::TableView&, int32_t section) {
    // Section 1's header is the tab bar, so it stays pinned while the profile header scrolls away.
    return section == 0 ? 0 : kTabBarHeight;
}

pf::Ref<pf::View> JVUserViewController::viewForHeaderInSection(pf::TableView&, int32_t section) {
    return section == 0 ? nullptr : pf::Ref<pf::View>(menuView_);
}
