// Page 1 of the guess centre: the leader board chosen in the strip above it. Boards 1 to 3 come
// whole; the friends board (4) comes in pages whose ranks continue from the rows already ranked,
// under a header with the user's own rank among friends. A row opens that user's home page.
#pragma once

#include <cstdint>
#include <string>

#include "model/BetUser.h"
#include "ui/JVTable_Base.h"

class JVTable_Board : public JVTable_Base {
public:
    using JVTable_Base::JVTable_Base;

    // Stores a board's rows and shows that board; with no rows only switches to its stored list.
    void setBoardTypeDataWithData(const pf::Array* rows, int32_t boardType);
    bool isGetCurrentBoardTypeData(int32_t boardType) const;
    // The share button's action on the user's own friends row.
    void shareMyRank();

    const pf::Array& rankData() const { return rankData_; }
    const pf::Array& friendRankData() const { return friendRankData_; }
    void clearFriendRankData() {
        friendRankData_.clear();
        friendsHeld_ = false;
    }
    const pf::Value& myRank() const { return myRank_; }
    void setMyRank(pf::Value rank) { myRank_ = std::move(rank); }
    int32_t currentBoardType() const { return currentBoardType_; }
    void setCurrentBoardType(int32_t type) { currentBoardType_ = type; }
    bool isNeedLoadMoreData() const { return isNeedLoadMoreData_; }
    void setIsNeedLoadMoreData(bool on) { isNeedLoadMoreData_ = on; }
    bool isTheFirstPage() const { return isTheFirstPage_; }
    void setIsTheFirstPage(bool on) { isTheFirstPage_ = on; }
    int32_t lastRankDataCount() const { return lastRankDataCount_; }
    int32_t myRankInFriends() const { return myRankInFriends_; }

    // The score text of a row on a board.
    static std::string scoreText(int32_t boardType, int64_t points);

    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView&, int32_t) override;
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

protected:
    void additionInitialize() override;

private:
    pf::Array* listOf(int32_t type);
    const pf::Array* listOf(int32_t type) const;
    bool held(int32_t type) const;

    pf::Array rankData_, scoreRankData_, aceRankData_, squanderRankData_, friendRankData_;
    bool scoreHeld_ = false, aceHeld_ = false, squanderHeld_ = false, friendsHeld_ = false;
    pf::Value myRank_;
    int32_t currentBoardType_ = 1;
    bool isNeedLoadMoreData_ = false;
    bool isTheFirstPage_ = true;
    int32_t lastRankDataCount_ = 50;
    int32_t myRankInFriends_ = 0;
};
