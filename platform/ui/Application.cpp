/*
 * Runs the application's life cycle as a small state machine (Inactive after launch, Active,
 * Background), where each step calls the delegate first and then posts the matching notification
 * with the application as its object. Entering the background starts a one-shot timer that expires
 * the background tasks after kBackgroundTimeAllowed seconds, and coming back cancels it. URLs are
 * checked by canOpenURL, then go to a registered scheme handler, the installed opener or a spawned
 * xdg-open, in that order. Memory warnings walk each window's controller tree.
 */
#include "pf/ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/PushNotificationService.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/Window.h"

extern char** environ;

namespace pf {

Application& Application::sharedApplication() {
    // Never destroyed: the host may still talk to it while the process exits.
    static auto* app = new Ref<Application>(make<Application>());
    return **app;
}

Application::Application() = default;

Application::~Application() {
    if (expiryTimer_) expiryTimer_->invalidate();
}

void Application::post(const char* name, const Dictionary& userInfo) {
    NotificationCenter::defaultCenter().post(name, Value(self<Object>()), userInfo);
}

// ---- Life cycle -------------------------------------------------------------------------------

bool Application::launch(const Dictionary& options) {
    // A second launch returns true without calling the delegate or posting again.
    if (launched_) return true;
    bool ok = finishLaunching(options);
    // Becomes active even when the delegate refused; only the returned value reports the refusal.
    becomeActive();
    return ok;
}

bool Application::finishLaunching(const Dictionary& options) {
    launched_ = true;
    state_ = State::Inactive;
    // The shared_ptr is copied so the delegate stays alive through its call even if it replaces
    // itself with setDelegate.
    auto d = delegate_;
    bool ok = d ? d->applicationDidFinishLaunching(*this, options) : true;
    post(ApplicationDidFinishLaunchingNotification, options);
    return ok;
}

void Application::becomeActive() {
    if (!launched_ || state_ == State::Active) return;
    // From the background, enterForeground sets Inactive and posts will-enter-foreground, then
    // calls back here, and this second pass reaches Active.
    if (state_ == State::Background) {
        enterForeground(true);
        return;
    }
    state_ = State::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    state_ = State::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (!launched_ || state_ == State::Background) return;
    // Example: from Active, this posts will-resign, then sets Background with a deadline of now +
    // 600 s.
    resignActive();
    state_ = State::Background;
    backgroundDeadline_ = Clock::current().monotonic() + kBackgroundTimeAllowed;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
    // Replacing the timer leaves only one pending expiry; the weak capture keeps the timer from
    // holding the application alive.
    if (expiryTimer_) expiryTimer_->invalidate();
    Weak<Application> weak = self<Application>();
    expiryTimer_ = Timer::scheduled(kBackgroundTimeAllowed, false, [weak](Timer&) {
        if (auto app = weak.lock()) app->expireBackgroundTasks();
    });
}

void Application::enterForeground(bool activate) {
    if (state_ != State::Background) return;
    // Cancelling the timer keeps tasks that are still running from being expired after the return.
    if (expiryTimer_) {
        expiryTimer_->invalidate();
        expiryTimer_ = nullptr;
    }
    state_ = State::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    // handleOpenURL passes false so that the delegate sees the URL before did-become-active.
    if (activate) becomeActive();
}

void Application::terminate() {
    if (terminated_) return;
    // The flag turns away a terminate made from inside the delegate or an observer while this one
    // runs.
    terminated_ = true;
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
    // The process ends here on the phone. One that goes on (a test program's next test) holds
    // an application not launched yet, as a new process would.
    launched_ = false;
    state_ = State::Inactive;
    terminated_ = false;
}

bool Application::handleOpenURL(const Url& url, const std::string& sourceApplication, const Value& annotation) {
    // Not launched: the URL, the source and a non-null annotation become the launch options. If
    // the delegate declines the launch, the application still becomes active but
    // applicationOpenURL is never asked.
    if (!launched_) {
        Dictionary options;
        options.set(ApplicationLaunchOptionsURLKey, url.absoluteString());
        if (!sourceApplication.empty()) options.set(ApplicationLaunchOptionsSourceApplicationKey, sourceApplication);
        if (!annotation.isNull()) options.set(ApplicationLaunchOptionsAnnotationKey, annotation);
        if (!finishLaunching(options)) {
            becomeActive();
            return false;
        }
    } else if (state_ == State::Background) {
        enterForeground(false);
    }
    auto d = delegate_;
    // With no delegate the URL counts as unhandled; either way the application ends up active.
    bool handled = d && d->applicationOpenURL(*this, url, sourceApplication, annotation);
    becomeActive();
    return handled;
}

namespace {

void warnControllers(const Ref<ViewController>& vc) {
    if (!vc) return;
    vc->didReceiveMemoryWarning();
    // The children are copied first because a warning handler may add or remove children while the
    // loop runs.
    for (auto& c : std::vector<Ref<ViewController>>(vc->childViewControllers())) warnControllers(c);
    // A presented controller is followed only from the controller that presented it, so each
    // controller is warned once.
    if (auto p = vc->presentedViewController(); p && p->presentingViewController() == vc) warnControllers(p);
}

}  // namespace

void Application::receiveMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    for (auto& w : Window::windows()) warnControllers(w->rootViewController());
    post(ApplicationDidReceiveMemoryWarningNotification);
}

Ref<Window> Application::keyWindow() const { return Window::keyWindow(); }

std::vector<Ref<Window>> Application::windows() const { return Window::windows(); }

// ---- Status bar -------------------------------------------------------------------------------

bool Application::isStatusBarHidden() const { return Screen::main().statusBar().isHidden(); }

namespace {

// Bars placed under the status bar move when it comes or goes.
void relayoutTree(View& v) {
    // Marks the whole subtree, since any bar deep in it may sit under the status bar.
    v.setNeedsLayout();
    for (auto& s : v.subviews()) relayoutTree(*s);
}

}  // namespace

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    // The animation is recorded even when the hidden state does not change.
    lastBarAnimation_ = animation;
    if (Screen::main().statusBar().isHidden() == hidden) return;
    Screen::main().statusBar().setHidden(hidden);
    for (auto& w : Window::windows()) {
        relayoutTree(*w);
        // The whole window is redrawn because every relaid view may move.
        w->addDirtyRect(w->bounds());
    }
}

StatusBar::Style Application::statusBarStyle() const { return Screen::main().statusBar().style(); }

void Application::setStatusBarStyle(StatusBar::Style style, bool) {
    Screen::main().statusBar().setStyle(style);
    // The animated flag is ignored; only the status-bar strip (window width by kHeight) is
    // redrawn.
    for (auto& w : Window::windows()) w->addDirtyRect({0, 0, w->bounds().size.width, StatusBar::kHeight});
}

Rect Application::statusBarFrame() const {
    return Screen::main().statusBar().frame(Screen::main().bounds().size.width);
}

// ---- URLs -------------------------------------------------------------------------------------

bool Application::canOpenURL(const Url& url) const {
    if (!url.isValid() || url.isRelative()) return false;
    const std::string& scheme = url.scheme();
    // Web addresses need a host. Any other scheme must be registered, and since registration
    // lowercases keys while this lookup uses the scheme as given, an uppercase scheme is not
    // found.
    if (scheme == "http" || scheme == "https") return !url.host().empty();
    return schemes_.count(scheme) > 0;
}

bool Application::openURL(const Url& url) {
    if (!canOpenURL(url)) return false;
    auto it = schemes_.find(url.scheme());
    // A scheme registered without a handler falls through to the opener and then xdg-open, like a
    // web address.
    if (it != schemes_.end() && it->second) return it->second(url);
    if (opener_) return opener_(url);
    return systemOpen(url);
}

bool Application::systemOpen(const Url& url) {
    // An argument vector, never a shell: the URL is one argument whatever it contains.
    std::string arg = url.absoluteString();
    // A leading '-' would be read by xdg-open as an option, so such a string is refused.
    if (arg.empty() || arg.front() == '-') return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The detached thread reaps the child so it does not stay a zombie; true means only that
    // xdg-open started.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::registerURLScheme(const std::string& scheme, URLOpener handler) {
    std::string lower = scheme;
    // Lowercasing makes "JavaScript" and "javascript" meet the same refusal, which fails silently.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Schemes that run code or read local files are never opened from the application.
    if (lower == "javascript" || lower == "file" || lower == "data" || lower == "vbscript") return;
    schemes_[lower] = std::move(handler);
}

void Application::unregisterURLScheme(const std::string& scheme) { schemes_.erase(scheme); }

// ---- Background tasks -------------------------------------------------------------------------

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    // Zero time left in the background gives InvalidBackgroundTask; ids start at 1, so 0 is never
    // handed out.
    if (state_ == State::Background && backgroundTimeRemaining() <= 0) return InvalidBackgroundTask;
    BackgroundTaskIdentifier id = nextTask_++;
    tasks_[id] = std::move(expirationHandler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) { tasks_.erase(identifier); }

double Application::backgroundTimeRemaining() const {
    if (state_ != State::Background) return std::numeric_limits<double>::max();
    // Example: 150 s after entering the background, 600 - 150 gives 450, clamped at 0 once the
    // deadline passes.
    return std::max(0.0, backgroundDeadline_ - Clock::current().monotonic());
}

void Application::expireBackgroundTasks() {
    // The timer was one-shot and has fired; dropping it keeps enterForeground from invalidating a
    // spent timer.
    expiryTimer_ = nullptr;
    // Each handler is expected to end its task; one that does not is ended here.
    auto tasks = tasks_;
    for (auto& [id, handler] : tasks) {
        if (!tasks_.count(id)) continue;
        if (handler) handler();
        tasks_.erase(id);
    }
}

// ---- Remote notifications ---------------------------------------------------------------------

void Application::registerForRemoteNotificationTypes(uint32_t types) {
    pushTypes_ = types;
    pushRequested_ = true;
    // The push service answers the delegate later; only the requested types and the flag are kept
    // here.
    PushNotificationService::registrationRequested();
}

void Application::unregisterForRemoteNotifications() {
    // Clears the local record only; the push service is not told.
    pushTypes_ = TypeNone;
    pushRequested_ = false;
}

}  // namespace pf
