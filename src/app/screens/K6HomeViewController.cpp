/*
 * The home screen: a two-row table with a paging banner and a tool grid, plus the guides or cover,
 * each shown in its own window over the app at start. Banners, news and tools stored by the last
 * run show at once. The list request replaces them and archives the new banners and news again.
 * While that request runs, the write screen's suggestion tables and the start's side work wait for
 * it, and cancelRequestInfoListTask lets both go when it ends. The static prepare methods run
 * before the screen exists: they warm the image caches and hand the stored tools to viewDidLoad.
 */
#include "app/screens/K6HomeViewController.h"

#include <optional>
#include <vector>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppStoreScoreInvitor.h"
#include "app/StartSideWork.h"
#include "compose/input/RequestTipDataManager.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/MainThread.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Application.h"
#include "pf/ui/BarButtonItem.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "tools/JVToolManager.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/JVUI.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVBarButtonItem.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Each row kind has its own reuse identifier, so the tools row never gets a dequeued banner cell
// and the banner row never gets a tools cell.
constexpr const char* kBannerCell = "bannerCell";
constexpr const char* kToolsCell = "ToolsCell";

// The stored tools read ahead for the next home (prepareStoredTools); main thread only.
std::optional<std::vector<pf::Ref<JVTool>>>& preparedStoredTools() {
    // An empty optional means nothing was prepared. viewDidLoad moves the list out and resets it,
    // so any later home reads the tool manager itself.
    static std::optional<std::vector<pf::Ref<JVTool>>> tools;
    return tools;
}

template <class T>
std::vector<pf::Ref<T>> objectsOf(const pf::Value& value) {
    std::vector<pf::Ref<T>> out;
    if (const pf::Array* items = value.asArray())
        for (const pf::Value& item : *items)
            if (auto object = std::dynamic_pointer_cast<T>(item.asObject())) out.push_back(object);
    return out;
}

template <class T>
std::vector<pf::Ref<T>> unarchived(const char* key) {
    // No stored data, empty data, or data that does not unarchive to a root all give an empty
    // list. A first run therefore starts with no banners or news.
    auto data = pf::UserDefaults::standard().dataForKey(key);
    if (!data || data->empty()) return {};
    auto root = pf::KeyedUnarchiver::unarchiveObject(*data);
    return root ? objectsOf<T>(*root) : std::vector<pf::Ref<T>>{};
}

template <class T>
void archive(const std::vector<pf::Ref<T>>& items, const char* key) {
    pf::Array list;
    // The whole list is written as one archived array under the key, replacing what was there. An
    // empty list is stored as an empty array, which unarchived reads back as empty.
    for (const auto& item : items) list.push_back(pf::Value(pf::Ref<pf::Object>(item)));
    pf::UserDefaults::standard().setObject(pf::Value(pf::KeyedArchiver::archivedData(pf::Value(std::move(list)))), key);
}

pf::Ref<pf::TableViewCell> plainCell(pf::TableView& table, const char* identifier) {
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, identifier);
    // The styling is applied to reused cells as well as new ones. The clear backgrounds let the
    // view's pattern background show through the table.
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(pf::Color::clear());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    return cell;
}

void showMessage(const std::string& message) {
    // The alert has no delegate and one button, so a tap only closes it.
    pf::make<pf::AlertView>("", message, pf::Weak<pf::AlertViewDelegate>(), std::string("确定"))->show();
}

}  // namespace

K6HomeViewController::K6HomeViewController() = default;

K6HomeViewController::~K6HomeViewController() {
    // The start windows are separate windows, so they are hidden here rather than left on screen.
    // The manager's delegate is cleared so it keeps no pointer back to this home.
    dropCoverWindow();
    if (guideswindow_) guideswindow_->setHidden(true);
    if (appInfoManager_) appInfoManager_->setDelegate({});
}

// ---- Layout -----------------------------------------------------------------------------------------

void K6HomeViewController::loadView() {
    // What the screen starts with comes before it is laid out: the guides or the cover, or else the
    // list request, whose round trip then overlaps building the table, the largest part of this
    // screen's first frame (and its text waits for the fonts on a cold start).
    if (!startWindowsShown_) {
        // The flag makes sure the start windows are set up at most once, even if the view is
        // loaded again.
        startWindowsShown_ = true;
        showStartWindows();
    }
    // The list is requested here only when nothing covers the home. Otherwise it waits for the
    // cover or guides to close (loadInfoAfterCover), or for viewDidAppear to handle an extern
    // action.
    loadsInfo_ = !externAction() && !coverWindow_ && !guideswindow_;
    if (loadsInfo_) requestInfoList();
    const pf::Rect screen = pf::Screen::main().bounds();
    // The view's height is the screen's height minus the status bar and the navigation bar.
    auto view = pf::make<pf::View>(
        pf::Rect(0, 0, screen.size.width, screen.size.height - pf::StatusBar::kHeight - pf::NavigationBar::kHeight));
    aTableView_ = pf::make<PullListView>(view->bounds());
    aTableView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    view->addSubview(aTableView_);
    setView(view);
}

void K6HomeViewController::showStartWindows() {
    // The window that was key before the guides or cover appeared. It is made key again when they
    // close.
    previousWindow_ = pf::Window::keyWindow();
    RunInfo& runInfo = ScreenServices::currentRunInfo();
    // The guides take precedence. The cover shows only when it is both wanted and present.
    // Otherwise the call is a hide with no cover window, which only starts the version check.
    if (runInfo.needsShowGuides()) setGuidesHidden(false);
    else setCoverHidden(!(runInfo.needsShowCover() && runInfo.hasCover()), false);
    AppStoreScoreInvitor::sharedInstance().setShowAppDetailsTarget(self<K6HomeViewController>());
    AppStoreScoreInvitor::sharedInstance().triggerEvent(AppStoreScoreInvitor::Launch);
}

void K6HomeViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    auto me = self<K6HomeViewController>();
    ThemeManager& theme = ScreenServices::currentThemeManager();
    aTableView_->setDisableUpsideScroll(true);
    aTableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    aTableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    aTableView_->setPullDelegate(this);
    // The banner pages on its own timer, which ends with the home as everything it started.
    lifetime().onClear([weak = std::weak_ptr<K6HomeViewController>(me)] {
        if (auto home = weak.lock(); home && home->bannerView_) home->bannerView_->stopTimer();
    });
    if (auto& prepared = preparedStoredTools()) {
        tools_ = std::move(*prepared);
        prepared.reset();
    } else {
        tools_ = JVToolManager::instance()->getLocalToolList();
    }
    if (!everLoad_) {
        everLoad_ = true;
        // Stored tools show at once (showTableWithStoredTools): the loading view is for a home
        // with nothing to show yet.
        if (tools_.empty() || externAction()) {
            showLoading();
            setLoadingViewBgImage(CustomDir::imageWithFileName("main_loadingView_bg"));
        }
    }
    aTableView_->setPullTextColor(theme.getColorDicWithKey("kMainRefreshColor"));
    aTableView_->setPullArrowImage(CustomDir::imageWithFileName("main_icon_refresh"));
    aTableView_->setBackgroundColor(pf::Color::clear());
    aTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    aTableView_->setloadFootViewState(1);
    if (auto pattern = CustomDir::imageWithFileName("main_refresh_bg"))
        view()->setBackgroundColor(pf::Color::patternWithImage(pattern));

    JV::setCustomTitle(*navigationItem(), kTitle, "kMainNavigationTitleColor");
    std::vector<pf::Ref<pf::BarButtonItem>> items{pf::BarButtonItem::fixedSpace(-10)};
    items.push_back(ZVBarButtonItem::barButtonItemWithImage(CustomDir::imageWithFileName("main_icon_me"),
                                                            CustomDir::imageWithFileName("main_icon_me_prs"),
                                                            pf::Action(me, &K6HomeViewController::meButtonPressed)));
    // The search button appears only for bundle versions equal to or later than 1.4.0 (see
    // showsSearchButton).
    if (showsSearchButton(pf::Bundle::main().bundleVersion()))
        items.push_back(ZVBarButtonItem::barButtonItemWithImage(
            CustomDir::imageWithFileName("main_icon_search"), CustomDir::imageWithFileName("main_icon_search_prs"),
            pf::Action(me, &K6HomeViewController::searchButtonPressed)));
    navigationItem()->setRightBarButtonItems(items);

    // All existing recognizers are removed first, so the view ends up with exactly one right
    // swipe, which brings the cover back.
    for (const auto& recognizer : view()->gestureRecognizers()) view()->removeGestureRecognizer(recognizer);
    auto swipe = pf::make<pf::SwipeGestureRecognizer>(pf::Action(me, &K6HomeViewController::showCoverWithAnimation));
    swipe->setDirection(pf::SwipeGestureRecognizer::Right);
    // The delegate rejects touches that begin on buttons (gestureRecognizerShouldReceiveTouch), so
    // buttons keep their taps.
    swipe->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(me));
    view()->addGestureRecognizer(swipe);

    // These come from the last successful list (archived by infoReturn), so the banner and news
    // show before the network answers.
    bannerItems_ = unarchived<InfoBanner>(kKeyOfBanners);
    news_ = unarchived<RecommendInfoSummary>(kKeyOfNews);

    if (!externAction()) {
        showTableWithStoredTools();
        // The offset is set only when no guides window is up. The refresh indicator is shown only
        // when loadView already sent the request.
        if (!guideswindow_) aTableView_->setContentOffset({0, kHeaderOffset});
        if (loadsInfo_) aTableView_->setPullListIsRefreshing(true);
    }
    // The suggestion tables (large lists, each name put into pinyin) are for the write screen,
    // not for this one: while the home's own list is on its way they wait for it, so their
    // parsing does not compete with it.
    if (requestInfoListTask_) {
        suggestionsAfterInfo_ = true;
    } else {
        refreshSuggestions();
        // With no list request running, nothing else would release the start's side work, so it is
        // released here. Otherwise cancelRequestInfoListTask releases it when the list ends.
        StartSideWork::release();
    }
    // This starts the timer that turns the pull refresh indicator off after kDoneLoadingDelay.
    resetDataSource();
}

void K6HomeViewController::refreshSuggestions() {
    // The flag is cleared first, so a deferred refresh runs once even if a cancel calls this
    // again.
    suggestionsAfterInfo_ = false;
    // The write screen's pickers read these tables: the friends and sources of a signed-in user
    // and, for everyone, the game subjects behind "*".
    auto tips = RequestTipDataManager::sharedInstance();
    auto user = runInfo().user();
    // Friends and sources are requested only for a signed-in user whose login type is not 5.
    // Subjects are requested for everyone.
    if (user && user->loginType() != 5) tips->startRequestForUser();
    tips->startRequestForSuject();
}

void K6HomeViewController::showTableWithStoredTools() {
    if (!tools_.empty()) {
        if (auto loading = loadingBgView()) {
            loading->stopLoading();
            loading->removeFromSuperview();
        }
        aTableView_->reloadData();
    } else {
        // With nothing stored, the table stays hidden until infoReturn shows it with the first
        // list.
        aTableView_->setHidden(true);
    }
}

bool K6HomeViewController::showsSearchButton(const std::string& bundleVersion) {
    // True when the version is equal to or later than 1.4.0 by ZVVersionUtil::compare.
    return ZVVersionUtil::compare(bundleVersion, "1.4.0") >= 0;
}

// ---- Lifecycle --------------------------------------------------------------------------------------

void K6HomeViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    ZVNavigationBarDecorator::decorateNavigationController(
        navigationController(), CustomDir::imageWithFileName("home_navigation_background_ios7"));
    // After a user change, the old request is dropped and the suggestion tables and refresh timer
    // start over for the new user.
    if (userChanged()) {
        aTableView_->setHidden(false);
        JVSoundPlayer::shared()->stopPlay();
        cancelRequestInfoListTask();
        refreshSuggestions();
        resetDataSource();
        setUserChanged(false);
    }
    // The pull header shows the date of the last successful list, which
    // updateLocalRereshStateWithKey records.
    if (auto date = pf::UserDefaults::standard().dateForKey(kKeyOfLastRefresh))
        aTableView_->setPullLastRefreshDate(*date);
}

void K6HomeViewController::viewDidAppear(bool animated) {
    JovaBaseViewController::viewDidAppear(animated);
    auto action = externAction();
    // On the first appearance with an extern action, the action is marked shown and routed instead
    // of the home's own start, and the rest of this method is skipped. The next appearance falls
    // through to the list request below.
    if (action && !action->hasShow()) {
        action->setHasShow(true);
        setCoverHidden(true, false);
        JVViewControllerSwitch::sharedInstance()->switchToVCWithExternAction(action, navigationController());
        return;
    }
    // hasRequestInfoList_ keeps this to one request per home. loadInfoAfterCover checks and sets
    // the same flag.
    if (action && !hasRequestInfoList_) {
        hasRequestInfoList_ = true;
        showTableWithStoredTools();
        aTableView_->setContentOffset({0, kHeaderOffset});
        loadInfo();
    }
    if (ScreenServices::currentRunInfo().user()) {
        if (!infoIdAutoShow().empty()) setCoverHidden(true, false);
    } else {
        // A home with no user asks for a login on every appearance. With a user, an info to
        // auto-show hides the cover.
        forceLogin();
    }
    AppStoreScoreInvitor::sharedInstance().triggerEvent(AppStoreScoreInvitor::ShowTips);
    // The banner timer restarts here and pauses in viewWillDisappear.
    if (bannerView_) bannerView_->startBannerTimer();
}

void K6HomeViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    // While the login is presented modally (meButtonPressed sets isPresenting_), the home keeps
    // its own bar decoration. The flag lasts for one disappearance only.
    if (!isPresenting_) ZVNavigationBarDecorator::decorateNavigationController(navigationController());
    isPresenting_ = false;
    if (bannerView_) bannerView_->pauseBannerTimer();
}

// ---- Results ----------------------------------------------------------------------------------------

void K6HomeViewController::loadInfo() {
    aTableView_->setPullListIsRefreshing(true);
    requestInfoList();
}

void K6HomeViewController::requestInfoList() {
    // Cancelling first also releases the start's side work and runs any deferred suggestion
    // refresh.
    cancelRequestInfoListTask();
    // The task is held by the screen's lifetime, so it ends when the screen does.
    requestInfoListTask_ = lifetime().add(ScreenServices::currentDataEngine().requestK6HomeInfoWithObserver(
        pf::Action(self<K6HomeViewController>(), &K6HomeViewController::infoReturn), {}));
}

void K6HomeViewController::reloadTableViewDataSource() {
    // Nothing is requested while the guides are up. The request is also skipped when one is
    // running and the table is scrolled away from the top.
    if (guideswindow_) return;
    if (requestInfoListTask_ && aTableView_->contentOffset().y != 0) return;
    requestInfoListTask_ = lifetime().add(ScreenServices::currentDataEngine().requestK6HomeInfoWithObserver(
        pf::Action(self<K6HomeViewController>(), &K6HomeViewController::infoReturn), {}));
}

void K6HomeViewController::resetDataSource() {
    // Each call drops the earlier timer, so repeated calls push the end of the refresh later and
    // only the newest timer fires.
    if (doneLoadingTimer_) doneLoadingTimer_->invalidate();
    doneLoadingTimer_ = lifetime().add(pf::Timer::scheduled(
        kDoneLoadingDelay, false,
        pf::Action(self<K6HomeViewController>(), &K6HomeViewController::doneLoadingTableViewData)));
}

void K6HomeViewController::doneLoadingTableViewData() {
    doneLoadingTimer_ = nullptr;
    aTableView_->setPullListIsRefreshing(false);
}

void K6HomeViewController::cancelRequestInfoListTask() {
    if (requestInfoListTask_) {
        // Side work is released only when a task existed, so a second cancel with no task releases
        // nothing.
        requestInfoListTask_->cancel();
        // A start's side work waits for the first list, or its end.
        StartSideWork::release();
    }
    requestInfoListTask_ = nullptr;
    if (suggestionsAfterInfo_) refreshSuggestions();
}

// A separator goes before each tool that follows a named one. For example, tools A and B with
// separator "、" give "《A》、《B》" plus the tail. An empty list gives just the tail.
std::string K6HomeViewController::toolsMessage(const std::vector<pf::Ref<JVTool>>& tools, const std::string& separator,
                                               const std::string& tail) {
    std::string message;
    bool named = false;
    for (const auto& tool : tools) {
        if (named) message += separator;
        if (!tool->nameK6Tool().empty()) {
            message += "《" + tool->nameK6Tool() + "》";
            named = true;
        }
    }
    return message + tail;
}

// A success without a dictionary changes nothing but the task. A failure keeps whatever is shown.
void K6HomeViewController::infoReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        if (result->data().isDictionary()) {
            if (auto loading = loadingBgView()) {
                loading->stopLoading();
                loading->removeFromSuperview();
            }
            aTableView_->updateLocalRereshStateWithKey(kKeyOfLastRefresh, true);
            const pf::Value& data = result->data();
            bannerItems_ = objectsOf<InfoBanner>(data["banners"]);
            news_ = objectsOf<RecommendInfoSummary>(data["news"]);
            std::vector<pf::Ref<JVTool>> offlines, needUpdates;
            // The merge fills offlines and needUpdates as output lists. Each non-empty list raises
            // one alert naming its tools.
            auto merged = JVToolManager::instance()->compareWithLocalToolList(objectsOf<JVTool>(data["tools"]),
                                                                              offlines, needUpdates);
            if (!offlines.empty()) showMessage(toolsMessage(offlines, "、", "已暂停服务。"));
            if (!needUpdates.empty()) showMessage(toolsMessage(needUpdates, ",", "已更新了版本，请重新下载。"));
            tools_ = merged;
            aTableView_->setHidden(false);
            aTableView_->reloadData();
            resetDataSource();
            // Only banners and news are archived here. The tools are left to the tool manager.
            archive(bannerItems_, kKeyOfBanners);
            archive(news_, kKeyOfNews);
        }
    } else {
        ZVConsole::write("K6首页数据请求失败");
        resetDataSource();
        std::optional<pf::Error> error;
        if (result) error = result->error();
        if (!tools_.empty()) {
            if (auto loading = loadingBgView()) loading->removeFromSuperview();
            // Connection failures, recognised by their error domain, get a different message from
            // other failures. A null result has no error and gets the general message.
            bool transport = error && error->domain() == "kZVHTTPConnectionErrorDomain";
            showRefreshResult(transport ? "网络不给力，请稍后再试" : "加载失败，请稍后再试");
        } else {
            // With no tools to fall back on, the loading view is rebuilt if needed, put back into
            // the view, and shows the error.
            initLoadingView();
            if (auto loading = loadingBgView()) {
                if (!loading->superview()) view()->addSubview(loading);
                loading->failLoading(error, "获取资讯列表");
            }
        }
    }
    // This runs after every reply, success or failure, so the side work is released and deferred
    // suggestions run either way.
    cancelRequestInfoListTask();
}

void K6HomeViewController::prepareInBackground() {
    // A start waits for the sign-in before it builds this screen: a worker decodes the pictures of
    // its first frame (bars, pull header, tool grid, banner, player bar) in the meantime, in the
    // order the screen asks for them, and the image caches hand them over (the screen decodes any
    // it asks for first itself, or waits for the one being decoded). One worker, not several: side
    // by side with the rest of the start, more made all of it slower. The loading view's pictures
    // are not among them: a start with stored tools shows none (prepareStoredTools).
    enum class From { Resources, ResourceFile, Theme };
    static constexpr struct {
        From from;
        const char* name;
    } kPictures[] = {
        {From::Resources, "navigation_background_ios7"},
        {From::Resources, "home_navigation_background_ios7"},
        {From::Resources, "main_icon_me"},
        {From::Resources, "main_icon_me_prs"},
        {From::Resources, "main_icon_search"},
        {From::Resources, "main_icon_search_prs"},
        {From::Resources, "main_bg.jpg"},
        {From::Resources, "main_icon_refresh"},
        {From::Resources, "main_refresh_bg"},
        {From::Theme, "blueArrow"},
        {From::ResourceFile, "guide_dot_actived.png"},
        {From::ResourceFile, "guide_dot.png"},
        {From::Resources, "main_tool_icon_default"},
        {From::Resources, "main_tool_icon_prs"},
        {From::Resources, "main_tool_update_mask"},
        {From::Resources, "tool_icon_play"},
        {From::Resources, "main_pagectrl_on"},
        {From::Resources, "main_pagectrl_off"},
        {From::Resources, "photo_default_timeline"},
        {From::Resources, "photo_default_bg"},
        {From::Resources, "photo_default_icon"},
        {From::Resources, "main_shadow_upper"},
        {From::Resources, "main_shadow_lower"},
        {From::Resources, "main_icon_news"},
        {From::Resources, "audioControl_poweroff"},
        {From::Resources, "audioControl_play"},
        {From::Resources, "audioControl_pause"},
    };
    // A single global-queue task walks the table in order. The returned images are thrown away:
    // the decoding is what fills the caches.
    pf::DispatchQueue::global().async([] {
        for (const auto& picture : kPictures) {
            switch (picture.from) {
                case From::Resources: CustomDir::imageWithFileName(picture.name); break;
                case From::ResourceFile: CustomDir::imageNamed(picture.name); break;
                case From::Theme: ScreenServices::currentThemeManager().themedImageNamed(picture.name); break;
            }
        }
        // The banner's placeholder, drawn from two of them, is drawn once for every banner page.
        JVUI::defaultImageOfSize({JVAdBannerView::kPageWidth, JVAdBannerView::kHeight});
    });
}

void K6HomeViewController::prepareStoredTools() {
    // The prepared list is a plain static with no lock, so it is written and read only on the main
    // thread.
    PF_CHECK_MAIN_THREAD();
    // The same list viewDidLoad would otherwise read is taken here ahead of time, and viewDidLoad
    // consumes it.
    preparedStoredTools() = JVToolManager::instance()->getLocalToolList();
    // With none stored, the home opens on its loading view: its pictures are decoded meanwhile.
    if (preparedStoredTools()->empty())
        pf::DispatchQueue::global().async([] {
            auto& theme = ScreenServices::currentThemeManager();
            theme.themedImageNamed("home_mainBg");
            theme.themedImageNamed("msg_smile");
            CustomDir::imageWithFileName("main_loadingView_bg");
        });
}

// ---- Table ------------------------------------------------------------------------------------------

float K6HomeViewController::toolListHeight() { return pf::Screen::main().bounds().size.height == 568 ? 371 : 281; }

float K6HomeViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // Row 0 is the banner. The other row fills the rest of the area under the status and
    // navigation bars.
    if (indexPath.row == 0) return kBannerRowHeight;
    return pf::Screen::main().bounds().size.height - pf::StatusBar::kHeight - pf::NavigationBar::kHeight -
           kBannerRowHeight;
}

// Every call rebuilds the row's view, so reloadData picks up new banners, tools and news. The old
// banner's timer is stopped before it is removed so it cannot keep paging a detached view.
pf::Ref<pf::TableViewCell> K6HomeViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    auto me = self<K6HomeViewController>();
    if (indexPath.row == 0) {
        auto cell = plainCell(table, kBannerCell);
        if (bannerView_) {
            bannerView_->stopTimer();
            bannerView_->removeFromSuperview();
        }
        bannerView_ = JVAdBannerView::create({0, 0, JVAdBannerView::kPageWidth, kBannerRowHeight}, bannerItems_, true);
        bannerView_->setDelegate(std::static_pointer_cast<JVAdBannerViewDelegate>(me));

        cell->contentView()->addSubview(bannerView_);
        return cell;
    }
    auto cell = plainCell(table, kToolsCell);
    if (toolListView_) toolListView_->removeFromSuperview();
    toolListView_ = nullptr;
    // The grid belongs to the tools subsystem, which registers it by name.
    auto grid = std::dynamic_pointer_cast<pf::View>(pf::ClassRegistry::create("K6ToolListView"));
    // If no class registered under that name implements the contract, the cell stays empty and
    // toolListView_ stays null.
    if (auto setUp = std::dynamic_pointer_cast<K6ToolListViewContract>(grid)) {
        setUp->initWithFrame({0, 0, pf::Screen::main().bounds().size.width, toolListHeight()}, tools_, news_,
                             navigationController());
        setUp->setDelegate(std::static_pointer_cast<K6ToolListViewDelegate>(me));
        toolListView_ = grid;
        cell->contentView()->addSubview(toolListView_);
    }
    return cell;
}

// ---- Actions ----------------------------------------------------------------------------------------

void K6HomeViewController::meButtonPressed() {
    auto router = JVRouter::shared();
    // Signed-in users get their own screen pushed. Guests get the login presented modally on the
    // navigation controller.
    if (!ScreenServices::currentRunInfo().isGuestUser()) {
        router->openScreen("JVMeViewController", {{"hideAudioBar", true}}, self<pf::ViewController>(),
                           JVRouter::Presentation::Push);
        return;
    }
    isPresenting_ = true;
    router->openScreen("JVLoginViewController",
                       {{"toFirstPageWhenLogined", false}, {"forceLogin", false}, {"hasSettingsButton", true}},
                       navigationController(), JVRouter::Presentation::Modal);
}

void K6HomeViewController::searchButtonPressed() {
    JVRouter::shared()->openScreen("JVGlobalSearchViewController", {}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

void K6HomeViewController::bannerClicked(const pf::Ref<InfoBanner>& banner, int32_t sequence) {
    // A null banner opens nothing and logs nothing. Otherwise the click is logged after the info
    // screen opens.
    if (!banner) return;
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", banner->infoId()}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
    JovaStatManager::sharedInstance().logHomeBannerClick(banner->infoId(), banner->infoType(), banner->bannerText(),
                                                         sequence);
}

void K6HomeViewController::newsClickedAtIndex(int32_t index) {
    // An index outside the news list is ignored.
    if (index < 0 || size_t(index) >= news_.size()) return;
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", news_[size_t(index)]->infoId()}},
                                   self<pf::ViewController>(), JVRouter::Presentation::Push);
}

void K6HomeViewController::headInfoDidSelect(const std::string& infoId) {
    // The cover is dropped without animation before the info screen is pushed, and the status bar
    // is shown again.
    setCoverHidden(true, false);
    pf::Application::sharedApplication().setStatusBarHidden(false);
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", infoId}, {"fromCover", true}},
                                   self<pf::ViewController>(), JVRouter::Presentation::Push);
}

bool K6HomeViewController::gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer&, const pf::Touch& touch) {
    return !std::dynamic_pointer_cast<pf::Button>(touch.view());
}

// ---- Start windows ----------------------------------------------------------------------------------

pf::Ref<pf::Window> K6HomeViewController::makeStartWindow(const pf::Ref<pf::ViewController>& root) {
    // Each start window fills the screen at kStartWindowLevel and becomes key at once.
    // previousWindow_ is made key again when it leaves.
    auto window = pf::make<pf::Window>(pf::Screen::main().bounds());
    window->setBackgroundColor(pf::Color::clear());
    window->setRootViewController(root);
    window->setWindowLevel(kStartWindowLevel);
    window->makeKeyAndVisible();
    return window;
}

void K6HomeViewController::setGuidesHidden(bool hidden) {
    if (!hidden) {
        // Showing is a no-op while the guides window exists, so the guides are built only once.
        if (guideswindow_) return;
        auto guides = pf::make<JVGuidesViewController>();
        guides->setDelegate(std::static_pointer_cast<JVGuidesViewControllerDelegate>(self<K6HomeViewController>()));
        guideswindow_ = makeStartWindow(guides);
        return;
    }
    if (!guideswindow_) return;
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    // The current bundle version is stored under RunInfo's app-version key when the guides close.
    defaults.setObject(pf::Value(pf::Bundle::main().bundleVersion()), RunInfo::kKeyOfAppVersion);
    defaults.synchronizeInBackground();
    // After the guides, the cover shows if one exists. Otherwise the hide path only starts the
    // version check, because guideswindow_ is still set and so holds back loadInfoAfterCover.
    setCoverHidden(!ScreenServices::currentRunInfo().hasCover(), false);
    auto guidesView = guideswindow_->rootViewController()->view();
    pf::Weak<K6HomeViewController> weak = self<K6HomeViewController>();
    pf::View::animate(
        kStartWindowSlide, [guidesView] { guidesView->setAlpha(0); },
        [weak](bool) {
            auto me = weak.lock();
            // The completion does nothing if the home has gone or the guides window was already
            // removed.
            if (!me || !me->guideswindow_) return;
            me->guideswindow_->setHidden(true);
            me->guideswindow_ = nullptr;
            // The list was held back while the guides were up, so it is asked for once they are
            // gone.
            me->reloadTableViewDataSource();
            if (auto previous = me->previousWindow_.lock()) previous->makeKeyAndVisible();
        });
}

void K6HomeViewController::hideGuides() {
    // The guides window is removed only in its animation completion. The cover hide that follows
    // therefore sees the guides still up and leaves the list request to that completion.
    setGuidesHidden(true);
    setCoverHidden(true, false);
}

void K6HomeViewController::setCoverHidden(bool hidden, bool animated) {
    if (!hidden) {
        if (!coverWindow_) {
            // The cover controller is made once and reused across shows. Only its click flag is
            // reset on each show.
            if (!coverVC_) {
                coverVC_ = pf::make<JVCoverViewController>();
                coverVC_->setDelegate(
                    std::static_pointer_cast<JVCoverViewControllerDelegate>(self<K6HomeViewController>()));
            }
            coverVC_->setClickHandled(false);
            coverWindow_ = makeStartWindow(coverVC_);
        }
        if (animated) {
            auto coverView = coverVC_->view();
            pf::Rect frame = coverView->frame();
            // Animated, the cover starts one screen width to the left and slides into place.
            coverView->setFrame(
                {frame.origin.x - pf::Screen::main().bounds().size.width, 0, frame.size.width, frame.size.height});
            pf::View::animate(kStartWindowSlide, [coverView, frame] {
                coverView->setFrame({0, 0, frame.size.width, frame.size.height});
            });
        }
        return;
    }
    // Every hide request, even with no cover showing, goes through the once-only version check.
    checkAppVersion();
    if (!coverWindow_) return;
    if (!animated) {
        dropCoverWindow();
        // previousWindow_ is weak: if that window is gone, no window is made key.
        if (auto previous = previousWindow_.lock()) previous->makeKeyAndVisible();
        // Left for its info, the cover hands the home back with its content still to ask for
        // (the guides' end asks for it itself).
        if (!guideswindow_) loadInfoAfterCover();
        ScreenServices::currentRunInfo().setNeedsShowCover(false);
        return;
    }
    auto coverView = coverVC_->view();
    pf::Rect frame = coverView->frame();
    const float width = view()->bounds().size.width;
    pf::Weak<K6HomeViewController> weak = self<K6HomeViewController>();
    // Animated, the cover slides left by the home view's width. The completion then drops the
    // window, makes the previous window key and asks for the list.
    pf::View::animate(
        kStartWindowSlide,
        [coverView, frame, width] {
            coverView->setFrame({frame.origin.x - width, 0, pf::Screen::main().bounds().size.width,
                                 pf::Screen::main().bounds().size.height});
        },
        [weak](bool) {
            auto me = weak.lock();
            if (!me) return;
            me->dropCoverWindow();
            if (auto previous = me->previousWindow_.lock()) previous->makeKeyWindow();
            me->loadInfoAfterCover();
            ScreenServices::currentRunInfo().setNeedsShowCover(false);
        });
}

void K6HomeViewController::dropCoverWindow() {
    // Only the window is dropped. coverVC_ is kept so a later swipe shows the same controller.
    if (!coverWindow_) return;
    coverWindow_->setHidden(true);
    coverWindow_ = nullptr;
}

void K6HomeViewController::loadInfoAfterCover() {
    // An extern action makes viewDidAppear own the first request, so nothing is asked for here in
    // that case.
    if (hasRequestInfoList_ || externAction()) return;
    hasRequestInfoList_ = true;
    loadInfo();
}

void K6HomeViewController::showCoverWithAnimation() {
    // Without a cover this becomes an animated hide. With no cover window, that only runs the
    // version check.
    setCoverHidden(!ScreenServices::currentRunInfo().hasCover(), true);
}

void K6HomeViewController::hideCoverWithAnimation() { setCoverHidden(true, true); }

// ---- Version check ----------------------------------------------------------------------------------

void K6HomeViewController::checkAppVersion() {
    // The check runs at most once per home.
    if (isCheckedAppVersion_) return;
    isCheckedAppVersion_ = true;
    // The request starts with the start's side work. The home is held weakly, so a home already
    // gone starts no request.
    StartSideWork::run([weak = std::weak_ptr<K6HomeViewController>(self<K6HomeViewController>())] {
        auto home = weak.lock();
        if (!home) return;
        home->appInfoManager_ = pf::make<AppInfoManager>();
        home->appInfoManager_->setDelegate(std::static_pointer_cast<AppInfoManagerDelegate>(home));
        home->appInfoManager_->requestRomteInfoWithDeviceType(1, true);
    });
}

void K6HomeViewController::appInfoManagerWorkDidFinished(AppInfoManager& manager) {
    // The finished manager is released, and its delegate cleared, so a new check could start
    // afresh.
    manager.setDelegate({});
    appInfoManager_ = nullptr;
}
