/*
 * Shows the user's bets in three tabs: all, won and not yet settled (types 1 to 3). Each tab keeps
 * its own cache of bets grouped by day key. Section 0 is the user row, then one section per day
 * from newest to oldest, then an optional load-more section. customInitMyBetsList merges a
 * response into a tab's cache, and setBetsDic shows a dictionary with its keys sorted. Loading
 * more passes the oldest shown bet as the anchor. The page that comes back may repeat that bet and
 * continue the oldest day, and the merge joins the two without duplicates.
 */
#include "betting/centre/JVTable_MyGuess.h"

#include <algorithm>
#include <set>

#include "betting/BettingAccess.h"
#include "betting/centre/MyGuessItemTableViewCell.h"
#include "betting/centre/MyGuessNoneItemTableViewCell.h"
#include "betting/centre/TypeButton.h"
#include "api/RunInfo.h"
#include "model/Bet.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/JVWebViewController.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

namespace {

// Day keys are numeric timestamp strings; the value formats the day header date.
int64_t dayValue(const std::string& key) { return pf::stringLongLongValue(key); }

// Joins a day's bets, leaving out a bet already there (time paging repeats its boundary bet).
void appendDistinct(pf::Array& day, const pf::Array& more) {
    // Ids added while appending also catch repeats inside the incoming list. Example: a day
    // holding A,B joined with B,C becomes A,B,C. Bets with an empty id and non-bet values are
    // always appended.
    std::set<std::string> ids;
    for (const auto& v : day)
        if (auto bet = v.as<Bet>()) ids.insert(bet->betId());
    for (const auto& v : more) {
        auto bet = v.as<Bet>();
        if (bet && !bet->betId().empty() && !ids.insert(bet->betId()).second) continue;
        day.push_back(v);
    }
}

}  // namespace

void JVTable_MyGuess::additionInitialize() {
    setCanPullRefresh(true);
    tableView()->setBackgroundView(nullptr);
}

// Types outside 1 to 3 never have more and are ignored when set.
bool JVTable_MyGuess::hasMore(int32_t type) const { return type >= 1 && type <= 3 && tabHasMore_[type - 1]; }

void JVTable_MyGuess::setHasMore(int32_t type, bool more) {
    if (type >= 1 && type <= 3) tabHasMore_[type - 1] = more;
}

std::optional<pf::Dictionary>* JVTable_MyGuess::cacheOf(int32_t type) {
    switch (type) {
        case 1: return &myAllGuessDic_;
        case 2: return &myWinGuessDic_;
        case 3: return &myWaitingGuessDic_;
        default: return nullptr;
    }
}

void JVTable_MyGuess::setUserBetPoint(int64_t points) {
    userBetPoint_ = points;
    // Reloads only the user row, and only when it exists, so an empty table is left alone.
    if (tableView()->numberOfSections() > 0 && tableView()->numberOfRowsInSection(0) > 0)
        tableView()->reloadRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::None);
}

void JVTable_MyGuess::resetDataSource(int32_t type) {
    // Unlike cacheOf, any type other than 2 or 3 clears the all-bets cache.
    if (type == 3) myWaitingGuessDic_.reset();
    else if (type == 2) myWinGuessDic_.reset();
    else myAllGuessDic_.reset();
}

std::optional<pf::Dictionary> JVTable_MyGuess::customInitMyBetsList(const pf::Dictionary* bets, int32_t type) {
    std::optional<pf::Dictionary>* cache = cacheOf(type);
    if (!cache) return std::nullopt;
    // First response: each day is copied through appendDistinct, and a day that is not an array
    // becomes an empty list.
    if (!*cache && bets) {
        *cache = pf::Dictionary();
        for (const auto& [key, day] : *bets) {
            pf::Array merged;
            if (day.asArray()) appendDistinct(merged, *day.asArray());
            (*cache)->set(key, pf::Value(std::move(merged)));
        }
    } else if (*cache && bets && !(*cache)->empty() && !bets->empty()) {
        pf::Dictionary more = *bets;
        std::vector<std::string> own = (*cache)->keys(), theirs = more.keys();
        // Keys are compared as strings, which matches numeric order only while they have the same
        // number of digits.
        std::string oldest = *std::min_element(own.begin(), own.end());
        std::string newest = *std::max_element(theirs.begin(), theirs.end());
        // When the incoming newest day is the cached oldest day, the page continues it. Example:
        // cached days 1700 and 1600 with incoming 1600 and 1500 join the 1600 bets and add 1500 as
        // a new day.
        if (pf::text::toLower(oldest) == pf::text::toLower(newest)) {
            pf::Array day = (**cache)[oldest].asArray() ? *(**cache)[oldest].asArray() : pf::Array();
            if (const pf::Array* add = more[newest].asArray()) appendDistinct(day, *add);
            (*cache)->set(oldest, pf::Value(std::move(day)));
            more.remove(newest);
        }
        // Remaining incoming days replace any cached day with the same key.
        for (const auto& [key, day] : more) {
            pf::Array merged;
            if (day.asArray()) appendDistinct(merged, *day.asArray());
            (*cache)->set(key, pf::Value(std::move(merged)));
        }
    }
    // Nullopt for an unknown type, or when there is no cache and no bets. An empty response leaves
    // the cache as it was.
    return *cache;
}

void JVTable_MyGuess::customInitMyGuess(const pf::Dictionary& bets) {
    auto cache = customInitMyBetsList(&bets, betsType_);
    // A response for a tab the user has since left only fills that tab's cache.
    if (cache && betsType_ == currentBetsType_) setBetsDic(*cache);
}

void JVTable_MyGuess::setBetsDic(const pf::Dictionary& bets) {
    betsDic_ = bets;
    hasBetsDic_ = true;
    betsDicKeys_ = bets.keys();
    // Descending key order puts the newest day in section 1; oldestShownBet relies on the last key
    // being the oldest.
    std::sort(betsDicKeys_.begin(), betsDicKeys_.end(), std::greater<>());
    setNeedShowLoadMoreCell(showsLoadMoreRow());
    setLoadMoreState(showsLoadMoreRow() ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    tableView()->reloadData();
    // Set by typeBtnPressed after it has switched tabs, so this is read by the next call here.
    if (tabClick_) {
        tableView()->setContentOffset({0, 0}, true);
        tabClick_ = false;
    }
}

void JVTable_MyGuess::typeBtnPressed(const pf::Ref<pf::Object>& sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    auto type = int32_t(button->tag());
    // The tag carries the tab type. Tapping the current tab is ignored only while it has bets
    // shown.
    if (type == currentBetsType_ && !betsDic_.empty()) return;
    clickBetsListWithType(type);
    tabClick_ = true;
}

void JVTable_MyGuess::clickBetsListWithType(int32_t type) {
    currentBetsType_ = type;
    std::optional<pf::Dictionary>* cache = cacheOf(type);
    if (cache && *cache) return setBetsDic(**cache);
    // An uncached or unknown type is requested from the delegate with -1 as the second argument.
    // The cache and view update when customInitMyGuess receives the response.
    if (auto d = myGuessDelegate_.lock()) d->requestBetsListWithType(type, -1);
}

void JVTable_MyGuess::aboutGuess() {
    if (auto nav = pf::cast<pf::NavigationController>(navC().lock()))
        JVWebViewController::showWithUrl(pf::Url(BettingAccess::rulesPageUrl()), nav);
}

pf::Value JVTable_MyGuess::oldestShownBet() const {
    if (betsDicKeys_.empty()) return {};
    const pf::Array* day = betsDic_[betsDicKeys_.back()].asArray();
    if (!day || day->empty()) return {};
    pf::Array sorted = *day;
    std::vector<pf::Value> items(sorted.begin(), sorted.end());
    // Stable sort by vote time, newest first; values that are not bets count as time 0. The last
    // item is the oldest bet of the oldest day, used as the paging anchor.
    std::stable_sort(items.begin(), items.end(), [](const pf::Value& a, const pf::Value& b) {
        auto x = a.as<Bet>(), y = b.as<Bet>();
        return (x ? x->voteTime() : 0) > (y ? y->voteTime() : 0);
    });
    return items.back();
}

// ---- Table ---------------------------------------------------------------------------------------------

int32_t JVTable_MyGuess::numberOfSectionsInTableView(pf::TableView&) {
    // Example: three days with more to load gives five sections: user row, days 1 to 3, and
    // load-more at 4. No days gives the user row plus one placeholder section.
    if (showsLoadMoreRow()) return dayCount() + 2;
    return dayCount() == 0 ? 2 : dayCount() + 1;
}

int32_t JVTable_MyGuess::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (section == 0 || isLoadMoreSection(section)) return 1;
    if (dayCount() == 0) return 1;
    const pf::Array* day = betsDic_[betsDicKeys_[size_t(section - 1)]].asArray();
    // A day that is not an array shows no rows.
    return day ? int32_t(day->size()) : 0;
}

float JVTable_MyGuess::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.section == 0) return kUserRowHeight;
    if (isLoadMoreSection(indexPath.section)) return kLoadMoreHeight;
    if (dayCount() == 0) return kEmptyRowHeight;
    return kBetRowHeight;
}

float JVTable_MyGuess::heightForHeaderInSection(pf::TableView&, int32_t section) {
    if (section == 0 || isLoadMoreSection(section)) return 0;
    if (dayCount() == 0) return 35;
    // The first day's header is taller because it holds the 35-point tab strip above the date; the
    // placeholder section holds only the tabs.
    return section == 1 ? 65 : 30;
}

pf::Ref<pf::View> JVTable_MyGuess::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    if (section == 0 || isLoadMoreSection(section)) return nullptr;
    const float width = table.pf::View::frame().size.width;
    // Must match heightForHeaderInSection, since the date label is placed from this height.
    const float height = dayCount() == 0 ? 35 : (section == 1 ? 65 : 30);
    auto header = pf::make<pf::View>(pf::Rect(0, 0, width, height));
    header->setBackgroundColor(themeManager().getColorDicWithKey("SortTextBgColor"));
    if (section == 1) {
        const struct {
            int32_t tag;
            const char* title;
            pf::Rect frame;
            const char* selected;
        } tabs[] = {{1, "全部投注", {0, 0, 106, 35}, "tab_214_highlighted"},
                    {2, "中奖投注", {106, 0, 107, 35}, "tab_212_hightlighted"},
                    {3, "未开奖投注", {213, 0, 107, 35}, "tab_214_highlighted"}};
        for (const auto& t : tabs) {
            auto button = pf::make<TypeButton>(t.frame);
            button->setTag(t.tag);
            button->setTitle(std::string(t.title), pf::Control::StateNormal);
            button->setNormalImageStr("tab_common");
            button->setSelectImageStr(t.selected);
            button->setSelected(t.tag == currentBetsType_);
            button->addTarget(pf::Action(self<JVTable_MyGuess>(), &JVTable_MyGuess::typeBtnPressed),
                              pf::Control::TouchUpInside);
            header->addSubview(button);
        }
        // The divider stands between the two tabs that are not selected.
        float dividerX = currentBetsType_ == 3 ? 106 : (currentBetsType_ == 1 ? 213 : -1);
        if (dividerX >= 0) {
            auto divider = pf::make<pf::ImageView>(pf::Rect(dividerX, 0, 1, 35));
            divider->setImage(themeManager().themedImageNamed("tab_line"));
            header->addSubview(divider);
        }
    }
    if (dayCount() > 0) {
        // The date sits at the bottom of the header, below the tabs in section 1.
        auto label = pf::make<pf::Label>(pf::Rect(10, height - 25, width, 20));
        label->setBackgroundColor(pf::Color::clear());
        label->setTextColor(themeManager().getColorDicWithKey("SortTextColor"));
        label->setFont(pf::Font::systemFont(themeManager().fontsizeWithIdentifier("SortTextSize")));
        label->setText(Additions::dateWithTimestamp(dayValue(betsDicKeys_[size_t(section - 1)])));
        header->addSubview(label);
    }
    return header;
}

pf::Ref<pf::TableViewCell> JVTable_MyGuess::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.section == 0) {
        auto cell =
            pf::cast<MyGuessUserTableViewCell>(table.dequeueReusableCell(MyGuessUserTableViewCell::kReuseIdentifier));
        if (!cell) cell = MyGuessUserTableViewCell::create();
        cell->configview();
        // The table is the user cell's delegate.
        cell->setDelegate(std::static_pointer_cast<MyGuessUserTableViewCellDelegate>(self<JVTable_MyGuess>()));
        if (auto user = runInfo().user()) {
            JVAvatar::setUserAvatar(cell->userImage(), user->avatar());
            cell->nicknameLabel()->setText(user->nickname());
            cell->pointLabel()->setText(pf::format("%lld积分", (long long)user->points()));
            cell->vMarkImage()->setImage(user->userAttr() == 6 ? themeManager().themedImageNamed("home_iconV")
                                                               : nullptr);
        }
        return cell;
    }
    if (isLoadMoreSection(indexPath.section)) return loadMoreCell(table);
    if (dayCount() == 0) {
        auto cell =
            pf::cast<MyGuessNoneItemTableViewCell>(table.dequeueReusableCell("MyGuessNoneItemTableViewCellIdentifier"));
        if (!cell)
            cell = pf::make<MyGuessNoneItemTableViewCell>("MyGuessNoneItemTableViewCellIdentifier", kEmptyRowHeight);
        // The empty message depends on the current tab; the second line is cleared for reused
        // cells.
        cell->message1()->setText(currentBetsType_ == 3 ? "没有未开奖的投注"
                                                        : (currentBetsType_ == 2 ? "你还没有中奖" : "你还没有投注"));
        cell->message2()->setText("");
        return cell;
    }
    auto cell =
        pf::cast<MyGuessItemTableViewCell>(table.dequeueReusableCell(MyGuessItemTableViewCell::kReuseIdentifier));
    if (!cell) cell = pf::make<MyGuessItemTableViewCell>();
    cell->configView();
    const pf::Array* day = betsDic_[betsDicKeys_[size_t(indexPath.section - 1)]].asArray();
    // The row is checked against the day's size before a bet is read.
    if (day && size_t(indexPath.row) < day->size())
        if (auto bet = (*day)[size_t(indexPath.row)].as<Bet>()) cell->setBet(bet, table.pf::View::frame().size.width);
    return cell;
}

void JVTable_MyGuess::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section >= 1 && dayCount() > 0 && !isLoadMoreSection(indexPath.section)) {
        const pf::Array* day = betsDic_[betsDicKeys_[size_t(indexPath.section - 1)]].asArray();
        auto bet = day && size_t(indexPath.row) < day->size() ? (*day)[size_t(indexPath.row)].as<Bet>() : nullptr;
        auto nav = pf::cast<pf::NavigationController>(navC().lock());
        if (bet && nav)
            JVRouter::shared()->openScreen(
                "JVGuessDetailViewController",
                pf::Dictionary{{"betMatchId", bet->betMatchId()}, {"gameTitle", bet->gameName()}}, nav,
                JVRouter::Presentation::Push);
        return;
    }
    // Taps on the user row and the placeholder only deselect.
    if (isLoadMoreSection(indexPath.section)) loadMoreData(oldestShownBet());
}
