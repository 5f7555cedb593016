// A tool grid for the home screen's tests, registered as "K6ToolListView" when the tools
// subsystem has not registered its own: the news headline as a button on top, then one labelled
// cell per tool, four to a row. A tap on the headline reports news index 0.
#pragma once

#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/View.h"
#include "ui/K6ToolListViewDelegate.h"

namespace pftest {

class TestToolGrid : public pf::View, public K6ToolListViewContract {
public:
    TestToolGrid() : pf::View(pf::Rect(0, 0, 320, 100)) {}
    void initWithFrame(const pf::Rect& frame, const std::vector<pf::Ref<JVTool>>& tools,
                       const std::vector<pf::Ref<RecommendInfoSummary>>& news,
                       const pf::Ref<pf::NavigationController>& navigation) override;
    void setDelegate(std::weak_ptr<K6ToolListViewDelegate> delegate) override { delegate_ = std::move(delegate); }
    void headlinePressed();

    const std::vector<pf::Ref<JVTool>>& tools() const { return tools_; }
    const pf::Ref<pf::Button>& headline() const { return headline_; }

private:
    std::vector<pf::Ref<JVTool>> tools_;
    std::weak_ptr<K6ToolListViewDelegate> delegate_;
    pf::Ref<pf::Button> headline_;
};

// Registers the grid under "K6ToolListView" unless a real one is registered; true when the test
// grid is the one the home screen makes.
bool registerTestToolGrid();

}  // namespace pftest
