/*
 * Shows the drafts as one section per draft, each with one row, plus a trailing load-more section
 * when that flag is on. A section index is the draft's index in dataSource(). reloadDrafts reads
 * the signed-in user's drafts again, leaving out any the send queue holds. openDraft presents the
 * write screen with a close callback that calls reloadDrafts through a weak reference.
 */
#include "compose/screens/JVTable_Draft.h"

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "compose/screens/JVCell_Draft.h"
#include "compose/screens/JVWriteViewController.h"
#include "model/JVUser.h"
#include "pf/ui/TableView.h"

void JVTable_Draft::reloadDrafts() {
    // Turning load-more off first keeps the section count equal to the draft count. With nobody
    // signed in, the list becomes empty.
    setNeedShowLoadMoreCell(false);
    auto user = runInfo().user();
    pf::Array rows;
    if (user)
        for (const auto& d : DraftManager::draftsWithUserId(user->userId()))
            // An item the send queue holds is on disk until the server takes it, but it is not a draft.
            if (!SendInfosManager::sharedInstance()->isQueued(d->draftId())) rows.push_back(pf::Value(d));
    setDataSource(rows);
}

int32_t JVTable_Draft::numberOfSectionsInTableView(pf::TableView&) {
    // For example, 3 drafts with load-more on give 4 sections, and section 3 is the load-more
    // cell.
    return int32_t(dataSource().size()) + (needShowLoadMoreCell() ? 1 : 0);
}

pf::Ref<pf::View> JVTable_Draft::viewForHeaderInSection(pf::TableView&, int32_t) {
    auto v = pf::make<pf::View>(pf::Rect(0, 0, 320, 5));
    v->setBackgroundColor(pf::Color::clear());
    return v;
}

pf::Ref<pf::View> JVTable_Draft::viewForFooterInSection(pf::TableView&, int32_t) {
    auto v = pf::make<pf::View>(pf::Rect(0, 0, 320, 0));
    v->setBackgroundColor(pf::Color::clear());
    return v;
}

float JVTable_Draft::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // A section past the last draft is the load-more row, which is 55 high.
    if (size_t(indexPath.section) >= dataSource().size()) return 55;
    return JVCell_Draft::heightWithDraft(dataSource()[size_t(indexPath.section)].as<Draft>());
}

pf::Ref<pf::TableViewCell> JVTable_Draft::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (size_t(indexPath.section) >= dataSource().size()) return loadMoreCell(table);
    auto cell = std::dynamic_pointer_cast<JVCell_Draft>(table.dequeueReusableCell(JVCell_Draft::kIdentifier));
    if (!cell) {
        cell = pf::make<JVCell_Draft>();
        // The delegate is set only when a cell is made; reused cells keep it.
        cell->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVTable_Draft>()));
    }
    cell->fillWithDraft(dataSource()[size_t(indexPath.section)].as<Draft>());
    return cell;
}

void JVTable_Draft::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (size_t(indexPath.section) >= dataSource().size())
        return loadMoreData(dataSource().empty() ? pf::Value() : dataSource()[dataSource().size() - 1]);
    openDraft(size_t(indexPath.section));
}

void JVTable_Draft::cellClicked(JVCellBase& cell) {
    auto path = tableView()->indexPathForCell(cell);
    // A cell the table no longer shows has no index path, so the tap does nothing.
    if (path) openDraft(size_t(path->section));
}

void JVTable_Draft::openDraft(size_t index) {
    auto draft = dataSource()[index].as<Draft>();
    auto from = std::dynamic_pointer_cast<pf::ViewController>(navC().lock());
    // Nothing opens without a draft at that index and a live view controller to present from.
    if (!draft || !from) return;
    auto write = pf::make<JVWriteViewController>();
    write->setDraft(draft);
    pf::Weak<JVTable_Draft> weak = self<JVTable_Draft>();
    // The list is held weakly, so if it is gone when the write screen closes, nothing is reloaded.
    write->setOnClose([weak] {
        if (auto list = weak.lock()) list->writeScreenClosed();
    });
    from->presentViewController(ZVPortraitNavigationController::withRootViewController(write), true);
}

void JVTable_Draft::writeScreenClosed() { reloadDrafts(); }
