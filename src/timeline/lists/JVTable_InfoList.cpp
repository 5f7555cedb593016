/*
 * Shows a list of info rows as timeline cells and keeps those rows in step with praise, vote,
 * live-reminder and discussion notifications. The constructor gives cell actions to a
 * TimelineCellActions helper that reaches this list's rows, table and navigation through the owner
 * overrides. Both table callbacks read a row through preparedInfo. The handlers edit the rows in
 * place or through setDataSource, reload the table, call tableDataSourceModified and report count
 * changes through tellCounts. Discussion changes use their own observer, discussObserver_, so they
 * can be switched off without touching the other subscriptions.
 */
#include "timeline/lists/JVTable_InfoList.h"

#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "model/DiscussInfoSummary.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Vote.h"
#include "pf/runtime/MainThread.h"
#include "pf/runtime/NotificationCenter.h"
#include "timeline/lists/JVTableCounts.h"
#include "ui/JVRichViewController.h"
#include "ui/JVSoundPlayer.h"

namespace {
// Every handler reads a row's info through this one helper, so plain info rows and Praise rows are
// matched the same way.
pf::Ref<InfoSummary> infoOf(const pf::Value& row) { return TimelineCellActions::rowInfo(row); }
}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVTable_InfoList::JVTable_InfoList(std::optional<pf::Rect> frame) : JVTable_Base(frame) {
    // Praise and vote taps use the VcElseInContext login mode and live taps use InContext;
    // recommendation statistics and live refresh are on.
    actions_ = pf::make<TimelineCellActions>(
        *this, TimelineCellActions::Settings{.praiseLogin = TimelineCellActions::Login::VcElseInContext,
                                             .voteLogin = TimelineCellActions::Login::VcElseInContext,
                                             .liveLogin = TimelineCellActions::Login::InContext,
                                             .recommendationStatistics = true,
                                             .liveRefresh = true});
}

// Both observers are dropped before the helper's outstanding tasks are cancelled.
JVTable_InfoList::~JVTable_InfoList() {
    discussObserver_.clear();
    lifetime_.clear();
    actions_->cancelAllTasks();
}

// Runs after construction and resets both praise flags to false, so setting them earlier has no
// effect. Discussion observation is turned on by default here.
void JVTable_InfoList::additionInitialize() {
    JVTable_Base::additionInitialize();
    tableView()->setBackgroundView(nullptr);
    isShowPraiseUsers_ = false;
    isShowPraiseLastTime_ = false;
    setNeedCareDiscussState(true);
    auto me = self<JVTable_InfoList>();
    lifetime_.observe(pf::Action(me, &JVTable_InfoList::praiseStateChange), kNotificationMyPraiseChange);
    lifetime_.observe(pf::Action(me, &JVTable_InfoList::voteStateChange), kNotificationVoteChange);
    lifetime_.observe(pf::Action(me, &JVTable_InfoList::liveSettingChange), kNotificationLiveSettingChange);
}

// Clearing first means calling this twice with true still leaves only one subscription.
void JVTable_InfoList::setNeedCareDiscussState(bool on) {
    needCareDiscussState_ = on;
    discussObserver_.clear();
    if (on)
        discussObserver_.observe(pf::Action(self<JVTable_InfoList>(), &JVTable_InfoList::myDiscussChanged),
                                 SendInfosManager::kMyDiscussChange);
}

// Turning this on drops the discussion observer but leaves needCareDiscussState_ as it was.
// Turning it off does not subscribe again.
void JVTable_InfoList::setIsShowPraiseLastTime(bool on) {
    isShowPraiseLastTime_ = on;
    if (on) discussObserver_.clear();
}

// Null when navC() has expired or is not a navigation controller.
pf::Ref<pf::NavigationController> JVTable_InfoList::actionNavigationController() {
    return pf::cast<pf::NavigationController>(navC().lock());
}

// praiseStateChange compares a notification's object with this value so the list ignores praise
// changes it posted itself.
pf::Value JVTable_InfoList::actionPoster() { return pf::Value(pf::Ref<pf::Object>(self<JVTable_InfoList>())); }

// Does nothing unless the delegate also adopts JVTableCounts. The operation is called through a
// member pointer so one helper serves every counter.
void JVTable_InfoList::tellCounts(void (JVTableCounts::*operation)(int32_t), int32_t amount) {
    if (auto counts = std::dynamic_pointer_cast<JVTableCounts>(delegate())) ((*counts).*operation)(amount);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

pf::Ref<InfoSummary> JVTable_InfoList::preparedInfo(size_t row) {
    // The caller must keep row below the row count; both table callbacks check this before
    // calling.
    const pf::Value& object = dataSource()[row];
    // This runs for both height and cell, so the praise text and time flag are set again on the
    // nested info every time. "Mine" needs a signed-in user and a praiser with the same id.
    // Otherwise the praiser's nickname, or an empty string when there is none, is prefixed to the
    // suffix.
    if (isShowPraiseLastTime_) {
        auto praise = pf::cast<Praise>(object.asObject());
        if (!praise || !praise->info()) return nullptr;
        auto user = runInfo().user();
        bool mine = user && praise->user() && praise->user()->userId() == user->userId();
        praise->info()->setPraiseText(
            mine ? "我赞了这条资讯" : (praise->user() ? praise->user()->nickname() : std::string()) + "赞了这条资讯");
        praise->info()->setShowPraiseTime(true);
        return praise->info();
    }
    auto info = pf::cast<InfoSummary>(object.asObject());
    // This only ever sets the flag to true and never clears it on an info.
    if (info && isShowPraiseUsers_) info->setShowPraiseUsers(true);
    return info;
}

pf::Ref<pf::TableViewCell> JVTable_InfoList::infoCell(pf::TableView& table, const pf::Ref<InfoSummary>& info,
                                                      int32_t row) {
    // A cell that is not an InfoSummaryBaseCell is returned without delegates, tag or content
    // update.
    auto cell = InfoSummaryBaseCell::initWithInfoSummary(info, table, isTool_);
    cell->setBackgroundColor(pf::Color::clear());
    auto infoCell = pf::cast<InfoSummaryBaseCell>(cell);
    if (!infoCell) return cell;
    infoCell->setDelegate(self<JVTable_InfoList>());
    // The tag records the row index so later cell actions can find their row.
    infoCell->setTag(row);
    if (infoCell->aPraiseUView()) infoCell->aPraiseUView()->setDelegate(self<JVTable_InfoList>());
    auto vc = this->vc();
    infoCell->setRichTextDelegate(vc.get());
    if (vc) vc->setRichNC(actionNavigationController());
    // The content is filled only after every delegate is wired.
    infoCell->updateContent();
    return cell;
}

pf::Ref<pf::TableViewCell> JVTable_InfoList::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // With 10 rows, row 10 is the load-more cell. An entry without an info gets a bare cell and,
    // in the height callback below, height 0.
    if (indexPath.row >= int32_t(dataSource().size())) return loadMoreCell(table);
    auto info = preparedInfo(size_t(indexPath.row));
    if (!info) return pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "infotypeUnKnow");
    return infoCell(table, info, indexPath.row);
}

float JVTable_InfoList::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size())) return kLoadMoreHeight;
    auto info = preparedInfo(size_t(indexPath.row));
    return info ? InfoSummaryBaseCell::heightForCell(info, kCellWidth, isTool_) : 0;
}

void JVTable_InfoList::userDidSelect(const pf::Ref<JVUser>& user) {
    auto vc = this->vc();
    if (!user || !vc) return;
    // Pushes the user screen by name with the user's id. Nothing happens without both a user and a
    // view controller.
    TimelineCellActions::pushScreen("JVUserViewController", {{"userId", user->userId()}}, vc->navigationTarget());
}

void JVTable_InfoList::soundPlayerStateChangeNotification(const pf::Notification&) {
    // Only the cell at the helper's current operation index is updated, and only for the three
    // info types listed below.
    auto index = actions_->operationCellIndex();
    auto player = JVSoundPlayer::shared();
    if (!index || !player) return;
    auto cell = pf::cast<InfoSummaryBaseCell>(tableView()->cellForRowAtIndexPath(*index));
    if (!cell || !cell->infoSummary()) return;
    int32_t type = cell->infoSummary()->infoType();
    if (type == 22 || type == 10 || type == 23) cell->setPlaying(player->getPlayerState() == 1);
}

// ---- Actions: notifications ---------------------------------------------------------------------------

void JVTable_InfoList::praiseApplied(const std::string& infoId, bool praiseRow) {
    // The signed-in user's praise list loses the row he no longer praises.
    if (!praiseRow || !isCurrentUserData()) return;
    // Only the first Praise row whose info matches is removed. An emptied list is reloaded whole
    // instead of animating a delete.
    auto& rows = mutableDataSource();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto praise = pf::cast<Praise>(rows[i].asObject());
        if (!praise || !praise->info() || praise->info()->infoId() != infoId) continue;
        tellCounts(&JVTableCounts::praiseCountMinus, 1);
        rows.erase(i);
        if (rows.empty()) tableView()->reloadData();
        else
            tableView()->deleteRowsAtIndexPaths({pf::IndexPath(0, int32_t(i))}, pf::TableView::RowAnimation::Automatic);
        tableDataSourceModified();
        return;
    }
}

// A nonzero status puts the new discussion at the top and passes -1, which raises the owner's
// count by one. A removal passes 1. A removal notice without a discussion id returns before
// tableDataSourceModified.
void JVTable_InfoList::myDiscussChanged(const pf::Notification& n) {
    PF_CHECK_MAIN_THREAD();
    const pf::Value info(n.userInfo());
    int status = info[kKeyOfStatus].intValue();
    int change = 0;
    if (status != 0) {
        if (auto discuss = pf::cast<InfoSummary>(info[kKeyOfDiscuss].asObject())) {
            pf::Array rows = dataSource();
            rows.insert(0, pf::Value(pf::Ref<pf::Object>(discuss)));
            setDataSource(rows);
            change = -1;
        }
    } else {
        if (!info.has(kKeyOfDiscussId)) return;
        std::string id = info[kKeyOfDiscussId].stringValue();
        auto& rows = mutableDataSource();
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto row = infoOf(rows[i]); row && row->infoId() == id) {
                rows.erase(i);
                change = 1;
                break;
            }
        tableView()->reloadData();
    }
    tableDataSourceModified();
    if (change) tellCounts(&JVTableCounts::myDiscussCountMinus, change);
}

// Outside the praise list, the matching info's count is moved by one and clamped at 0, so a count
// of 0 that loses a praise stays 0.
void JVTable_InfoList::praiseStateChange(const pf::Notification& n) {
    if (n.object().asObject() == pf::Ref<pf::Object>(self<JVTable_InfoList>())) return;
    const pf::Value info(n.userInfo());
    int status = info[kKeyOfStatus].intValue();
    std::string id = info[kKeyOfOriginalInfoId].stringValue();
    auto& rows = mutableDataSource();
    int change = 0;
    if (!isShowPraiseLastTime_) {
        for (const auto& row : rows)
            if (auto r = infoOf(row); r && r->infoId() == id) {
                r->setPraiseCount(std::max(0, r->praiseCount() + (status ? 1 : -1)));
                r->setPraised(status != 0);
                break;
            }
        tableView()->reloadData();
        tableDataSourceModified();
        return;
    }
    if (status == 0) {
        for (size_t i = 0; i < rows.size(); ++i) {
            auto r = infoOf(rows[i]);
            if (!r || r->infoId() != id) continue;
            // In someone else's praise list, the row stays and is only unmarked.
            if (!isCurrentUserData()) {
                r->setPraised(false);
                r->setPraiseCount(std::max(0, r->praiseCount() - 1));
                tableView()->reloadData();
                return;
            }
            rows.erase(i);
            change = 1;
            break;
        }
        tableView()->reloadData();
    } else {
        auto praise = pf::cast<Praise>(info[kKeyOfPraise].asObject());
        // The praised info's id is taken from the Praise object when it carries one, else from the
        // original info id.
        std::string praisedId = praise && praise->info() ? praise->info()->infoId() : id;
        pf::Ref<InfoSummary> existing;
        for (const auto& row : rows)
            if (auto r = infoOf(row); r && r->infoId() == praisedId) {
                existing = r;
                break;
            }
        if (!isCurrentUserData()) {
            if (!existing) return;
            existing->setPraised(true);
            if (praise && praise->info()) existing->setPraiseCount(praise->info()->praiseCount());
            tableView()->reloadData();
            return;
        }
        // Only the signed-in user's own list gains a new row. An empty list is marked NoMore
        // first, so the new row is not followed by a load-more row that fetches again.
        if (!existing && praise) {
            if (rows.empty()) setLoadMoreState(LoadMoreCell::NoMore);
            pf::Array copy = rows;
            copy.insert(0, pf::Value(pf::Ref<pf::Object>(praise)));
            setDataSource(copy);
            change = -1;
        }
    }
    // With status 1 an insert sends -1, which raises the owner's count; with status 0 a removal
    // sends 1.
    if (change) tellCounts(&JVTableCounts::praiseCountMinus, status ? -1 : 1);
    tableDataSourceModified();
}

void JVTable_InfoList::voteStateChange(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    auto vote = pf::cast<Vote>(info[kKeyOfVote].asObject());
    if (!vote || vote->resId().empty()) return;
    bool merged = false;
    // The operator |= does not short-circuit, so the vote is merged into every row, not just the
    // first match.
    for (const auto& row : dataSource()) merged |= TimelineCellActions::mergeVote(infoOf(row), *vote);
    if (!merged) return;
    tableView()->reloadData();
    tableDataSourceModified();
}

void JVTable_InfoList::liveSettingChange(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    if (!info.has(kKeyOfOriginalInfoId)) return;
    std::string id = info[kKeyOfOriginalInfoId].stringValue();
    int status = info[kKeyOfStatus].intValue();
    bool subscribed = status == 1;
    auto& rows = mutableDataSource();
    // Lists that are not live-reminder lists only update the flag on matching rows. They never add
    // or remove rows, and they never call tableDataSourceModified.
    if (!isLiveInfolist_) {
        bool matched = false;
        for (const auto& row : rows) matched |= TimelineCellActions::applyLiveSetting(infoOf(row), id, subscribed);
        if (matched) tableView()->reloadData();
        return;
    }
    std::optional<size_t> at;
    for (size_t i = 0; i < rows.size(); ++i)
        if (TimelineCellActions::applyLiveSetting(infoOf(rows[i]), id, subscribed)) {
            at = i;
            break;
        }
    bool changed = false;
    auto live = pf::cast<InfoSummary>(info[kKeyOfInfoSummary].asObject());
    // The owner's counter moves only for a row really added or removed: a reminder set again for
    // a listed live only moves its row to the top, and one cleared for a live not listed changes
    // nothing here.
    int32_t added = 0;
    if (status == 1 && live) {
        // Once in the list, even when it was already there.
        if (at) rows.erase(*at);
        else added = 1;
        rows.insert(0, pf::Value(pf::Ref<pf::Object>(live)));
        changed = true;
    } else if (status != 1 && at) {
        rows.erase(*at);
        added = -1;
        changed = true;
    }
    // An added row sends -1 to liveCountMinus and a removed row sends 1.
    if (added) tellCounts(&JVTableCounts::liveCountMinus, -added);
    // The table is also reloaded when a row matched but was neither moved nor removed, for example
    // status 1 without a live object, because applyLiveSetting already changed that row.
    if (changed || at) {
        tableView()->reloadData();
        tableDataSourceModified();
    }
}
