// The video tool (native code 6): its columns as two tiles a row under "tool_video_bg.jpg"; a
// tile opens the column's videos ("K6ToolVideoInfoListViewController", through the router with
// "parentItem"). Opened by the tool opener
// through the router ("tool"). Hub: requestNativeToolColumn (code 6).
#pragma once

#include "tools/native/K6ToolColumnsViewController.h"

class K6ToolVideoColumnsViewController : public K6ToolColumnsViewController {
public:
    static const Grid kGrid;
    K6ToolVideoColumnsViewController() : K6ToolColumnsViewController(kGrid) {}

protected:
    void openColumn(const pf::Ref<K6ToolColumnItem>& column) override;
};
