// The passport system's registration and terms pages on the scripted web view: the page loads
// hidden behind the spinner and shows once loaded; a page that cannot load gives one alert, and
// its button takes the screen away (the registration page pops, the terms page closes). And the
// registration choice that leads to them, whose two ways to register a person tells apart.
#include <cstdlib>

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/JVPassportPageViewController.h"
#include "account/JVRegisterViewController.h"
#include "pf/foundation/Bundle.h"
#include "account/PassportConfiguration.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/base/ServiceAddress.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

class PassportPagesTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Without this the pages would ask for addresses on the configured host, and the URLs
        // scripted below would never match the requests the web views make.
        passport_.pointServiceAt("PassportHost", "https://passport.test");
    }
    void TearDown() override {
        // Scripted pages are held process-wide, so clearing them here keeps a page defined by one
        // test from answering a later one.
        pf::ScriptedWebViewBackend::clearPages();
        passport_.restore();
        ScreenTest::TearDown();
    }
    // The window's root presents the terms page, so it is also where the tests check whether
    // anything is still presented.
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }

    pftest::ScopedConfiguration passport_;
};

// Four cases, each page both loading and failing, each shown over a fresh root so one case's alert
// or modal cannot leak into the next.
TEST_F(PassportPagesTest, APageShowsWhenLoadedAndLeavesAfterOneAlertWhenItCannot) {
    const struct {
        const char* screen;
        const char* url;
        bool modal;  // the terms page is presented; the registration page pushed
        bool fails;
    } cases[] = {
        {"JVPGVRegisterViewController", "https://passport.test/reg/reg_mob.jsp?product=jova", false, false},
        {"JVPGVRegisterViewController", "https://passport.test/reg/reg_mob.jsp?product=jova", false, true},
        {"JVRegisterPolicyViewController", "https://passport.test/agreement_wap.shtml?product=jova", true, false},
        {"JVRegisterPolicyViewController", "https://passport.test/agreement_wap.shtml?product=jova", true, true},
    };
    for (const auto& c : cases) {
        // Names the case in gtest output, e.g. "JVRegisterPolicyViewController failing".
        SCOPED_TRACE(std::string(c.screen) + (c.fails ? " failing" : " loading"));
        pf::ScriptedPage page;
        // A page given a failure answers with this error (code -1009, described as offline)
        // instead of content; a page without one loads.
        if (c.fails) page.failure = pf::Error::withDescription("NSURLErrorDomain", -1009, "offline");
        // The page must be defined before the screen is shown, since the load starts when the view
        // loads.
        pf::ScriptedWebViewBackend::definePage(c.url, page);
        show(pf::make<pf::ViewController>());
        // Creating the screen by its registered name also checks that both classes are registered
        // as JVPassportPageViewController subclasses; otherwise the cast yields null and the
        // assertion stops the test.
        auto screen = pf::cast<JVPassportPageViewController>(pf::ClassRegistry::create(c.screen));
        ASSERT_TRUE(screen);
        if (c.modal) {
            // The terms page goes inside the decorator's navigation controller; half a second of
            // simulated time lets the presentation finish.
            root()->presentViewController(ZVNavigationBarDecorator::makeNavigationController(screen), false);
            fastForwardBy(0.5);
        } else {
            push(screen);
        }
        // The load is started by the view loading, so an unloaded view would make every check
        // below meaningless.
        ASSERT_TRUE(screen->isViewLoaded());
        runUntilIdle();
        if (!c.fails) {
            EXPECT_EQ(screen->webview()->request().url(), c.url);
            EXPECT_FALSE(screen->webview()->isHidden());
            EXPECT_FALSE(screen->indicatorView()->isAnimating());
            EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
            writeScreenshot(std::string(c.screen) + "-loaded-scripted");
        } else {
            EXPECT_TRUE(screen->webview()->isHidden());
            ASSERT_EQ(pf::AlertView::visibleAlerts().size(), 1u) << "one alert";
            auto alert = pftest::visibleAlert();
            EXPECT_EQ(alert->title(), "注册页面加载失败");
            EXPECT_EQ(alert->message(), "请检查网络连接");
            writeScreenshot(std::string(c.screen) + "-failed");
            // Pressing the alert's button is what takes the screen away; the simulated second lets
            // the pop or the dismissal finish before the checks.
            ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
            fastForwardBy(1.0);
            EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
            if (c.modal) {
                EXPECT_FALSE(root()->presentedViewController()) << "the terms page closes";
            } else {
                EXPECT_NE(navigation().topViewController(), screen) << "the registration page pops";
            }
        }
        // Only a case that leaves the terms page presented reaches this; dismissing it means the
        // next case starts with nothing presented.
        if (root()->presentedViewController()) {
            root()->dismissViewController(false);
            fastForwardBy(0.5);
        }
        leaveScreens(false);
        pf::ScriptedWebViewBackend::clearPages();
    }
}

}  // namespace

// Checks that the label embeds the bundle's InAppName, that both buttons carry their titles, and
// that the two buttons differ by colour and by their rendered pixels.
TEST_F(PassportPagesTest, TheRegistrationChoiceTellsItsTwoWaysApart) {
    auto screen = show(pf::make<JVRegisterViewController>());
    writeScreenshot("JVRegisterViewController-loaded");
    // The name is read from the bundle, so the expected label follows whatever name the bundle
    // carries.
    const std::string appName = pf::Bundle::main().objectForInfoDictionaryKey("InAppName").stringValue();
    EXPECT_EQ(screen->textLabel()->text(), "欢迎使用" + appName + ", 请选择任一方式注册:");
    const pf::Button& phone = *screen->phoneNumberRegisterButton();
    const pf::Button& passport = *screen->pgvRegisterButton();
    EXPECT_EQ(phone.titleForState(pf::Control::StateNormal).value_or(""), "手机号注册");
    EXPECT_EQ(passport.titleForState(pf::Control::StateNormal).value_or(""), "注册星港通行证");
    // The phone way is the key button (its own title colour, a disabled look); the passport way
    // the plain one. On screen their faces differ, not only their titles.
    EXPECT_FALSE(phone.titleColorForState(pf::Control::StateNormal) ==
                 passport.titleColorForState(pf::Control::StateNormal));
    EXPECT_TRUE(phone.backgroundImageForState(pf::Control::StateDisabled));
    // The screen is rendered once, and both faces are sampled from that one picture.
    auto picture = ui().renderScreen();
    auto faceOf = [&](const pf::Button& button) {
        // Takes a point 24 points in from the button's left edge at half its height, converts it
        // out of the button's coordinates, then scales it to pixels; e.g. a converted point (40,
        // 300) on a scale-2 picture reads pixel (80, 600).
        pf::Point p = button.convertPoint({24, button.bounds().size.height / 2}, nullptr);
        return picture->pixelAt(int(p.x * picture->scale()), int(p.y * picture->scale()));
    };
    const pf::Image::Pixel a = faceOf(phone), b = faceOf(passport);
    // The sum of the channel differences must exceed 60; e.g. faces (255,128,0) and (240,240,240)
    // differ by 15+112+240 = 367. The message prints both colours when it fails.
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60)
        << "faces " << int(a.r) << "," << int(a.g) << "," << int(a.b) << " and " << int(b.r) << "," << int(b.g) << ","
        << int(b.b);
}
