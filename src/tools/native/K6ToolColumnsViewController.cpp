/*
 * Lays out a native tool's first screen: a banner and a grid of column tiles in a scroll view,
 * filled in once the hub's column list arrives. viewDidLoad builds the background, scroll view and
 * banner, shows the loading placeholder and calls requestColumns. columnDataReturn keeps the
 * reply's column items and calls reloadLayOut, which adds a picture and a button for each column
 * and only then puts the scroll view on screen. Each button carries its column's index as its tag,
 * so columnClick maps a tap back to columns_ and hands the item to the subclass's openColumn.
 * Every position and picture name comes from the Grid given at construction.
 */
#include "tools/native/K6ToolColumnsViewController.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Screen.h"
#include "ui/Escaped.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

K6ToolColumnsViewController::K6ToolColumnsViewController(Grid grid) : grid_(grid) {}

// Rows are the column count divided by perRow, rounded up, so perRow must be above zero; the
// content is never shorter than the screen height less 64. With the video grid (2 a row, dy 100,
// y0 188) and 5 columns: rows = (5+1)/2 = 3, giving a grid height of 100*3+188 = 488; on a
// 568-high screen 568-64 = 504 is larger, so the content is 504 high.
float K6ToolColumnsViewController::contentHeight(const Grid& grid, size_t columns, float screenHeight) {
    const size_t rows = (columns + grid.perRow - 1) / grid.perRow;
    return std::max(screenHeight - 64, grid.dy * rows + grid.y0);
}

// Tiles fill row by row from (x0, y0), stepping dx right and dy down. For the guide grid, index 5
// gives row 5/4 = 1 and column 5%4 = 1, so the frame is (10+78, 145+86) = (88, 231), 66 by 66.
pf::Rect K6ToolColumnsViewController::tileFrame(const Grid& grid, size_t index) {
    const size_t row = index / grid.perRow, col = index % grid.perRow;
    return {grid.x0 + grid.dx * col, grid.y0 + grid.dy * row, grid.tileWidth, grid.tileHeight};
}

// If the "tool" entry is missing or is not a JVTool, tool_ stays null; the title is then empty and
// the column request goes out with an empty subject.
void K6ToolColumnsViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    setTool(std::dynamic_pointer_cast<JVTool>(pf::Value(parameters)["tool"].asObject()));
}

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolColumnsViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<K6ToolColumnsViewController>(),
                                                              &K6ToolColumnsViewController::backButtonPressed));
    JV::setCustomTitle(*navigationItem(), tool_ ? tool_->name() : "");
    // The background and the scroll view share one frame: the full screen width and the screen
    // height less 64.
    const pf::Size screen = pf::Screen::main().bounds().size;
    const pf::Rect frame(0, 0, screen.width, screen.height - 64);
    auto background = pf::make<pf::View>(frame);
    background->setBackgroundColor(pf::Color::patternWithImage(CustomDir::imageWithFileName("home_mainBg")));
    // It is inserted at index 0, so it sits below every other subview of the view.
    view()->insertSubview(background, 0);
    scrollView_ = pf::make<pf::ScrollView>(frame);
    scrollView_->setScrollEnabled(true);
    // The banner is inside the scroll view, so it scrolls with the tiles; the grid's y0 starts
    // below it (145 under the guide grid's 127-high banner).
    auto banner = pf::make<pf::ImageView>(pf::Rect(0, 0, screen.width, grid_.bannerHeight));
    banner->setImage(CustomDir::imageWithFileName(grid_.banner));
    banner->setTag(kBannerTag);
    scrollView_->addSubview(banner);
    // scrollView_ is not on the view yet; reloadLayOut adds it once the columns arrive, so until
    // then only the placeholder is visible.
    showLoading();
    requestColumns();
}

void K6ToolColumnsViewController::reloadLayOut() {
    const pf::Size screen = pf::Screen::main().bounds().size;
    // Each column gets an image view and a button with the same frame. The button is added after
    // the image, so it sits on top and takes the taps, and it shows grid_.tilePressed only while
    // highlighted.
    for (size_t i = 0; i < columns_.size(); ++i) {
        const pf::Rect tile = tileFrame(grid_, i);
        auto image = pf::make<pf::ImageView>(tile);
        // The third argument is the placeholder picture: the grid's default tile with the column's
        // name drawn on it by customImage. The URL is escaped first.
        RemoteImage::setImageWithURL(image, Escaped::URLWithUnescapedString(columns_[i]->imgUrl()),
                                     customImage(grid_.tileDefault, columns_[i]->columnName()));
        scrollView_->addSubview(image);
        auto button = pf::make<pf::Button>(tile);
        // The tag is the column's index in columns_; columnClick reads it back.
        button->setTag(int64_t(i));
        button->setBackgroundImage(CustomDir::imageWithFileName(grid_.tilePressed), pf::Control::StateHighlighted);
        button->addTarget(pf::Action(self<K6ToolColumnsViewController>(), &K6ToolColumnsViewController::columnClick),
                          pf::Control::TouchUpInside);
        scrollView_->addSubview(button);
    }
    // contentHeight sizes the content so that every row fits and the content is never shorter than
    // the visible frame.
    scrollView_->setContentSize({screen.width, contentHeight(grid_, columns_.size(), screen.height)});
    view()->addSubview(scrollView_);
}

pf::Ref<pf::Image> K6ToolColumnsViewController::customImage(const std::string& fileName, const std::string& text) {
    auto image = CustomDir::imageWithFileName(fileName);
    const pf::Size size = image ? image->size() : pf::Size{0, 0};
    // Returns null when the default picture is missing or has no area, so no name is drawn then.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext(size, pf::Screen::main().scale());
    ctx->drawImage(*image, pf::Rect(0, 0, size.width, size.height));
    auto& theme = themeManager();
    const pf::Font font = theme.getFontWithIdentifier(grid_.nameSize);
    // The name's strip is shorter than a line of the theme's font: the lines are centred on it,
    // at most nameLines of them.
    const pf::Rect strip = grid_.nameRect;
    // The height of one line of the font, measured with a single character, caps the text at
    // nameLines lines.
    const float line = pf::TextLayout::sizeOfString("名", font, strip.size.width).height;
    const float height =
        std::min(pf::TextLayout::sizeOfString(text, font, strip.size.width).height, line * grid_.nameLines);
    // Centres the text on the name strip, then clamps it inside the picture. Guide example, with a
    // line of, say, 18: y = 47 + (15-18)/2 = 45.5, which lies within [0, 66-18 = 48], so the name
    // is drawn from 45.5.
    float y = strip.origin.y + (strip.size.height - height) / 2;
    y = std::max(0.0f, std::min(y, size.height - height));
    pf::TextLayout::drawString(*ctx, text, font, theme.getColorDicWithKey(grid_.nameColor),
                               pf::Rect(strip.origin.x, y, strip.size.width, height), pf::LineBreakMode::WordWrap,
                               pf::TextAlignment::Center);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolColumnsViewController::requestColumns() {
    // Any request still running is cancelled first, so only the latest reply reaches
    // columnDataReturn.
    if (task_) dataEngine().cancelTask(task_);
    // The subject is the tool's refId, or empty when there is no tool; the request carries an
    // empty context.
    task_ = dataEngine().requestNativeToolColumn(
        grid_.toolCode, tool_ ? tool_->refId() : "", "",
        pf::Action(self<K6ToolColumnsViewController>(), &K6ToolColumnsViewController::columnDataReturn), {});
    lifetime().add(task_);
}

void K6ToolColumnsViewController::columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        loadingBgView()->removeFromSuperview();
        columns_.clear();
        // Only entries that convert to K6ToolColumnItem are kept. If the data is not an array, no
        // columns are kept, and an empty list leaves the banner with no tiles.
        if (const pf::Array* list = result->data().asArray())
            for (const auto& item : *list)
                if (auto column = item.as<K6ToolColumnItem>()) columns_.push_back(column);
        reloadLayOut();
    } else {
        // When there is no result or the request failed, the placeholder shows the error for the
        // operation "获取栏目"; retryLoading then calls requestColumns again.
        loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取栏目");
    }
    // In both cases the finished task is cancelled and dropped, so task_ is null between requests.
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolColumnsViewController::columnClick(pf::Ref<pf::Object> sender) {
    auto button = std::dynamic_pointer_cast<pf::View>(sender);
    if (!button) return;
    const int64_t index = button->tag();
    // An index outside columns_ is logged and the tap is ignored.
    if (index < 0 || size_t(index) >= columns_.size()) {
        ZVLogEmergency("a emergency array index beyond the boundary!!!!");
        return;
    }
    // The subclass decides what a column opens.
    openColumn(columns_[size_t(index)]);
}

void K6ToolColumnsViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
