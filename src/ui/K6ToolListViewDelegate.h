// The home screen's tool grid is made by class name ("K6ToolListView", registered by the tools
// subsystem), so the home and the grid meet here: the grid takes its frame, tools, news and
// navigation controller through K6ToolListViewContract (initWithFrame:tools:news:navigation:) and
// reports a tap on its news headline to its K6ToolListViewDelegate. The delegate also hears,
// before the grid presents the login screen, that a modal screen is coming (setIsPresenting).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/JVTool.h"
#include "model/RecommendInfoSummary.h"
#include "pf/graphics/Geometry.h"
#include "pf/ui/NavigationController.h"

class K6ToolListViewDelegate {
public:
    virtual ~K6ToolListViewDelegate() = default;
    virtual void newsClickedAtIndex(int32_t index) = 0;
    virtual void setIsPresenting() {}
};

class K6ToolListViewContract {
public:
    virtual ~K6ToolListViewContract() = default;
    virtual void initWithFrame(const pf::Rect& frame, const std::vector<pf::Ref<JVTool>>& tools,
                               const std::vector<pf::Ref<RecommendInfoSummary>>& news,
                               const pf::Ref<pf::NavigationController>& navigation) = 0;
    // Not retained.
    virtual void setDelegate(std::weak_ptr<K6ToolListViewDelegate> delegate) = 0;
};
