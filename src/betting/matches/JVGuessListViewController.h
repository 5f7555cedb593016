// The bettable matches of one game on two pages: the open matches ("进行中", paging forward in
// time) and the finished ones ("已结束", paging backward), switched by the title's drop-down. Each
// page has its strip of the game's competitions (drawn for three or more), its list
// (JVTable_GuessList), its placeholder and its cache of the matches loaded per competition,
// merged without duplicates. Pushed by class name with {"game", "banner"} from the guess
// centre's game list. Hub: requestBetMatchesWithGameId. Observes "Notification_DoneBetSuccess".
#pragma once

#include <map>
#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "betting/matches/JVGroupSelectView.h"
#include "betting/matches/JVTable_GuessList.h"
#include "betting/share/JVBetShareViewController.h"
#include "model/BetBanner.h"
#include "model/BetGame.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Button.h"
#include "pf/ui/ScrollView.h"
#include "ui/JVLoadingView.h"
#include "ui/JVMenuHead.h"
#include "ui/JVRouter.h"

class JVGuessListViewController : public JVBetShareViewController,
                                  public JVTableAction,
                                  public JVGoupViewDelegate,
                                  public MenuDelegate,
                                  public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;

    JVGuessListViewController();
    ~JVGuessListViewController() override;

    const pf::Ref<BetGame>& game() const { return game_; }
    void setGame(pf::Ref<BetGame> game) { game_ = std::move(game); }
    const pf::Ref<BetBanner>& banner() const { return banner_; }
    void setBanner(pf::Ref<BetBanner> banner) { banner_ = std::move(banner); }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout ----------------------------------------------------------------------------------
    void viewDidLoad() override;

    // ---- Loading ---------------------------------------------------------------------------------
    void loadOpenGuessWithId(const std::string& competitionId);
    void loadClosedGuessWithId(const std::string& competitionId);
    void loadOpenGuessMore(int64_t time);
    void loadClosedGuessMore(int64_t time);
    void retryLoad(int32_t tag);
    void dataOpenGuessReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataClosedGuessReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Actions ---------------------------------------------------------------------------------
    void clickGroup();
    void closeGroup();
    void groupViewDidSelectRow(pf::View& view, int32_t row) override;
    // 1 the open page, 2 the finished page.
    void showTableIndex(int32_t index);
    void menuViewClickIndex(JVMenuHead& menu, int index) override;
    void betSuccess(const pf::Notification& notification);
    void scoreExchange();
    void backButtonPressed();

    // ---- Table callbacks -------------------------------------------------------------------------
    bool tableRefreshTriggered(PullListView& table) override;
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;

    // ---- State, for tests ------------------------------------------------------------------------
    const pf::Ref<JVTable_GuessList>& tableGuessOpen() const { return open_.table; }
    const pf::Ref<JVTable_GuessList>& tableGuessClosed() const { return closed_.table; }
    const pf::Ref<JVLoadingView>& loadingViewGuessOpen() const { return open_.loading; }
    const pf::Ref<JVLoadingView>& loadingViewGuessClosed() const { return closed_.loading; }
    const pf::Ref<JVMenuHead>& headGuessOpen() const { return open_.head; }
    const pf::Ref<JVMenuHead>& headGuessClosed() const { return closed_.head; }
    const pf::Dictionary& openGuessDataDict() const { return open_.cache; }
    const pf::Dictionary& closedGuessDataDict() const { return closed_.cache; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<JVGroupSelectView>& dropDownOptionView() const { return dropDownOptionView_; }
    const pf::Ref<pf::Button>& groupSelectBtn() const { return groupSelectBtn_; }
    const pf::Ref<pf::Button>& fakeButton() const { return fakeButton_; }

private:
    struct Page {
        bool isOpen = true;
        pf::Ref<JVTable_GuessList> table;
        pf::Ref<JVLoadingView> loading;
        pf::Ref<JVMenuHead> head;
        pf::Ref<ZVTaskFacade> task;
        pf::Dictionary cache;  // competition id -> day key -> matches
        // competition id -> its last reply was a full page. The cache cannot tell: the boundary
        // match each page repeats is kept once, so two full pages cache 49 matches.
        std::map<std::string, bool> hasMore;
        std::string selectedId;  // the strip's competition ("" when the game names none)
        bool competitionsKnown = false;
        bool hasReq = false, isRefreshing = false;
        const char* emptyText = "";
        const char* operation = "";
        float x = 0;
    };
    Page& pageOf(const PullListView& table);
    void loadWithId(Page& page, const std::string& competitionId);
    void loadMore(Page& page, int64_t time);
    void dataReturn(Page& page, const pf::Ref<ZVTaskResult>& result);
    void loadCompetitionView(Page& page, const pf::Array& competitions);
    // Without a drawn strip the page's list starts at its top.
    static void placeListWithoutStrip(Page& page);
    // `replyCount`: the matches of the reply just merged; none when the page comes from its cache.
    void reloadTable(Page& page, const pf::Dictionary& days, std::optional<size_t> replyCount);
    static size_t matchesIn(const pf::Dictionary& days);
    void putOnPage(const pf::Ref<pf::View>& view);

    pf::Ref<BetGame> game_;
    pf::Ref<BetBanner> banner_;
    Page open_, closed_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::Button> groupSelectBtn_, groupArrow_, fakeButton_;
    pf::Ref<JVGroupSelectView> dropDownOptionView_;
};
