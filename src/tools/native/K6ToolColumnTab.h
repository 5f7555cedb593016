// A native tool's column as an item of the tab strip (JVMenuHead): its id and name.
#pragma once

#include <vector>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/K6ToolColumnItem.h"
#include "ui/JVLoadingView.h"
#include "ui/JVMenuHead.h"

class K6ToolColumnTab : public pf::Object, public JVTableHeadColumnDelegate {
public:
    explicit K6ToolColumnTab(pf::Ref<K6ToolColumnItem> column) : column_(std::move(column)) {}
    std::string tableHeadColumnName() const override { return column_->columnName(); }
    std::string tableHeadColumnId() const override { return column_->columnId(); }
    const pf::Ref<K6ToolColumnItem>& column() const { return column_; }

    // The reply to a native tool's column request, as the screens with a column strip take it:
    // a failure shows on `loading` as failing `operation`, an empty list as "暂无资讯"; otherwise
    // `columns` holds the reply's columns and true is returned (the strip is to be laid out).
    static bool takeColumns(const pf::Ref<ZVTaskResult>& result, JVLoadingView& loading, const std::string& operation,
                            std::vector<pf::Ref<K6ToolColumnItem>>& columns) {
        if (!result || !result->isSuccess()) {
            loading.failLoading(result ? result->error() : std::nullopt, operation);
            return false;
        }
        columns.clear();
        if (const pf::Array* list = result->data().asArray())
            for (const auto& item : *list)
                if (auto column = item.as<K6ToolColumnItem>()) columns.push_back(column);
        if (columns.empty()) loading.emptyMessage("暂无资讯");
        return !columns.empty();
    }

private:
    pf::Ref<K6ToolColumnItem> column_;
};
