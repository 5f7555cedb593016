// Cold start of the application: a repeat start (a stored passport user, the guides seen, no
// cover due) from the host's start callback to the home drawn with the portal's content, headless,
// against a portal in this process. Each start is a process forked after loading, as a real start
// begins with nothing made; the time is measured in the child and handed back through a pipe.
// Beside it, the same measure of a bare pf::Host showing one empty screen; the counter "ratio" is
// the start's time over that one (target: the start under 150 ms).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "app/delegate/AppDelegate.h"
#include "app/screens/K6HomeViewController.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/host/Host.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/Window.h"
#include "portal/Portal.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs `body` in a forked child, which writes one double (seconds) back; a negative value on failure.
double inChild(const std::function<double()>& body) {
    int pipes[2];
    if (pipe(pipes) != 0) return -1;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        double seconds = body();
        if (write(pipes[1], &seconds, sizeof seconds) != sizeof seconds) _exit(2);
        _exit(0);
    }
    close(pipes[1]);
    double seconds = -1;
    if (read(pipes[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

// The host with its start callback; `done` is asked every millisecond once started.
double hostRun(const std::function<void()>& start, const std::function<bool()>& done) {
    double began = 0, ended = -1;
    pf::Ref<pf::Timer> poll;
    char name[] = "k5bench", headless[] = "--headless";
    char* argv[] = {name, headless, nullptr};
    pf::Host::run(2, argv, [&] {
        began = now();
        start();
        poll = pf::Timer::scheduled(0.001, true, [&](pf::Timer& timer) {
            if (!done()) return;
            pf::Window::renderScreenImage();
            ended = now();
            timer.invalidate();
            pf::Host::quit(0);
        });
    });
    return ended < 0 ? -1 : ended - began;
}

pf::Ref<AppDelegate> launchApplication() {
    auto delegate = pf::make<AppDelegate>([](int status) { pf::Host::quit(status); });
    pf::Application::sharedApplication().setDelegate(delegate);
    pf::Application::sharedApplication().launch();
    return delegate;
}

bool homeDrawnWithContent(const pf::Ref<AppDelegate>& delegate) {
    auto nav = delegate->rootNavigationController();
    if (!nav || nav->viewControllers().empty()) return false;
    auto home = std::dynamic_pointer_cast<K6HomeViewController>(nav->viewControllers().front());
    return home && home->isViewLoaded() && !home->requestInfoListTask() && !home->bannerItems().empty() &&
           !home->tools().empty() && home->bannerView();
}

struct Portal {
    std::string folder;
    std::unique_ptr<portal::Portal> server;
    bool prepared = false;

    Portal() {
        char dir[] = "/tmp/k5benchXXXXXX";
        folder = mkdtemp(dir);
        server = std::make_unique<portal::Portal>(portal::Options{.dataFolder = folder + "/portal"});
        std::string error;
        if (!server->start(&error)) {
            std::fprintf(stderr, "portal: %s\n", error.c_str());
            return;
        }
        const std::string origin = server->origin();
        setenv("PF_APP_HOME", (folder + "/home").c_str(), 1);
        setenv("PF_EXTRA_CA_FILE", server->caPath().c_str(), 1);
        setenv("K5_API_BASE_URL", server->baseUrl().c_str(), 1);
        for (const char* name : {"K5_PUSH_URL", "K5_FEEDBACK_URL", "K5_MORE_APPS_URL", "K5_WEB_URL"})
            setenv(name, origin.c_str(), 1);
        setenv("K5_IMAGE_HOST", (origin + "/").c_str(), 1);
        setenv("QUANTAFLOW_RECEIVER_URL", server->receiverUrl().c_str(), 1);
        // No cover is due: the portal has no head infos.
        server->query("DELETE FROM head_infos");
        // A first start signs a passport user in and sees the guides.
        prepared = inChild([] {
            auto delegate = launchApplication();
            auto& loop = pf::RunLoop::main();
            if (!loop.runUntil([&] { return delegate->rootNavigationController() != nullptr; }, 20)) return -1.0;
            struct Waiter : pf::Object, LoginEngineDelegate {
                std::string outcome;
                void loginDidSuccess() override { outcome = "ok"; }
                void loginDidFail(const pf::Error&) override { outcome = "fail"; }
                void loginNeedsRegister() override { outcome = "fail"; }
                void loginNeedsChangeNickname() override { outcome = "fail"; }
            };
            auto waiter = pf::make<Waiter>();
            LoginEngine& engine = LoginEngine::sharedInstance();
            engine.reset();
            engine.setDelegate(waiter);
            auto model = LoginModel::modelWithType(0);
            model->setUsername("yunzhong");
            model->setPassword("k5demo123");
            engine.setLoginModel(model);
            engine.asyncLogin();
            loop.runUntil([&] { return !waiter->outcome.empty(); }, 20);
            pf::UserDefaults::standard().setObject(pf::Value(pf::Bundle::main().bundleVersion()), RunInfo::kKeyOfAppVersion);
            pf::UserDefaults::standard().synchronize();
            return waiter->outcome == "ok" ? 0.0 : -1.0;
        }) == 0.0;
    }
    ~Portal() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Portal& sharedPortal() {
    static Portal portal;
    return portal;
}

void BM_ColdStartToHome(benchmark::State& state) {
    Portal& portal = sharedPortal();
    if (!portal.prepared) {
        state.SkipWithError("the first start against the portal failed");
        return;
    }
    double appTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        double bare = inChild([] {
            return hostRun(
                [] {
                    static pf::Ref<pf::Window> window = pf::make<pf::Window>(pf::Screen::main().bounds());
                    window->setRootViewController(pf::make<pf::ViewController>());
                    window->makeKeyAndVisible();
                },
                [] { return true; });
        });
        pf::Ref<AppDelegate> delegate;
        double app = inChild([&] {
            return hostRun([&] { delegate = launchApplication(); }, [&] { return homeDrawnWithContent(delegate); });
        });
        if (app < 0 || bare < 0) {
            state.SkipWithError("a start did not reach its screen");
            return;
        }
        state.SetIterationTime(app);
        appTotal += app;
        bareTotal += bare;
    }
    state.counters["bare_host_ms"] = 1000 * bareTotal / double(state.iterations());
    state.counters["ratio"] = appTotal / bareTotal;
}
BENCHMARK(BM_ColdStartToHome)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
