// A native tool's column as an item of the tab strip (JVMenuHead): its id and name.
#pragma once

#include "model/K6ToolColumnItem.h"
#include "ui/JVMenuHead.h"

class K6ToolColumnTab : public pf::Object, public JVTableHeadColumnDelegate {
public:
    explicit K6ToolColumnTab(pf::Ref<K6ToolColumnItem> column) : column_(std::move(column)) {}
    std::string tableHeadColumnName() const override { return column_->columnName(); }
    std::string tableHeadColumnId() const override { return column_->columnId(); }
    const pf::Ref<K6ToolColumnItem>& column() const { return column_; }

private:
    pf::Ref<K6ToolColumnItem> column_;
};
