// One bettable match: the head with the teams and one column per option, below it either the
// summary row (state, odds type, number of bets, the user's bets) or, after an option was picked,
// the bet entry row, and under "视频直播" the infos linked to the match. Pushed by class name with
// {"betMatchId", "gameTitle"} from the match lists, the user's bets and the bets block of an
// info page. Hub: requestBetDetailWithBetId, requireBetPoints. Observes
// "Notification_DoneBetSuccess" for its whole life (also while covered) and the keyboard while
// shown.
#pragma once

#include <cstdint>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "betting/matches/JVCell_Bet.h"
#include "betting/matches/JVGuessBriefInfoCell.h"
#include "betting/matches/JVGuessDetailHeaderView.h"
#include "betting/share/JVBetShareViewController.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/TableView.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/JVRouter.h"

// Declares the match detail screen as the data source and delegate of its own table, and as
// delegate of the bet cell, the brief info cell and the head view, so taps in any of them call
// back into this class. onRequestDetailResult takes the ZVTaskResult of the detail request. The
// three option buttons all go through selectBetWithIndex, while showBetView and hideBetView switch
// between the summary row and the bet entry row. As a JVBetShareViewController it also handles
// sharing a bet record through shareBetItem.
class JVGuessDetailViewController : public JVBetShareViewController,
                                    public pf::TableViewDataSource,
                                    public pf::TableViewDelegate,
                                    public JVTableCellDelegate,
                                    public JVGuessBriefInfoCellDelegate,
                                    public JVGuessDetailHeaderViewDelegate,
                                    public JVRoutable {
public:
    static constexpr double kArrowFadeIn = 0.15, kArrowFadeOut = 0.3, kSwap = 0.3, kBlocked = 0.65;
    static constexpr float kNoLiveHeight = 200;

    JVGuessDetailViewController();
    ~JVGuessDetailViewController() override;

    const std::string& betMatchId() const { return betMatchId_; }
    void setBetMatchId(const std::string& id) { betMatchId_ = id; }
    const std::string& gameTitle() const { return gameTitle_; }
    void setGameTitle(const std::string& title) { gameTitle_ = title; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout ----------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void hidesKeyboard() override;
    void configView();
    void loadData();

    // ---- Results ---------------------------------------------------------------------------------
    void onRequestDetailResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Actions ---------------------------------------------------------------------------------
    void hostBetPressed() override { selectBetWithIndex(0); }
    // Each option button passes its own index to selectBetWithIndex: host 0, away 1, draw 2, so
    // the draw gets the highest index even though it is named between the two sides.
    void drawBetPressed() override { selectBetWithIndex(2); }
    void awayBetPressed() override { selectBetWithIndex(1); }
    void selectBetWithIndex(int32_t index);
    void showBetView();
    void hideBetView();
    // Clears only isAnimating_; isExpanded_ and animationStep_ keep their values.
    void cancelAnimating() { isAnimating_ = false; }
    pf::Rect arrowRectWithIndex(int32_t index) const;
    void betFinished(const pf::Notification& notification);
    void shareBetItem(const pf::Ref<BetRecord>& record) override;
    void keyboardWillChangeFrame(const pf::Notification& notification);
    void backButtonPressed();
    void cellActionTriggered(JVCellBase& cell) override;

    // ---- Table -----------------------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    // Only section 1 gets a 30-point header; every other section reports height 0, so no header
    // space is taken there.
    float heightForHeaderInSection(pf::TableView&, int32_t section) override { return section == 1 ? 30 : 0; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView&, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const pf::Ref<BetMatch>& betMatch() const { return betMatch_; }
    const pf::Ref<JVGuessDetailHeaderView>& headView() const { return headView_; }
    const pf::Ref<JVCell_Bet>& betCell() const { return betCell_; }
    pf::Ref<pf::TableView> tableView() const;
    const pf::Ref<pf::View>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& loadFailedView() const { return loadFailedView_; }
    bool isExpanded() const { return isExpanded_; }
    bool isAnimating() const { return isAnimating_; }
    int32_t betItemIndex() const { return betItemIndex_; }

private:
    pf::Ref<pf::View> placeholder(const char* image, const char* text, bool withLink);
    void collapse();

    std::string betMatchId_, gameTitle_;
    pf::Ref<pf::View> loadingView_, loadFailedView_;
    pf::Ref<BetMatch> betMatch_;
    pf::Ref<ZVTaskFacade> requestDetailTask_;
    pf::Ref<JVTable_InfoList> infoList_;
    pf::Ref<JVGuessDetailHeaderView> headView_;
    pf::Ref<JVCell_Bet> betCell_;
    pf::Ref<pf::Object> keyboardToken_;
    // Starts at 0, the same index hostBetPressed passes.
    int32_t betItemIndex_ = 0;
    bool isExpanded_ = false, isAnimating_ = false;
    int32_t animationStep_ = 0;
};
