// The guide tool (native code 5): its columns as four tiles a row under "banner_strategy.jpg"; a
// tile opens the column's infos (K6ToolGuideInfoListViewController). Opened by the tool opener
// through the router ("tool"). Hub: requestNativeToolColumn (code 5).
#pragma once

#include "tools/native/K6ToolColumnsViewController.h"

class K6ToolGuideColumnsViewController : public K6ToolColumnsViewController {
public:
    static const Grid kGrid;
    K6ToolGuideColumnsViewController() : K6ToolColumnsViewController(kGrid) {}

protected:
    void openColumn(const pf::Ref<K6ToolColumnItem>& column) override;
};
