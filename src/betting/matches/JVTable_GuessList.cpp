/*
 * Builds the rows of one match list from a day-keyed dictionary of matches and runs its single bet
 * entry row. setDataDict sorts the day keys and derives, per day, a row-kind vector with two
 * entries per match and a fold flag per match; every table callback reads those vectors, and
 * matchAtIndexPath maps a row back to its match by counting match rows. Cell actions open, switch
 * or close the entry row by editing the kind vectors and the table in step, with hasAnimatingCell_
 * set until the table's update completes. Timed steps run through lifetime_ and a weak reference,
 * so they do nothing once the list is gone.
 */
#include "betting/matches/JVTable_GuessList.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "betting/BettingAccess.h"
#include "betting/BettingNotifications.h"
#include "model/BetRecord.h"
#include "pf/foundation/DateFormat.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"

namespace {
// Returned for a day with no kind vector, so kindsOfDay can always hand out a reference.
const std::vector<std::string> kNoKinds;
}  // namespace

void JVTable_GuessList::additionInitialize() { setCanPullRefresh(true); }

void JVTable_GuessList::setDataDict(const pf::Dictionary& days) {
    dataDict_ = days;
    keyArray_ = days.keys();
    // Keys are compared as numbers, not as text, so days sort by time whatever their digit count;
    // isAscend_ picks oldest-first or newest-first.
    std::sort(keyArray_.begin(), keyArray_.end(), [this](const std::string& a, const std::string& b) {
        int64_t x = pf::stringLongLongValue(a), y = pf::stringLongLongValue(b);
        return isAscend_ ? x < y : x > y;
    });
    dropDownOrNotDict_.clear();
    guessRecordFoldorNotDict_.clear();
    for (const std::string& key : keyArray_) {
        // Every new data set rebuilds the kinds and resets every fold flag to unfolded.
        std::vector<std::string>& kinds = dropDownOrNotDict_[key];
        std::vector<bool>& folds = guessRecordFoldorNotDict_[key];
        if (const pf::Array* matches = matchesOfDay(key))
            for (const auto& v : *matches) {
                auto match = v.as<BetMatch>();
                // Each match takes two rows: its match row, then its bet entry row while it still
                // has an option picked (activeBetItemIndex non-zero), else its bottom row. A day
                // whose second match is picked gives 0, 2, 0, 1, so a reload keeps a picked
                // option's entry row open.
                kinds.push_back("0");
                kinds.push_back(match && match->activeBetItemIndex() != 0 ? "1" : "2");
                folds.push_back(false);
            }
    }
    tableView()->reloadData();
}

const pf::Array* JVTable_GuessList::matchesOfDay(const std::string& key) const { return dataDict_[key].asArray(); }

const std::vector<std::string>& JVTable_GuessList::kindsOfDay(const std::string& key) const {
    auto it = dropDownOrNotDict_.find(key);
    return it == dropDownOrNotDict_.end() ? kNoKinds : it->second;
}

size_t JVTable_GuessList::matchCount() const {
    size_t n = 0;
    for (const auto& key : keyArray_)
        if (const pf::Array* m = matchesOfDay(key)) n += m->size();
    return n;
}

pf::Ref<BetMatch> JVTable_GuessList::matchAtIndexPath(pf::IndexPath ip) const {
    if (ip.section < 0 || size_t(ip.section) >= keyArray_.size()) return nullptr;
    const std::string& key = keyArray_[size_t(ip.section)];
    const auto& kinds = kindsOfDay(key);
    // A row outside the kinds, such as the load-more row, logs and yields no match.
    if (ip.row < 0 || size_t(ip.row) >= kinds.size()) {
        ZVLogError("row超过数据数目");
        ZVLogError("here's an error: wrong table row");
        return nullptr;
    }
    // A bet entry row serves the match above it and names none itself.
    if (kinds[size_t(ip.row)] == "1") return nullptr;
    // The match index is the count of match rows up to and including this row, minus one: with
    // kinds 0, 2, 0, 1, row 1 gives 0 and row 2 gives 1, so a bottom row maps to its own match.
    int index = -1;
    for (size_t r = 0; r <= size_t(ip.row); ++r)
        if (kinds[r] == "0") ++index;
    const pf::Array* matches = matchesOfDay(key);
    return matches && index >= 0 && size_t(index) < matches->size() ? (*matches)[size_t(index)].as<BetMatch>()
                                                                    : nullptr;
}

// ---- Table ------------------------------------------------------------------------------------------------

int32_t JVTable_GuessList::numberOfSectionsInTableView(pf::TableView&) { return int32_t(keyArray_.size()); }

int32_t JVTable_GuessList::numberOfRowsInSection(pf::TableView&, int32_t section) {
    // A section past the known days has no rows.
    if (size_t(section) >= keyArray_.size()) return 0;
    auto n = int32_t(kindsOfDay(keyArray_[size_t(section)]).size());
    bool last = size_t(section) + 1 == keyArray_.size();
    // The load-more cell is added only to the last day and only when that day has rows: four kinds
    // with more to load give five rows.
    return n + (last && needShowLoadMoreCell() && n > 0 ? 1 : 0);
}

float JVTable_GuessList::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath ip) {
    const std::string& key = keyArray_[size_t(ip.section)];
    const auto& kinds = kindsOfDay(key);
    // Past the kinds only the load-more row remains.
    if (size_t(ip.row) >= kinds.size()) return kLoadMoreHeight;
    const std::string& kind = kinds[size_t(ip.row)];
    if (kind == "0") return JVCell_Guess::kMatchHeight;
    if (kind == "1") return kBetRowHeight;
    auto match = matchAtIndexPath(ip);
    size_t bets = match && match->betRecords() ? match->betRecords()->size() : 0;
    const auto& folds = guessRecordFoldorNotDict_.at(key);
    // Bottom rows sit at rows 1, 3, 5, so (row - 1) / 2 gives the fold slots 0, 1, 2; the height
    // then depends on the match's bet count and its fold flag.
    size_t index = size_t(ip.row - 1) / 2;
    return JVCell_Guess::bottomHeight(bets, index < folds.size() && folds[index]);
}

pf::Ref<pf::View> JVTable_GuessList::viewForHeaderInSection(pf::TableView&, int32_t section) {
    // The key is the day's start in seconds, shown as its local date.
    int64_t day = pf::stringLongLongValue(keyArray_[size_t(section)]);
    return JVUI::tableHeaderWithTitle(pf::DateFormat::format(pf::Date(double(day)), "yyyy-MM-dd"));
}

pf::Ref<pf::TableViewCell> JVTable_GuessList::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath ip) {
    const std::string& key = keyArray_[size_t(ip.section)];
    const auto& kinds = kindsOfDay(key);
    if (size_t(ip.row) >= kinds.size()) return loadMoreCell(table);
    const std::string& kind = kinds[size_t(ip.row)];
    auto delegateSelf = std::static_pointer_cast<JVTableCellDelegate>(self<JVTable_GuessList>());
    if (kind == "1") {
        auto cell = pf::cast<JVCell_Bet>(table.dequeueReusableCell(JVCell_Bet::kReuseIdentifier));
        // Delegate and configuration are set only on a fresh cell; a reused cell keeps them.
        if (!cell) {
            cell = JVCell_Bet::create();
            cell->setDelegate(delegateSelf);
            cell->configView();
        }
        // The stake is cleared on every reuse, so a recycled cell starts empty.
        cell->resetStake();
        // The entry row binds to the match above it, and only while that match still has an option
        // picked.
        auto above = matchAtIndexPath({ip.section, ip.row - 1});
        if (above && above->activeBetItemIndex() != 0) cell->setBetMatch(above);
        else ZVLogError("投注cell的所属竞猜不应该为空");
        return cell;
    }
    // Match rows and bottom rows use separate reuse identifiers, so a dequeued cell always has the
    // right layout.
    bool bottom = kind == "2";
    auto cell = pf::cast<JVCell_Guess>(
        table.dequeueReusableCell(bottom ? JVCell_Guess::kBottomReuseIdentifier : JVCell_Guess::kReuseIdentifier));
    if (!cell) {
        cell = JVCell_Guess::create(bottom);
        cell->setNavC(navC());
        cell->setDelegate(delegateSelf);
    }
    auto match = matchAtIndexPath(ip);
    if (!match) return cell;
    cell->setMatch(match);
    if (bottom) {
        // The same (row - 1) / 2 slot as in the height, so the drawn record state matches the row
        // height.
        const auto& folds = guessRecordFoldorNotDict_[key];
        size_t index = size_t(ip.row - 1) / 2;
        cell->updateGuessRecord(index < folds.size() && folds[index]);
    }
    return cell;
}

void JVTable_GuessList::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath ip) {
    const auto& kinds = kindsOfDay(keyArray_[size_t(ip.section)]);
    // Tapping the load-more row loads more; bottom rows and entry rows do nothing, and only match
    // rows open the detail.
    if (size_t(ip.row) >= kinds.size()) return loadMoreData(pf::Value());
    if (kinds[size_t(ip.row)] != "0") return;
    auto match = matchAtIndexPath(ip);
    auto nav = pf::cast<pf::NavigationController>(navC().lock());
    // Opening the detail needs a live navigation controller; without one the tap does nothing.
    if (match && nav)
        JVRouter::shared()->openScreen("JVGuessDetailViewController",
                                       pf::Dictionary{{"betMatchId", match->matchId()}, {"gameTitle", gameName_}}, nav,
                                       JVRouter::Presentation::Push);
}

void JVTable_GuessList::scrollViewWillBeginDragging(pf::ScrollView& s) {
    // The keyboard is resigned before the base class handles the drag.
    pf::NotificationCenter::defaultCenter().post(kNotificationResignKeyboard,
                                                 pf::Value(pf::Ref<pf::Object>(self<JVTable_GuessList>())));
    JVTable_Base::scrollViewWillBeginDragging(s);
}

// ---- Cell actions -----------------------------------------------------------------------------------------

void JVTable_GuessList::adjustCellForKeyboard(pf::IndexPath ip) {
    // n is the match's position in the whole list: half the row within its day plus every match of
    // the earlier days.
    size_t n = size_t(ip.row) / 2;
    for (int32_t s = 0; s < ip.section; ++s)
        if (const pf::Array* m = matchesOfDay(keyArray_[size_t(s)])) n += m->size();
    const float screenH = pf::Screen::main().bounds().size.height;
    // Worked: row 3 of day 1 after a day of 4 matches gives n = 1 + 4 = 5; with a screen height of
    // 667 and the list at y 0, y = 725 + 250 + 60 - (667 - 64 - 0 - 216) = 648. A negative result
    // stays at 0.
    float y = 145.f * float(n) + 250 + 30.f * float(ip.section + 1) -
              (screenH - 64 - tableView()->pf::View::frame().origin.y - 216);
    tableView()->setContentOffset({0, std::max(0.f, y)}, true);
}

void JVTable_GuessList::cellClicked(JVCellBase& cell) {
    auto ip = tableView()->indexPathForCell(cell);
    // Only guess cells with a row toggle, and only when their match has two or more bets to fold.
    auto guess = dynamic_cast<JVCell_Guess*>(&cell);
    if (!ip || !guess) return;
    auto match = guess->match();
    if (!match || !match->betRecords() || match->betRecords()->size() < 2) return;
    auto& folds = guessRecordFoldorNotDict_[keyArray_[size_t(ip->section)]];
    // The fold slot uses the bottom-row formula; a slot outside the day's matches is ignored.
    size_t index = size_t(ip->row - 1) / 2;
    if (index >= folds.size()) return;
    folds[index] = !folds[index];
    // The record view is hidden before the reload redraws the row with the toggled flag and its
    // new height.
    if (guess->guessRecordView()) guess->guessRecordView()->setHidden(true);
    tableView()->reloadRowsAtIndexPaths({*ip}, pf::TableView::RowAnimation::Automatic);
}

void JVTable_GuessList::finishAnimation(const pf::Ref<JVCell_Guess>& target) {
    if (target) target->setActionAnimating(false);
    hasAnimatingCell_ = false;
}

void JVTable_GuessList::cellActionTriggered(JVCellBase& sender) {
    auto table = tableView();
    auto senderIp = table->indexPathForCell(sender);
    if (!senderIp) return;
    pf::IndexPath targetIp = *senderIp;
    pf::Ref<JVCell_Guess> target;
    if (auto bet = dynamic_cast<JVCell_Bet*>(&sender)) {
        // Starting to type a stake only scrolls the row clear of the keyboard; nothing opens or
        // closes.
        if (bet->actionTag() == JVCell_Bet::kEditingBegan) return adjustCellForKeyboard(*senderIp);
        // Every other bet action targets the match row above the entry row.
        targetIp = {senderIp->section, senderIp->row - 1};
        auto match = matchAtIndexPath(targetIp);
        // A placed bet goes to the front of the match's records at once, creating the list when
        // the match has none, so the bottom row shows it once the entry row closes.
        if (bet->actionTag() == JVCell_Bet::kBetPlaced && match) {
            auto record = pf::make<BetRecord>();
            record->setVoteTeam(BettingAccess::sideName(match->activeBetItemIndex(), match->teamA(), match->teamB()));
            record->setBetPoints(bet->sentStake());
            if (!match->betRecords()) match->setBetRecords(std::make_shared<std::vector<pf::Ref<BetRecord>>>());
            match->betRecords()->insert(match->betRecords()->begin(), record);
        }
        // Clearing the target's action tag, or the match's picked option when its cell is off
        // screen, sends the branch below into closing: the row beneath the target is this bet row,
        // still of kind 1.
        target = pf::cast<JVCell_Guess>(table->cellForRowAtIndexPath(targetIp));
        if (target) target->setActionTag(0);
        else if (match) match->setActiveBetItemIndex(0);
    } else {
        target = std::dynamic_pointer_cast<JVCell_Guess>(sender.self<JVCellBase>());
    }
    // Stays set until the table update completes; hasAnimateCell reports it to the cells.
    hasAnimatingCell_ = true;
    auto& kinds = dropDownOrNotDict_[keyArray_[size_t(targetIp.section)]];
    size_t below = size_t(targetIp.row) + 1;
    std::weak_ptr<JVTable_GuessList> weak = self<JVTable_GuessList>();
    // This match's own entry row is open: a non-zero tag switches the picked option and keeps the
    // row, while tag 0 turns the row back into the bottom row.
    if (below < kinds.size() && kinds[below] == "1") {
        int32_t tag = target ? target->actionTag() : 0;
        if (tag != 0) {
            if (target) target->setButton(tag, true, true);
        } else {
            kinds[below] = "2";
            if (target) target->setIsDropListAppear(false);
        }
        // The reload runs as one update whose completion clears the animating flag.
        table->beginUpdates();
        table->reloadRowsAtIndexPaths({{targetIp.section, int32_t(below)}}, pf::TableView::RowAnimation::Fade);
        table->endUpdates([weak, target] {
            if (auto s = weak.lock()) s->finishAnimation(target);
        });
        return;
    }
    // Otherwise any open entry row elsewhere is closed first, looking only at the first kind 1 of
    // each day: its kind becomes 2, its row reloads, and its match row, or its match when off
    // screen, drops the picked option.
    bool closedAny = false;
    for (const std::string& key : keyArray_) {
        auto& dayKinds = dropDownOrNotDict_[key];
        auto it = std::find(dayKinds.begin(), dayKinds.end(), "1");
        if (it == dayKinds.end()) continue;
        closedAny = true;
        *it = "2";
        // The section is the day's position in keyArray_.
        auto section = int32_t(std::find(keyArray_.begin(), keyArray_.end(), key) - keyArray_.begin());
        auto row = int32_t(it - dayKinds.begin());
        table->reloadRowsAtIndexPaths({{section, row}}, pf::TableView::RowAnimation::Fade);
        if (auto above = pf::cast<JVCell_Guess>(table->cellForRowAtIndexPath({section, row - 1}))) {
            above->setIsDropListAppear(false);
            above->setActionTag(0);
        } else if (auto match = matchAtIndexPath({section, row - 1})) {
            match->setActiveBetItemIndex(0);
        } else {
            ZVLogError("!!!!这个肯定是错了");
        }
    }
    auto open = [weak, target, targetIp] {
        if (auto s = weak.lock()) s->openBetRow(target, targetIp);
    };
    // When a row was closed, opening waits one step (0.25 s) so the closing reload runs first.
    if (closedAny) lifetime_.performAfterDelay(kStep, open);
    else open();
}

void JVTable_GuessList::openBetRow(const pf::Ref<JVCell_Guess>& target, pf::IndexPath at) {
    auto table = tableView();
    auto& kinds = dropDownOrNotDict_[keyArray_[size_t(at.section)]];
    size_t below = size_t(at.row) + 1;
    // The match's bottom row is removed without animation, leaving its day's kinds one shorter
    // until the entry row goes in a step later; row counts come from the kinds, so they stay in
    // line with the table.
    if (below < kinds.size() && kinds[below] == "2") {
        kinds.erase(kinds.begin() + long(below));
        pf::View::performWithoutAnimation([&] {
            table->deleteRowsAtIndexPaths({{at.section, int32_t(below)}}, pf::TableView::RowAnimation::None);
        });
    }
    std::weak_ptr<JVTable_GuessList> weak = self<JVTable_GuessList>();
    lifetime_.performAfterDelay(kStep, [weak, target, at] {
        auto s = weak.lock();
        if (!s) return;
        auto table = s->tableView();
        auto& kinds = s->dropDownOrNotDict_[s->keyArray_[size_t(at.section)]];
        // The entry row takes the removed bottom row's place, back to two rows per match.
        kinds.insert(kinds.begin() + long(at.row) + 1, "1");
        table->beginUpdates();
        table->insertRowsAtIndexPaths({{at.section, at.row + 1}}, pf::TableView::RowAnimation::Top);
        table->endUpdates([weak, target] {
            if (auto s2 = weak.lock()) s2->finishAnimation(target);
        });
        // To the top of the list, below its day's header, which stays pinned there.
        const float header = s->heightForHeaderInSection(*table, at.section);
        const float rowTop = table->rectForRowAtIndexPath(at).minY();  // with the inserted row laid out
        // Worked: a row top of 400 under a 30-point header asks for 370; with a maximum offset of
        // 300 the list scrolls to 300. The outer max keeps the range valid when the content is
        // shorter than the list.
        const float y = std::clamp(rowTop - header, table->minimumContentOffset().y,
                                   std::max(table->minimumContentOffset().y, table->maximumContentOffset().y));
        table->setContentOffset({0, y}, true);
        // The match row then shows its option list open and its picked button.
        if (target) {
            target->setIsDropListAppear(true);
            target->setButton(target->actionTag(), true, true);
        }
    });
}
