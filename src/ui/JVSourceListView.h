// A table of information sources that does not scroll by itself: 50 points a row, the view as
// tall as its rows, shadows at the top and bottom. Each row is the subscribe cell of the timeline
// subsystem (made by class name); a tap opens the source's page through the router.
//
//   auto list = JVSourceListView::init();
//   list->setNavigationController(navigationController());
//   list->setTableDataSource(subject->sources());
//   header->addSubview(list);
#pragma once

#include <vector>

#include "model/Source.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TableView.h"

class JVSourceListView : public pf::View, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    static constexpr float kRowHeight = 50;
    static constexpr float kShadowHeight = 10;

    static pf::Ref<JVSourceListView> init();
    explicit JVSourceListView(const pf::Rect& frame);

    // Nothing changes for no sources.
    void setTableDataSource(const std::vector<pf::Ref<Source>>& sources);
    void addHeaderAndFooter();
    // 1: cells that follow subscription changes, 2: cells without the button, else plain ones.
    int32_t layout() const { return layout_; }
    void setLayout(int32_t layout) { layout_ = layout; }
    // Not retained.
    void setNavigationController(const pf::Weak<pf::NavigationController>& nav) { navC_ = nav; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }
    const std::vector<pf::Ref<Source>>& sources() const { return sourceArray_; }
    const pf::Ref<pf::ImageView>& bottomShadow() const { return bottomShadow_; }

    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

private:
    std::vector<pf::Ref<Source>> sourceArray_;
    pf::Weak<pf::NavigationController> navC_;
    int32_t layout_ = 0;
    pf::Ref<pf::TableView> tableView_;
    pf::Ref<pf::ImageView> topShadow_, bottomShadow_;
};
