// The list handler of one list of bettable matches (the open or the finished list of the match
// lists screen): one section per local day of the matches' end times, two rows per match (the
// match row, then either its bottom row with the user's bets or the bet entry row while an option
// is picked). One bet entry row is open in the whole list at a time; opening, switching and
// closing it are animated in steps of 0.25 s and taps wait until they end. A match row opens the
// match detail. Posts "Notification_ResignKeyboard" when dragging starts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "betting/matches/JVCell_Bet.h"
#include "betting/matches/JVCell_Guess.h"
#include "pf/runtime/Lifetime.h"
#include "ui/JVTable_Base.h"

class JVTable_GuessList : public JVTable_Base, public JVCell_Guess_Delegate {
public:
    static constexpr double kStep = 0.25;
    static constexpr float kBetRowHeight = 128, kLoadMoreHeight = 50, kHeaderHeight = 30;

    using JVTable_Base::JVTable_Base;

    const std::string& gameName() const { return gameName_; }
    void setGameName(const std::string& name) { gameName_ = name; }
    bool isAscend() const { return isAscend_; }
    void setIsAscend(bool on) { isAscend_ = on; }
    const pf::Dictionary& dataDict() const { return dataDict_; }
    void setDataDict(const pf::Dictionary& days);
    const std::vector<std::string>& keyArray() const { return keyArray_; }
    // Row kinds of a day: "0" match, "1" bet entry below the match, "2" bottom row.
    const std::vector<std::string>& kindsOfDay(const std::string& key) const;
    bool hasAnimatingCell() const { return hasAnimatingCell_; }
    // The match a row shows (none for a bet entry row).
    pf::Ref<BetMatch> matchAtIndexPath(pf::IndexPath indexPath) const;
    size_t matchCount() const;

    std::optional<bool> hasAnimateCell() override { return hasAnimatingCell_; }
    void cellActionTriggered(JVCellBase& cell) override;
    void cellClicked(JVCellBase& cell) override;
    void adjustCellForKeyboard(pf::IndexPath indexPath);

    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return kHeaderHeight; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView&, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void scrollViewWillBeginDragging(pf::ScrollView& s) override;

protected:
    void additionInitialize() override;

private:
    const pf::Array* matchesOfDay(const std::string& key) const;
    void closeOpenBetRows(pf::TableView& table);
    void openBetRow(const pf::Ref<JVCell_Guess>& target, pf::IndexPath at);
    void finishAnimation(const pf::Ref<JVCell_Guess>& target);

    std::string gameName_;
    bool isAscend_ = true;
    pf::Dictionary dataDict_;
    std::vector<std::string> keyArray_;
    std::map<std::string, std::vector<std::string>> dropDownOrNotDict_;
    std::map<std::string, std::vector<bool>> guessRecordFoldorNotDict_;
    bool hasAnimatingCell_ = false;
    pf::Lifetime lifetime_;
};
