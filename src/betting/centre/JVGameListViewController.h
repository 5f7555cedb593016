// The guess centre ("竞猜"): three pages side by side under a bar of three tabs: the games open
// for betting with the activity banner (JVTable_Game), the leader boards under their strip
// (JVTable_Board) and the user's own bets with the points total (JVTable_MyGuess). Opened by the
// tool opener (native tool code 1) by class name with {"subjectId"}. Shows the rules page once
// per installation, asks for the daily points grant and makes the weekly ranks check.
// Hub: requireBetPoints, requestRanksWithObserver, requestBetBannersWithType,
// requestBetGamesWithCurrentPage, requestBetTopListWithType, requestFriendTopListWithType,
// requestUserBetsWithUserId, requestBetPointsWithUserId. Observes "Notification_DoneBetSuccess";
// sets RunInfo's in-centre flag while it exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "betting/centre/JVGuessDescriptionView.h"
#include "betting/centre/JVTable_Board.h"
#include "betting/centre/JVTable_Game.h"
#include "betting/centre/JVTable_MyGuess.h"
#include "betting/share/JVBetShareViewController.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Button.h"
#include "pf/ui/ScrollView.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRouter.h"

class JVGameListViewController : public JVBetShareViewController,
                                 public JVTableAction,
                                 public JVTable_MyGuessDelegate,
                                 public JVGuessDescriptionViewDelegate,
                                 public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;

    JVGameListViewController();
    ~JVGameListViewController() override;

    const std::string& subjectId() const { return subjectId_; }
    void setSubjectId(const std::string& id) { subjectId_ = id; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout ----------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Shell -----------------------------------------------------------------------------------
    void clickTab(const pf::Ref<pf::Object>& sender);
    void showTab(int32_t tab);
    void retryLoad(int32_t page);
    void knowButtonPressed() override;
    void betSuccess(const pf::Notification& notification);
    void backButtonPressed();
    void requestRanks();
    void onRequestRanksResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Games -----------------------------------------------------------------------------------
    void loadGames();
    void loadBanner();
    void bannerReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void gamesReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Boards ----------------------------------------------------------------------------------
    void loadBoard();
    void onRequestBetTopListResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void addBoardTypeTap();
    void addBoardTable();
    void boardButtonClick(const pf::Ref<pf::Object>& sender);

    // ---- My bets ---------------------------------------------------------------------------------
    void loadMyGuess();
    void requestBetsListWithType(int32_t type, int64_t sinceTime) override;
    void onRequestUserBetsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestBetPointResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void addMyGuessTable();

    // ---- Table callbacks -------------------------------------------------------------------------
    bool tableRefreshTriggered(PullListView& table) override;
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;

    // ---- State, for tests ------------------------------------------------------------------------
    const pf::Ref<pf::ScrollView>& scollView() const { return scollView_; }
    const pf::Ref<JVTable_Game>& tableGameGuess() const { return tableGameGuess_; }
    const pf::Ref<JVTable_Board>& tableBoard() const { return tableBoard_; }
    const pf::Ref<JVTable_MyGuess>& tableMyGuess() const { return tableMyGuess_; }
    const pf::Ref<JVLoadingView>& loadingViewGame() const { return loadingViewGame_; }
    const pf::Ref<JVLoadingView>& loadingViewBoard() const { return loadingViewBoard_; }
    const pf::Ref<JVLoadingView>& loadingViewMyGuess() const { return loadingViewMyGuess_; }
    const pf::Ref<JVGuessDescriptionView>& guessDescView() const { return guessDescView_; }
    const pf::Ref<pf::ScrollView>& boardHeadView() const { return boardHeadView_; }
    pf::Ref<pf::Button> tabButton(int32_t tag) const;
    int32_t curPageGame() const { return curPageGame_; }
    int32_t curPageBoard() const { return curPageBoard_; }
    int32_t currentBoardType() const { return currentBoardType_; }
    bool hasNewGuess() const { return hasNewGuess_; }
    bool ranksRequested() const { return ranksRequested_; }

private:
    bool contains(const pf::Ref<pf::View>& view) const { return view && view->superview() == scollView_; }
    float pageWidth() const;

    std::string subjectId_;
    pf::Ref<pf::ScrollView> scollView_;
    pf::Ref<pf::View> bottomTabView_;
    pf::Ref<pf::Button> tabBtn1_, tabBtn2_, tabBtn3_;
    pf::Ref<JVTable_Game> tableGameGuess_;
    pf::Ref<JVTable_Board> tableBoard_;
    pf::Ref<JVTable_MyGuess> tableMyGuess_;
    pf::Ref<JVLoadingView> loadingViewGame_, loadingViewBoard_, loadingViewMyGuess_;
    pf::Ref<pf::ScrollView> boardHeadView_;
    pf::Ref<JVGuessDescriptionView> guessDescView_;
    pf::Ref<ZVTaskFacade> bannerTask_, gameTask_, requestTopListTask_, myGuessTask_, myBetPointTask_, requestRanksTask_;
    int32_t curPageGame_ = 1, curPageBoard_ = 1;
    bool needReloadGameList_ = true, needReloadTopList_ = true, needReloadMyGuess_ = true;
    bool needLoadBoardTypeTap_ = true;
    bool isPullUpdateTopList_ = false, isLoadMoreFriendList_ = false;
    bool getBoardTaskResult_ = false, getGuessTaskResult_ = false, getMyPointResult_ = false;
    bool hasNewGuess_ = false;
    int32_t currentBoardType_ = 1;
    int32_t currentBetsType_ = 1;
    pf::Array categoryArray_;
    std::optional<pf::Error> errorStr_;
    // The bets and the points of one load fail together when the network does: the user is told
    // once per load, by the first failure that arrives.
    bool myGuessFailureShown_ = false;
    bool ranksRequested_ = false;
};
