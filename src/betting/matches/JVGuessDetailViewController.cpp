/*
 * Shows one bet match's detail in a table. The header holds the match and its option block.
 * Section 0's single row is either the summary cell or the bet cell, and section 1 lists the
 * match's videos or shows a "no video" row. viewDidLoad builds the loading and failed placeholders
 * and the info table, then loadData requests the detail. onRequestDetailResult installs the match
 * and the header. Option taps go through selectBetWithIndex, which swaps section 0's row by
 * deleting it, waiting, and inserting the other kind; isExpanded_, animationStep_ and isAnimating_
 * track this swap and are read by the table methods. Bet-success notifications refresh the match's
 * items and records and may offer a share.
 */
#include "betting/matches/JVGuessDetailViewController.h"

#include <algorithm>

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "betting/BettingAccess.h"
#include "betting/BettingNotifications.h"
#include "betting/matches/BetMatchState.h"
#include "model/BetItem.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Keyboard.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UINavigationItemJV.h"

JVGuessDetailViewController::JVGuessDetailViewController() = default;
JVGuessDetailViewController::~JVGuessDetailViewController() = default;

void JVGuessDetailViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    // The title is used when the view loads, and the id when loadData requests the detail.
    setBetMatchId(p["betMatchId"].stringValue());
    setGameTitle(p["gameTitle"].stringValue());
}

pf::Ref<pf::TableView> JVGuessDetailViewController::tableView() const {
    return infoList_ ? infoList_->tableView() : nullptr;
}

// ---- Layout -------------------------------------------------------------------------------------------

pf::Ref<pf::View> JVGuessDetailViewController::placeholder(const char* image, const char* text, bool withLink) {
    // Each placeholder covers the whole view. Tags 10, 11, 12 and 446 let configView find its
    // parts later.
    auto holder = pf::make<pf::View>(view()->bounds());
    // The content starts 80 points above the middle. In a 480-point view the face sits at y 160,
    // the label at 230, and the link or spinner at 260.
    const float W = holder->bounds().size.width, top = holder->bounds().size.height / 2 - 80;
    auto face = pf::make<pf::ImageView>(pf::Rect(W / 2 - 30, top, 60, 60));
    face->setTag(10);
    face->setImage(themeManager().themedImageNamed(image));
    auto label = pf::make<pf::Label>(pf::Rect(10, top + 70, W - 20, 22));
    label->setTag(11);
    label->setText(text);
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setBackgroundColor(pf::Color::clear());
    holder->addSubview(face);
    holder->addSubview(label);
    // The failure placeholder gets a retry link that calls loadData. The loading placeholder gets
    // a running spinner instead.
    if (withLink) {
        auto link = pf::make<pf::Button>(pf::Rect(W / 2 - 90, top + 100, 180, 30));
        link->setTag(12);
        link->setTitle(std::string("点这里再让我试试"), pf::Control::StateNormal);
        link->addTarget(pf::Action(self<JVGuessDetailViewController>(), &JVGuessDetailViewController::loadData),
                        pf::Control::TouchUpInside);
        holder->addSubview(link);
    } else {
        auto spinner = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
        spinner->setTag(446);
        spinner->setFrame(pf::Rect(W / 2 - 10, top + 100, 20, 20));
        spinner->startAnimating();
        holder->addSubview(spinner);
    }
    return holder;
}

void JVGuessDetailViewController::viewDidLoad() {
    JVBetShareViewController::viewDidLoad();
    auto me = self<JVGuessDetailViewController>();
    JV::setCustomTitle(*navigationItem(), gameTitle_.empty() ? std::string("竞猜详情") : gameTitle_);
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVGuessDetailViewController::backButtonPressed),
                                "返回");
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("home_mainBg")));
    // Bets announced anywhere reach this screen as long as it exists, covered or not.
    lifetime().observe(pf::Action(me, &JVGuessDetailViewController::betFinished), kNotificationDoneBetSuccess);
    dataEngine().requireBetPoints();

    loadingView_ = placeholder("msg_smile", "努力加载中...", false);
    loadFailedView_ = placeholder("msg_sad", "获取竞猜详情失败", true);
    // infoList_ supplies the video cells and heights, but the table's data source and delegate are
    // set to this controller, which forwards section 1 to it.
    infoList_ = JVTable_Base::create<JVTable_InfoList>(view()->bounds());
    infoList_->setVc(me);
    infoList_->setNavigationController(navigationController());
    infoList_->setNeedShowLoadMoreCell(false);
    auto table = infoList_->tableView();
    table->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    view()->addSubview(table);
    // The placeholders are added after the table, so whichever one is visible covers it.
    view()->addSubview(loadFailedView_);
    view()->addSubview(loadingView_);
    // Everything starts hidden; loadData then shows the loading view.
    table->setHidden(true);
    setRichNC(navigationController());
    loadingView_->setHidden(true);
    loadFailedView_->setHidden(true);
    loadData();
    configView();
}

void JVGuessDetailViewController::configView() {
    ThemeManager& theme = themeManager();
    if (auto spinner = pf::cast<pf::ActivityIndicatorView>(loadingView_->viewWithTag(446)))
        spinner->setColor(theme.getColorDicWithKey("kLoaderColor"));
    for (const auto& v : {loadingView_, loadFailedView_}) {
        if (auto label = pf::cast<pf::Label>(v->viewWithTag(11))) {
            ThemedText::styleLabel(label, "kPublicNotificationTextColor", "kPublicNotificationTextSize");
        }
    }
    if (auto link = pf::cast<pf::Button>(loadFailedView_->viewWithTag(12))) {
        link->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkTextColor"), pf::Control::StateNormal);
        link->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkPrsColor"), pf::Control::StateHighlighted);
        link->titleLabel()->setFont(
            pf::Font::systemFont(theme.fontsizeWithIdentifier("kPublicNotificationLinkTextSize")));
    }
}

void JVGuessDetailViewController::loadData() {
    // Once a match is loaded, or while a request is pending, this returns at once, so the retry
    // link cannot start a second request.
    if (betMatch_ || requestDetailTask_) return;
    loadFailedView_->setHidden(true);
    loadingView_->setHidden(false);
    requestDetailTask_ = lifetime().add(dataEngine().requestBetDetailWithBetId(
        betMatchId_,
        pf::Action(self<JVGuessDetailViewController>(), &JVGuessDetailViewController::onRequestDetailResult), {}));
}

void JVGuessDetailViewController::viewWillAppear(bool animated) {
    JVBetShareViewController::viewWillAppear(animated);
    if (auto table = tableView()) table->setFrame(view()->bounds());
    auto me = self<JVGuessDetailViewController>();
    std::weak_ptr<JVGuessDetailViewController> weak = me;
    // A new keyboard observer is made on each appearance, and its token is cleared when the view
    // disappears. The weak capture keeps the observer from holding the controller.
    keyboardToken_ = pf::NotificationCenter::defaultCenter().addObserverForName(
        pf::Keyboard::WillChangeFrameNotification, {}, [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->keyboardWillChangeFrame(n);
        });
}

void JVGuessDetailViewController::viewWillDisappear(bool animated) {
    JVBetShareViewController::viewWillDisappear(animated);
    keyboardToken_ = nullptr;
}

void JVGuessDetailViewController::hidesKeyboard() {
    if (betCell_) betCell_->scoreDevote()->resignFirstResponder();
}

// ---- Results ------------------------------------------------------------------------------------------

void JVGuessDetailViewController::onRequestDetailResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress updates are skipped; only a final result changes the screen.
    if (!result || result->isProgress()) return;
    loadingView_->setHidden(true);
    // A failure, or data that is not a BetMatch, shows the failed view with its retry link.
    auto match = result->isSuccess() ? result->data().as<BetMatch>() : nullptr;
    if (match) {
        betMatch_ = match;
        setCurrentBetMatch(match);
        // The header view is made once and reused whenever a new result arrives.
        if (!headView_) headView_ = pf::make<JVGuessDetailHeaderView>();
        headView_->prepareWithBetMatch(match);
        headView_->setDelegate(
            std::static_pointer_cast<JVGuessDetailHeaderViewDelegate>(self<JVGuessDetailViewController>()));
        // The arrow's visibility follows isExpanded_, so an open bet cell keeps its pointer.
        headView_->arrowImageView()->setAlpha(isExpanded_ ? 1 : 0);
        auto table = tableView();
        table->setTableHeaderView(headView_);
        table->setHidden(false);
        pf::Array infos;
        if (match->infos())
            for (const auto& info : *match->infos()) infos.push_back(pf::Value(info));
        // The base-class setter is called explicitly. The table is then pointed back at this
        // controller, so both sections go through its methods.
        infoList_->JVTable_Base::setDataSource(infos);
        table->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(self<JVGuessDetailViewController>()));
        table->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(self<JVGuessDetailViewController>()));
        table->reloadData();
    } else {
        loadFailedView_->setHidden(false);
    }
    // The task is cleared after every final result, so loadData can run again after a failure.
    if (requestDetailTask_) dataEngine().cancelTask(requestDetailTask_);
    requestDetailTask_ = nullptr;
}

// ---- Actions ------------------------------------------------------------------------------------------

pf::Rect JVGuessDetailViewController::arrowRectWithIndex(int32_t index) const {
    // Returns an empty rect when there is no match, no header, or no known index.
    if (!betMatch_ || !headView_) return {};
    size_t options = betMatch_->betItems() ? betMatch_->betItems()->size() : 0;
    float x = -1;
    // Index is in data order (0 host, 1 away, 2 draw), while the x values follow screen order. On
    // a three-way match, away (1) is the rightmost at 250 and draw (2) is in the middle at 154.
    if (options == 3) x = index == 0 ? 58 : (index == 2 ? 154 : (index == 1 ? 250 : -1));
    if (options == 2) x = index == 0 ? 82 : (index == 1 ? 226 : -1);
    if (x < 0) return {};
    pf::Rect arrow = headView_->arrowImageView()->frame();
    return pf::Rect(x, arrow.origin.y, arrow.size.width, arrow.size.height);
}

void JVGuessDetailViewController::selectBetWithIndex(int32_t i) {
    // A user who is not a betting member is sent to login, and nothing else changes.
    if (!BettingAccess::isBettingMember(runInfo())) return login();
    // Taps during a row swap are ignored until cancelAnimating clears the flag.
    if (isAnimating_ || !betMatch_ || !headView_) return;
    auto arrow = headView_->arrowImageView();
    auto table = tableView();
    auto me = self<JVGuessDetailViewController>();
    // There are three cases. A first tap opens the bet cell, a tap on another option moves the
    // arrow and refreshes the cell, and a tap on the same option closes it.
    if (!isExpanded_) {
        arrow->setAlpha(0);
        arrow->setFrame(arrowRectWithIndex(i));
        pf::View::animate(kArrowFadeIn, [arrow] { arrow->setAlpha(1); });
        isExpanded_ = true;
        animationStep_ = 1;
        isAnimating_ = true;
        // The active bet item index is one-based, so data index 0 (host) is stored as 1.
        betMatch_->setActiveBetItemIndex(i + 1);
        // While animationStep_ is 1, numberOfRowsInSection reports 0 for section 0, which keeps
        // the row count in step with this deletion.
        table->deleteRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::Middle);
        // After kSwap, showBetView reinserts the row, now as the bet cell. After kBlocked,
        // isAnimating_ is cleared and taps are accepted again.
        lifetime().performAfterDelay(kSwap, [this] { showBetView(); });
        lifetime().performAfterDelay(kBlocked, [this] { cancelAnimating(); });
        if (auto bets = headView_->betView()) bets->selectButton(i);
    } else if (i != betItemIndex_) {
        pf::Rect target = arrowRectWithIndex(i);
        pf::View::animate(kArrowFadeIn, [arrow, target] {
            arrow->setFrame(target);
            arrow->setAlpha(1);
        });
        if (auto bets = headView_->betView()) bets->selectButton(i);
        betMatch_->setActiveBetItemIndex(i + 1);
        if (betCell_) {
            betCell_->setBetMatch(betMatch_);
            betCell_->resetStake();
        }
    } else {
        collapse();
    }
    // The index is stored in every branch, including after a collapse. cellForRowAtIndexPath and
    // the next tap compare against it.
    betItemIndex_ = i;
}

// Mirrors the opening path: the arrow fades out, the buttons are deselected, and the row is
// deleted and later reinserted as the summary cell.
void JVGuessDetailViewController::collapse() {
    auto arrow = headView_->arrowImageView();
    arrow->setAlpha(1);
    pf::View::animate(kArrowFadeOut, [arrow] { arrow->setAlpha(0); });
    if (auto bets = headView_->betView()) bets->selectButton(-1);
    isExpanded_ = false;
    animationStep_ = 1;
    isAnimating_ = true;
    tableView()->deleteRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::Middle);
    lifetime().performAfterDelay(kSwap, [this] { hideBetView(); });
    lifetime().performAfterDelay(kBlocked, [this] { cancelAnimating(); });
}

void JVGuessDetailViewController::showBetView() {
    isExpanded_ = true;
    // Step 0 makes section 0 report its row again, which matches the insertion below.
    animationStep_ = 0;
    tableView()->insertRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::Middle);
}

void JVGuessDetailViewController::hideBetView() {
    isExpanded_ = false;
    animationStep_ = 0;
    tableView()->insertRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::Middle);
}

void JVGuessDetailViewController::cellActionTriggered(JVCellBase& cell) {
    // Only actions from the bet cell matter here.
    auto bet = dynamic_cast<JVCell_Bet*>(&cell);
    if (!bet || !betMatch_) return;
    // The start of stake editing causes no change.
    if (bet->actionTag() == JVCell_Bet::kEditingBegan) return;
    // A placed bet refreshes the header first. The cell then closes, unless a swap is under way or
    // the cell is already closed.
    if (bet->actionTag() == JVCell_Bet::kBetPlaced) headView_->prepareWithBetMatch(betMatch_);
    if (isAnimating_ || !isExpanded_) return;
    collapse();
}

void JVGuessDetailViewController::betFinished(const pf::Notification& n) {
    pf::Value info(n.userInfo());
    // Nothing is done until a match has loaded.
    if (!betMatch_) return;
    // Only a bet on this screen's own match changes it or offers a share.
    if (info[kKeyOfBetMatchId].stringValue() != betMatchId_) return;
    std::string side =
        BettingAccess::sideName(info[kKeyOfChoosedBetIndex].intValue(), betMatch_->teamA(), betMatch_->teamB());
    // A choice outside 1 to 3 gives an empty side name, and the record stores that empty name.
    if (info[kKeyOfChoosedBetIndex].intValue() < 1 || info[kKeyOfChoosedBetIndex].intValue() > 3) side.clear();
    int64_t stake = info[kKeyOfBetPoint].longLongValue();
    const pf::Array* items = info[kKeyOfBetItems].asArray();
    size_t count = betMatch_->betItems() ? betMatch_->betItems()->size() : 0;
    // The new item list is taken only if it has the same length as the current one and every entry
    // converts to a BetItem. For example, three entries with one that does not convert keep the
    // old list, though the header is still refreshed.
    if (items && items->size() == count && count > 0) {
        auto list = std::make_shared<std::vector<pf::Ref<BetItem>>>();
        for (const auto& v : *items)
            if (auto item = v.as<BetItem>()) list->push_back(item);
        if (list->size() == count) betMatch_->setBetItems(list);
        if (headView_) headView_->prepareWithBetMatch(betMatch_);
    }
    auto record = pf::make<BetRecord>();
    record->setVoteTeam(side);
    record->setBetPoints(stake);
    if (!betMatch_->betRecords()) betMatch_->setBetRecords(std::make_shared<std::vector<pf::Ref<BetRecord>>>());
    // The newest record goes first.
    betMatch_->betRecords()->insert(betMatch_->betRecords()->begin(), record);
    // The summary row is reloaded only when it is the row on screen and no swap is pending;
    // otherwise it is rebuilt from the updated records when it is next inserted.
    if (tableView() && !isExpanded_ && animationStep_ == 0)
        pf::View::performWithoutAnimation([this] {
            tableView()->reloadRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::None);
        });
    // A share is offered only for the user's first bet of the day, and only when runInfo asks for
    // it.
    if (info[kKeyOfIsFirstBetToday].boolValue() && runInfo().needsShowBetShare())
        shareBetWithMatch(betMatch_, side, stake, true, true);
}

void JVGuessDetailViewController::shareBetItem(const pf::Ref<BetRecord>& record) {
    if (betMatch_ && record)
        shareBetWithMatch(betMatch_, record->voteTeam(), record->betPoints(), false, !betMatch_->sharePoints());
}

void JVGuessDetailViewController::keyboardWillChangeFrame(const pf::Notification& n) {
    auto table = tableView();
    if (!table) return;
    // The keyboard's end frame comes from the notification's userInfo.
    pf::Rect k = pf::Keyboard::frameFromValue(pf::Value(n.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    const pf::Rect bounds = view()->bounds();
    // A keyboard at or below the bottom edge gives back the full height. Otherwise the table is
    // shortened by the keyboard's height and section 0's row is scrolled into view. For example, a
    // 480-point view and a 216-point keyboard leave a 264-point table.
    if (k.origin.y >= bounds.size.height) {
        table->setFrame(bounds);
    } else {
        table->setFrame(pf::Rect(0, 0, 320, bounds.size.height - k.size.height));
        if (table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
            table->scrollToRowAtIndexPath({0, 0}, pf::TableView::ScrollPosition::Bottom, true);
    }
}

void JVGuessDetailViewController::backButtonPressed() {
    // willPopToPrevious runs before the pop.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table --------------------------------------------------------------------------------------------

int32_t JVGuessDetailViewController::numberOfSectionsInTableView(pf::TableView&) { return betMatch_ ? 2 : 0; }

int32_t JVGuessDetailViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    // Section 0 has no row only during a swap; otherwise it has one.
    if (section == 0) return animationStep_ == 1 ? 0 : 1;
    size_t n = betMatch_ && betMatch_->infos() ? betMatch_->infos()->size() : 0;
    // An empty or missing info list still yields one row, the "no video" cell.
    return n == 0 ? 1 : int32_t(n);
}

float JVGuessDetailViewController::heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath ip) {
    // The expanded state uses the bet cell's fixed height. Otherwise the height comes from the
    // records, the same list the summary cell draws.
    if (ip.section == 0)
        return isExpanded_ ? JVCell_Bet::kHeight
                           : JVGuessBriefInfoCell::getCellHeightWithRecordList(betMatch_->betRecords());
    if (!betMatch_->infos() || betMatch_->infos()->empty()) return kNoLiveHeight;
    // Section 1 rows are passed on to infoList_ as if they were in its section 0.
    return infoList_->heightForRowAtIndexPath(table, {0, ip.row});
}

pf::Ref<pf::TableViewCell> JVGuessDetailViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath ip) {
    auto me = self<JVGuessDetailViewController>();
    if (ip.section == 0) {
        if (isExpanded_) {
            // The bet cell is made once and reused. Its stake is reset here only when it is
            // created, and on later switches by selectBetWithIndex.
            if (!betCell_) {
                betCell_ = JVCell_Bet::create();
                betCell_->setBetMatch(betMatch_);
                betCell_->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(me));
                betCell_->resetStake();
            }
            // The user's current points are shown every time the row is built, or 0 when there is
            // no user.
            betCell_->scoreLeft()->setText(
                pf::format("%lld", (long long)(runInfo().user() ? runInfo().user()->points() : 0)));
            // The active item is set again from betItemIndex_, so the cell matches the last option
            // tapped.
            betMatch_->setActiveBetItemIndex(betItemIndex_ + 1);
            return betCell_;
        }
        // A new summary cell is built for each request; these cells are not reused.
        auto cell = JVGuessBriefInfoCell::create();
        cell->setFrame(pf::Rect(0, 0, table.pf::View::frame().size.width, cell->frame().size.height));
        cell->setDelegate(std::static_pointer_cast<JVGuessBriefInfoCellDelegate>(me));
        cell->endTimeLabel()->setText(betMatchStateText(*betMatch_, "yyyy-MM-dd HH:mm"));
        // A rateType of 1 shows the fixed-odds text; any other value shows dynamic odds.
        cell->oddsTypeLabel()->setText(betMatch_->rateType() == 1 ? "固定赔率" : "动态赔率");
        cell->countLabel()->setText(pf::format("%d人投注", betMatch_->betCount()));
        cell->getCellWithRecordList(betMatch_->betRecords());
        return cell;
    }
    if (!betMatch_->infos() || betMatch_->infos()->empty()) {
        // The "no video" cell is also built anew on each request, with the sad face and a notice.
        auto cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "JVGuessDetailNoLiveCell");
        cell->setFrame(pf::Rect(0, 0, table.pf::View::frame().size.width, kNoLiveHeight));
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(pf::Color::clear());
        auto face = pf::make<pf::ImageView>(pf::Rect(130, 50, 60, 60));
        face->setTag(10);
        face->setImage(themeManager().themedImageNamed("msg_sad"));
        auto label = pf::make<pf::Label>(pf::Rect(10, 120, 300, 22));
        label->setTag(20);
        label->setText("暂时没有相关视频");
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBackgroundColor(pf::Color::clear());
        ThemedText::styleLabel(label, "kPublicNotificationTextColor", "kPublicNotificationTextSize");
        cell->contentView()->addSubview(face);
        cell->contentView()->addSubview(label);
        return cell;
    }
    return infoList_->cellForRowAtIndexPath(table, {0, ip.row});
}

pf::Ref<pf::View> JVGuessDetailViewController::viewForHeaderInSection(pf::TableView&, int32_t section) {
    // Only section 1 gets a header: the 30-point video live strip.
    if (section != 1) return nullptr;
    auto header = pf::make<pf::View>(pf::Rect(0, 0, 320, 30));
    header->setBackgroundColor(themeManager().getColorDicWithKey("SortTextBgColor"));
    auto icon = pf::make<pf::ImageView>(pf::Rect(10, 9, 15, 13));
    icon->setImage(themeManager().themedImageNamed("square_game_video"));
    auto label = pf::make<pf::Label>(pf::Rect(30, 0, 200, 30));
    label->setText("视频直播");
    label->setBackgroundColor(pf::Color::clear());
    ThemedText::styleLabel(label, "kGuessDetailLiveIconTextColor", "kGuessDetailLiveIconTextSize");
    header->addSubview(icon);
    header->addSubview(label);
    return header;
}

void JVGuessDetailViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath ip) {
    // A selection is forwarded only for real video rows, not the "no video" cell.
    if (ip.section == 1 && betMatch_->infos() && !betMatch_->infos()->empty())
        infoList_->didSelectRowAtIndexPath(table, {0, ip.row});
}
