// The tool area of the home screen: the tools in pages of nine icons (K6ToolView, three by
// three) in a paging scroll view, one or two news headlines above them (none with three or more),
// page dots from two pages on, and "还没有工具" without tools. The home screen makes it by class
// name ("K6ToolListView") in its tool row and is its delegate (newsClickedAtIndex). Every distance
// comes from the theme's tool-list table. Main thread.
#pragma once

#include <vector>

#include "model/JVTool.h"
#include "model/RecommendInfoSummary.h"
#include "pf/ui/Button.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/ScrollViewDelegate.h"
#include "pf/ui/View.h"
#include "tools/grid/K6ToolView.h"
#include "ui/CRVNPageControl.h"
#include "ui/K6ToolListViewDelegate.h"
#include "ui/ScreenServices.h"

class K6ToolListView : public pf::View,
                       public K6ToolListViewContract,
                       public pf::ScrollViewDelegate,
                       protected ScreenServices {
public:
    static constexpr int64_t kNewsButtonTag = 990;
    static constexpr int64_t kPageControlTag = 1116;
    static constexpr int kToolsPerPage = 9;

    K6ToolListView();
    void initWithFrame(const pf::Rect& frame, const std::vector<pf::Ref<JVTool>>& tools,
                       const std::vector<pf::Ref<RecommendInfoSummary>>& news,
                       const pf::Ref<pf::NavigationController>& navigation) override;
    void setDelegate(std::weak_ptr<K6ToolListViewDelegate> delegate) override { delegate_ = std::move(delegate); }

    pf::Rect getRectOfScrollView();
    pf::Rect getRectOfAToolViewAtIndex(int index);
    pf::Rect getRectOfPageControl(int pages);
    void newsButtonPressed(pf::Ref<pf::Object> sender);
    void scrollViewDidEndDecelerating(pf::ScrollView& scrollView) override;

    const std::vector<pf::Ref<JVTool>>& tools() const { return tools_; }
    const std::vector<pf::Ref<RecommendInfoSummary>>& news() const { return news_; }
    const std::vector<pf::Ref<K6ToolView>>& toolViews() const { return toolViews_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    pf::Ref<CRVNPageControl> pageControl();
    int pages() const { return pages_; }

private:
    float distance(const char* key);

    std::vector<pf::Ref<JVTool>> tools_;
    std::vector<pf::Ref<RecommendInfoSummary>> news_;
    pf::Weak<pf::NavigationController> navigation_;
    std::weak_ptr<K6ToolListViewDelegate> delegate_;
    pf::Ref<pf::ScrollView> scrollView_;
    std::vector<pf::Ref<K6ToolView>> toolViews_;
    int pages_ = 0;
};
