// Page 2 of the guess centre: the user row, the three list tabs (all, won, not drawn) and the
// user's bets of the chosen list grouped by local day, newest day first. Each list type keeps its
// own cache of pages (merged without duplicates by bet id) and its own has-more flag; a list
// already cached is shown from its cache when its tab is tapped. A bet row opens the match detail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "betting/centre/MyGuessUserTableViewCell.h"
#include "ui/JVTable_Base.h"

class JVTable_MyGuessDelegate {
public:
    virtual ~JVTable_MyGuessDelegate() = default;
    virtual void requestBetsListWithType(int32_t type, int64_t sinceTime) = 0;
};

class JVTable_MyGuess : public JVTable_Base, public MyGuessUserTableViewCellDelegate {
public:
    static constexpr float kUserRowHeight = 60, kEmptyRowHeight = 277, kLoadMoreHeight = 44, kBetRowHeight = 70;

    using JVTable_Base::JVTable_Base;

    void setUserBetPoint(int64_t points);
    int64_t userBetPoint() const { return userBetPoint_; }
    void resetDataSource(int32_t type);
    void customInitMyGuess(const pf::Dictionary& bets);
    // The cache of a type after merging the days given into it; nothing for a type outside 1-3.
    std::optional<pf::Dictionary> customInitMyBetsList(const pf::Dictionary* bets, int32_t type);
    void setBetsDic(const pf::Dictionary& bets);
    void typeBtnPressed(const pf::Ref<pf::Object>& sender);
    void clickBetsListWithType(int32_t type);
    void aboutGuess() override;

    const pf::Dictionary& betsDic() const { return betsDic_; }
    bool hasBetsDic() const { return hasBetsDic_; }
    const std::vector<std::string>& betsDicKeys() const { return betsDicKeys_; }
    int32_t betsType() const { return betsType_; }
    void setBetsType(int32_t t) { betsType_ = t; }
    int32_t currentBetsType() const { return currentBetsType_; }
    void setCurrentBetsType(int32_t t) { currentBetsType_ = t; }
    bool hasMore(int32_t type) const;
    void setHasMore(int32_t type, bool more);
    void setMyGuessDelegate(pf::Weak<JVTable_MyGuessDelegate> d) { myGuessDelegate_ = std::move(d); }
    // The bet shown last of the oldest day, after sorting that day by time (newest first).
    pf::Value oldestShownBet() const;
    bool showsLoadMoreRow() const { return hasMore(currentBetsType_); }

    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

protected:
    void additionInitialize() override;

private:
    std::optional<pf::Dictionary>* cacheOf(int32_t type);
    int32_t dayCount() const { return int32_t(betsDicKeys_.size()); }
    bool isLoadMoreSection(int32_t section) const { return showsLoadMoreRow() && section == dayCount() + 1; }

    pf::Dictionary betsDic_;
    bool hasBetsDic_ = false;
    std::vector<std::string> betsDicKeys_;
    int64_t userBetPoint_ = 0;
    pf::Weak<JVTable_MyGuessDelegate> myGuessDelegate_;
    int32_t betsType_ = 1, currentBetsType_ = 1;
    bool tabHasMore_[3] = {false, false, false};
    std::optional<pf::Dictionary> myAllGuessDic_, myWinGuessDic_, myWaitingGuessDic_;
    bool tabClick_ = false;
};
