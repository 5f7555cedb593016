// The home tool grid: what a tap on an icon does (one table over type, state, pending upgrade,
// installed package, network, guest and versions), the layout for 0 to 27 tools and 0 to 3
// headlines, and the icon's redraw for each state the tool model announces.
#include <filesystem>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/JVTool.h"
#include "model/JVToolServices.h"
#include "model/JVUser.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "support/base/Installed.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "tools/JVToolManager.h"
#include "tools/grid/K6ToolListView.h"
#include "ui/ZVSimpleHUD.h"

namespace {

using Tap = K6ToolView::Tap;
using Net = pf::Reachability::Status;

// Each row sets every input of tapDecision together with the Tap it must return, and streams its
// own __LINE__ on failure so the failing row can be found. The first group fixes the order of the
// checks. A minimum client version of "4.3" above app "4.2.0" wins even when the folder exists and
// the tool is offline. A guest on a login-only tool gets Login even while offline or downloading.
// An offline type 3 tool is Withdrawn. Without a network, types 1 and 3 still open. Type 5 is
// UnknownType.
TEST(ToolGridTap, DecisionTable) {
    constexpr Net wifi = pf::Reachability::ReachableViaWiFi, cell = pf::Reachability::ReachableViaWWAN,
                  none = pf::Reachability::NotReachable;
    // The fields newVersion, earlier and folder feed hasNewVersion, earlierPackage and
    // packageFolderExists. The field app is the running app's version. Among the package rows, an
    // update with no network opens the installed folder on app "4.2.0" but prompts for the update
    // on "1.3.9". A new version without an earlier package simply opens.
    const struct {
        int line;
        int type, state;
        bool newVersion, earlier, folder;
        Net net;
        bool guest;
        const char* app;
        const char* minVer;
        int loginType;
        bool offline;
        Tap tap;
    } cases[] = {
        // The checks before the type, in order.
        {__LINE__, 2, 0, false, false, true, wifi, false, "4.2.0", "4.3", 1, true, Tap::ClientTooOld},
        {__LINE__, 1, 0, false, false, false, wifi, true, "4.2.0", "1.0", 1, true, Tap::Login},
        {__LINE__, 2, 2, false, false, false, wifi, true, "4.2.0", "", 1, false, Tap::Login},
        {__LINE__, 3, 0, false, false, false, wifi, false, "4.2.0", "", 1, true, Tap::Withdrawn},
        {__LINE__, 1, 0, false, false, false, none, true, "4.2.0", "", 0, false, Tap::Open},
        {__LINE__, 3, 0, false, false, false, none, false, "4.2.0", "", 0, false, Tap::Open},
        {__LINE__, 5, 0, false, false, false, wifi, false, "4.2.0", "", 0, false, Tap::UnknownType},
        // Package tools by state.
        {__LINE__, 2, 0, false, false, true, wifi, false, "4.2.0", "", 0, false, Tap::Open},
        {__LINE__, 2, 0, false, false, false, wifi, false, "4.2.0", "", 0, false, Tap::DownloadPrompt},
        {__LINE__, 2, 0, true, true, true, wifi, false, "4.2.0", "", 0, false, Tap::UpdatePrompt},
        {__LINE__, 2, 0, true, true, true, none, false, "4.2.0", "", 0, false, Tap::OpenInstalledFolder},
        {__LINE__, 2, 0, true, true, true, none, false, "1.3.9", "", 0, false, Tap::UpdatePrompt},
        {__LINE__, 2, 0, true, false, true, none, false, "4.2.0", "", 0, false, Tap::Open},
        {__LINE__, 2, 1, false, false, false, none, false, "4.2.0", "", 0, false, Tap::DownloadPrompt},
        {__LINE__, 2, 2, false, false, false, wifi, false, "4.2.0", "", 0, false, Tap::Pause},
        {__LINE__, 2, 21, true, true, false, wifi, false, "4.2.0", "", 0, false, Tap::Pause},
        {__LINE__, 2, 3, false, false, false, wifi, false, "4.2.0", "", 0, false, Tap::Download},
        {__LINE__, 2, 3, false, false, false, cell, false, "4.2.0", "", 0, false, Tap::CellularDownloadPrompt},
        {__LINE__, 2, 4, false, false, false, none, false, "4.2.0", "", 0, false, Tap::NoNetwork},
        {__LINE__, 2, 4, true, true, false, cell, false, "4.2.0", "", 0, false, Tap::CellularUpgradePrompt},
        {__LINE__, 2, 20, true, true, false, none, false, "4.2.0", "", 0, false, Tap::UpdatePrompt},
        {__LINE__, 2, 22, true, true, false, wifi, false, "4.2.0", "", 0, false, Tap::Upgrade},
        {__LINE__, 2, 23, false, true, false, cell, false, "4.2.0", "", 0, false, Tap::CellularUpgradePrompt},
        {__LINE__, 2, 22, false, false, false, cell, false, "4.2.0", "", 0, false, Tap::CellularDownloadPrompt},
        {__LINE__, 2, 23, false, true, false, none, false, "4.2.0", "", 0, false, Tap::NoNetwork},
        {__LINE__, 2, 30, false, false, false, wifi, false, "4.2.0", "", 0, false, Tap::Nothing},
    };
    // Package rows by state: 2 and 21 pause whatever the versions. State 3 downloads at once on
    // Wi-Fi and asks first on cellular. States 4 and 23 with no network give NoNetwork, while 20
    // with none still prompts for the update. State 22 upgrades on Wi-Fi. On cellular, 4, 22 and
    // 23 ask about an upgrade when an earlier package exists and about a download when not. State
    // 30 does nothing.
    for (const auto& c : cases) {
        K6ToolView::TapInput in;
        in.type = c.type;
        in.state = c.state;
        in.hasNewVersion = c.newVersion;
        in.earlierPackage = c.earlier;
        in.packageFolderExists = c.folder;
        in.network = c.net;
        in.guest = c.guest;
        in.appVersion = c.app;
        in.minClientVer = c.minVer;
        in.loginType = c.loginType;
        in.offline = c.offline;
        // Both sides are cast to int so a mismatch prints two numbers, and the row's line says
        // which case failed.
        EXPECT_EQ(int(K6ToolView::tapDecision(in)), int(c.tap)) << "line " << c.line;
    }
}

// Codes 1, 2 and 3 each have their own HUD title, and an unlisted code such as 9 gets the generic
// one. IconRedrawsForEachAnnouncedState expects code 2's title after an unpack failure and code
// 3's title after state 23.
TEST(ToolGridTap, ErrorHudTitles) {
    EXPECT_EQ(K6ToolView::errorHudTitle(1), "网络不给力，请稍后再试");
    EXPECT_EQ(K6ToolView::errorHudTitle(2), "下载失败，请稍后再试");
    EXPECT_EQ(K6ToolView::errorHudTitle(3), "更新失败, 请稍后再试");
    EXPECT_EQ(K6ToolView::errorHudTitle(9), "未知错误");
}

// ---- The grid on screen -----------------------------------------------------------------------

class ToolGridTest : public pftest::ScreenTest {
    // The tools' services as they were: the manager installs its own when it is made.
    const pftest::Installed toolServices_{&JVToolServices::install, &JVToolServices::current};

protected:
    // The presenter given to the manager takes the answer callback and drops it, so a prompt the
    // manager raises is neither shown nor answered during these tests.
    ToolGridTest() : ScreenTest(pftest::ScreenServer::None) {
        // The manager watches the network itself; here the test sets it.
        JVToolManager::instance()->setPromptPresenter([](std::function<void(int)>) {});
        pf::Reachability::shared().stopMonitoring();
    }
    // The destructor body runs before members are destroyed. The manager is therefore released
    // while its services are still installed, and only then does toolServices_ put back the
    // earlier ones. The next test's instance() builds a fresh manager.
    ~ToolGridTest() override { JVToolManager::releaseInstance(); }
    // The id is "t<i>" and the names cycle through nine entries by i % 9, so tool 9 repeats tool
    // 0's names. The size is in bytes: 2621440 / 1048576 = 2.5, which is the "2.5MB" the download
    // prompt shows in PromptsAndTheirAnswers.
    static pf::Ref<JVTool> tool(int i, int type = 1, int state = 0) {
        static const char* const names[] = {"竞猜", "资讯", "攻略", "视频", "卡组", "图鉴", "赛程", "天梯", "战绩"};
        auto t = pf::make<JVTool>();
        t->setToolId("t" + std::to_string(i));
        t->setName(std::string(names[i % 9]) + "工具");
        t->setNameK6Tool(names[i % 9]);
        t->setType(type);
        t->setLocalToolStateValue(state);
        t->setActUrl("https://portal.example/static/tools/t" + std::to_string(i) + ".tkset");
        t->setSize("2621440");
        return t;
    }
    // Returns n tools of type 1 in state 0, with ids t0 to t(n-1).
    static std::vector<pf::Ref<JVTool>> tools(int n) {
        std::vector<pf::Ref<JVTool>> out;
        for (int i = 0; i < n; ++i) out.push_back(tool(i));
        return out;
    }
    // n may be at most 3, the number of titles; each headline gets the id "500<i>".
    static std::vector<pf::Ref<RecommendInfoSummary>> news(int n) {
        std::vector<pf::Ref<RecommendInfoSummary>> out;
        const char* titles[] = {"周末天梯上分心得", "今晚八点职业联赛直播", "城市赛总决赛精彩回放"};
        for (int i = 0; i < n; ++i) {
            auto item = pf::make<RecommendInfoSummary>();
            item->setSubtitle(titles[i]);
            item->setInfoId("500" + std::to_string(i));
            out.push_back(item);
        }
        return out;
    }
    // The grid on a screen of its own, under the home's frame.
    pf::Ref<K6ToolListView> grid(const std::vector<pf::Ref<JVTool>>& list, int newsCount) {
        // The screen is made once per test and then reused. Any earlier grid is removed first, so
        // looping over cases never stacks grids.
        if (!screen_) {
            screen_ = show(pf::make<pf::ViewController>());
            screen_->view()->setBackgroundColor(pf::Color::rgb(0xF2, 0xF3, 0xF5));
        }
        if (grid_) grid_->removeFromSuperview();
        grid_ = pf::make<K6ToolListView>();
        grid_->initWithFrame({0, 0, 320, 371}, list, news(newsCount), navigation().self<pf::NavigationController>());
        screen_->view()->addSubview(grid_);
        // Layout runs before returning so that frames, pages and the page control are settled for
        // the assertions.
        ui().layout();
        return grid_;
    }
    // The state and progress are set on the tool itself before posting, and the tool travels as
    // the notification's object. The unzip flag becomes isUnzipResult, which the unpack-failure
    // step below sets.
    void announce(const pf::Ref<JVTool>& t, int state, float progress = 0, bool unzip = false) {
        t->setLocalToolStateValue(state);
        t->setProgress(progress);
        pf::NotificationCenter::defaultCenter().post(JVTool::kDownloadCellStateNotification,
                                                     pf::Value(pf::Ref<pf::Object>(t)),
                                                     pf::Dictionary{{"isUnzipResult", unzip}});
    }
    // A view that does not exist counts as hidden. The same check therefore covers icons that have
    // no such view and icons that hide it.
    static bool hidden(const pf::Ref<K6ToolView>& v, int64_t tag) {
        auto sub = v->viewWithTag(tag);
        return !sub || sub->isHidden();
    }
    // Returns false when there is no HUD or it is hidden. Otherwise it walks the HUD's views depth
    // first, skips hidden branches, and needs an exact text match on one of them.
    bool hudShows(const std::string& text) {
        auto hud = ZVSimpleHUD::currentHUD();
        if (!hud || hud->isHidden()) return false;
        std::function<bool(const pf::Ref<pf::View>&)> shows = [&](const pf::Ref<pf::View>& v) {
            if (v->isHidden()) return false;
            if (pftest::UiDriver::textOf(*v) == text) return true;
            for (const auto& s : v->subviews())
                if (shows(s)) return true;
            return false;
        };
        return shows(hud);
    }

    // Routed screens are recorded here rather than opened; the Replacement puts this router into
    // the screen services used by the code under test.
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
    pf::Ref<pf::ViewController> screen_;
    pf::Ref<K6ToolListView> grid_;
};

// Nine tools fill a page and the tenth starts a second, so 0, 9, 10 and 27 tools give 0, 1, 2 and
// 3 pages. Headlines, one per news item, are expected only with no tools or a single page: 3 items
// with 10 tools show none. The empty label shows only with no tools.
TEST_F(ToolGridTest, LayoutByToolAndNewsCount) {
    const struct {
        int tools, news;
        int pages, headlines;
        bool emptyLabel;
        const char* picture;
    } cases[] = {
        {0, 1, 0, 1, true, "K6ToolListView-empty"},
        {9, 2, 1, 2, false, "K6ToolListView-one-page"},
        {10, 3, 2, 0, false, "K6ToolListView-two-pages"},
        {27, 0, 3, 0, false, nullptr},
    };
    // Each case replaces the previous grid on the same screen.
    for (const auto& c : cases) {
        auto g = grid(tools(c.tools), c.news);
        EXPECT_EQ(g->pages(), c.pages) << c.tools;
        EXPECT_EQ(g->toolViews().size(), size_t(c.tools));
        int headlines = 0;
        // Headline buttons carry the tags kNewsButtonTag to kNewsButtonTag + 2, and a missing tag
        // counts as zero.
        for (int i = 0; i < 3; ++i) headlines += g->viewWithTag(K6ToolListView::kNewsButtonTag + i) != nullptr;
        EXPECT_EQ(headlines, c.headlines) << c.tools;
        EXPECT_EQ(bool(ui().findByText("还没有工具")), c.emptyLabel) << c.tools;
        // The dots exist only from two pages on; one page or none has no page control.
        EXPECT_EQ(bool(g->pageControl()), c.pages >= 2) << c.tools;
        if (g->pageControl()) {
            EXPECT_EQ(g->pageControl()->numberOfPages(), c.pages);
        }
        // A page is the grid's 320-point width, so 27 tools give 960 and no tools give 0.
        EXPECT_EQ(g->scrollView()->contentSize().width, 320.0f * c.pages);
        if (c.tools >= 10) {
            // The tenth tool opens the second page at the first position.
            EXPECT_EQ(g->toolViews()[9]->frame().origin.x, g->toolViews()[0]->frame().origin.x + 320);
            EXPECT_EQ(g->toolViews()[9]->frame().origin.y, g->toolViews()[0]->frame().origin.y);
        }
        // Only the first three cases save a picture.
        if (c.picture) writeScreenshot(c.picture);
    }
}

// The dots are sampled from a double-scale snapshot of the grid. They are compared by contrast
// ratio with the ground 8 points above the current dot, and with each other.
TEST_F(ToolGridTest, ThePageDotsStandOutFromTheGridsBackground) {
    auto g = grid(tools(10), 0);
    auto dots = g->pageControl();
    ASSERT_TRUE(dots);
    // At scale 2, the point (x, y) is found at pixel (2x, 2y) after rounding, which colourAt
    // applies.
    auto picture = g->snapshot(2);
    ASSERT_TRUE(picture);
    auto colourAt = [&](pf::Point p) {
        const auto px = picture->pixelAt(int(std::lround(p.x * 2)), int(std::lround(p.y * 2)));
        return std::array<double, 3>{px.r / 255.0, px.g / 255.0, px.b / 255.0};
    };
    // Relative luminance and contrast as the web's accessibility rules measure them.
    auto luminance = [](const std::array<double, 3>& c) {
        // Channels at or below 0.03928 are taken linearly (divided by 12.92); the others pass
        // through the 2.4 power. The weights then favour green. Pure white gives 1.0 and black 0.
        double l[3];
        for (int k = 0; k < 3; ++k)
            l[k] = c[size_t(k)] <= 0.03928 ? c[size_t(k)] / 12.92 : std::pow((c[size_t(k)] + 0.055) / 1.055, 2.4);
        return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
    };
    auto contrast = [&](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        const double la = luminance(a), lb = luminance(b);
        // The result is at least 1; white on black gives (1 + 0.05) / (0 + 0.05) = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    auto centreOf = [&](int page) {
        // Each dot is found with its page number as tag. Its centre is converted into the grid's
        // coordinates, which the snapshot uses.
        auto dot = dots->viewWithTag(page);
        return dots->convertPoint(dot->center(), g.get());
    };
    const auto on = colourAt(centreOf(0)), off = colourAt(centreOf(1));
    const pf::Point beside = centreOf(0);
    // Taken 8 points above the first dot, as the ground the dots sit on.
    const auto background = colourAt({beside.x, beside.y - 8});
    // A state shown by a mark needs 3:1 against what lies around it.
    EXPECT_GE(contrast(on, background), 3.0);
    EXPECT_GE(contrast(off, background), 3.0);
    // A lower bar applies between the two dot colours: they need only differ, not stand out as
    // much as they do from the ground.
    EXPECT_GE(contrast(on, off), 1.5) << "the current page tells from the others";
}

// Each name's icon is compared pixel by pixel with the icon drawn for a single space. The rows
// that differ bound the drawn text. The short name must take one line, and the long one between
// 1.5 and 2.6 line heights, meaning two lines. Both must be centred vertically within 4 pixels.
TEST_F(ToolGridTest, AnIconWithoutItsPictureShowsItsNameInAtMostTwoCentredLines) {
    const pf::Size size(72, 72);
    auto blank = K6ToolView::toolDefaultImageWithToolName(" ", size);
    ASSERT_TRUE(blank);
    // The rows where the name's letters are: those that differ from the icon without a name.
    auto rowsOfText = [&](const std::string& name) {
        auto image = K6ToolView::toolDefaultImageWithToolName(name, size);
        // The value -1 stays when no row differs, which the ASSERTs below catch.
        int top = -1, bottom = -1;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixelAt(x, y) != blank->pixelAt(x, y)) {
                    if (top < 0) top = y;
                    bottom = y;
                    // One differing pixel is enough to mark the row, so the rest of that row is
                    // skipped.
                    break;
                }
        return std::pair{top, bottom};
    };
    const auto [oneTop, oneBottom] = rowsOfText("资讯");
    const auto [manyTop, manyBottom] = rowsOfText("一个名字长得要写三行才能写完的工具");
    ASSERT_GE(oneTop, 0);
    ASSERT_GE(manyTop, 0);
    const float middle = blank->pixelHeight() / 2.0f;
    EXPECT_NEAR((oneTop + oneBottom) / 2.0f, middle, 4);
    EXPECT_NEAR((manyTop + manyBottom) / 2.0f, middle, 4);
    // One line's height, measured from the two-character name.
    const float line = float(oneBottom - oneTop);
    EXPECT_GT(manyBottom - manyTop, 1.5f * line) << "two lines";
    EXPECT_LT(manyBottom - manyTop, 2.6f * line) << "not three";
}

// Tapping the second headline must report index 1 to the delegate. Setting an offset does not
// decelerate, so the end-of-deceleration callback is called by hand; an offset of 320 over a
// 320-point page gives page 1.
TEST_F(ToolGridTest, HeadlineTapAndPageSettle) {
    // Records each index the grid reports, in order.
    struct Delegate : K6ToolListViewDelegate {
        std::vector<int> clicked;
        void newsClickedAtIndex(int32_t index) override { clicked.push_back(index); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto g = grid(tools(12), 2);
    g->setDelegate(delegate);
    ASSERT_TRUE(ui().tapText("今晚八点职业联赛直播"));
    EXPECT_EQ(delegate->clicked, std::vector<int>{1});
    g->scrollView()->setContentOffset({320, 0});
    g->scrollViewDidEndDecelerating(*g->scrollView());
    EXPECT_EQ(g->pageControl()->currentPage(), 1);
}

// A package tool in state 1 is announced as downloading at 0.4 so that its ring shows. The ring is
// snapshot at scale 1, and two pixels at mid height are compared with the theme's light and dark
// download colours.
TEST_F(ToolGridTest, TheDownloadRingDrawsItsProgressInItsOwnColour) {
    auto package = tool(0, 2, 1);
    auto g = grid({package, tool(1, 2, 2)}, 0);
    auto icon = g->toolViews()[0];
    announce(package, 2, 0.4f);
    auto ring = icon->viewWithTag(K6ToolView::kRingTag);
    ASSERT_TRUE(ring);
    auto picture = ring->snapshot(1);
    ASSERT_TRUE(picture);
    const auto rgba = picture->rgbaPixels();
    auto pixel = [&](int x, int y) {
        // Pixels are stored row-major as RGBA, four bytes each, so pixel (x, y) starts at byte (y
        // × width + x) × 4.
        const size_t i = (size_t(y) * size_t(picture->pixelWidth()) + size_t(x)) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    auto colour = [](const pf::Color& c) {
        // Theme colours run 0 to 1 per channel; rounding to 0 to 255 matches the snapshot's bytes.
        return std::array<int, 3>{int(std::lround(c.red * 255)), int(std::lround(c.green * 255)),
                                  int(std::lround(c.blue * 255))};
    };
    auto& theme = ScreenServices::currentThemeManager();
    const auto progress = colour(theme.getColorDicWithKey("kToolsDownloadProcessLightColor"));
    const auto track = colour(theme.getColorDicWithKey("kToolsDownloadProcessDarkColor"));
    // Drawn clockwise from the top: at 0.4 the right-hand point (a quarter) is on the arc, the
    // left-hand point (three quarters) still on the track.
    const int c = picture->pixelWidth() / 2;
    // The points 2c - 2 and 1 lie a pixel or two in from the right and left edges, at half height.
    const auto onArc = pixel(2 * c - 2, c), onTrack = pixel(1, c);
    for (int k = 0; k < 3; ++k) {
        // Each channel may be off by at most 2.
        EXPECT_NEAR(onArc[size_t(k)], progress[size_t(k)], 2) << k;
        EXPECT_NEAR(onTrack[size_t(k)], track[size_t(k)], 2) << k;
    }
    // Summed over the three channels, arc and track must differ by more than 150.
    EXPECT_GT(std::abs(onArc[0] - onTrack[0]) + std::abs(onArc[1] - onTrack[1]) + std::abs(onArc[2] - onTrack[2]), 150)
        << "the progress stands out from the track";
    writeScreenshot("K6ToolListView-ring");
}

// One package icon is walked through the states the manager announces. A type 1 tool has no state
// view at all, while a package tool not yet downloaded has none showing.
TEST_F(ToolGridTest, IconRedrawsForEachAnnouncedState) {
    auto package = tool(0, 2, 1);
    auto g = grid({package, tool(1, 2, 2), tool(2, 2, 3), tool(3, 1)}, 0);
    auto icon = g->toolViews()[0];
    // Not downloaded: no state view.
    EXPECT_TRUE(hidden(icon, K6ToolView::kStateViewTag));
    EXPECT_TRUE(g->toolViews()[3]->viewWithTag(K6ToolView::kStateViewTag) == nullptr);

    announce(package, 2, 0.4f);
    EXPECT_FALSE(hidden(icon, K6ToolView::kStateViewTag));
    EXPECT_TRUE(hidden(icon, K6ToolView::kPlayMarkTag));
    // The ring takes the announced progress as it stands.
    EXPECT_FLOAT_EQ(icon->ringProgress(), 0.4f);
    announce(package, 3, 0.4f);
    EXPECT_FALSE(hidden(icon, K6ToolView::kPlayMarkTag));
    writeScreenshot("K6ToolListView-paused");
    announce(package, 2, 0.7f);
    writeScreenshot("K6ToolListView-downloading");

    // An unpack failure: ring hidden and emptied, the HUD half a second later.
    announce(package, 4, 1.0f, true);
    // An unpack failure (state 4 with isUnzipResult) hides the ring and resets it to 0. The HUD
    // with code 2's title comes only after half a second.
    EXPECT_TRUE(hidden(icon, K6ToolView::kStateViewTag));
    EXPECT_FLOAT_EQ(icon->ringProgress(), 0.0f);
    EXPECT_FALSE(hudShows("下载失败，请稍后再试"));
    fastForwardBy(0.5);
    EXPECT_TRUE(hudShows("下载失败，请稍后再试"));
    // Hides the HUD at once so the next check starts with none showing.
    ZVSimpleHUD::hideAnimated(false);

    announce(package, 0, 1.0f);
    EXPECT_TRUE(hidden(icon, K6ToolView::kStateViewTag));
    // Back in state 0, the icon keeps 0 as its old state.
    EXPECT_EQ(icon->oldLocalToolState(), 0);

    // Another tool's announcement changes nothing here.
    announce(tool(7, 2), 2, 0.5f);
    // The announced tool was a fresh object with the id t7, so this icon keeps its state view
    // hidden.
    EXPECT_TRUE(hidden(icon, K6ToolView::kStateViewTag));

    // State 23 without an unpack result also brings a HUD after half a second, with code 3's
    // title.
    announce(package, 23);
    fastForwardBy(0.5);
    EXPECT_TRUE(hudShows("更新失败, 请稍后再试"));
    ZVSimpleHUD::hideAnimated(false);
}

TEST_F(ToolGridTest, AGridBuiltMidDownloadShowsThePlayMarkOnlyWhilePaused) {
    // The home builds a new grid whenever its row is drawn, so an icon is often made while its
    // package is on the way: the ring shows from the start, the play mark only when paused.
    const struct {
        int state;
        bool ring, play;
    } cases[] = {
        {0, false, false}, {1, false, false}, {20, false, false}, {2, true, false}, {21, true, false},
        {30, true, false}, {3, true, true},   {22, true, true},   {4, true, true},  {23, true, true},
    };
    // Each case builds a fresh one-tool grid whose tool starts in that state with no announcement,
    // so only the first drawing is checked.
    for (const auto& c : cases) {
        auto g = grid({tool(0, 2, c.state)}, 0);
        auto icon = g->toolViews()[0];
        EXPECT_EQ(!hidden(icon, K6ToolView::kStateViewTag), c.ring) << c.state;
        EXPECT_EQ(!hidden(icon, K6ToolView::kPlayMarkTag), c.play) << c.state;
    }
}

// The three taps land on DecisionTable rows. State 1 without a folder on Wi-Fi gives
// DownloadPrompt. State 3 on cellular gives CellularDownloadPrompt. A guest on a tool with
// loginType 1 gives Login, which goes out through the router.
TEST_F(ToolGridTest, PromptsAndTheirAnswers) {
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    auto package = tool(0, 2, 1);
    package->setName("卡组查询");
    auto g = grid({package}, 0);
    ASSERT_TRUE(ui().tap(g->toolViews()[0]->button()));
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "下载数据包");
    // The message carries the name set above and the size: 2621440 bytes is 2.5 MB.
    EXPECT_EQ(alert->message(), "《卡组查询》需要下载数据包才能使用(2.5MB)，是否下载？");
    EXPECT_EQ(alert->tag(), K6ToolView::kDownloadPromptTag);
    // Cancelling leaves the tool as it was, ready for the next tap.
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "取消"));

    // Downloading: a tap pauses; paused on the cellular network asks first.
    package->setLocalToolStateValue(3);
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
    ASSERT_TRUE(ui().tap(g->toolViews()[0]->button()));
    alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "使用2G/3G会产生流量费，继续下载?");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "取消"));

    // A login-only tool tapped by the guest asks for the login screen.
    package->setLoginType(1);
    // A guest user in the run info, together with the tool's loginType 1, turns the tap into a
    // Login route.
    ApiServices::currentRunInfo().setUser([] {
        auto u = pf::make<JVUser>();
        u->setLoginType(JVUser::kLoginTypeGuest);
        return u;
    }());
    ASSERT_TRUE(ui().tap(g->toolViews()[0]->button()));
    // The login screen is requested through the router exactly once and nothing else is opened.
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "JVLoginViewController");
    // The user and the network status are shared beyond this fixture, so both are put back.
    ApiServices::currentRunInfo().setUser(nullptr);
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
}

}  // namespace
