// The in-app browser on the scripted web view: store links leave for the system, a failed first
// load comes back through refresh, history buttons follow the pages, a plug-in's load shows
// nothing, and only web pages load.
#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "pf/foundation/PropertyList.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/base/TempDir.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVWebViewController.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// The browser is presented over the screen the user was on (the fixture's first screen).
class BrowserFixture : public pftest::ScreenTest {
protected:
    // The screen test runs with no screen server. Pages come only from the scripted web view
    // backend.
    BrowserFixture() : ScreenTest(pftest::ScreenServer::None) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // The browser is presented over this first screen. It is recorded before anything else is
        // shown.
        home = navigation().topViewController();
        // The system URL opener is replaced by one that records each URL and reports success.
        // Store links then show up in opened without leaving the process.
        pf::Application::sharedApplication().setURLOpener([this](const pf::Url& u) {
            opened.push_back(u.absoluteString());
            return true;
        });
        beginShowing();
    }
    // The opener is reset and the scripted pages are cleared after the screens are torn down. The
    // next test then starts with no page definitions.
    void TearDown() override {
        ScreenTest::TearDown();
        pf::Application::sharedApplication().setURLOpener(nullptr);
        pf::ScriptedWebViewBackend::clearPages();
    }
    void settle(double seconds = 0.6) { fastForwardBy(seconds); }
    // Returns null when showWithUrl refuses the URL. Otherwise it waits 0.6 s for presentation and
    // the first load, then returns the browser, which is the first controller of the returned
    // navigation controller.
    pf::Ref<JVWebViewController> open(const std::string& url) {
        auto nav = JVWebViewController::showWithUrl(pf::Url(url), home);
        if (!nav) return nullptr;
        settle();
        return pf::cast<JVWebViewController>(nav->viewControllers().front());
    }
    // Whatever the home navigation currently presents. It is null once the browser has been
    // dismissed.
    pf::Ref<pf::ViewController> presented() { return navigation().presentedViewController(); }
    // The title the bar shows: the themed title label.
    static std::string shownTitle(const pf::Ref<JVWebViewController>& browser) {
        // The bar shows its title through a label in the title view. Anything else counts as an
        // empty title.
        auto label = pf::cast<pf::Label>(browser->navigationItem()->titleView());
        return label ? label->text() : std::string();
    }

    pf::Ref<pf::ViewController> home;
    std::vector<std::string> opened;
};

// The store host matches itself or any subdomain, in any letter case. "notitunes" has no dot
// before the name, so it fails. A longer host or the name in the path fails too.
TEST(JVWebViewControllerRules, StoreHostMatchesOnlyOnALabelBoundary) {
    const struct {
        const char* url;
        bool store;
    } cases[] = {
        {"https://itunes.apple.com/app/id123", true},
        {"http://m.itunes.apple.com/cn/app/x", true},
        {"https://ITUNES.APPLE.COM/app", true},
        {"https://notitunes.apple.com/app", false},
        {"https://itunes.apple.com.evil.example/app", false},
        {"https://apple.com/itunes.apple.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(JVWebViewController::isStoreURL(pf::Url(c.url)), c.store) << c.url;
}

TEST_F(BrowserFixture, OnlyWebPagesOpen) {
    // Script, file, data and custom-scheme URLs are refused up front: showWithUrl returns null and
    // nothing is presented.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "k5community://x"})
        EXPECT_FALSE(JVWebViewController::showWithUrl(pf::Url(url), home)) << url;
    EXPECT_FALSE(presented());

    // A page that leads to a script or a file is refused that step and stays.
    pf::ScriptedPage page;
    // The scripted page tries two link-clicks as it loads. Both are refused, so the request stays
    // on a.html.
    page.navigationsOnLoad = {{"javascript:steal()", pf::WebViewNavigationType::LinkClicked},
                              {"file:///etc/passwd", pf::WebViewNavigationType::LinkClicked}};
    // The page's title comes from evaluating document.title on the scripted page.
    page.evaluations["document.title"] = "新闻";
    pf::ScriptedWebViewBackend::definePage("https://news.example/a.html", page);
    auto browser = open("https://news.example/a.html");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->webView()->request().url(), "https://news.example/a.html");
    EXPECT_EQ(shownTitle(browser), "新闻");
    EXPECT_EQ(pf::cast<ZVPortraitNavigationController>(presented())->navigationBar()->barStyle(),
              pf::NavigationBar::BarStyle::Black);
    // At least one of the failure view and the web view is showing after a normal load.
    EXPECT_FALSE(browser->failedView()->isHidden() && browser->webView()->isHidden());
    writeScreenshot("JVWebViewController-loaded");
}

TEST_F(BrowserFixture, StoreLinkGoesToTheSystemAndClosesAtOnce) {
    pf::ScriptedPage page;
    // The page follows a store link as it loads. The browser hands the link to the URL opener and
    // goes away.
    page.navigationsOnLoad = {{"https://itunes.apple.com/cn/app/id42", pf::WebViewNavigationType::LinkClicked}};
    pf::ScriptedWebViewBackend::definePage("https://news.example/get-app.html", page);
    JVWebViewController::showWithUrl(pf::Url("https://news.example/get-app.html"), home);
    settle(0.5);  // presented, the page loaded
    EXPECT_EQ(opened, std::vector<std::string>{"https://itunes.apple.com/cn/app/id42"});
    EXPECT_FALSE(presented()) << "dismissed without animation";
}

TEST_F(BrowserFixture, FailedFirstLoadThenRefreshLoadsTheFirstPage) {
    pf::ScriptedPage broken;
    // A cannot-connect error for the first load brings up the failure panel in place of the web
    // view. The spinner stops and the refresh button shows.
    broken.failure = pf::Error(pf::WebView::kErrorDomain, pf::WebView::kErrorCannotConnectToHost);
    pf::ScriptedWebViewBackend::definePage("https://down.example/", broken);
    auto browser = open("https://down.example/");
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->failedView()->isHidden());
    EXPECT_TRUE(browser->webView()->isHidden());
    EXPECT_FALSE(browser->refreshButton()->isHidden());
    EXPECT_FALSE(browser->indicatorView()->isAnimating());
    EXPECT_TRUE(ui().isVisible(browser->failedLabel()));
    writeScreenshot("JVWebViewController-failed");

    pf::ScriptedPage fixed;
    fixed.evaluations["document.title"] = "恢复了";
    // Defining the same URL again replaces its script. The refresh therefore loads the same first
    // URL and now succeeds.
    pf::ScriptedWebViewBackend::definePage("https://down.example/", fixed);
    ASSERT_TRUE(ui().tap(browser->refreshButton()));
    settle();
    EXPECT_TRUE(browser->failedView()->isHidden());
    EXPECT_FALSE(browser->webView()->isHidden());
    EXPECT_EQ(browser->webView()->request().url(), "https://down.example/");
    EXPECT_EQ(shownTitle(browser), "恢复了");
}

TEST_F(BrowserFixture, BackAndForwardFollowTheHistory) {
    pf::ScriptedPage first;
    // The first page jumps to 2.html on load. This leaves one page behind, so back is enabled and
    // forward is not.
    first.navigationsOnLoad = {{"https://news.example/2.html", pf::WebViewNavigationType::LinkClicked}};
    pf::ScriptedWebViewBackend::definePage("https://news.example/1.html", first);
    auto browser = open("https://news.example/1.html");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->webView()->request().url(), "https://news.example/2.html");
    EXPECT_TRUE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // 1.html is redefined without the jump. Going back stays on it, so back is disabled and
    // forward enabled.
    pf::ScriptedWebViewBackend::definePage("https://news.example/1.html", {});  // no second jump
    ASSERT_TRUE(ui().tap(browser->backButton()));
    settle();
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_TRUE(browser->forwardButton()->isEnabled());
}

TEST_F(BrowserFixture, APlugInTakingTheLoadShowsNeitherPageNorFailure) {
    pf::ScriptedPage plugin;
    // This scripted error leaves both the web view and the failure panel hidden. Only the refresh
    // button stays.
    plugin.failure = pf::Error("WebKitErrorDomain", 204);
    pf::ScriptedWebViewBackend::definePage("https://media.example/clip.mp4", plugin);
    auto browser = open("https://media.example/clip.mp4");
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->failedView()->isHidden());
    EXPECT_TRUE(browser->webView()->isHidden());
    EXPECT_FALSE(browser->refreshButton()->isHidden());
}

// The browser's bar is dressed as the application's others: the themed background, the
// standard close button (a picture behind its title), the themed title; the failure panel
// takes the theme's text colours and fonts.
TEST_F(BrowserFixture, BarAndFailurePanelFollowTheTheme) {
    pf::ScriptedPage broken;
    broken.failure = pf::Error(pf::WebView::kErrorDomain, pf::WebView::kErrorCannotConnectToHost);
    pf::ScriptedWebViewBackend::definePage("https://down.example/", broken);
    auto browser = open("https://down.example/");
    ASSERT_TRUE(browser);
    auto nav = browser->navigationController();
    ASSERT_TRUE(nav);
    // A themed bar has a background image for the default metrics.
    EXPECT_TRUE(nav->navigationBar()->backgroundImageForBarMetrics(pf::NavigationBar::BarMetrics::Default));
    // The close button is the custom view of the last left item. It is titled "关闭" and has a
    // background picture.
    auto close = browser->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(close.empty());
    auto closeButton = pf::cast<pf::Button>(close.back()->customView());
    ASSERT_TRUE(closeButton);
    EXPECT_EQ(closeButton->titleForState(pf::Control::StateNormal).value_or(""), "关闭");
    EXPECT_TRUE(closeButton->backgroundImageForState(pf::Control::StateNormal));
    auto& theme = ScreenServices::currentThemeManager();
    // The failure label takes its colour and font size from the theme's notification keys.
    EXPECT_EQ(browser->failedLabel()->textColor(), theme.getColorDicWithKey("kPublicNotificationTextColor"));
    EXPECT_EQ(browser->failedLabel()->font().pointSize,
              theme.getFontWithIdentifier("kPublicNotificationTextSize").pointSize);
}

// A theme whose notification colours name a text shadow: the failure text and the retry link
// carry it, in each of the link's states.
TEST_F(BrowserFixture, FailurePanelTakesTheThemesShadow) {
    pftest::TempDir resources{"browsertheme"}, library{"browserlib"};
    // The built-in theme table is copied and changed. Three colour entries name shadow styles, and
    // each style is defined in ShadowStyle. The table is then written to a temporary resource
    // folder.
    auto builtIn =
        pf::PropertyList::readFile(ScreenServices::currentThemeManager().resourcePath() + "/ThemeConfig.plist");
    ASSERT_TRUE(builtIn && builtIn->asDictionary());
    pf::Dictionary table = *builtIn->asDictionary();
    pf::Dictionary colours = *table["ColorTable"].asDictionary();
    const struct {
        const char* key;
        const char* style;
        const char* shadow;
    } shadows[] = {
        {"kPublicNotificationTextColor", "PanelText", "(1,#FF0000,0.5)"},
        {"kPublicNotificationLinkTextColor", "PanelLink", "(2,#00FF00,0.25)"},
        {"kPublicNotificationLinkPrsColor", "PanelLinkPressed", "(2,#0000FF,0.75)"},
    };
    // The built-in table may have no ShadowStyle dictionary. In that case the styles start empty.
    pf::Dictionary styles =
        table["ShadowStyle"].asDictionary() ? *table["ShadowStyle"].asDictionary() : pf::Dictionary();
    for (const auto& s : shadows) {
        pf::Dictionary entry = *colours[s.key].asDictionary();
        entry.set("shadow", s.style);
        colours.set(s.key, entry);
        styles.set(s.style, s.shadow);
    }
    table.set("ColorTable", colours);
    table.set("ShadowStyle", styles);
    ASSERT_TRUE(pf::PropertyList::writeFile(pf::Value(table), resources.file("ThemeConfig.plist"),
                                            pf::PropertyList::Format::Xml));
    // The theme is read from the edited copy and installed for the rest of this scope through the
    // services replacement.
    ThemeManager theme(resources.path(), library.path());
    ScreenServices::Replacement services({.themeManager = &theme});

    pf::ScriptedPage broken;
    broken.failure = pf::Error(pf::WebView::kErrorDomain, pf::WebView::kErrorCannotConnectToHost);
    pf::ScriptedWebViewBackend::definePage("https://down.example/", broken);
    auto browser = open("https://down.example/");
    ASSERT_TRUE(browser);
    // "(1,#FF0000,0.5)" shows as a shadow offset of (0, 1) in red at alpha 0.5. The link's normal
    // and highlighted states take their own styles.
    EXPECT_EQ(browser->failedLabel()->shadowOffset(), (pf::Size{0, 1}));
    EXPECT_EQ(browser->failedLabel()->shadowColor(), pf::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(browser->retryButton()->titleLabel()->shadowOffset(), (pf::Size{0, 2}));
    EXPECT_EQ(browser->retryButton()->titleShadowColorForState(pf::Control::StateNormal), pf::Color(0, 1, 0, 0.25f));
    EXPECT_EQ(browser->retryButton()->titleShadowColorForState(pf::Control::StateHighlighted),
              pf::Color(0, 0, 1, 0.75f));
    leaveScreens();  // before the theme it was drawn with goes
}

TEST_F(BrowserFixture, CloseDismissesTheBrowser) {
    auto browser = open("https://news.example/plain.html");
    ASSERT_TRUE(browser);
    // Tapping the themed close button titled "关闭" dismisses the browser within 0.6 s.
    ASSERT_TRUE(ui().tapText("关闭"));
    ui().advance(0.6);
    EXPECT_FALSE(presented());
}

}  // namespace
