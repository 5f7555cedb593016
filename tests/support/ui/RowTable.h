// Rows of one kind shown as a list screen shows them: a table filling the driver's window below
// the status and navigation bars, on the given colour, with the cells and heights a derived
// table gives; and the cell of a row read back. For tests of cells without their list handler.
//
//   class BlockTable : public pftest::RowTable<BlockTable, InfoBlock, JVInfoBlockCell> {
//       pf::Ref<pf::TableViewCell> cellForRow(pf::TableView&, int32_t row) override;
//       float heightOfRow(int32_t row) override;
//   };
//   auto table = BlockTable::in(ui, background);
//   table->show({block});
#pragma once

#include <cstdint>
#include <vector>

#include "pf/graphics/Color.h"
#include "pf/ui/TableView.h"
#include "support/ui/UiDriver.h"

namespace pftest {

template <class Self, class Row, class Cell>
class RowTable : public pf::Object, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    std::vector<pf::Ref<Row>> rows;
    pf::Ref<pf::TableView> table;

    static pf::Ref<Self> in(UiDriver& ui, const pf::Color& background) {
        auto t = pf::make<Self>();
        const pf::Rect screen = ui.window().bounds();
        t->table = pf::make<pf::TableView>(pf::Rect(0, 64, screen.size.width, screen.size.height - 64));
        t->table->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
        t->table->setBackgroundColor(background);
        t->table->setDataSource(t);
        t->table->setDelegate(t);
        ui.window().addSubview(t->table);
        return t;
    }

    void show(std::vector<pf::Ref<Row>> r) {
        rows = std::move(r);
        table->reloadData();
        // Rows made during a layout pass are laid out in the next, as on the next frame.
        table->layoutIfNeeded();
        table->layoutIfNeeded();
    }

    template <class C = Cell>
    pf::Ref<C> cell(int32_t row) {
        return pf::cast<C>(table->cellForRowAtIndexPath(pf::IndexPath(0, row)));
    }

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return int32_t(rows.size()); }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& t, pf::IndexPath p) override {
        return cellForRow(t, p.row);
    }
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath p) override { return heightOfRow(p.row); }

protected:
    virtual pf::Ref<pf::TableViewCell> cellForRow(pf::TableView& table, int32_t row) = 0;
    virtual float heightOfRow(int32_t row) = 0;
};

}  // namespace pftest
