/*
 * Runs the betting match list for one game as two pages side by side in a paging scroll view, open
 * matches and finished ones, each with its own table, loading view, optional competition strip,
 * request task and per-competition cache. The title drop-down switches pages by moving the scroll
 * offset, and a page is first requested when first shown. Every request goes through loadMore, and
 * each reply is merged in dataReturn into the selected competition's cache before reloadTable
 * picks the list or the empty view. A bet placed on another screen is folded into the open list
 * through the bet success notification.
 */
#include "betting/matches/JVGuessListViewController.h"

#include <algorithm>
#include <set>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "betting/BettingAccess.h"
#include "betting/BettingNotifications.h"
#include "betting/matches/BetCompetitionTab.h"
#include "model/BetCompetition.h"
#include "model/BetItem.h"
#include "model/BetRecord.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/JVWebViewController.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {
constexpr float kTitleViewWidth = 160;
constexpr float kStripHeight = 41, kListTop = 35;
}  // namespace

// Each page keeps its flag, the text shown when it has no match, and the operation name handed to
// the loading view when a request fails.
JVGuessListViewController::JVGuessListViewController() {
    open_.isOpen = true;
    open_.emptyText = "暂时没有进行中的竞猜场次";
    open_.operation = "获取进行中的竞猜场次";
    closed_.isOpen = false;
    closed_.emptyText = "没有结束的竞猜场次";
    closed_.operation = "获取结束的竞猜场次";
}

JVGuessListViewController::~JVGuessListViewController() = default;

void JVGuessListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    // game_ and banner_ are checked for null wherever they are read, so either entry may be
    // absent: the game then gives an empty name and id, and no reward button is added.
    setGame(p["game"].as<BetGame>());
    setBanner(p["banner"].as<BetBanner>());
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVGuessListViewController::viewDidLoad() {
    JVBetShareViewController::viewDidLoad();
    auto me = self<JVGuessListViewController>();
    const float W = pf::Screen::main().bounds().size.width, H = pf::Screen::main().bounds().size.height;
    const std::string name = game_ ? game_->name() : std::string();
    // The observation lasts as long as the object, so a bet placed on a detail screen pushed above
    // this one still reaches betSuccess.
    lifetime().observe(pf::Action(me, &JVGuessListViewController::betSuccess), kNotificationDoneBetSuccess);

    JV::setCustomTitle(*navigationItem(), name);
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVGuessListViewController::backButtonPressed),
                                "返回");
    if (navigationController() && banner_)
        JV::setRightButtonWithTitle(*navigationItem(), "奖励",
                                    pf::Action(me, &JVGuessListViewController::scoreExchange));
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("tab_common")));

    // Two screens wide with paging but no user scrolling, so the visible page changes only when
    // showTableIndex sets the offset.
    scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, H - 64));
    scrollView_->setContentSize({2 * W, H - 64});
    scrollView_->setPagingEnabled(true);
    scrollView_->setScrollEnabled(false);
    view()->addSubview(scrollView_);

    dropDownOptionView_ = pf::make<JVGroupSelectView>();
    dropDownOptionView_->initWithTitleArray({"进行中", "已结束"});
    dropDownOptionView_->setGroupDelegate(std::static_pointer_cast<JVGoupViewDelegate>(me));
    dropDownOptionView_->setFrame(pf::Rect(W / 2 - 75, 0, 150, 60));

    auto titleView = pf::make<pf::View>(pf::Rect(0, 0, kTitleViewWidth, 46));
    groupSelectBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupSelectBtn_->titleLabel()->setFont(pf::Font::systemFont(21));
    groupSelectBtn_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    groupSelectBtn_->setTitle(name, pf::Control::StateNormal);
    groupSelectBtn_->setTitleColor(themeManager().getColorDicWithKey("kPublicNavbarTitleColor"),
                                   pf::Control::StateNormal);
    groupSelectBtn_->sizeToFit();
    // The title is capped at 180 points; with x = (160 - w) / 2 a 180-wide title starts at -10 and
    // stays centred over the 160-point title view, and the arrow follows at x + w.
    float w = std::min(groupSelectBtn_->frame().size.width, kTitleViewWidth + 20);
    float x = (kTitleViewWidth - w) / 2;
    groupSelectBtn_->setFrame(pf::Rect(x, 0, w, 46));
    groupSelectBtn_->addTarget(pf::Action(me, &JVGuessListViewController::clickGroup), pf::Control::TouchUpInside);
    groupArrow_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
    groupArrow_->setFrame(pf::Rect(x + w, 15, 13, 18));
    groupArrow_->addTarget(pf::Action(me, &JVGuessListViewController::clickGroup), pf::Control::TouchUpInside);
    titleView->addSubview(groupSelectBtn_);
    titleView->addSubview(groupArrow_);
    navigationItem()->setTitleView(titleView);
    // fakeButton_ covers the content and is added under the drop-down; since clickGroup closes an
    // open drop-down, a touch anywhere outside it dismisses it.
    fakeButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    fakeButton_->setFrame(pf::Rect(0, 0, W, H - 64));
    fakeButton_->addTarget(pf::Action(me, &JVGuessListViewController::clickGroup), pf::Control::TouchDown);

    auto action = std::static_pointer_cast<JVTableAction>(me);
    for (Page* page : {&open_, &closed_}) {
        // The open page sits at x 0 and the finished page at x W; the table starts 35 points down,
        // below the strip's space, and H - 99 is the page height H - 64 less those 35.
        page->x = page->isOpen ? 0 : W;
        page->table = JVTable_Base::create<JVTable_GuessList>(pf::Rect(page->x, kListTop, W, H - 99));
        page->table->setDelegate(action);
        page->table->setGameName(name);
        page->table->setNavigationController(navigationController());
        page->table->setNeedShowLoadMoreCell(true);
        page->table->setIsAscend(page->isOpen);
        int32_t tag = page->isOpen ? 0 : 1;
        // The tag only picks the page again in retryLoad: 0 for open, 1 for finished.
        page->loading = JVLoadingView::loadingHardBgView(pf::Rect(page->x, 0, W, H - 64),
                                                         pf::Action(me, [this, tag] { retryLoad(tag); }));
    }
    // Only the open page is requested at start; the finished page waits until showTableIndex first
    // shows it.
    loadOpenGuessWithId(open_.selectedId);
}

void JVGuessListViewController::putOnPage(const pf::Ref<pf::View>& v) {
    // Views are put on a page repeatedly, so adding is skipped when already there; every placed
    // strip is then raised so a loading view or table added later never covers it.
    if (v->superview() != scrollView_) scrollView_->addSubview(v);
    for (Page* page : {&open_, &closed_})
        if (page->head && page->head->headView()->superview() == scrollView_)
            scrollView_->bringSubviewToFront(page->head->headView());
}

// ---- Loading ------------------------------------------------------------------------------------------

JVGuessListViewController::Page& JVGuessListViewController::pageOf(const PullListView& table) {
    // Any table that is not the finished page's is treated as the open page's.
    return &table == closed_.table->tableView().get() ? closed_ : open_;
}

void JVGuessListViewController::loadWithId(Page& page, const std::string& competitionId) {
    // The loading view is shown only for a new competition or before the page's first reply; a
    // pull refresh of the current competition keeps its list and pull indicator instead.
    if (competitionId != page.selectedId || !page.hasReq) {
        page.loading->startLoading();
        putOnPage(page.loading);
    }
    page.selectedId = competitionId;
    loadMore(page, -1);
}

void JVGuessListViewController::loadOpenGuessWithId(const std::string& id) { loadWithId(open_, id); }
void JVGuessListViewController::loadClosedGuessWithId(const std::string& id) { loadWithId(closed_, id); }
void JVGuessListViewController::loadOpenGuessMore(int64_t time) { loadMore(open_, time); }
void JVGuessListViewController::loadClosedGuessMore(int64_t time) { loadMore(closed_, time); }

void JVGuessListViewController::loadMore(Page& page, int64_t t) {
    // One request per page at a time: a newer load cancels the one still running.
    if (page.task) dataEngine().cancelTask(page.task);
    page.table->setLoadMoreState(LoadMoreCell::Loading);
    auto me = self<JVGuessListViewController>();
    auto result = page.isOpen ? &JVGuessListViewController::dataOpenGuessReturn
                              : &JVGuessListViewController::dataClosedGuessReturn;
    // Type 1 asks for open matches and 2 for finished ones; the time cursor goes into the open or
    // the finished slot by page with -1 in the other, and the bool is true only for the first-page
    // cursor -1.
    page.task = lifetime().add(dataEngine().requestBetMatchesWithGameId(
        game_ ? game_->gameId() : std::string(), page.isOpen ? 1 : 2, page.selectedId, t == -1, page.isOpen ? t : -1,
        page.isOpen ? -1 : t, kPageSize, pf::Action(me, result), {}));
}

void JVGuessListViewController::retryLoad(int32_t tag) {
    Page& page = tag == 0 ? open_ : closed_;
    // Called here because after a failure hasReq is already true and the id unchanged, so
    // loadWithId itself would not restart the loading view.
    page.loading->startLoading();
    loadWithId(page, page.selectedId);
}

void JVGuessListViewController::dataOpenGuessReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    dataReturn(open_, result);
}
void JVGuessListViewController::dataClosedGuessReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    dataReturn(closed_, result);
}

// Counts matches over all days of one competition; a day entry that is not an array counts as
// none.
size_t JVGuessListViewController::matchesIn(const pf::Dictionary& days) {
    size_t n = 0;
    for (const auto& [key, day] : days)
        if (const pf::Array* a = day.asArray()) n += a->size();
    return n;
}

void JVGuessListViewController::dataReturn(Page& page, const pf::Ref<ZVTaskResult>& result) {
    // Progress updates and null results change nothing; only the final reply is handled.
    if (!result || result->isProgress()) return;
    if (page.isRefreshing) {
        page.isRefreshing = false;
        page.table->doneRefreshTableViewData();
        // All competitions' caches and more-flags are dropped only when the refresh succeeded;
        // after a failure the other competitions keep theirs.
        if (result->isSuccess()) {
            page.cache.clear();
            page.hasMore.clear();
        }
    }
    // Set on failure too, so showTableIndex will not request this page again; a new try goes
    // through retryLoad or a refresh.
    page.hasReq = true;
    if (result->isSuccess()) {
        page.loading->stopLoading();
        const pf::Value& data = result->data();
        // The strip is built from the first successful reply only. loadCompetitionView moves
        // selectedId to the first competition, so this reply, asked for under the earlier id, is
        // cached under that first competition's id.
        if (!page.competitionsKnown) {
            if (const pf::Array* competitions = data["BetCompetitions"].asArray();
                competitions && !competitions->empty())
                loadCompetitionView(page, *competitions);
            // A game that names no competition still lists its matches, under the empty id.
            if (!page.head) placeListWithoutStrip(page);
            page.competitionsKnown = true;
        }
        const pf::Dictionary* newly = data["BetMatches"].asDictionary();
        // The reply is merged into what is already cached for the competition, so a load-more
        // appends to the days shown.
        pf::Dictionary days =
            page.cache[page.selectedId].asDictionary() ? *page.cache[page.selectedId].asDictionary() : pf::Dictionary();
        // known spans every cached day and also takes each newly merged id, so a repeat is dropped
        // even under another day key or twice in one reply; entries that are not matches are
        // always appended.
        std::set<std::string> known;
        for (const auto& [key, day] : days)
            if (const pf::Array* a = day.asArray())
                for (const auto& m : *a)
                    if (auto match = m.as<BetMatch>()) known.insert(match->matchId());
        size_t newlyCount = 0;
        if (newly) {
            for (const auto& [key, day] : *newly) {
                const pf::Array* add = day.asArray();
                if (!add) continue;
                // Counts the raw reply, repeats included, so a full page still reads as having
                // more even when its boundary match was dropped.
                newlyCount += add->size();
                pf::Array merged = days[key].asArray() ? *days[key].asArray() : pf::Array();
                // Time paging repeats its boundary match; it is kept once.
                for (const auto& m : *add) {
                    auto match = m.as<BetMatch>();
                    if (match && !known.insert(match->matchId()).second) continue;
                    merged.push_back(m);
                }
                days.set(key, pf::Value(std::move(merged)));
            }
        }
        page.cache.set(page.selectedId, pf::Value(days));
        reloadTable(page, days, newlyCount);
    } else {
        page.table->setLoadMoreState(LoadMoreCell::Failed);
        page.loading->failLoading(result->error(), page.operation);
    }
    // The task is cancelled and cleared after every final reply, success or failure.
    if (page.task) dataEngine().cancelTask(page.task);
    page.task = nullptr;
    // The finished page always ends its refresh indicator here, also when no refresh was started.
    if (!page.isOpen) page.table->doneRefreshTableViewData();
}

void JVGuessListViewController::loadCompetitionView(Page& page, const pf::Array& competitions) {
    const float W = pf::Screen::main().bounds().size.width;
    std::vector<pf::Ref<pf::Object>> items;
    // Entries that are not competitions are skipped; with none left no strip is made and
    // dataReturn moves the list to the top.
    for (const auto& c : competitions)
        if (auto competition = c.as<BetCompetition>()) items.push_back(pf::make<BetCompetitionTab>(competition));
    if (items.empty()) return;
    if (page.head) page.head->headView()->removeFromSuperview();
    page.head =
        JVMenuHead::initWithItems(items, std::static_pointer_cast<MenuDelegate>(self<JVGuessListViewController>()));
    page.head->headView()->setFrame(pf::Rect(page.x, 0, W, kStripHeight));
    auto first = pf::cast<BetCompetitionTab>(items.front());
    // The first tab becomes the selected competition.
    page.selectedId = first ? first->competition()->competitionId() : std::string();
    page.head->setSelectedTabId(page.selectedId);
    // The strip is placed only for more than two competitions, and the loading view then starts
    // below it at y 35. With one or two the strip is still kept in page.head but never placed, so
    // the list is moved to the top here, as dataReturn will not do it once head is set.
    if (items.size() > 2) {
        putOnPage(page.head->headView());
        pf::Rect f = page.loading->frame();
        page.loading->setFrame(pf::Rect(f.origin.x, kListTop, f.size.width, f.size.height));
    } else {
        placeListWithoutStrip(page);
    }
}

void JVGuessListViewController::placeListWithoutStrip(Page& page) {
    const pf::Size screen = pf::Screen::main().bounds().size;
    page.table->tableView()->setFrame(pf::Rect(page.x, 0, screen.width, screen.height - 64));
}

void JVGuessListViewController::reloadTable(Page& page, const pf::Dictionary& days, std::optional<size_t> replyCount) {
    // replyCount is empty when a cached competition is shown again, which keeps its stored flag; a
    // reply of kPageSize or more matches means another page may exist.
    if (replyCount) page.hasMore[page.selectedId] = *replyCount >= size_t(kPageSize);
    // With no match the table is taken off the page and the loading view shows the empty text in
    // its place.
    if (matchesIn(days) == 0) {
        page.loading->failLoadingWithErrorDescription(page.emptyText);
        putOnPage(page.loading);
        page.table->tableView()->removeFromSuperview();
        return;
    }
    page.loading->removeFromSuperview();
    const bool more = page.hasMore[page.selectedId];
    page.table->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    page.table->setNeedShowLoadMoreCell(more);
    page.table->setDataDict(days);
    putOnPage(page.table->tableView());
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVGuessListViewController::clickGroup() {
    // Toggles: a shown drop-down is closed, otherwise it is shown over fakeButton_ with the arrow
    // turned up.
    if (dropDownOptionView_->superview()) return closeGroup();
    view()->addSubview(fakeButton_);
    view()->addSubview(dropDownOptionView_);
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropup"), pf::Control::StateNormal);
}

void JVGuessListViewController::closeGroup() {
    fakeButton_->removeFromSuperview();
    dropDownOptionView_->removeFromSuperview();
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
}

void JVGuessListViewController::groupViewDidSelectRow(pf::View&, int32_t row) {
    closeGroup();
    // Row 1 is the finished page; showTableIndex takes 1 for open and 2 for finished.
    showTableIndex(row == 1 ? 2 : 1);
}

void JVGuessListViewController::showTableIndex(int32_t index) {
    Page& page = index == 2 ? closed_ : open_;
    scrollView_->setContentOffset({index == 2 ? pf::Screen::main().bounds().size.width : 0, 0}, false);
    // A page never requested loads its selected competition on first show; otherwise the loading
    // view is dropped and the empty text shown only when no cached competition of that page has
    // any match.
    if (!page.hasReq) return loadWithId(page, page.selectedId);
    page.loading->removeFromSuperview();
    bool any = false;
    for (const auto& [id, days] : page.cache)
        if (days.asDictionary() && matchesIn(*days.asDictionary()) > 0) any = true;
    if (!any) {
        page.loading->failLoadingWithErrorDescription(page.emptyText);
        putOnPage(page.loading);
    }
}

void JVGuessListViewController::menuViewClickIndex(JVMenuHead& menu, int index) {
    Page& page = &menu == closed_.head.get() ? closed_ : open_;
    if (index < 0 || size_t(index) >= menu.items().size()) return;
    auto tab = pf::cast<BetCompetitionTab>(menu.items()[size_t(index)]);
    std::string id = tab ? tab->competition()->competitionId() : std::string();
    if (id.empty()) {
        ZVLogInfo("tab id nil");
        return;
    }
    // Tapping the selected tab does nothing, and the running request keeps going.
    if (id == page.selectedId) return;
    if (page.task) dataEngine().cancelTask(page.task);
    page.task = nullptr;
    const pf::Dictionary* cached = page.cache[id].asDictionary();
    // The open page reuses only a non-empty cache; the finished page reuses any cached entry, even
    // one with no match, which reloadTable then shows as empty.
    bool usable = page.isOpen ? cached && !cached->empty() : page.cache.has(id);
    if (usable) {
        page.selectedId = id;
        menu.setSelectedTabId(id);
        // std::nullopt keeps this competition's stored hasMore flag.
        reloadTable(page, cached ? *cached : pf::Dictionary(), std::nullopt);
    } else {
        menu.setSelectedTabId(id);
        // loadWithId then sets selectedId and, as the id differs, shows the loading view.
        loadWithId(page, id);
    }
}

void JVGuessListViewController::betSuccess(const pf::Notification& n) {
    pf::Value info(n.userInfo());
    const std::string id = info[kKeyOfBetMatchId].stringValue();
    pf::Ref<BetMatch> match;
    // Only the open list is searched; if an id appears twice, the last one found is used.
    for (const auto& [key, day] : open_.table->dataDict())
        if (const pf::Array* a = day.asArray())
            for (const auto& m : *a)
                if (auto candidate = m.as<BetMatch>(); candidate && candidate->matchId() == id) match = candidate;
    int32_t index = info[kKeyOfChoosedBetIndex].intValue();
    int64_t stake = info[kKeyOfBetPoint].longLongValue();
    auto nav = navigationController();
    // True only while this screen is the top of its navigation stack.
    bool showing = isViewLoaded() && nav && nav->topViewController().get() == this;
    if (showing) {
        // The bet was placed in this screen's own list, which recorded it already.
        if (match && info[kKeyOfIsFirstBetToday].boolValue() && runInfo().needsShowBetShare())
            shareBetWithMatch(match, BettingAccess::sideName(index, match->teamA(), match->teamB()), stake, true, true);
        return;
    }
    if (!match) return;
    // Otherwise the bet came from a screen above this one, so the open list's match is updated
    // here: one more bet, new odds for a dynamic rate, and the bet put first in its records.
    match->setBetCount(match->betCount() + 1);
    if (info[kKeyOfIsDynamicRate].boolValue()) {
        const pf::Array* items = info[kKeyOfBetItems].asArray();
        // Odds are replaced only when at least two entries come back; entries that are not bet
        // items are skipped.
        if (items && items->size() >= 2) {
            auto list = std::make_shared<std::vector<pf::Ref<BetItem>>>();
            for (const auto& v : *items)
                if (auto item = v.as<BetItem>()) list->push_back(item);
            match->setBetItems(list);
        } else {
            ZVLogEmergency("返回的betItems的个数不对啊啊啊啊");
        }
    }
    auto record = pf::make<BetRecord>();
    record->setVoteTeam(BettingAccess::sideName(index, match->teamA(), match->teamB()));
    record->setBetPoints(stake);
    // The records list is created on the first bet so the insert has a target; the new record goes
    // to the front.
    if (!match->betRecords()) match->setBetRecords(std::make_shared<std::vector<pf::Ref<BetRecord>>>());
    match->betRecords()->insert(match->betRecords()->begin(), record);
    open_.table->tableView()->reloadData();
}

void JVGuessListViewController::scoreExchange() {
    if (!banner_) return;
    // The activity URL is percent-encoded before it is opened in the web screen.
    std::string url = pf::text::percentEncode(banner_->activityUrl(), pf::text::AllowedCharacters::legacyUrl());
    if (auto nav = navigationController()) JVWebViewController::showWithUrl(pf::Url(url), nav);
}

void JVGuessListViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

bool JVGuessListViewController::tableRefreshTriggered(PullListView& table) {
    Page& page = pageOf(table);
    // The selected competition's cache is dropped so the reply replaces it instead of merging;
    // isRefreshing makes dataReturn end the pull indicator and, on success, clear the other caches
    // too.
    page.isRefreshing = true;
    page.cache.remove(page.selectedId);
    loadWithId(page, page.selectedId);
    return true;
}

void JVGuessListViewController::tableLoadMoreTriggered(PullListView& table, const pf::Value&) {
    if (&table != open_.table->tableView().get() && &table != closed_.table->tableView().get()) {
        ZVLogError("error  la ");
        return;
    }
    Page& page = pageOf(table);
    const auto& keys = page.table->keyArray();
    // The cursor is the last match of the last day key in the table's key order; with no day or no
    // match nothing is requested.
    if (keys.empty()) return;
    const pf::Dictionary* days = page.cache[page.selectedId].asDictionary();
    const pf::Array* last = days ? (*days)[keys.back()].asArray() : nullptr;
    auto match = last && !last->empty() ? (*last)[last->size() - 1].as<BetMatch>() : nullptr;
    // End times are kept in seconds; the finished page asks up to the end of that second so that
    // no match of the boundary's own second is skipped (the repeat is merged away).
    if (match) loadMore(page, match->endTime() * 1000 + (page.isOpen ? 0 : 999));
}
