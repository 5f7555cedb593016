// The first screen of the guide tool (code 5) and of the video tool (code 6): the tool's columns as
// a grid of picture tiles under a fixed banner, each tile showing the column's picture, or a
// default picture with the column's name until it arrives. A tap opens the column's list. The two
// tools differ only in their grid (Grid below) and in the list a tile opens.
// Hub: requestNativeToolColumn (the tool's code and subject). Route parameter: "tool".
#pragma once

#include <vector>

#include "model/JVTool.h"
#include "model/K6ToolColumnItem.h"
#include "pf/ui/ScrollView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolColumnsViewController : public JovaBaseViewController, public JVRoutable {
public:
    static constexpr int64_t kBannerTag = 1000;

    // The tiles and their pictures.
    struct Grid {
        int32_t toolCode;
        int perRow;
        float x0, dx, y0, dy, tileWidth, tileHeight;
        float bannerHeight;
        const char* banner;
        const char* tileDefault;
        const char* tilePressed;
        const char* nameColor;
        const char* nameSize;
        pf::Rect nameRect;
        int nameLines;
    };

    // The grid's content height for n columns on a screen of the height.
    static float contentHeight(const Grid& grid, size_t columns, float screenHeight);
    static pf::Rect tileFrame(const Grid& grid, size_t index);

    void applyRouteParameters(const pf::Dictionary& parameters) override;
    const pf::Ref<JVTool>& tool() const { return tool_; }
    void setTool(const pf::Ref<JVTool>& tool) { tool_ = tool; }

    void viewDidLoad() override;
    void requestColumns();
    void columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoading() override { requestColumns(); }
    void reloadLayOut();
    pf::Ref<pf::Image> customImage(const std::string& fileName, const std::string& text);
    void columnClick(pf::Ref<pf::Object> sender);
    void backButtonPressed();

    const std::vector<pf::Ref<K6ToolColumnItem>>& columns() const { return columns_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const Grid& grid() const { return grid_; }

protected:
    explicit K6ToolColumnsViewController(Grid grid);
    // Opens the list of a tapped column.
    virtual void openColumn(const pf::Ref<K6ToolColumnItem>& column) = 0;

private:
    Grid grid_;
    pf::Ref<JVTool> tool_;
    pf::Ref<ZVTaskFacade> task_;
    std::vector<pf::Ref<K6ToolColumnItem>> columns_;
    pf::Ref<pf::ScrollView> scrollView_;
};
