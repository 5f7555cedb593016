/*
 * The guess centre screen: three pages side by side in a paging scroll view that only the bottom
 * tabs move. The pages are the game list, the leaderboards and the user's own bets. Each page
 * swaps its table and its loading view in and out of the scroll view. Each request keeps its task
 * in a member and cancels any previous one first. Need-reload flags decide whether a result
 * replaces the rows or is appended. A user who never bet first gets the rules page over the
 * window, and the ranks request waits until it is dismissed.
 */
#include "betting/centre/JVGameListViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "betting/BettingAccess.h"
#include "betting/BettingNotifications.h"
#include "betting/centre/TypeButton.h"
#include "model/Bet.h"
#include "model/BetBanner.h"
#include "model/BetCategory.h"
#include "model/BetUser.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVSimpleHUD.h"

namespace {
// The pages end at screen height minus 114: 64 for the bars above plus this 50-point tab bar.
constexpr float kTabBarHeight = 50;
// The board page's category strip is this tall; the board table and its loading view start below
// it.
constexpr float kBoardStripHeight = 35;
// Image base names of the three tabs, in tab order. showTab appends "_highlighted" to the selected
// one.
const char* const kTabImages[] = {"tab_guessing_center", "tab_guessing_top", "tab_guessing_mine"};
}  // namespace

JVGameListViewController::JVGameListViewController() = default;

JVGameListViewController::~JVGameListViewController() {
    // The flag lives as long as the screen; a screen pushed on top does not clear it.
    runInfo().setInBetsCenter(false);
}

void JVGameListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // The subject id is passed with every game list request made by loadGames.
    setSubjectId(pf::Value(parameters)["subjectId"].stringValue());
}

float JVGameListViewController::pageWidth() const { return pf::Screen::main().bounds().size.width; }

// Tag 0 gives the first tab, 1 the second, and any other value the third.
pf::Ref<pf::Button> JVGameListViewController::tabButton(int32_t tag) const {
    return tag == 0 ? tabBtn1_ : (tag == 1 ? tabBtn2_ : tabBtn3_);
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVGameListViewController::viewDidLoad() {
    JVBetShareViewController::viewDidLoad();
    auto me = self<JVGameListViewController>();
    const float W = pf::Screen::main().bounds().size.width;
    const float H = pf::Screen::main().bounds().size.height;
    // The page height is the screen height less 114, truncated to whole points. Example: H = 568
    // gives 454.
    const float h = float(int(H - 114));

    // Each accepted bet elsewhere sets hasNewGuess_, which makes the next visit to the my-bets
    // page reload.
    lifetime().observe(pf::Action(me, &JVGameListViewController::betSuccess), kNotificationDoneBetSuccess);

    // The rules show only to a user who has never bet, and only if the navigation view is in a
    // window to cover. Otherwise showsRules turns false, and the ranks are requested below without
    // waiting.
    bool showsRules = !runInfo().everBet();
    if (showsRules) {
        auto nav = navigationController();
        auto window = nav ? nav->view()->window() : nullptr;
        if (window) {
            guessDescView_ = JVGuessDescriptionView::create(nav->view()->bounds());
            window->addSubview(guessDescView_);
            guessDescView_->setUrl(BettingAccess::rulesPageUrl());
            guessDescView_->loadPage();
            guessDescView_->setDelegete(std::static_pointer_cast<JVGuessDescriptionViewDelegate>(me));
        } else {
            showsRules = false;
        }
    }

    JV::setCustomTitle(*navigationItem(), "竞猜");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVGameListViewController::backButtonPressed),
                                "返回");
    view()->insertSubview(JVUI::textureBackgroundView(pf::Rect(0, 0, W, H - 64)), 0);

    // The tab bar sits directly below the pages, at H − 114. Each tab button is a third of the
    // width, and its tag is the page index that clickTab passes to showTab.
    bottomTabView_ = pf::make<pf::View>(pf::Rect(0, H - 114, W, kTabBarHeight));
    for (int32_t tag = 0; tag < 3; ++tag) {
        auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
        button->setTag(tag);
        button->setFrame(pf::Rect(tag * W / 3, 0, W / 3, kTabBarHeight));
        button->addTarget(pf::Action(me, &JVGameListViewController::clickTab), pf::Control::TouchUpInside);
        bottomTabView_->addSubview(button);
        (tag == 0 ? tabBtn1_ : tag == 1 ? tabBtn2_ : tabBtn3_) = button;
    }
    view()->addSubview(bottomTabView_);

    scollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, h));
    // The content is three pages wide, and scrolling is off, so pages change only through showTab.
    // showTab sets the offset to page × width; with W = 320, the my-bets page is at x 640.
    scollView_->setContentSize({3 * W, h});
    scollView_->setPagingEnabled(true);
    scollView_->setScrollEnabled(false);
    scollView_->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(scollView_);

    auto nav = navigationController();
    auto action = std::static_pointer_cast<JVTableAction>(me);
    tableGameGuess_ = JVTable_Base::create<JVTable_Game>(pf::Rect(0, 0, W, h));
    tableGameGuess_->setNavigationController(nav);
    tableGameGuess_->setDelegate(action);
    // Each loading view covers its page's frame. Its retry action calls retryLoad with that page's
    // index.
    loadingViewGame_ = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, W, h), pf::Action(me, [this] { retryLoad(0); }));

    // The board page is the second page, at x = W, below the category strip. Its load-more cell
    // stays hidden until a friends result turns it on.
    tableBoard_ = JVTable_Base::create<JVTable_Board>(pf::Rect(W, kBoardStripHeight, W, h - kBoardStripHeight));
    tableBoard_->setNavigationController(nav);
    tableBoard_->setDelegate(action);
    tableBoard_->setNeedShowLoadMoreCell(false);
    loadingViewBoard_ = JVLoadingView::loadingHardBgView(pf::Rect(W, kBoardStripHeight, W, h - kBoardStripHeight),
                                                         pf::Action(me, [this] { retryLoad(1); }));

    tableMyGuess_ = JVTable_Base::create<JVTable_MyGuess>(pf::Rect(2 * W, 0, W, h));
    tableMyGuess_->setNavigationController(nav);
    tableMyGuess_->setMyGuessDelegate(std::static_pointer_cast<JVTable_MyGuessDelegate>(me));
    tableMyGuess_->setDelegate(action);
    loadingViewMyGuess_ =
        JVLoadingView::loadingHardBgView(pf::Rect(2 * W, 0, W, h), pf::Action(me, [this] { retryLoad(2); }));

    // Page counters start at 1 and every need-reload flag is set, so each page's first load
    // replaces rather than appends. Bets type 1 and board type 1 are the starting selections.
    curPageGame_ = curPageBoard_ = 1;
    needReloadGameList_ = needReloadMyGuess_ = needReloadTopList_ = needLoadBoardTypeTap_ = true;
    currentBetsType_ = 1;
    currentBoardType_ = 1;
    isLoadMoreFriendList_ = false;

    // Bet points are asked for members only. With the rules showing, knowButtonPressed makes the
    // ranks request once they are dismissed.
    if (BettingAccess::isBettingMember(runInfo())) {
        dataEngine().requireBetPoints();
        if (!showsRules) requestRanks();
    }
    // Opens on the game page, which loads because its table is still empty.
    showTab(0);
}

void JVGameListViewController::viewWillAppear(bool animated) {
    JVBetShareViewController::viewWillAppear(animated);
    // Set on every appearance and cleared only in the destructor, so a screen pushed on top does
    // not clear it.
    runInfo().setInBetsCenter(true);
}

// ---- Shell --------------------------------------------------------------------------------------------

void JVGameListViewController::clickTab(const pf::Ref<pf::Object>& sender) {
    if (auto view = pf::cast<pf::View>(sender)) showTab(int32_t(view->tag()));
}

void JVGameListViewController::showTab(int32_t t) {
    // For a user who may not bet, the my-bets tab opens the login and leaves the current page and
    // tab images as they are.
    if (t == 2 && !BettingAccess::isBettingMember(runInfo())) return login();
    scollView_->setContentOffset({t * pageWidth(), 0}, true);
    for (int32_t tag = 0; tag < 3; ++tag) {
        std::string name = kTabImages[tag];
        if (tag == t) name += "_highlighted";
        tabButton(tag)->setBackgroundImage(themeManager().themedImageNamed(name), pf::Control::StateNormal);
    }
    // Games load only into an empty table. The board and my-bets loaders are always called, but
    // each returns early unless its page is flagged stale.
    if (t == 0 && tableGameGuess_->dataSource().empty()) loadGames();
    if (t == 1) loadBoard();
    if (t == 2) loadMyGuess();
}

// Retrying the board or my-bets page sets its reload flag first, because its loader would
// otherwise return at once. Page 0 reloads games directly.
void JVGameListViewController::retryLoad(int32_t page) {
    if (page == 0) return loadGames();
    if (page == 1) {
        needReloadTopList_ = true;
        return loadBoard();
    }
    needReloadMyGuess_ = true;
    loadMyGuess();
}

void JVGameListViewController::knowButtonPressed() {
    // The rules view fades out over 0.15 s and is then removed. The weak pointer lets the
    // completion just remove it if the screen is already gone. Otherwise a member then gets the
    // ranks request that viewDidLoad held back.
    auto rules = guessDescView_;
    if (!rules) return;
    auto me = self<JVGameListViewController>();
    std::weak_ptr<JVGameListViewController> weak = me;
    pf::View::animate(
        0.15, [rules] { rules->setAlpha(0); },
        [weak, rules](bool) {
            rules->removeFromSuperview();
            auto screen = weak.lock();
            if (!screen) return;
            screen->guessDescView_ = nullptr;
            if (BettingAccess::isBettingMember(screen->runInfo())) screen->requestRanks();
        });
}

void JVGameListViewController::betSuccess(const pf::Notification&) { hasNewGuess_ = true; }

void JVGameListViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVGameListViewController::requestRanks() {
    ranksRequested_ = true;
    requestRanksTask_ = lifetime().add(dataEngine().requestRanksWithObserver(
        pf::Action(self<JVGameListViewController>(), &JVGameListViewController::onRequestRanksResult), {}));
}

void JVGameListViewController::onRequestRanksResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The ranks are shared only for a successful dictionary result on the user's first entry to
    // the centre this week.
    if (result && result->isSuccess() && result->data().isDictionary() && runInfo().firstEnterBetCenterInWeek())
        shareRankInTopList(result->data());
    // Each handler here clears its task member on a final result, so a non-null member means a
    // request is still pending.
    if (requestRanksTask_) dataEngine().cancelTask(requestRanksTask_);
    requestRanksTask_ = nullptr;
}

// ---- Games --------------------------------------------------------------------------------------------

void JVGameListViewController::loadGames() {
    // The banner is refreshed with every game load. The loading view covers the page only while
    // the table is empty, so a pull or load-more keeps the rows in view.
    loadBanner();
    loadingViewGame_->startLoading();
    tableGameGuess_->setLoadMoreState(LoadMoreCell::Loading);
    if (tableGameGuess_->dataSource().empty()) scollView_->addSubview(loadingViewGame_);
    // Any earlier game request is cancelled, so only the latest page's result arrives.
    if (gameTask_) dataEngine().cancelTask(gameTask_);
    gameTask_ = lifetime().add(dataEngine().requestBetGamesWithCurrentPage(
        curPageGame_, kPageSize, subjectId_,
        pf::Action(self<JVGameListViewController>(), &JVGameListViewController::gamesReturn), {}));
}

void JVGameListViewController::loadBanner() {
    if (bannerTask_) dataEngine().cancelTask(bannerTask_);
    bannerTask_ = lifetime().add(dataEngine().requestBetBannersWithType(
        2, pf::Action(self<JVGameListViewController>(), &JVGameListViewController::bannerReturn), {}));
}

void JVGameListViewController::bannerReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        const pf::Array* banners = result->data().asArray();
        // Only the last banner of the array is used, and only if it has both an image and an
        // activity URL. Otherwise the table keeps the banner it had.
        auto banner = banners && !banners->empty() ? (*banners)[banners->size() - 1].as<BetBanner>() : nullptr;
        if (banner && !banner->imageUrl().empty() && !banner->activityUrl().empty()) tableGameGuess_->setBanner(banner);
    }
    if (bannerTask_) dataEngine().cancelTask(bannerTask_);
    bannerTask_ = nullptr;
}

void JVGameListViewController::gamesReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress results are ignored; the task is dropped only on a final result, success or
    // failure.
    if (!result || result->isProgress()) return;
    gameTask_ = nullptr;
    if (result->isSuccess()) {
        loadingViewGame_->stopLoading();
        const pf::Array* games = result->data().asArray();
        size_t n = games ? games->size() : 0;
        // An empty result shows the no-games failure only on a reload or over an empty table. An
        // empty later page just ends the list.
        if (n == 0 && (needReloadGameList_ || tableGameGuess_->dataSource().empty())) {
            loadingViewGame_->failLoadingWithErrorDescription("没有竞猜的游戏");
            scollView_->addSubview(loadingViewGame_);
            tableGameGuess_->tableView()->removeFromSuperview();
        } else {
            // A full page (kPageSize or more games) means another page may follow.
            bool more = n > size_t(kPageSize - 1);
            tableGameGuess_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
            tableGameGuess_->setNeedShowLoadMoreCell(more);
            loadingViewGame_->removeFromSuperview();
            if (!contains(tableGameGuess_->tableView())) scollView_->addSubview(tableGameGuess_->tableView());
        }
        // A reload starts from no rows; otherwise the new games are appended. After a reload the
        // next page is 2. Example: pull loads page 1, counter becomes 2; load-more then loads page
        // 2, counter 3.
        pf::Array rows = needReloadGameList_ ? pf::Array() : tableGameGuess_->dataSource();
        if (games)
            for (const auto& g : *games) rows.push_back(g);
        curPageGame_ = needReloadGameList_ ? 2 : curPageGame_ + 1;
        tableGameGuess_->setDataSource(rows);
    } else {
        tableGameGuess_->setLoadMoreState(LoadMoreCell::Failed);
        loadingViewGame_->failLoading(result->error(), "获取游戏列表");
    }
    if (needReloadGameList_) {
        tableGameGuess_->doneRefreshTableViewData();
        needReloadGameList_ = false;
    }
}

// ---- Boards -------------------------------------------------------------------------------------------

void JVGameListViewController::loadBoard() {
    // Returns unless the page is flagged stale, so returning to the board tab does not re-request.
    if (!needReloadTopList_) return;
    if (requestTopListTask_) dataEngine().cancelTask(requestTopListTask_);
    tableBoard_->setLoadMoreState(LoadMoreCell::Loading);
    // The full-page loading view is used only for a first load or a board switch. A pull or
    // load-more keeps the table showing.
    if (!isPullUpdateTopList_ && !isLoadMoreFriendList_) {
        loadingViewBoard_->startLoading();
        scollView_->addSubview(loadingViewBoard_);
        tableBoard_->tableView()->removeFromSuperview();
    }
    auto action = pf::Action(self<JVGameListViewController>(), &JVGameListViewController::onRequestBetTopListResult);
    requestTopListTask_ = lifetime().add(
        currentBoardType_ == 4 ? dataEngine().requestFriendTopListWithType(4, curPageBoard_, 1, true, action, {})
                               : dataEngine().requestBetTopListWithType(currentBoardType_, 1, true, action, {}));
}

void JVGameListViewController::onRequestBetTopListResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    if (result->isSuccess()) {
        getBoardTaskResult_ = true;
        const pf::Value& data = result->data();
        if (data.isDictionary()) {
            const pf::Array* users = data["Users"].asArray();
            if (currentBoardType_ != 4) {
                pf::Array rows = users ? *users : pf::Array();
                tableBoard_->setBoardTypeDataWithData(&rows, currentBoardType_);
                tableBoard_->setNeedShowLoadMoreCell(false);
            } else {
                size_t n = users ? users->size() : 0;
                bool firstPage = curPageBoard_ == 1;
                tableBoard_->setIsTheFirstPage(firstPage);
                if (firstPage) tableBoard_->setMyRank(data["MyRank"]);
                // A friends first page is full at 50 rows, later pages at 25; fewer means the list
                // is complete. Example: 50 on page 1 allows more, then 12 on page 2 ends it.
                bool complete = firstPage ? n < 50 : n < 25;
                tableBoard_->setIsNeedLoadMoreData(!complete);
                tableBoard_->setLoadMoreState(complete ? LoadMoreCell::NoMore : LoadMoreCell::MoreAvailable);
                tableBoard_->setNeedShowLoadMoreCell(!complete);
                // A friends pull starts the list again; the rows of a later page follow.
                if (firstPage) tableBoard_->clearFriendRankData();
                ++curPageBoard_;
                pf::Array rows = tableBoard_->friendRankData();
                if (users)
                    for (const auto& u : *users) rows.push_back(u);
                tableBoard_->setBoardTypeDataWithData(&rows, 4);
            }
            // The category strip is built from the first successful result only; addBoardTypeTap
            // then clears the flag.
            if (needLoadBoardTypeTap_) {
                if (const pf::Array* categories = data["Categories"].asArray()) categoryArray_ = *categories;
                addBoardTypeTap();
            }
            addBoardTable();
        }
    } else {
        tableBoard_->setLoadMoreState(LoadMoreCell::Failed);
        loadingViewBoard_->failLoading(result->error(), "获取排行榜数据");
    }
    if (requestTopListTask_) dataEngine().cancelTask(requestTopListTask_);
    requestTopListTask_ = nullptr;
    // Only a result that was flagged stale ends the table's refresh state. Both temporary modes
    // are reset even on failure, so the next load starts clean.
    if (needReloadTopList_) {
        needReloadTopList_ = false;
        tableBoard_->doneRefreshTableViewData();
    }
    isPullUpdateTopList_ = isLoadMoreFriendList_ = false;
}

// Makes one 80-point button per category, tagged 11 + i, so boardButtonClick gets the board type
// as tag − 10 (first category → 1). The button for the current type starts selected.
void JVGameListViewController::addBoardTypeTap() {
    if (getBoardTaskResult_ && needLoadBoardTypeTap_ && !categoryArray_.empty()) {
        const float W = pageWidth();
        boardHeadView_ = pf::make<pf::ScrollView>(pf::Rect(W, 0, W, kBoardStripHeight));
        boardHeadView_->setContentSize({W, kBoardStripHeight});
        boardHeadView_->setBackgroundColor(pf::Color::rgb(48, 55, 57));
        boardHeadView_->setOpaque(true);
        boardHeadView_->setShowsHorizontalScrollIndicator(false);
        boardHeadView_->setClipsToBounds(false);
        auto me = self<JVGameListViewController>();
        for (size_t i = 0; i < categoryArray_.size(); ++i) {
            auto category = categoryArray_[i].as<BetCategory>();
            auto button = pf::make<TypeButton>(pf::Rect(80.f * float(i), 0, 80, kBoardStripHeight));
            button->setTitle(category ? category->title() : std::string(), pf::Control::StateNormal);
            button->setTag(int64_t(11 + i));
            button->setSelectImageStr("tab_160");
            button->setNormalImageStr("tab_common");
            button->addTarget(pf::Action(me, &JVGameListViewController::boardButtonClick), pf::Control::TouchUpInside);
            auto divider = pf::make<pf::ImageView>(pf::Rect(79, 0, 1, kBoardStripHeight));
            divider->setImage(themeManager().themedImageNamed("tab_line"));
            button->addSubview(divider);
            button->setSelected(int32_t(i) + 1 == currentBoardType_);
            boardHeadView_->addSubview(button);
        }
        scollView_->addSubview(boardHeadView_);
    }
    // Cleared even when no strip was built, so the strip is never attempted again on this screen.
    needLoadBoardTypeTap_ = false;
}

void JVGameListViewController::addBoardTable() {
    if (!getBoardTaskResult_) return;
    auto tableView = tableBoard_->tableView();
    if (!contains(tableView)) {
        loadingViewBoard_->stopLoading();
        loadingViewBoard_->removeFromSuperview();
    }
    tableView->reloadData();
    // Only a fresh load scrolls back to the top; a pull or load-more keeps the position.
    if (!isPullUpdateTopList_ && !isLoadMoreFriendList_) tableView->setContentOffset({0, 0});
    // The table goes below the strip so the strip stays on top of it.
    if (boardHeadView_ && contains(boardHeadView_)) {
        tableView->removeFromSuperview();
        scollView_->insertSubviewBelow(tableView, boardHeadView_);
    } else if (!contains(tableView)) {
        scollView_->addSubview(tableView);
    }
    getBoardTaskResult_ = isPullUpdateTopList_ = isLoadMoreFriendList_ = false;
}

void JVGameListViewController::boardButtonClick(const pf::Ref<pf::Object>& sender) {
    auto button = pf::cast<pf::Button>(sender);
    if (!button) return;
    // The tag minus 10 is the board type. Tapping the current type does nothing. Any type outside
    // 1..3 is taken as the friends board 4, which needs a betting member.
    int32_t type = int32_t(button->tag()) - 10;
    if (type == currentBoardType_) return;
    if (type < 1 || type > 3) {
        type = 4;
        if (!BettingAccess::isBettingMember(runInfo())) return login();
    }
    currentBoardType_ = type;
    tableBoard_->setCurrentBoardType(type);
    button->setSelected(true);
    if (boardHeadView_)
        for (int64_t tag = 10; tag <= 14; ++tag)
            if (auto other = pf::cast<pf::Button>(boardHeadView_->viewWithTag(tag)); other && other != button)
                other->setSelected(false);
    // If the table already holds this type's data, it is shown from that data with no request. Any
    // pending request is cancelled so its result cannot replace the shown board.
    if (tableBoard_->isGetCurrentBoardTypeData(type)) {
        if (requestTopListTask_) dataEngine().cancelTask(requestTopListTask_);
        requestTopListTask_ = nullptr;
        loadingViewBoard_->stopLoading();
        loadingViewBoard_->removeFromSuperview();
        tableBoard_->setBoardTypeDataWithData(nullptr, type);
        tableBoard_->setNeedShowLoadMoreCell(type == 4 && tableBoard_->isNeedLoadMoreData());
        auto tableView = tableBoard_->tableView();
        tableView->reloadData();
        tableView->setContentOffset({0, 0}, true);
        tableView->removeFromSuperview();
        if (boardHeadView_) scollView_->insertSubviewBelow(tableView, boardHeadView_);
        else scollView_->addSubview(tableView);
    } else {
        needReloadTopList_ = true;
        loadBoard();
    }
}

// ---- My bets ------------------------------------------------------------------------------------------

void JVGameListViewController::loadMyGuess() {
    // Returns unless a pull, retry or first load flagged the page, or a bet was placed since the
    // last load.
    if (!needReloadMyGuess_ && !hasNewGuess_) return;
    if (myGuessTask_) dataEngine().cancelTask(myGuessTask_);
    if (myBetPointTask_) dataEngine().cancelTask(myBetPointTask_);
    myGuessTask_ = myBetPointTask_ = nullptr;
    myGuessFailureShown_ = false;
    if (!contains(tableMyGuess_->tableView())) {
        loadingViewMyGuess_->startLoading();
        scollView_->addSubview(loadingViewMyGuess_);
    }
    auto user = runInfo().user();
    std::string userId = user ? user->userId() : std::string();
    auto me = self<JVGameListViewController>();
    // The bets list and the points are requested together. addMyGuessTable shows the table only
    // after both succeed in the same round.
    myGuessTask_ = lifetime().add(
        dataEngine().requestUserBetsWithUserId(userId, currentBetsType_, -1, -1, kPageSize,
                                               pf::Action(me, &JVGameListViewController::onRequestUserBetsResult), {}));
    myBetPointTask_ = lifetime().add(dataEngine().requestBetPointsWithUserId(
        userId, pf::Action(me, &JVGameListViewController::onRequestBetPointResult), {}));
}

// Load-more uses this with the oldest shown bet's time. The reload flags stay off, so the result
// is added to the rows.
void JVGameListViewController::requestBetsListWithType(int32_t type, int64_t sinceTime) {
    currentBetsType_ = type;
    if (myGuessTask_) dataEngine().cancelTask(myGuessTask_);
    myGuessFailureShown_ = false;
    auto user = runInfo().user();
    myGuessTask_ = lifetime().add(dataEngine().requestUserBetsWithUserId(
        user ? user->userId() : std::string(), type, -1, sinceTime, kPageSize,
        pf::Action(self<JVGameListViewController>(), &JVGameListViewController::onRequestUserBetsResult), {}));
}

void JVGameListViewController::onRequestUserBetsResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) {
        needReloadMyGuess_ = hasNewGuess_ = false;
        return;
    }
    if (myGuessTask_) dataEngine().cancelTask(myGuessTask_);
    myGuessTask_ = nullptr;
    if (result->isSuccess()) {
        getGuessTaskResult_ = true;
        ZVLogInfo("获取用户投注列表成功");
        const pf::Value& data = result->data();
        bool more = data["Count"].longLongValue() >= kPageSize;
        tableMyGuess_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
        tableMyGuess_->setBetsType(currentBetsType_);
        tableMyGuess_->setHasMore(currentBetsType_, more);
        // The rows are reset only on a reload or after a new bet; otherwise customInitMyGuess adds
        // this page to them.
        if (needReloadMyGuess_ || hasNewGuess_) tableMyGuess_->resetDataSource(currentBetsType_);
        tableMyGuess_->customInitMyGuess(data["Bets"].asDictionary() ? *data["Bets"].asDictionary() : pf::Dictionary());
    } else {
        getGuessTaskResult_ = false;
        ZVLogInfo("获取用户投注列表失败");
        // The first error of a round is kept for addMyGuessTable to show once.
        // myGuessFailureShown_ stops the other request's failure from showing a second time.
        if (!errorStr_ && !myGuessFailureShown_) errorStr_ = result->error();
        tableMyGuess_->setLoadMoreState(LoadMoreCell::Failed);
    }
    addMyGuessTable();
    needReloadMyGuess_ = hasNewGuess_ = false;
}

void JVGameListViewController::onRequestBetPointResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    if (myBetPointTask_) dataEngine().cancelTask(myBetPointTask_);
    myBetPointTask_ = nullptr;
    if (result->isSuccess()) {
        getMyPointResult_ = true;
        ZVLogInfo("获取用户积分成功");
        if (result->data().isDictionary()) {
            int64_t points = result->data()["point"].longLongValue();
            if (auto user = runInfo().user()) user->setPoints(points);
            tableMyGuess_->setUserBetPoint(points);
        }
    } else {
        getMyPointResult_ = false;
        ZVLogInfo("获取用户积分失败");
        if (!errorStr_ && !myGuessFailureShown_) errorStr_ = result->error();
    }
    addMyGuessTable();
}

void JVGameListViewController::addMyGuessTable() {
    // Both flags are true only when both requests of this round succeeded. They are then cleared,
    // so the next round waits for both again.
    if (getGuessTaskResult_ && getMyPointResult_) {
        loadingViewMyGuess_->stopLoading();
        loadingViewMyGuess_->removeFromSuperview();
        if (!contains(tableMyGuess_->tableView())) scollView_->addSubview(tableMyGuess_->tableView());
        getGuessTaskResult_ = getMyPointResult_ = false;
        tableMyGuess_->doneRefreshTableViewData();
        return;
    }
    // The error goes into the loading view if it is on the page. Otherwise it shows as a HUD while
    // the my-bets page is in view, and goes to the loading view when it is not.
    if (errorStr_) {
        if (contains(loadingViewMyGuess_)) {
            loadingViewMyGuess_->failLoading(errorStr_, "获取用户投注列表");
        } else if (scollView_->contentOffset().x == 2 * pageWidth()) {
            ZVSimpleHUD::showError(errorStr_, "获取用户投注列表");
        } else {
            loadingViewMyGuess_->failLoading(errorStr_, "获取用户投注列表");
        }
        errorStr_.reset();
        myGuessFailureShown_ = true;
    }
    tableMyGuess_->doneRefreshTableViewData();
}

// ---- Table callbacks ----------------------------------------------------------------------------------

bool JVGameListViewController::tableRefreshTriggered(PullListView& table) {
    // A pull reloads the pulled table's page: the current bets type, page 1 of the games, or the
    // board. False means the table is not one of this screen's three.
    if (&table == tableMyGuess_->tableView().get()) {
        currentBetsType_ = tableMyGuess_->currentBetsType();
        needReloadMyGuess_ = true;
        loadMyGuess();
    } else if (&table == tableGameGuess_->tableView().get()) {
        curPageGame_ = 1;
        needReloadGameList_ = true;
        loadGames();
    } else if (&table == tableBoard_->tableView().get()) {
        // Only the friends board pages; a pull on another board leaves its page counter alone.
        if (currentBoardType_ == 4) curPageBoard_ = 1;
        isPullUpdateTopList_ = needReloadTopList_ = true;
        loadBoard();
    } else {
        return false;
    }
    return true;
}

void JVGameListViewController::tableLoadMoreTriggered(PullListView& table, const pf::Value&) {
    if (&table == tableGameGuess_->tableView().get()) {
        loadGames();
    } else if (&table == tableMyGuess_->tableView().get()) {
        // My-bets load-more needs loaded bets and an oldest shown bet to page back from; otherwise
        // no request is made.
        if (!tableMyGuess_->hasBetsDic()) return;
        tableMyGuess_->setLoadMoreState(LoadMoreCell::Loading);
        auto oldest = tableMyGuess_->oldestShownBet().as<Bet>();
        if (oldest) requestBetsListWithType(tableMyGuess_->currentBetsType(), oldest->voteTimeMilliseconds());
    } else if (&table == tableBoard_->tableView().get()) {
        // Loads the next friends page, since curPageBoard_ was advanced by the last friends
        // result.
        needReloadTopList_ = isLoadMoreFriendList_ = true;
        loadBoard();
    }
}
