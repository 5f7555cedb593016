// The passport system's registration and terms pages in a real browser engine (WebKitGTK under a
// private Xvfb), served by the in-process portal: each page loads and shows its text, pictured
// as the user sees it.
#include <gtest/gtest.h>

#include "account/JVPassportPageViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/ui/WebViewBackend.h"
#include "support/base/Installed.h"
#include "support/base/ServiceAddress.h"
#include "support/host/XvfbDisplay.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriver.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

class PassportPagesWebKitTest : public pftest::ScreenTest {
    // The web views' factory as the test found it. The host installs WebKit's when it starts GTK,
    // once a process: the test installs it again for its own time, and a later test of the process
    // makes the web views it made before.
    const pftest::Installed webViews_{&pf::WebViewBackend::setFactory, &pf::WebViewBackend::factory};

protected:
    void SetUp() override {
        display = pftest::XvfbDisplay::shared();
        ASSERT_TRUE(display->ok()) << display->failure();
        ASSERT_TRUE(pf::Host::initializeGtk());
        pf::WebKitWebViewBackend::install();
        pftest::ScreenTest::SetUp();
        passport_.pointServiceAt("PassportHost", portal()->origin());
    }
    void TearDown() override {
        passport_.restore();
        pftest::ScreenTest::TearDown();
    }
    // Turns GTK and the run loop in real time until `done`.
    static bool until(const std::function<bool()>& done, double seconds = 30) {
        return pf::Host::runUntil(done, seconds);
    }
    std::shared_ptr<pftest::XvfbDisplay> display;
    pftest::ScopedConfiguration passport_;
};

TEST_F(PassportPagesWebKitTest, ThePagesShowTheirText) {
    const struct {
        const char* screen;
        const char* heading;
    } cases[] = {{"JVPGVRegisterViewController", "注册星港通行证"},
                 {"JVRegisterPolicyViewController", "星港通行证服务条款"}};
    show(pf::make<pf::ViewController>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto screen = pf::cast<JVPassportPageViewController>(pf::ClassRegistry::create(c.screen));
        ASSERT_TRUE(screen);
        navigation().pushViewController(screen, false);
        ASSERT_TRUE(until([&] { return !screen->webview()->isHidden(); })) << "the page loads";
        ASSERT_TRUE(until([&] {
            return screen->webview()->stringByEvaluatingJavaScriptFromString(
                       "document.querySelector('h1') ? "
                       "document.querySelector('h1').textContent : ''") == c.heading;
        }));
        until([] { return false; }, 0.5);  // the page is painted
        pf::Host::writeScreenshot(pftest::UiDriver::artifactsDir() + "/screens/" + c.screen + "-loaded.png");
        navigation().popViewControllerAnimated(false);
        fastForwardBy(0.5);
    }
}

}  // namespace
