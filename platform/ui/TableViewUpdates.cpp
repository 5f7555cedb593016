// The table's batched updates: inserts, deletes and reloads of rows and sections, collected
// between beginUpdates() and endUpdates() and applied as one animated change, the surviving rows
// sliding to their new places.
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "pf/ui/TableView.h"

namespace pf {

// ---- Updates --------------------------------------------------------------------------------

void TableView::beginUpdates() { ++updateDepth_; }

// Completions collect from every nesting level. Only the outermost endUpdates, the one that brings
// the depth back to 0, applies the batch, and all completions then run together when its animation
// ends. An endUpdates without a matching begin, at depth 0, also applies whatever is pending.
void TableView::endUpdates(std::function<void()> completion) {
    if (completion) pendingCompletions_.push_back(std::move(completion));
    if (updateDepth_ > 0 && --updateDepth_ > 0) return;
    auto updates = std::move(pending_);
    // The clear() calls leave the moved-from vectors empty, so anything queued during the apply
    // starts a fresh batch.
    pending_.clear();
    auto completions = std::move(pendingCompletions_);
    pendingCompletions_.clear();
    applyUpdates(std::move(updates), [completions] {
        for (auto& c : completions) c();
    });
}

void TableView::addUpdate(Update u) {
    // An update made outside begin/end is wrapped in its own one-item batch and applied at once;
    // inside a begin/end pair it only queues.
    bool implicit = updateDepth_ == 0;
    if (implicit) beginUpdates();
    pending_.push_back(std::move(u));
    if (implicit) endUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation a) {
    addUpdate({Update::InsertRows, rows, {}, a});
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation a) {
    addUpdate({Update::DeleteRows, rows, {}, a});
}
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation a) {
    addUpdate({Update::ReloadRows, rows, {}, a});
}
void TableView::insertSections(const std::vector<int32_t>& sections, RowAnimation a) {
    addUpdate({Update::InsertSections, {}, sections, a});
}
void TableView::deleteSections(const std::vector<int32_t>& sections, RowAnimation a) {
    addUpdate({Update::DeleteSections, {}, sections, a});
}
void TableView::reloadSections(const std::vector<int32_t>& sections, RowAnimation a) {
    addUpdate({Update::ReloadSections, {}, sections, a});
}

namespace {

// How a row leaving (or, reversed, arriving) looks at the far end of its animation.
void awayState(View& cell, TableView::RowAnimation kind, float width) {
    // Right and Left slide the row one full table width sideways and keep its alpha. Top and
    // Bottom shift it by its own height and fade it. Middle collapses it to zero height at its
    // vertical centre. None leaves it untouched. Every other kind, Fade among them, only fades it.
    Rect f = cell.frame();
    switch (kind) {
        case TableView::RowAnimation::Right: cell.setFrame(f.offsetBy(width, 0)); break;
        case TableView::RowAnimation::Left: cell.setFrame(f.offsetBy(-width, 0)); break;
        case TableView::RowAnimation::Top: cell.setFrame(f.offsetBy(0, -f.height())), cell.setAlpha(0); break;
        case TableView::RowAnimation::Bottom: cell.setFrame(f.offsetBy(0, f.height())), cell.setAlpha(0); break;
        case TableView::RowAnimation::Middle:
            cell.setFrame({f.minX(), f.midY(), f.width(), 0});
            cell.setAlpha(0);
            break;
        case TableView::RowAnimation::None: break;
        default: cell.setAlpha(0); break;
    }
}

// Old index path -> new one for the rows that stay; the new paths of the rows made again.
struct Moves {
    // This holds only the rows that survive, reloaded rows included, since those keep a place.
    std::map<IndexPath, IndexPath> rows;
    // This holds the reloaded rows and every row of a reloaded section. Callers treat these as
    // leaving and arriving anew even when they also appear in rows.
    std::set<IndexPath> remade;
};

// What one batch of updates does, in old index paths (deletes, reloads) and new ones (inserts).
struct Batch {
    using RowAnimation = TableView::RowAnimation;
    // Deletes and reloads are keyed by old section numbers, inserts by new ones.
    std::set<int32_t> deletedSections, insertedSections, reloadedSections;
    std::map<IndexPath, RowAnimation> deletedRows, insertedRows, reloadedRows;
    // One animation serves all section changes: the last section update added sets it.
    RowAnimation sectionAnimation = RowAnimation::Fade;

    void add(std::map<IndexPath, RowAnimation>& rows, const std::vector<IndexPath>& paths, RowAnimation animation) {
        // A path given twice keeps the later animation.
        for (auto& p : paths) rows[p] = animation;
    }
    void add(std::set<int32_t>& sections, const std::vector<int32_t>& which, RowAnimation animation) {
        sections.insert(which.begin(), which.end());
        sectionAnimation = animation;
    }

    // Where the rows of before the batch are after it; checks the counts the data source gives.
    Moves moves(const std::vector<int32_t>& oldRows, int32_t newCount,
                const std::function<int32_t(int32_t section)>& newRowsIn) const {
        const int32_t oldCount = int32_t(oldRows.size());
        // For example, 5 sections with 1 deleted and 2 inserted requires the data source to report
        // 6; any other count throws logic_error.
        if (newCount != oldCount - int32_t(deletedSections.size()) + int32_t(insertedSections.size()))
            throw std::logic_error("TableView: the number of sections after the update (" + std::to_string(newCount) +
                                   ") does not match the sections before, minus deleted, plus inserted");
        // Old section -> new section for the survivors.
        std::map<int32_t, int32_t> sectionMap;
        int32_t next = 0;
        // Inserted new indices are skipped while old survivors are numbered. For example, 3 old
        // sections, deleting 1 and inserting new 0, gives old 0→1 and old 2→2.
        for (int32_t os = 0; os < oldCount; ++os) {
            if (deletedSections.count(os)) continue;
            while (insertedSections.count(next)) ++next;
            sectionMap[os] = next++;
        }
        // Old row -> new row in surviving sections; reloaded rows keep a place and are remade.
        Moves moves;
        for (auto& [os, ns] : sectionMap) {
            int32_t newRows = newRowsIn(ns);
            // No row-count check applies to a reloaded section, and none of its old rows enter
            // moves.rows, so they all leave.
            if (reloadedSections.count(os)) {
                // A reloaded section is made anew: its row count may change, and all its rows
                // leave and arrive again, while the rows of the other sections stay as they are.
                for (int32_t r = 0; r < newRows; ++r) moves.remade.insert({ns, r});
                continue;
            }
            int32_t deleted = 0, inserted = 0;
            // Deleted rows are counted by old section and inserted rows by new section, matching
            // how each map is keyed.
            for (auto& [p, a] : deletedRows) deleted += p.section == os;
            for (auto& [p, a] : insertedRows) inserted += p.section == ns;
            if (newRows != oldRows[size_t(os)] - deleted + inserted)
                throw std::logic_error("TableView: the number of rows in section " + std::to_string(ns) +
                                       " after the update (" + std::to_string(newRows) +
                                       ") does not match the rows before, minus deleted, plus inserted");
            int32_t nr = 0;
            // For example, 4 old rows, deleting row 1 and inserting new row 0, gives 0→1, 2→2 and
            // 3→3, and the count check expects 4.
            for (int32_t r = 0; r < oldRows[size_t(os)]; ++r) {
                if (deletedRows.count({os, r})) continue;
                while (insertedRows.count({ns, nr})) ++nr;
                moves.rows[{os, r}] = {ns, nr};
                // A reloaded row keeps its mapping but is marked remade, so its old cell leaves
                // and a new one is made.
                if (reloadedRows.count({os, r})) moves.remade.insert({ns, nr});
                ++nr;
            }
        }
        return moves;
    }

    // How a row of before the batch leaves.
    RowAnimation leavingKind(IndexPath old) const {
        // A row of a deleted or reloaded section uses the section animation. Otherwise the row
        // uses its own delete or reload animation, with Fade as the fallback.
        if (deletedSections.count(old.section) || reloadedSections.count(old.section)) return sectionAnimation;
        if (auto it = deletedRows.find(old); it != deletedRows.end()) return it->second;
        if (auto it = reloadedRows.find(old); it != reloadedRows.end()) return it->second;
        return RowAnimation::Fade;
    }

    // How a row of after the batch arrives.
    RowAnimation arrivingKind(IndexPath p, const Moves& moves) const {
        if (insertedSections.count(p.section) || moves.remade.count(p)) {
            // A remade row takes the animation of the reloaded row that maps onto it, found by
            // scanning moves.rows. Rows of reloaded or inserted sections fall back to the section
            // animation. A survivor that has just come into view arrives with None.
            if (auto it = reloadedRows.end(); moves.remade.count(p))
                for (auto& [old, np] : moves.rows)
                    if (np == p && (it = reloadedRows.find(old)) != reloadedRows.end()) return it->second;
            return sectionAnimation;
        }
        if (auto it = insertedRows.find(p); it != insertedRows.end()) return it->second;
        return RowAnimation::None;
    }
};

}  // namespace

void TableView::applyUpdates(std::vector<Update> updates, std::function<void()> completion) {
    // A pending rebuild is done first, so sections_ holds the counts from before the batch that
    // moves() checks against.
    if (needsReload_) rebuildModel();
    auto ds = dataSource();
    Batch batch;
    for (auto& u : updates) {
        switch (u.kind) {
            case Update::InsertRows: batch.add(batch.insertedRows, u.rows, u.animation); break;
            case Update::DeleteRows: batch.add(batch.deletedRows, u.rows, u.animation); break;
            case Update::ReloadRows: batch.add(batch.reloadedRows, u.rows, u.animation); break;
            case Update::InsertSections: batch.add(batch.insertedSections, u.sections, u.animation); break;
            case Update::DeleteSections: batch.add(batch.deletedSections, u.sections, u.animation); break;
            case Update::ReloadSections: batch.add(batch.reloadedSections, u.sections, u.animation); break;
        }
    }
    std::vector<int32_t> oldRows;
    for (auto& s : sections_) oldRows.push_back(s.rows());
    // With no data source, the batch is checked against zero sections.
    const Moves moves = batch.moves(oldRows, ds ? ds->numberOfSectionsInTableView(*this) : 0,
                                    [&](int32_t section) { return ds->numberOfRowsInSection(*this, section); });
    const auto& rowMap = moves.rows;
    const auto& remade = moves.remade;
    // The selection follows its rows.
    std::set<IndexPath> selection;
    // Selected rows follow their moves. Deleted rows, rows of deleted or reloaded sections, and
    // reloaded rows drop out of the selection.
    for (auto& p : selected_)
        if (auto it = rowMap.find(p); it != rowMap.end() && !remade.count(it->second)) selection.insert(it->second);
    selected_ = std::move(selection);

    // Visible cells, headers and footers are taken out of the table's maps, and the model is
    // rebuilt from the data source. From here, rowRect and makeCell use the new layout while the
    // old cells are still on screen.
    auto oldVisible = std::move(visible_);
    visible_.clear();
    std::map<int32_t, Ref<View>> oldHeaders = std::move(headers_), oldFooters = std::move(footers_);
    headers_.clear(), footers_.clear();
    needsReload_ = true;
    rebuildModel();
    float width = tableWidth();
    // Leaving cells are held in a shared list owned by the completion closure, because they must
    // stay in the view until the animation ends.
    auto leavingList = std::make_shared<std::vector<Ref<TableViewCell>>>();
    auto& leaving = *leavingList;
    auto headerLeaving = std::make_shared<std::vector<Ref<View>>>();
    View::animate(
        kUpdateAnimationDuration, 0, 0,
        [&] {
            // Surviving rows slide to their new places; the others leave as asked.
            for (auto& [old, cell] : oldVisible) {
                auto it = rowMap.find(old);
                // A survivor keeps its cell, moved to its new path and reconfigured; frame changes
                // made here animate.
                if (it != rowMap.end() && !remade.count(it->second)) {
                    visible_[it->second] = cell;
                    cell->setFrame(rowRect(it->second));
                    configureCell(*cell, it->second);
                    continue;
                }
                RowAnimation kind = batch.leavingKind(old);
                if (auto d = tableDelegate()) d->didEndDisplayingCell(*this, *cell, old);
                // With None, a cell is removed at once and pooled under its reuse identifier, if
                // it has one. Any other kind sends the cell behind the rows, with the background
                // view behind it, and animates it away.
                if (kind == RowAnimation::None) {
                    cell->removeFromSuperview();
                    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
                    continue;
                }
                sendSubviewToBack(cell);
                if (backgroundView_) sendSubviewToBack(backgroundView_);
                awayState(*cell, kind == RowAnimation::Automatic ? RowAnimation::Fade : kind, width);
                leaving.push_back(cell);
            }
            // Headers are made again where they now belong.
            for (auto& [s, v] : oldHeaders) headerLeaving->push_back(v);
            for (auto& [s, v] : oldFooters) headerLeaving->push_back(v);
            // New rows in view arrive from where their animation starts.
            Rect visible = bounds();
            float height = contentHeight();
            setContentSize({width, height});
            for (auto& p : indexPathsForRowsInRect(visible)) {
                if (visible_.count(p)) continue;
                RowAnimation kind = batch.arrivingKind(p, moves);
                Ref<TableViewCell> cell;
                // A new cell is made and put in its starting state without animation, so it then
                // animates to its frame at full alpha.
                performWithoutAnimation([&] {
                    cell = makeCell(p);
                    if (kind != RowAnimation::None)
                        awayState(*cell, kind == RowAnimation::Automatic ? RowAnimation::Fade : kind, width);
                });
                visible_[p] = cell;
                cell->setFrame(rowRect(p));
                cell->setAlpha(1);
            }
            performWithoutAnimation([&] {
                for (auto& v : *headerLeaving) v->removeFromSuperview();
                placeHeadersAndFooters(visible);
            });
            // Rows that went out of view.
            for (auto it = visible_.begin(); it != visible_.end();) {
                if (!rowRect(it->first).intersects(visible)) {
                    enqueue(it->second, it->first);
                    it = visible_.erase(it);
                } else {
                    ++it;
                }
            }
        },
        [this, weak = weakSelf<View>(), leavingList, completion](bool) {
            // The closure holds the table only weakly. If the table is gone by the end, leaving
            // cells are not pooled and the collected completions never run.
            if (weak.expired()) return;
            for (auto& cell : *leavingList) {
                cell->removeFromSuperview();
                if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
            }
            if (completion) completion();
        });
    // The offset is clamped once the batch is set up, so it stays within the resized content.
    setContentOffset(clampOffset(contentOffset()));
}

}  // namespace pf
