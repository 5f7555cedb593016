/*
 * Builds a list of sources that never scrolls and is sized to its rows. The view is its own
 * table's data source and delegate. init makes the view and a 360-point table. setTableDataSource
 * then adds the table and the shadows and shrinks both to rows × 50 points. A row shows the
 * subscribe cell when one can be made, otherwise a plain subtitle cell with the name. A tap pushes
 * the source's screen through the router on the weakly held navigation controller.
 */
#include "ui/JVSourceListView.h"

#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/JVSubscribeCellView.h"
#include "ui/UIImageCustomDir.h"

JVSourceListView::JVSourceListView(const pf::Rect& frame) : pf::View(frame) {}

pf::Ref<JVSourceListView> JVSourceListView::init() {
    const pf::Size screen = pf::Screen::main().bounds().size;
    // The view starts at screen height less 64 points, for example 504 on a 568-point screen,
    // until rows are set.
    auto list = pf::make<JVSourceListView>(pf::Rect(0, 0, screen.width, screen.height - 20 - 44));
    list->tableView_ = pf::make<pf::TableView>(pf::Rect(0, 0, screen.width, 360), pf::TableView::Style::Plain);
    list->tableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    list->tableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(list));
    list->tableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(list));
    return list;
}

void JVSourceListView::setTableDataSource(const std::vector<pf::Ref<Source>>& sources) {
    // An empty list leaves the earlier sources and layout untouched, and the table is not even
    // added.
    if (sources.empty()) return;
    sourceArray_ = sources;
    addSubview(tableView_);
    addHeaderAndFooter();
    const pf::View& table = *tableView_;
    pf::Rect t = table.frame();
    // Three sources make the table 3 × 50 = 150 points tall.
    tableView_->setFrame({t.origin.x, t.origin.y, t.size.width, float(sources.size()) * kRowHeight});
    // The list is as tall as its rows; the table never scrolls inside it.
    pf::Rect f = frame();
    // The view takes the table's width and height, so its parent sees exactly the rows.
    setFrame({f.origin.x, f.origin.y, table.frame().size.width, table.frame().size.height});
    tableView_->reloadData();
}

void JVSourceListView::addHeaderAndFooter() {
    const float width = pf::Screen::main().bounds().size.width;
    // The shadow views are made once; later calls only move the bottom one and add both again.
    if (!topShadow_) {
        topShadow_ = pf::make<pf::ImageView>(pf::Rect(0, 0, width, kShadowHeight));
        topShadow_->setImage(CustomDir::imageWithFileName("sub_tablecellShadow"));
        bottomShadow_ = pf::make<pf::ImageView>(pf::Rect());
        bottomShadow_->setImage(CustomDir::imageWithFileName("sub_tablecellShadow_down"));
    }
    // The bottom shadow covers the last 10 points of the rows, for example y = 140 for three rows.
    bottomShadow_->setFrame({0, float(sourceArray_.size()) * kRowHeight - kShadowHeight, width, kShadowHeight});
    addSubview(topShadow_);
    addSubview(bottomShadow_);
}

int32_t JVSourceListView::numberOfRowsInSection(pf::TableView&, int32_t) { return int32_t(sourceArray_.size()); }

float JVSourceListView::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) { return kRowHeight; }

pf::Ref<pf::TableViewCell> JVSourceListView::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // at() throws for a row outside the list.
    const auto& source = sourceArray_.at(size_t(indexPath.row));
    auto reused = table.dequeueReusableCell(JVSubscribeCellView::kReuseIdentifier);
    auto cell = std::dynamic_pointer_cast<JVSubscribeCellView>(reused);
    // Cell type, navigation controller and owner are set only on newly made cells; a reused cell
    // keeps the ones it was made with.
    if (!reused) {
        cell = JVSubscribeCellView::make();
        if (cell) {
            cell->setCellType(layout_ == 1   ? JVSubscribeCellView::FollowsChanges
                              : layout_ == 2 ? JVSubscribeCellView::NoButton
                                             : JVSubscribeCellView::Plain);
            cell->setNavC(navC_);
            if (auto owner = superview()) cell->setBelongTo(owner);
        }
    }
    // Reached when no subscribe cell could be made, or when the reused cell is some other kind;
    // only the name is set, under the same reuse identifier.
    if (!cell) {
        // No subscribe cell in this application: the source's name still shows.
        auto plain = reused ? reused
                            : pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle,
                                                          JVSubscribeCellView::kReuseIdentifier);
        plain->textLabel()->setText(source->sourceName());
        return plain;
    }
    cell->setCellEntity(source);
    // An empty avatar string leaves the icon view as it is.
    if (!source->avatar().empty()) JVAvatar::setSourceAvatar(cell->cellIconView(), source->avatar());
    cell->cellTitle()->setText(source->sourceName());
    cell->cellSubTitle()->setText(pf::format("%d人已订阅", source->subscribeCount()));
    cell->setSourceSubscribe(source->isSubscribed());
    return cell;
}

void JVSourceListView::didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // Out-of-range rows and a navigation controller already released both end the tap with nothing
    // opened.
    if (size_t(indexPath.row) >= sourceArray_.size()) return;
    auto nav = navC_.lock();
    if (!nav) return;
    // The source goes to the screen under "source" as a plain pf::Object.
    pf::Dictionary parameters{
        {"source", pf::Value(std::static_pointer_cast<pf::Object>(sourceArray_[size_t(indexPath.row)]))}};
    JVRouter::shared()->openScreen("JVSourceViewController", parameters, nav, JVRouter::Presentation::Push);
}
