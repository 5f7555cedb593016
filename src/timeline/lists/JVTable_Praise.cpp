/*
 * Fills a single-section list with one praise row per entry of the base data source, built by the
 * registered praise row class. A plain cell with the praiser's name stands in when that class
 * cannot be created.
 */
#include "timeline/lists/JVTable_Praise.h"

#include "model/JVUser.h"
#include "model/Praise.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/lists/NeighbourRows.h"

int32_t JVTable_Praise::numberOfRowsInSection(pf::TableView&, int32_t) { return int32_t(dataSource().size()); }

pf::Ref<pf::TableViewCell> JVTable_Praise::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // The row index is not range-checked; the row count above keeps it inside dataSource().
    auto praise = pf::cast<Praise>(dataSource()[size_t(indexPath.row)].asObject());
    auto cell = table.dequeueReusableCell(JVInfoPraiseCellContract::kReuseIdentifier);
    // A reused cell and a newly created one both go through the same cast, so either can fall
    // through to the plain cell.
    if (!cell) cell = pf::cast<pf::TableViewCell>(pf::ClassRegistry::create(JVInfoPraiseCellContract::kClassName));
    if (auto row = std::dynamic_pointer_cast<JVInfoPraiseCellContract>(cell)) {
        row->prepareWithPraise(praise);
        return cell;
    }
    // The info detail has not registered its row: the praiser's name alone.
    cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "plainPraise");
    // A praise without a user, or an entry that is not a Praise, gives an empty label.
    cell->textLabel()->setText(praise && praise->user() ? praise->user()->nickname() + " 称赞了这篇讨论"
                                                        : std::string());
    return cell;
}
