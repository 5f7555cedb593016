/*
 * Shows one of four leader boards in a table. Each board's rows are kept in their own list with a
 * flag saying they have been stored, and rankData_ is the list on show. setBoardTypeDataWithData
 * switches boards and stores rows. For the friends board (4), a later page ranks its new rows from
 * lastRankDataCount_ onward and then moves that count to the list size. Cells read rankData_ and
 * currentBoardType_. Building the user's own friends row records myRankInFriends_ for shareMyRank
 * to read later.
 */
#include "betting/centre/JVTable_Board.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "betting/centre/JVGuessBoardTableCell.h"
#include "betting/centre/MyGuessNoneItemTableViewCell.h"
#include "betting/share/JVBetShareViewController.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/ThemeManager.h"

void JVTable_Board::additionInitialize() {
    setCanPullRefresh(true);
    currentBoardType_ = 1;
    tableView()->setBackgroundView(nullptr);
    // Index where ranking of a later friends page starts. Until a friends list is first stored, a
    // non-first page would start ranking at row 50.
    lastRankDataCount_ = 50;
    isTheFirstPage_ = true;
}

pf::Array* JVTable_Board::listOf(int32_t type) {
    switch (type) {
        case 1: return &scoreRankData_;
        case 2: return &aceRankData_;
        case 3: return &squanderRankData_;
        case 4: return &friendRankData_;
        default: return nullptr;
    }
}

// Reuses the non-const lookup; it only returns a pointer and changes nothing.
const pf::Array* JVTable_Board::listOf(int32_t type) const { return const_cast<JVTable_Board*>(this)->listOf(type); }

bool JVTable_Board::held(int32_t type) const {
    switch (type) {
        case 1: return scoreHeld_;
        case 2: return aceHeld_;
        case 3: return squanderHeld_;
        case 4: return friendsHeld_;
        default: return false;
    }
}

void JVTable_Board::setBoardTypeDataWithData(const pf::Array* rows, int32_t boardType) {
    // Set before the type check, so an unknown type still changes the board the cells format for,
    // while rankData_ keeps its old rows.
    currentBoardType_ = boardType;
    pf::Array* list = listOf(boardType);
    if (!list) {
        ZVLogError("Unknow boardType");
        return;
    }
    if (rows) {
        *list = *rows;
        if (boardType == 1) scoreHeld_ = true;
        if (boardType == 2) aceHeld_ = true;
        if (boardType == 3) squanderHeld_ = true;
        if (boardType == 4) {
            friendsHeld_ = true;
            ZVLogInfo("lastRankDataCount : %d", lastRankDataCount_);
            if (!isTheFirstPage_) {
                // A later page continues the ranking of the rows already shown.
                pf::Ref<BetUser> previous = lastRankDataCount_ > 0 && size_t(lastRankDataCount_) <= list->size()
                                                ? (*list)[size_t(lastRankDataCount_ - 1)].as<BetUser>()
                                                : nullptr;
                // Equal points share the previous rank; otherwise the rank is the position.
                // Example: with lastRankDataCount_ 50, row 49 ranked 48 with 100 points, row 50
                // with 100 points gets 48 and row 51 with 90 points gets 52. Non-user rows are
                // skipped without breaking the chain.
                for (size_t i = size_t(std::max(0, lastRankDataCount_)); i < list->size(); ++i) {
                    auto user = (*list)[i].as<BetUser>();
                    if (!user) continue;
                    bool tie = previous && previous->points() == user->points();
                    user->setRank(tie ? previous->rank() : int32_t(i) + 1);
                    previous = user;
                }
            }
            lastRankDataCount_ = int32_t(list->size());
        }
    }
    // With null rows only this switch happens, so a board already held is shown again without new
    // data.
    rankData_ = *list;
}

bool JVTable_Board::isGetCurrentBoardTypeData(int32_t boardType) const {
    if (boardType < 1 || boardType > 4) {
        ZVLogError("Unknow boardType");
        return false;
    }
    // Only clearFriendRankData resets a held flag, and only for friends; boards 1 to 3 stay held
    // once stored.
    return held(boardType);
}

void JVTable_Board::shareMyRank() {
    auto nav = pf::cast<pf::NavigationController>(navC().lock());
    if (!nav) return;
    // Both the type cast and the registered class name must match the top controller, or nothing
    // is shared. myRankInFriends_ stays 0 until the user's own friends row has been built.
    if (auto centre = std::dynamic_pointer_cast<JVBetShareViewController>(nav->topViewController()))
        if (pf::ClassRegistry::isKindOf(*centre, "JVGameListViewController"))
            centre->shareMyRankInFriends(myRankInFriends_);
}

std::string JVTable_Board::scoreText(int32_t boardType, int64_t points) {
    if (boardType == 2) return pf::format("上周赢得%lld积分", (long long)points);
    // Board 3 points are negated, so a loss of -30 reads as 30 lost.
    if (boardType == 3) return pf::format("上周失去%lld积分", (long long)-points);
    return pf::format("%lld积分", (long long)points);
}

int32_t JVTable_Board::numberOfRowsInSection(pf::TableView&, int32_t) {
    // An empty board still has one row, the full-height placeholder message.
    if (rankData_.empty()) return 1;
    auto n = int32_t(rankData_.size());
    // The extra row past the data is the load-more cell, offered only on the friends board.
    return currentBoardType_ == 4 && isNeedLoadMoreData_ ? n + 1 : n;
}

float JVTable_Board::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) {
    return rankData_.empty() ? pf::Screen::main().bounds().size.height - 99 : 60;
}

float JVTable_Board::heightForHeaderInSection(pf::TableView&, int32_t) { return currentBoardType_ == 4 ? 30 : 0; }

pf::Ref<pf::View> JVTable_Board::viewForHeaderInSection(pf::TableView& table, int32_t) {
    if (currentBoardType_ != 4) return nullptr;
    const float width = table.pf::View::frame().size.width;
    auto header = pf::make<pf::View>(pf::Rect(0, 0, width, 30));
    header->setBackgroundColor(themeManager().getColorDicWithKey("SortTextBgColor"));
    auto label = pf::make<pf::Label>(pf::Rect(10, 0, width, 30));
    label->setBackgroundColor(pf::Color::clear());
    label->setTextColor(themeManager().getColorDicWithKey("SortTextColor"));
    label->setFont(pf::Font::systemFont(themeManager().fontsizeWithIdentifier("SortTextSize")));
    label->setText(pf::format("你在好友中排名第%s位", myRank_.stringValue().c_str()));
    header->addSubview(label);
    return header;
}

pf::Ref<pf::TableViewCell> JVTable_Board::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (rankData_.empty()) {
        auto cell = pf::cast<MyGuessNoneItemTableViewCell>(table.dequeueReusableCell("GuessNoneItemTableViewCell"));
        if (!cell)
            cell = pf::make<MyGuessNoneItemTableViewCell>("GuessNoneItemTableViewCell",
                                                          pf::Screen::main().bounds().size.height - 99);
        // Reused placeholder cells keep old text, so both lines are cleared before the board's
        // message is set.
        cell->message1()->setText("");
        cell->message2()->setText("");
        if (currentBoardType_ == 4) {
            cell->message1()->setText("你还没有好友");
        } else {
            cell->message1()->setText("暂时无人上榜");
            cell->message2()->setText("榜单将在每周一0:00刷新");
        }
        return cell;
    }
    // Any row past the data is the friends load-more row counted in numberOfRowsInSection.
    if (indexPath.row >= int32_t(rankData_.size())) return loadMoreCell(table);
    auto cell = pf::cast<JVGuessBoardTableCell>(table.dequeueReusableCell(JVGuessBoardTableCell::kReuseIdentifier));
    if (!cell) cell = pf::make<JVGuessBoardTableCell>();
    cell->configView();
    auto user = rankData_[size_t(indexPath.row)].as<BetUser>();
    if (!user) return cell;
    cell->setCellEntity(user);
    cell->shareButton()->setHidden(true);
    JVAvatar::setUserAvatar(cell->userImageView(), user->avatar());
    cell->userNameLabel()->setText(user->nickname());
    cell->vipImageView()->setImage(user->userAttr() == 6 ? themeManager().themedImageNamed("home_iconV") : nullptr);
    cell->userScoreLabel()->setText(scoreText(currentBoardType_, user->points()));
    // Ranks 1 to 3 show a medal image instead of a number. Both branches set the image and the
    // label because cells are reused.
    if (user->rank() >= 1 && user->rank() <= 3) {
        cell->top3ImageView()->setImage(themeManager().themedImageNamed(pf::format("icon_medal_%d", user->rank())));
        cell->userRankLabel()->setText("");
    } else {
        cell->top3ImageView()->setImage(nullptr);
        cell->userRankLabel()->setText(pf::format("%d", user->rank()));
    }
    auto me = runInfo().user();
    if (currentBoardType_ == 4 && me && me->userId() == user->userId()) {
        // Removing first keeps a reused cell from gaining a second share action.
        cell->shareButton()->removeTarget(this, pf::Control::TouchUpInside);
        cell->shareButton()->addTarget(pf::Action(self<JVTable_Board>(), &JVTable_Board::shareMyRank),
                                       pf::Control::TouchUpInside);
        myRankInFriends_ = user->rank();
    }
    return cell;
}

void JVTable_Board::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row < int32_t(rankData_.size())) {
        table.deselectRowAtIndexPath(indexPath, true);
        auto user = rankData_[size_t(indexPath.row)].as<BetUser>();
        auto nav = pf::cast<pf::NavigationController>(navC().lock());
        if (user && nav)
            JVRouter::shared()->openScreen("JVUserViewController", pf::Dictionary{{"userId", user->userId()}}, nav,
                                           JVRouter::Presentation::Push);
        return;
    }
    // Rows past the data load more, with the last shown row as the anchor. A tap on the empty
    // placeholder does nothing.
    if (!rankData_.empty()) loadMoreData(rankData_[rankData_.size() - 1]);
}
