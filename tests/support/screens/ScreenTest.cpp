#include "support/screens/ScreenTest.h"

#include <algorithm>
#include <filesystem>

#include "ZVKits/ZVTask/ZVRunningTasks.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "api/DataEngine.h"
#include "pf/foundation/Text.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Animator.h"
#include "pf/ui/Application.h"
#include "pf/ui/DisplayLink.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/View.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

namespace pftest {

namespace {

constexpr const char* kApiBaseUrlKey = "APIBaseURL";
// The services a screen reaches by the way (statistics, the recommended apps, push registration,
// feedback) go to the test's server as well, never to their built-in addresses.
constexpr const char* kSideServiceKeys[] = {"QuantaflowReceiverURL", "QuantaflowActivationURL", "MoreAppsURL",
                                            "PushServiceURL", "FeedbackServiceURL"};
// With no server: a closed port of this machine.
constexpr const char* kNoServer = "https://127.0.0.1:9";

void pointSideServicesAt(ScopedConfiguration& addresses, const std::string& origin, const std::string& receiver) {
    for (const char* key : kSideServiceKeys) {
        const bool statistics = std::string(key).rfind("Quantaflow", 0) == 0;
        addresses.pointServiceAt(key, statistics ? receiver : origin);
    }
}

// Long enough for every animation a screen runs by itself (slides, fades, a scroll's glide) to end.
constexpr double kSettleSeconds = 2.0;
// A modal screen's slide up or down, with room to spare.
constexpr double kPresentationSeconds = 1.0;
// A repeating timer faster than this steps something on screen frame by frame (a spinner, an
// animated image, a hand-made animation); slower ones are a screen's own clocks (countdowns,
// polls, a banner's paging).
constexpr double kFrameRateInterval = 0.25;

// What still moves by itself once a screen has settled: frames asked for, a timer ticking at a
// frame rate, or a descriptor that wakes the main loop by itself. At rest nothing may: a shown screen that keeps the
// program waking for nothing spends a battery.
std::vector<std::string> motionAtRest(bool framesAllowed) {
    std::vector<std::string> out;
    if (size_t links = framesAllowed ? 0 : pf::DisplayLink::activeCount()) {
        std::string what;
        for (const auto& name : pf::Animator::shared().movingViewNames()) what += (what.empty() ? "" : ", ") + name;
        out.push_back(std::to_string(links) + " display link(s) still ask for frames " +
                      pf::format("%.1f", kSettleSeconds) + " s after the screen settled" +
                      (what.empty() ? std::string() : " (animating: " + what + ")"));
    }
    for (const auto& t : pf::RunLoop::main().timers()) {
        if (!t->repeats() || t->timeInterval() >= kFrameRateInterval || t->fireDate() == pf::Date::distantFuture())
            continue;
        out.push_back("a timer repeating every " + pf::format("%.3f", t->timeInterval()) +
                      " s still ticks after the screen settled (a spinner or animation nobody stopped?)");
    }
    for (auto& source : wakeSourcesAtRest(pf::RunLoop::main())) out.push_back(source + " after the screen settled");
    return out;
}

// The screen under the one being tested: blank, as the screen the user came from.
class BlankScreen : public ZVViewController {
public:
    void loadView() override {
        auto v = pf::make<pf::View>(pf::Screen::main().bounds());
        v->setBackgroundColor(pf::Color::white());
        setView(v);
    }
};

}  // namespace

ScreenTest::ScreenTest(ScreenServer server) : serverKind_(server) {}

ScreenTest::~ScreenTest() = default;

void ScreenTest::SetUp() {
    switch (serverKind_) {
        case ScreenServer::Portal:
            portal_ = std::make_unique<RunningPortal>();
            addresses_.pointServiceAt(kApiBaseUrlKey, portal_->get().baseUrl());
            pointSideServicesAt(addresses_, portal_->get().origin(), portal_->get().receiverUrl());
            break;
        case ScreenServer::Scripted:
            server_ = std::make_unique<TestHttpServer>();
            serverCa_.emplace(server_->caFile());
            addresses_.pointServiceAt(kApiBaseUrlKey, server_->baseUrl());
            pointSideServicesAt(addresses_, server_->baseUrl(), server_->url("/receiver"));
            break;
        case ScreenServer::None:
            pointSideServicesAt(addresses_, kNoServer, std::string(kNoServer) + "/receiver");
            break;
    }
    ui_ = std::make_unique<UiDriver>();
    // The services the application makes at start-up exist before any screen, as there (the
    // shared hub too, which the login reaches).
    ScreenServices::currentRunInfo();
    ScreenServices::currentThemeManager();
    ScreenServices::currentDataEngine();
    dataEngine_ = DataEngine::create();
    services_ = std::make_unique<ScreenServices::Replacement>(ScreenServices::Set{.dataEngine = dataEngine_});
    // The stack and its bar as the application makes them, so pictures show the themed bar.
    ZVNavigationBarDecorator::applyThemeAppearance(ScreenServices::currentThemeManager());
    navigation_ = ZVNavigationBarDecorator::makeNavigationController(pf::make<BlankScreen>());
    ui_->window().setRootViewController(navigation_);
    ui_->layout();
    // What runs before the test shows anything is not the screen's (the first show looks again).
    timersBeforeShow_ = pf::RunLoop::main().timers();
}

void ScreenTest::TearDown() {
    if (shown_ || somethingShown()) {
        fastForwardBy(kSettleSeconds);
        // A turn that began just now (the home's banner pages every 5 s) ends by itself; only
        // what never stops counts.
        for (double more = 0; more < kSettleSeconds && !framesAtRest_ && pf::DisplayLink::activeCount() > 0;
             more += 0.1)
            fastForwardBy(0.1);
        for (const auto& problem : motionAtRest(framesAtRest_)) ADD_FAILURE() << problem;
        leaveScreens();
        for (const auto& problem : leftovers()) ADD_FAILURE() << problem;
    }
    // A HUD the code under test left (on a screen or off one) goes, and what still animates ends
    // on this test's clock: halfway, it would ask for frames in the next test of the process.
    ZVSimpleHUD::hideAnimated(false);
    fastForwardBy(kSettleSeconds);
    ui_->window().setRootViewController(nullptr);
    navigation_.reset();
    if (hidStatusBar_) pf::Application::sharedApplication().setStatusBarHidden(statusBarWasHidden_);
    ZVNavigationBarDecorator::setAppearanceShadowImage(nullptr);
    services_.reset();
    dataEngine_.reset();
    // Whatever the test left running ends before the server goes.
    runUntilIdle({.timeoutSeconds = 10.0, .waitForTasks = false});
    ui_.reset();
    // The cookies the test's server set go with it: they are the host's, whatever the port.
    if (server_) pf::CookieStorage::shared().deleteCookiesForUrl(server_->baseUrl());
    if (portal_) pf::CookieStorage::shared().deleteCookiesForUrl(portal_->get().baseUrl());
    addresses_.restore();
    serverCa_.reset();
    server_.reset();
    portal_.reset();
}

DataEngine& ScreenTest::dataEngine() { return *dataEngine_; }

RunningPortal& ScreenTest::portal() {
    if (!portal_) throw std::logic_error("this screen test runs without the portal");
    return *portal_;
}

TestHttpServer& ScreenTest::server() {
    if (!server_) throw std::logic_error("this screen test runs without the scripted server");
    return *server_;
}

void ScreenTest::beginShowing() {
    if (shown_) return;
    runUntilIdle();
    timersBeforeShow_ = pf::RunLoop::main().timers();
    shown_ = true;
}

void ScreenTest::showScreen(const pf::Ref<pf::ViewController>& screen, bool settle) {
    beginShowing();
    navigation_->pushViewController(screen, false);
    ui_->layout();
    // The slide-in of a pushed screen runs on the clock.
    if (settle) fastForwardBy(ZVViewController::kSlideDuration);
}

void ScreenTest::presentScreen(const pf::Ref<pf::ViewController>& controller) {
    beginShowing();
    pf::Ref<pf::ViewController> over = ui_->window().rootViewController();
    while (over && over->presentedViewController()) over = over->presentedViewController();
    EXPECT_TRUE(over && over->presentViewController(controller, false)) << "nothing to present the screen over";
    ui_->layout();
    fastForwardBy(ZVViewController::kSlideDuration);
}

void ScreenTest::showRoot(const pf::Ref<pf::ViewController>& controller, RootLayout layout, bool settle) {
    beginShowing();
    if (layout == RootLayout::FullScreen && !hidStatusBar_) {
        // The start windows lie above the status bar's level: it does not show over them.
        statusBarWasHidden_ = pf::Application::sharedApplication().isStatusBarHidden();
        hidStatusBar_ = true;
        pf::Application::sharedApplication().setStatusBarHidden(true);
    }
    ui_->window().setRootViewController(controller);
    ui_->layout();
    if (settle) fastForwardBy(ZVViewController::kSlideDuration);
}

pf::Ref<pf::ViewController> ScreenTest::topScreen() const {
    auto root = ui_->window().rootViewController();
    if (root == navigation_) return navigation_->topViewController();
    for (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(root); nav;
         nav = std::dynamic_pointer_cast<pf::NavigationController>(root)) {
        auto inside = nav->topViewController();
        if (!inside) break;
        root = inside;
    }
    return root;
}

bool ScreenTest::somethingShown() const {
    if (!ui_ || !navigation_) return false;
    return ui_->window().rootViewController() != navigation_ || navigation_->viewControllers().size() > 1 ||
           navigation_->presentedViewController() != nullptr;
}

void ScreenTest::leaveScreens(bool animated) {
    // What is presented closes first, the topmost first, as its close button takes it away.
    for (int guard = 0; guard < 8; ++guard) {
        pf::Ref<pf::ViewController> presenter = ui_->window().rootViewController();
        if (!presenter || !presenter->presentedViewController()) break;
        while (presenter->presentedViewController()->presentedViewController())
            presenter = presenter->presentedViewController();
        presenter->dismissViewController(animated);
        fastForwardBy(animated ? kPresentationSeconds : 0);
    }
    // A root leaves its window as the application lets it go; the blank stack takes its place.
    if (ui_->window().rootViewController() != navigation_) {
        ui_->window().setRootViewController(navigation_);
        ui_->layout();
        // Its last animation frame, asked for before it went, comes and finds nothing to move.
        fastForwardBy(ZVViewController::kSlideDuration);
    }
    if (!animated) navigation_->popToRootViewControllerAnimated(false);
    // As the user leaves: the slide-out, then the real pop with willPopToPrevious.
    for (int guard = 0; guard < 32 && navigation_->viewControllers().size() > 1; ++guard) {
        size_t before = navigation_->viewControllers().size();
        navigation_->popViewControllerAnimated(true);
        fastForwardBy(ZVViewController::kSlideDuration + 0.1);
        if (navigation_->viewControllers().size() == before) navigation_->popViewControllerAnimated(false);
    }
    runUntilIdle();
}

std::vector<std::string> ScreenTest::leftovers() const {
    std::vector<std::string> out;
    if (size_t tasks = ZVRunningTasks::sharedInstance().count())
        out.push_back(std::to_string(tasks) + " task(s) still running after the screen was popped");
    const pf::Date now = pf::Clock::current().now();
    for (auto& t : pf::RunLoop::main().timers()) {
        if (std::find(timersBeforeShow_.begin(), timersBeforeShow_.end(), t) != timersBeforeShow_.end()) continue;
        out.push_back("a timer started while the screen was shown is still scheduled (due in " +
                      pf::format("%.2f", t->fireDate().timeIntervalSince(now)) + " s" +
                      (t->repeats() ? pf::format(", repeating every %.2f s", t->timeInterval()) : std::string()) +
                      "); put it into the screen's lifetime");
    }
    return out;
}

bool ScreenTest::runUntilIdle(const IdleOptions& options) {
    bool idle = pftest::runUntilIdle(options);
    if (ui_) ui_->layout();
    return idle;
}

void ScreenTest::fastForwardBy(double seconds) {
    pftest::fastForwardBy(seconds);
    if (ui_) ui_->layout();
}

std::string ScreenTest::screensDir() { return UiDriver::artifactsDir() + "/screens"; }

std::string ScreenTest::writeScreenshot(const std::string& name) {
    ui_->layout();
    std::string path = writeScreenPNG(screensDir() + "/" + name + ".png");
    EXPECT_FALSE(path.empty()) << "could not write " << name;
    return path;
}

}  // namespace pftest
