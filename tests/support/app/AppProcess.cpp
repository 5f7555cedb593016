#include "support/app/AppProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "pf/ui/Window.h"
#include "support/runtime/Threads.h"

namespace pftest {

ProgramEnvironment::~ProgramEnvironment() {
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
        else unsetenv(it->first.c_str());
    }
}

ProgramEnvironment::ProgramEnvironment(ProgramEnvironment&& other) noexcept : before_(std::move(other.before_)) {
    other.before_.clear();
}

void ProgramEnvironment::set(const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    before_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}

ProgramEnvironment pointApplicationAt(portal::Portal& portal) {
    ProgramEnvironment environment;
    const std::string origin = portal.origin();
    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {"K5_API_BASE_URL", portal.baseUrl()},
        {"K5_PUSH_URL", origin},
        {"K5_FEEDBACK_URL", origin},
        {"K5_MORE_APPS_URL", origin},
        {"K5_WEB_URL", origin},
        {"K5_IMAGE_HOST", origin + "/"},
        {"K5_OBJECT_STORAGE_IMAGE_HOST", origin + "/"},
        {"K5_RESIZING_CDN_PREFIX", origin + "/i/"},
        {"QUANTAFLOW_RECEIVER_URL", portal.receiverUrl()},
        {"PF_EXTRA_CA_FILE", portal.caPath()},
    };
    for (const auto& v : values) environment.set(v.name, v.value);
    // Shares to Tencent Weibo go to the portal's stand-in of it, as scripts/run points them, with
    // an application key and callback of this installation (the stand-in takes any).
    environment.set("K5_SHARE_TENCENTAPIBASE", origin + "/sns/tencent");
    environment.set("K5_SNS_2_APPKEY", "k5-tencent-key");
    environment.set("K5_SNS_2_APPSECRET", "k5-tencent-secret");
    environment.set("K5_SNS_2_REDIRECTURI", origin + "/sns/tencent/callback");
    return environment;
}

StartedApplication::StartedApplication(const pf::Dictionary& launchOptions) {
    delegate_ = pf::make<AppDelegate>([this](int status) { exits.push_back(status); });
    auto& app = pf::Application::sharedApplication();
    app.setDelegate(delegate_);
    app.launch(launchOptions);
}

StartedApplication::~StartedApplication() = default;

bool StartedApplication::waitFor(const std::function<bool()>& done, double seconds) {
    return pf::RunLoop::main().runUntil(done, seconds);
}

pf::Ref<K6HomeViewController> StartedApplication::home() const {
    auto nav = delegate_->rootNavigationController();
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<K6HomeViewController>(nav->viewControllers().front());
}

pf::Ref<pf::ViewController> StartedApplication::topScreen() const {
    auto nav = delegate_->rootNavigationController();
    return nav ? nav->topViewController() : nullptr;
}

bool StartedApplication::waitForHome(double seconds) {
    return waitFor(
        [this] {
            auto h = home();
            return h && h->isViewLoaded() && !h->requestInfoListTask() && !h->tools().empty();
        },
        seconds);
}

void StartedApplication::tap(pf::Point screenPoint) {
    for (auto& w : pf::Window::windows()) w->layoutIfNeeded();
    pf::Window::screenTouchDown(1, screenPoint);
    pf::Window::screenTouchUp(1, screenPoint);
}

void StartedApplication::swipe(pf::Point from, pf::Point to) {
    for (auto& w : pf::Window::windows()) w->layoutIfNeeded();
    pf::Window::screenTouchDown(1, from);
    pf::Window::screenTouchMove(1, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    pf::Window::screenTouchMove(1, to);
    pf::Window::screenTouchUp(1, to);
}

namespace {

// fork() copies only the calling thread: a lock another thread holds at that moment stays held
// for ever in the child. The sanitizers' allocator (GCC 12's does not lock itself around fork)
// deadlocked a child that way while the in-process portal's threads were still freeing the
// previous child's connections. Forking once the other threads are all asleep (for a few looks
// in a row; at most two seconds) leaves no such lock behind.
void settleOtherThreads() { waitUntilOtherThreadsRest(3, 2.0); }

}  // namespace

bool runInChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    settleOtherThreads();
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The child reads its settings from the disk, as a new process does: the store this
        // process loaded (around each test, when it runs several) may be older than the file an
        // earlier child wrote, or another home's.
        pf::UserDefaults::resetStandard();
        body();
        // As the program's own end does, the files handed to the writer reach the disk first.
        pf::FileManager::finishBackgroundWrites();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runApplication(const std::function<void(StartedApplication&)>& body, const pf::Dictionary& launchOptions) {
    return runInChild([&] {
        StartedApplication app(launchOptions);
        body(app);
    });
}

}  // namespace pftest
