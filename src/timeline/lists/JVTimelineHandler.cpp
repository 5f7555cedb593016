/*
 * Drives a timeline table of info summaries: it builds and sizes each row's cell, passes load-more
 * taps to its delegate, and keeps shown rows in step with praise, vote and live-setting
 * notifications. Cell actions go through actions_, a TimelineCellActions set up in the
 * constructor. Observers go through observers_, registered by create(). Each notification edits
 * the InfoSummary objects already in dataSource() and then calls tableDataSourceModified.
 */
#include "timeline/lists/JVTimelineHandler.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/InfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/Vote.h"
#include "ui/JVRichViewController.h"

// ---- Layout -------------------------------------------------------------------------------------------

JVTimelineHandler::JVTimelineHandler() {
    // Fixed choices for this handler: praise and live actions log in directly, votes use the view
    // controller when one is set, and recommendation statistics and live refresh are turned off.
    actions_ = pf::make<TimelineCellActions>(
        *this, TimelineCellActions::Settings{.praiseLogin = TimelineCellActions::Login::Direct,
                                             .voteLogin = TimelineCellActions::Login::VcElseDirect,
                                             .liveLogin = TimelineCellActions::Login::Direct,
                                             .recommendationStatistics = false,
                                             .liveRefresh = false});
}

pf::Ref<JVTimelineHandler> JVTimelineHandler::create() {
    auto handler = pf::make<JVTimelineHandler>();
    // The observers are bound to self, so they are registered only once make has returned the
    // owning Ref; building the handler any other way leaves it without observers.
    handler->addNotificationObsever();
    return handler;
}

JVTimelineHandler::~JVTimelineHandler() {
    observers_.clear();
    // Observers go first, so a notification cannot arrive while the pending tasks are being
    // cancelled.
    actions_->cancelAllTasks();
}

// This handler is sent as the notification object, which lets praiseStateChange recognise and skip
// its own posts.
pf::Value JVTimelineHandler::actionPoster() { return pf::Value(pf::Ref<pf::Object>(self<JVTimelineHandler>())); }

void JVTimelineHandler::addNotificationObsever() {
    // Clearing first makes repeated calls replace the observers rather than add duplicates.
    observers_.clear();
    auto me = self<JVTimelineHandler>();
    observers_.observe(pf::Action(me, &JVTimelineHandler::praiseStateChange), kNotificationMyPraiseChange);
    observers_.observe(pf::Action(me, &JVTimelineHandler::voteStateChange), kNotificationVoteChange);
    observers_.observe(pf::Action(me, &JVTimelineHandler::liveSettingChange), kNotificationLiveSettingChange);
}

void JVTimelineHandler::cancelAllTask() {
    actions_->cancelAllTasks();
    observers_.clear();
}

pf::Ref<pf::TableView> JVTimelineHandler::getConnectTableview() {
    auto d = delegate();
    // Null when there is no delegate.
    return d ? d->getCurrentTableViewWithHandler(*this) : nullptr;
}

void JVTimelineHandler::loadMore() {
    // The load-more cell shows its loading state before the delegate is asked for the current
    // page.
    if (loadMoreCell()) setLoadMoreState(LoadMoreCell::Loading);
    if (auto d = delegate()) d->tableHandlerLoadMoreTriggered(*this, currentPage());
}

// ---- Table callbacks ----------------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVTimelineHandler::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size()))
        return PullListViewHandler::cellForRowAtIndexPath(table, indexPath);
    auto info = pf::cast<InfoSummary>(dataSource()[size_t(indexPath.row)].asObject());
    pf::Ref<pf::TableViewCell> cell = info ? InfoSummaryBaseCell::initWithInfoSummary(info, table, false) : nullptr;
    if (!cell) {
        ZVLogError("timeline cell is nil");
        // An entry that is not an InfoSummary, or one no cell class could build, gets an empty
        // placeholder cell, and an error is logged.
        return pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "infotypeUnKnow");
    }
    cell->setBackgroundColor(pf::Color::clear());
    if (auto infoCell = pf::cast<InfoSummaryBaseCell>(cell)) {
        infoCell->setDelegate(self<JVTimelineHandler>());
        // The row index is stored as the cell's tag.
        infoCell->setTag(indexPath.row);
        infoCell->setRichTextDelegate(vc().get());
        infoCell->updateContent();
    }
    return cell;
}

float JVTimelineHandler::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // The row after the data uses the load-more height; entries that are not InfoSummary objects
    // get 0 and so do not show.
    if (indexPath.row >= int32_t(dataSource().size())) return kLoadMoreHeight;
    auto info = pf::cast<InfoSummary>(dataSource()[size_t(indexPath.row)].asObject());
    return info ? InfoSummaryBaseCell::heightForCell(info, kCellWidth, false) : 0;
}

void JVTimelineHandler::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Only the row directly after the data, the load-more row, triggers loading.
    if (indexPath.row == int32_t(dataSource().size())) loadMore();
}

// ---- Actions: notifications ---------------------------------------------------------------------------

void JVTimelineHandler::praiseStateChange(const pf::Notification& n) {
    // Skips praises this handler posted itself.
    if (n.object().asObject() == pf::Ref<pf::Object>(self<JVTimelineHandler>())) return;
    const pf::Value info(n.userInfo());
    int status = info[kKeyOfStatus].intValue();
    std::string id = info[kKeyOfOriginalInfoId].stringValue();
    for (const auto& row : dataSource())
        if (auto r = pf::cast<InfoSummary>(row.asObject()); r && r->infoId() == id) {
            // A nonzero status adds one praise and zero removes one; the count never goes below 0.
            // Only the first row with the matching id changes.
            r->setPraiseCount(std::max(0, r->praiseCount() + (status ? 1 : -1)));
            r->setPraised(status != 0);
            break;
        }
    // Called even when no row matched the id.
    tableDataSourceModified();
}

void JVTimelineHandler::voteStateChange(const pf::Notification& n) {
    auto vote = pf::cast<Vote>(pf::Value(n.userInfo())[kKeyOfVote].asObject());
    // Votes without a resource id are ignored.
    if (!vote || vote->resId().empty()) return;
    bool merged = false;
    for (const auto& row : dataSource())
        merged |= TimelineCellActions::mergeVote(pf::cast<InfoSummary>(row.asObject()), *vote);
    if (merged) tableDataSourceModified();
}

void JVTimelineHandler::liveSettingChange(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    // Notifications without an info id are ignored, so they are not treated as an empty id.
    if (!info.has(kKeyOfOriginalInfoId)) return;
    std::string id = info[kKeyOfOriginalInfoId].stringValue();
    // Only status 1 counts as subscribed.
    bool subscribed = info[kKeyOfStatus].intValue() == 1;
    bool matched = false;
    for (const auto& row : dataSource())
        matched |= TimelineCellActions::applyLiveSetting(pf::cast<InfoSummary>(row.asObject()), id, subscribed);
    if (matched) tableDataSourceModified();
}
