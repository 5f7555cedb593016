// The application object: life cycle with delegate calls and notifications, opening URLs,
// background tasks on the manual clock, the status bar, and the push stand-in.
#include <gtest/gtest.h>

#include "pf/runtime/NotificationCenter.h"
#include "support/runtime/ManualClockFixture.h"
#include "pf/ui/Application.h"
#include "pf/ui/PushNotificationService.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/Window.h"

namespace {

using Log = std::vector<std::string>;

// Labels a state for the push log; the trailing "?" is reached only for a value outside the three
// listed states.
std::string stateName(pf::Application::State s) {
    switch (s) {
        case pf::Application::State::Active: return "active";
        case pf::Application::State::Inactive: return "inactive";
        case pf::Application::State::Background: return "background";
    }
    return "?";
}

// Appends one label per callback to log in call order, so tests compare whole sequences; launch
// also keeps its options, and both bool callbacks return true.
class RecordingDelegate : public pf::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching(pf::Application&, const pf::Dictionary& options) override {
        log.push_back("launch");
        launchOptions = options;
        return true;
    }
    bool applicationOpenURL(pf::Application&, const pf::Url& url, const std::string& source,
                            const pf::Value& annotation) override {
        log.push_back("open:" + url.absoluteString() + " from " + source + " " + annotation.stringValue());
        return true;
    }
    void applicationDidBecomeActive(pf::Application&) override { log.push_back("active"); }
    void applicationWillResignActive(pf::Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(pf::Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(pf::Application&) override { log.push_back("foreground"); }
    void applicationWillTerminate(pf::Application&) override { log.push_back("terminate"); }
    void applicationDidRegisterForRemoteNotifications(pf::Application&, const pf::Data& token) override {
        // The token's bytes are copied by length into the label, so a token made from "tok" logs
        // as "token:tok".
        log.push_back("token:" + std::string(reinterpret_cast<const char*>(token.bytes()), token.length()));
    }
    void applicationDidFailToRegisterForRemoteNotifications(pf::Application&, const pf::Error& e) override {
        log.push_back("tokenError:" + std::to_string(e.code()));
    }
    void applicationDidReceiveRemoteNotification(pf::Application& app, const pf::Dictionary& payload) override {
        // Records the alert text with the state at delivery, e.g. "push:hello@active".
        log.push_back("push:" + payload["aps"]["alert"].stringValue() + "@" + stateName(app.applicationState()));
    }

    Log log;
    pf::Dictionary launchOptions;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh delegate per test, so each log starts empty.
        delegate = std::make_shared<RecordingDelegate>();
        app().setDelegate(delegate);
    }
    // The application the test launched ends with it, as its process would, and forgets the
    // test's delegate: the next test of the process launches it again.
    void TearDown() override {
        if (app().isLaunched()) app().terminate();
        app().setDelegate(nullptr);
    }
    // Every call returns the process-wide application, which is why TearDown terminates it and
    // clears the delegate.
    static pf::Application& app() { return pf::Application::sharedApplication(); }

    pftest::ManualClockFixture clock;
    std::shared_ptr<RecordingDelegate> delegate;
};

// Launch logs launch then active; entering the background logs resign then background; returning
// logs foreground then active; the notifications follow the same order, led by
// did-finish-launching.
TEST_F(ApplicationTest, LifeCycleReachesDelegateAndObservers) {
    Log posted;
    auto& center = pf::NotificationCenter::defaultCenter();
    std::vector<pf::Ref<pf::Object>> tokens;
    for (const char* name :
         {pf::ApplicationDidBecomeActiveNotification, pf::ApplicationWillResignActiveNotification,
          pf::ApplicationDidEnterBackgroundNotification, pf::ApplicationWillEnterForegroundNotification,
          pf::ApplicationWillTerminateNotification, pf::ApplicationDidFinishLaunchingNotification})
        tokens.push_back(
            center.addObserverForName(name, {}, [&posted](const pf::Notification& n) { posted.push_back(n.name()); }));

    EXPECT_FALSE(app().isLaunched());
    EXPECT_TRUE(app().launch());
    EXPECT_EQ(app().applicationState(), pf::Application::State::Active);
    app().enterBackground();
    EXPECT_EQ(app().applicationState(), pf::Application::State::Background);
    app().enterForeground();
    app().terminate();
    EXPECT_FALSE(app().isLaunched()) << "a process that goes on launches again";
    EXPECT_EQ(delegate->log, (Log{"launch", "active", "resign", "background", "foreground", "active", "terminate"}));
    EXPECT_EQ(posted, (Log{pf::ApplicationDidFinishLaunchingNotification, pf::ApplicationDidBecomeActiveNotification,
                           pf::ApplicationWillResignActiveNotification, pf::ApplicationDidEnterBackgroundNotification,
                           pf::ApplicationWillEnterForegroundNotification, pf::ApplicationDidBecomeActiveNotification,
                           pf::ApplicationWillTerminateNotification}));
}

// The cases show the scheme is matched without regard to case ("HTTPS" opens, "JavaScript" does
// not), and that a hostless http URL, a relative path and unregistered schemes are refused.
TEST_F(ApplicationTest, OpenURLOnlyForWebAndRegisteredSchemes) {
    std::vector<std::string> opened;
    app().setURLOpener([&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    std::vector<std::string> wechat;
    app().registerURLScheme("weixin", [&](const pf::Url& u) {
        wechat.push_back(u.absoluteString());
        return true;
    });
    app().registerURLScheme("javascript");  // never accepted into the table
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/a?b=1", true},
        {"http://example.org/", true},
        {"HTTPS://example.org/", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(document.cookie)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@example.org", false},
        {"tel:10086", false},
        {"weixin://dl/chat", true},
        {"/relative/path", false},
        {"http:///nohost", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        pf::Url url(c.url);
        EXPECT_EQ(app().canOpenURL(url), c.opens) << c.url;
        // canOpenURL and openURL must agree for every case.
        EXPECT_EQ(app().openURL(url), c.opens) << c.url;
    }
    // Only the three web URLs reach the general opener; the weixin URL goes only to its registered
    // handler.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/a?b=1", "http://example.org/", "HTTPS://example.org/"}));
    EXPECT_EQ(wechat, (std::vector<std::string>{"weixin://dl/chat"}));
}

// On an application not yet launched, an incoming URL launches it first, so the log reads launch,
// open, active, and the launch options carry the URL.
TEST_F(ApplicationTest, IncomingURLLaunchesThenReachesDelegate) {
    EXPECT_TRUE(app().handleOpenURL(pf::Url("k5://info/12"), "com.example.other", pf::Value("note")));
    EXPECT_EQ(delegate->log, (Log{"launch", "open:k5://info/12 from com.example.other note", "active"}));
    EXPECT_EQ(delegate->launchOptions[pf::ApplicationLaunchOptionsURLKey].stringValue(), "k5://info/12");
}

// Before entering the background the remaining time is unbounded (over 1e9 s); once there, 100 s
// on the manual clock leaves kBackgroundTimeAllowed − 100.
TEST_F(ApplicationTest, BackgroundTasksExpireOnTheClock) {
    app().launch();
    EXPECT_GT(app().backgroundTimeRemaining(), 1e9);
    int expired = 0;
    auto ended = app().beginBackgroundTask([&] { ++expired; });
    auto forgotten = app().beginBackgroundTask([&] { ++expired; });
    EXPECT_NE(ended, pf::Application::InvalidBackgroundTask);
    app().enterBackground();
    clock.advance(100);
    EXPECT_DOUBLE_EQ(app().backgroundTimeRemaining(), pf::Application::kBackgroundTimeAllowed - 100);
    app().endBackgroundTask(ended);
    // Running out the allowance expires only the task never ended, clears every task, leaves zero
    // time and refuses a new task.
    clock.advance(pf::Application::kBackgroundTimeAllowed);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app().backgroundTaskCount(), 0u);
    EXPECT_EQ(app().backgroundTimeRemaining(), 0);
    EXPECT_EQ(app().beginBackgroundTask({}), pf::Application::InvalidBackgroundTask);
    (void)forgotten;
    // Back in front, nothing expires any more.
    app().enterForeground();
    // In the foreground a task does not expire, even after 10000 s.
    auto t = app().beginBackgroundTask([&] { ++expired; });
    clock.advance(10000);
    EXPECT_EQ(expired, 1);
    app().endBackgroundTask(t);
}

// A hidden status bar reports an empty frame and a shown one 320×20; a negative badge number reads
// back as 0; each vibrate call is counted.
TEST_F(ApplicationTest, StatusBarBadgeIdleAndVibration) {
    app().setStatusBarHidden(true, pf::Application::StatusBarAnimation::Fade);
    EXPECT_TRUE(app().isStatusBarHidden());
    EXPECT_TRUE(pf::Screen::main().statusBar().isHidden());
    EXPECT_EQ(app().statusBarFrame(), pf::Rect());
    EXPECT_EQ(app().lastStatusBarAnimation(), pf::Application::StatusBarAnimation::Fade);
    app().setStatusBarHidden(false);
    EXPECT_EQ(app().statusBarFrame(), pf::Rect(0, 0, 320, 20));
    app().setStatusBarStyle(pf::StatusBar::Style::LightContent);
    EXPECT_EQ(app().statusBarStyle(), pf::StatusBar::Style::LightContent);
    app().setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    app().setApplicationIconBadgeNumber(7);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 7);
    app().setIdleTimerDisabled(true);
    EXPECT_TRUE(app().isIdleTimerDisabled());
    app().vibrate();
    app().vibrate();
    EXPECT_EQ(app().vibrationCount(), 2);
}

// One memory warning reaches the root, its child and the presented controller once each, and posts
// the notification once.
TEST_F(ApplicationTest, MemoryWarningReachesScreensOnTheWindows) {
    struct Screen : pf::ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto window = pf::make<pf::Window>();
    auto root = pf::make<Screen>(), child = pf::make<Screen>(), shown = pf::make<Screen>();
    root->addChildViewController(child);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->presentViewController(shown, false);
    int posted = 0;
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        pf::ApplicationDidReceiveMemoryWarningNotification, {}, [&](const pf::Notification&) { ++posted; });
    app().receiveMemoryWarning();
    EXPECT_EQ(root->warnings, 1);
    EXPECT_EQ(child->warnings, 1);
    EXPECT_EQ(shown->warnings, 1);
    EXPECT_EQ(posted, 1);
}

// ---- Push stand-in ------------------------------------------------------------------------------

pf::Dictionary payload(const std::string& alert) {
    // Payload with an alert and badge under "aps", which the delegate's push label reads back.
    return pf::Dictionary{{"aps", pf::Dictionary{{"alert", alert}, {"badge", 1}}}, {"type", 3}};
}

// A token set before registration is not passed on; registering answers only when the run loop
// drains, never inside the call, and a later failure logs its error code.
TEST_F(ApplicationTest, DeviceTokenAnswersTheRegistrationLater) {
    app().launch();
    delegate->log.clear();
    pf::PushNotificationService::setDeviceToken(pf::Data::fromString("tok"));
    pftest::drainRunLoop();
    EXPECT_TRUE(delegate->log.empty());  // nobody asked yet
    app().registerForRemoteNotificationTypes(pf::Application::TypeAlert | pf::Application::TypeBadge);
    EXPECT_TRUE(delegate->log.empty());  // not inside the call
    pftest::drainRunLoop();
    EXPECT_EQ(delegate->log, (Log{"token:tok"}));
    EXPECT_EQ(app().enabledRemoteNotificationTypes(), pf::Application::TypeAlert | pf::Application::TypeBadge);
    pf::PushNotificationService::failRegistration(pf::Error("push", 3010));
    pftest::drainRunLoop();
    EXPECT_EQ(delegate->log, (Log{"token:tok", "tokenError:3010"}));
}

// A tapped push while not running launches with the payload in the launch options and no push
// callback; while active it arrives at once; in the background an untapped one is refused, and a
// tapped one brings the app forward, arriving while inactive.
TEST_F(ApplicationTest, PayloadReachesDelegateWithStateAtArrival) {
    // Not running: the user's tap launches the application with the payload.
    EXPECT_TRUE(pf::PushNotificationService::deliver(payload("launch me"), true));
    EXPECT_EQ(delegate->log, (Log{"launch", "active"}));
    EXPECT_EQ(delegate->launchOptions[pf::ApplicationLaunchOptionsRemoteNotificationKey]["aps"]["alert"].stringValue(),
              "launch me");
    delegate->log.clear();

    EXPECT_TRUE(pf::PushNotificationService::deliver(payload("hello")));
    EXPECT_EQ(delegate->log, (Log{"push:hello@active"}));
    delegate->log.clear();

    app().enterBackground();
    delegate->log.clear();
    EXPECT_FALSE(pf::PushNotificationService::deliver(payload("unseen")));
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_TRUE(pf::PushNotificationService::deliver(payload("opened"), true));
    EXPECT_EQ(delegate->log, (Log{"foreground", "push:opened@inactive", "active"}));
}

}  // namespace
