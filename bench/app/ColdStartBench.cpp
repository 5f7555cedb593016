// Cold start of the application: a repeat start (a stored passport user, the guides seen, no
// cover due) from the host's start callback to the home drawn with the portal's content, headless,
// against the portal library run by this program (in a process of its own). Each start is a new
// process of this program ("--start=app"), as a user's start is: its libraries are loaded before
// the measure begins, and it shares no memory with the process that measures (a forked child
// would copy each page its parent wrote as it writes it, a cost no real start has). The time is
// measured in that process and handed back through a pipe.
// Beside it, the same measure of a bare pf::Host showing one empty screen; the counter "ratio" is
// the start's time over that one (target: the start under 150 ms). Then the resident size after
// the start and after browsing 500 infos with pictures (target: at most 1.3 times the first).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "DemoSignIn.h"
#include "app/delegate/AppDelegate.h"
#include "app/delegate/AppRegistration.h"
#include "app/screens/K6HomeViewController.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/host/Host.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Application.h"
#include "pf/ui/LibraryWarmup.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/Window.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Activity.h"
#include "portal/Portal.h"
#include "timeline/lists/JVTimelineHandler.h"
#include "tools/native/JVToolInfoViewController.h"
#include "ui/JVRouter.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs `body` in a forked child, which writes its values back through a pipe; negative values
// (as many as asked for) on failure.
std::vector<double> inChildValues(size_t count, const std::function<std::vector<double>()>& body) {
    std::vector<double> values(count, -1);
    int pipes[2];
    if (pipe(pipes) != 0) return values;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        std::vector<double> out = body();
        out.resize(count, -1);
        const auto bytes = ssize_t(count * sizeof(double));
        if (write(pipes[1], out.data(), size_t(bytes)) != bytes) _exit(2);
        _exit(0);
    }
    close(pipes[1]);
    if (read(pipes[0], values.data(), count * sizeof(double)) != ssize_t(count * sizeof(double)))
        values.assign(count, -1);
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return values;
}

double inChild(const std::function<double()>& body) {
    return inChildValues(1, [&] { return std::vector<double>{body()}; })[0];
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// What one start cost: its wall time, the main thread's processor time and the whole process's
// (every thread), each from the start callback to the screen drawn; negative when it never got there.
struct StartCost {
    double wall = -1, mainThread = -1, process = -1;
};

// The host with its start callback; `done` is asked every millisecond once started.
StartCost hostRun(const std::function<void()>& start, const std::function<bool()>& done) {
    double began = 0, mainBegan = 0, processBegan = 0;
    StartCost cost;
    pf::Ref<pf::Timer> poll;
    char name[] = "k5bench", headless[] = "--headless";
    char* argv[] = {name, headless, nullptr};
    pf::Host::run(2, argv, [&] {
        began = now();
        mainBegan = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        processBegan = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        start();
        poll = pf::Timer::scheduled(0.001, true, [&](pf::Timer& timer) {
            if (!done()) return;
            pf::Window::renderScreenImage();
            cost = {now() - began, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBegan,
                    cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBegan};
            timer.invalidate();
            pf::Host::quit(0);
        });
    });
    return cost;
}

constexpr int kResultFd = 3;

// A start run in a new process of this program ("--start=app" or "--start=bare"), its cost handed
// back on the descriptor kResultFd.
StartCost startInNewProcess(const char* which) {
    StartCost cost;
    int pipes[2];
    if (pipe(pipes) != 0) return cost;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end first: it may be the very descriptor the write end is to take.
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], kResultFd);
    const std::string start = std::string("--start=") + which;
    // By its own path, so that the process carries this program's name.
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(start.c_str()), nullptr};
    std::fflush(nullptr);
    pid_t child = -1;
    const bool spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    double values[3];
    if (spawned && read(pipes[0], values, sizeof values) == ssize_t(sizeof values))
        cost = {values[0], values[1], values[2]};
    close(pipes[0]);
    if (spawned) waitpid(child, nullptr, 0);
    return cost;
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

// The news tool's first column made 500 galleries of three pictures each, every picture its own
// address (so each is fetched, decoded and cached as a new one).
void seedFiveHundredGalleries(portal::Portal& server) {
    server.query("DELETE FROM tool_infos WHERE column_id='n1'");
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    for (int i = 0; i < 500; ++i) {
        pf::Array gallery;
        for (int k = 1; k <= 3; ++k)
            gallery.push_back(pf::Value(pf::Dictionary{
                {"url", "/static/pictures/g" + std::to_string(k) + ".png?n=" + std::to_string(i)}, {"title", "图集"}}));
        pf::Value info(
            pf::Dictionary{{"infoId", "m" + std::to_string(i)},
                           {"infoType", 26},
                           {"user", pf::Value(pf::Dictionary{{"userId", "10007"}, {"nickname", "星港资讯官"}})},
                           {"title", "图集 " + std::to_string(i)},
                           {"digest", "四十张新卡原画"},
                           {"time", now - i * 60000},
                           {"gallery", pf::Value(std::move(gallery))}});
        server.query("INSERT OR REPLACE INTO tool_infos VALUES(?,?,?,?,?)",
                     {pf::Value("m" + std::to_string(i)), pf::Value("n1"), pf::Value(now - i * 60000), pf::Value(i),
                      pf::Value(pf::Json::write(info))});
    }
}

// The portal serves from a process of its own, as a server does, with kept-alive connections: the
// starts measured are forked from this process, and a server living in it would pay for each fork
// (its memory made copy-on-write) in the time it takes to answer. Commands reach it as lines on a
// pipe, each answered by a line; it stops when the pipe closes.
class Portal {
public:
    bool prepared = false;

    Portal() {
        char dir[] = "/tmp/k5benchXXXXXX";
        folder_ = mkdtemp(dir);
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) return;
        std::fflush(nullptr);
        server_ = fork();
        if (server_ == 0) {
            close(toServer[1]);
            close(fromServer[0]);
            serve(toServer[0], fromServer[1]);
            _exit(0);
        }
        close(toServer[0]);
        close(fromServer[1]);
        commands_ = fdopen(toServer[1], "w");
        answers_ = fdopen(fromServer[0], "r");
        const std::string origin = readLine(), baseUrl = readLine(), caPath = readLine(), receiverUrl = readLine();
        if (origin.empty()) return;
        setenv("PF_APP_HOME", (folder_ + "/home").c_str(), 1);
        setenv("PF_EXTRA_CA_FILE", caPath.c_str(), 1);
        setenv("K5_API_BASE_URL", baseUrl.c_str(), 1);
        for (const char* name : {"K5_PUSH_URL", "K5_FEEDBACK_URL", "K5_MORE_APPS_URL", "K5_WEB_URL"})
            setenv(name, origin.c_str(), 1);
        setenv("K5_IMAGE_HOST", (origin + "/").c_str(), 1);
        setenv("QUANTAFLOW_RECEIVER_URL", receiverUrl.c_str(), 1);
        // A first start signs a passport user in and sees the guides.
        prepared = inChild([] {
                       auto delegate = launchApplication();
                       auto& loop = pf::RunLoop::main();
                       if (!loop.runUntil([&] { return delegate->rootNavigationController() != nullptr; }, 20))
                           return -1.0;
                       return benchapp::signInDemoUser(20) ? 0.0 : -1.0;
                   }) == 0.0;
    }
    ~Portal() {
        if (commands_) std::fclose(commands_);
        if (answers_) std::fclose(answers_);
        if (server_ > 0) waitpid(server_, nullptr, 0);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    bool seedGalleries() { return ask("galleries") == "ok"; }

private:
    std::string folder_;
    pid_t server_ = -1;
    FILE* commands_ = nullptr;
    FILE* answers_ = nullptr;

    std::string readLine() {
        char line[4096];
        if (!answers_ || !std::fgets(line, sizeof line, answers_)) return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    std::string ask(const std::string& command) {
        if (!commands_) return {};
        std::fprintf(commands_, "%s\n", command.c_str());
        std::fflush(commands_);
        return readLine();
    }

    void serve(int commandFd, int answerFd) {
        FILE* out = fdopen(answerFd, "w");
        portal::Portal server(portal::Options{.dataFolder = folder_ + "/portal", .keepAlive = true});
        std::string error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "portal: %s\n", error.c_str());
            return;
        }
        // No cover is due: the portal has no head infos. No update is offered either: a person
        // answers the offer once, and a repeat start does not show it again.
        server.query("DELETE FROM head_infos");
        server.query("UPDATE app_info SET version=?", {pf::Value(pf::Bundle::main().bundleVersion())});
        std::fprintf(out, "%s\n%s\n%s\n%s\n", server.origin().c_str(), server.baseUrl().c_str(),
                     server.caPath().c_str(), server.receiverUrl().c_str());
        std::fflush(out);
        FILE* in = fdopen(commandFd, "r");
        char line[256];
        while (std::fgets(line, sizeof line, in)) {
            const std::string command = line;
            if (command == "galleries\n") seedFiveHundredGalleries(server);
            std::fputs(command == "galleries\n" ? "ok\n" : "unknown\n", out);
            std::fflush(out);
        }
        server.stop();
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
    StartCost appTotal{0, 0, 0}, bareTotal{0, 0, 0};
    for (auto _ : state) {
        StartCost bare = startInNewProcess("bare");
        StartCost app = startInNewProcess("app");
        if (app.wall < 0 || bare.wall < 0) {
            state.SkipWithError("a start did not reach its screen");
            return;
        }
        state.SetIterationTime(app.wall);
        for (auto [total, one] : {std::pair{&appTotal, app}, std::pair{&bareTotal, bare}}) {
            total->wall += one.wall;
            total->mainThread += one.mainThread;
            total->process += one.process;
        }
    }
    const double n = double(state.iterations());
    // Wall time waits on the portal and on a shared machine's other work; the processor times
    // are the start's own cost (main thread: what the person waits on; process: all threads).
    state.counters["main_thread_cpu_ms"] = 1000 * appTotal.mainThread / n;
    state.counters["process_cpu_ms"] = 1000 * appTotal.process / n;
    state.counters["bare_host_ms"] = 1000 * bareTotal.wall / n;
    state.counters["bare_host_cpu_ms"] = 1000 * bareTotal.mainThread / n;
    state.counters["ratio"] = appTotal.wall / bareTotal.wall;
}
BENCHMARK(BM_ColdStartToHome)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The anonymous part of the resident size (heap, stacks, decoded pictures; not the mapped
// libraries and files), from /proc/self/smaps_rollup.
double anonymousMegabytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Anonymous:", 0) == 0) return std::strtod(line.c_str() + 10, nullptr) / 1024.0;
    return -1;
}

// Resident size of the assembled application after its start (the home drawn with the portal's
// content) and after browsing 500 infos with pictures in the news tool (a finger flinging the
// list, each page loaded, every picture fetched and drawn). The image caches stay at their
// limits: decoded pictures 12 MB (WebImageCache), the URL cache 10 MB in memory. Target: the
// second figure at most 1.3 times the first.
void BM_ResidentSizeAfterBrowsing(benchmark::State& state) {
    Portal& portal = sharedPortal();
    if (!portal.prepared) {
        state.SkipWithError("the first start against the portal failed");
        return;
    }
    if (!portal.seedGalleries()) {
        state.SkipWithError("the portal did not take the galleries");
        return;
    }
    std::vector<double> figures;
    for (auto _ : state) {
        figures = inChildValues(5, [] {
            auto delegate = launchApplication();
            auto& loop = pf::RunLoop::main();
            auto idle = [] { return pf::Activity::isIdle(); };
            // Each figure is taken at rest, a moment after the last work, when the workers have
            // handed back what they freed (see the dispatch pool).
            double anonymous = -1;
            auto atRest = [&] {
                loop.runUntil(idle, 10);
                loop.runUntil([] { return false; }, 1.5);
                anonymous = anonymousMegabytes();
                return residentMegabytes();
            };
            if (!loop.runUntil([&] { return homeDrawnWithContent(delegate); }, 30)) return std::vector<double>{};
            loop.runUntil(idle, 10);
            pf::Window::renderScreenImage();
            const double started = atRest(), startedAnonymous = anonymous;
            auto nav = delegate->rootNavigationController();
            JVRouter::shared()->openScreen("JVToolInfoViewController", {{"toolCode", 3}, {"subjectId", "41"}},
                                           nav->topViewController(), JVRouter::Presentation::Push);
            auto rows = [&] {
                auto list = std::dynamic_pointer_cast<JVToolInfoViewController>(nav->topViewController());
                auto handler = list ? list->getHandlerWithTag(list->currentTag()) : nullptr;
                return handler ? handler->dataSource().size() : 0;
            };
            loop.runUntil([&] { return rows() >= 25 && idle(); }, 30);
            // Each time: the list carried to its end, its rows drawn on the way, then its next
            // page asked for, as the footer does when a fling ends past it.
            for (int page = 0; page < 40 && rows() < 500; ++page) {
                auto list = std::dynamic_pointer_cast<JVToolInfoViewController>(nav->topViewController());
                if (!list) break;
                auto table = list->infoTable();
                const float end = table->contentSize().height - table->bounds().size.height;
                for (float y = table->contentOffset().y; y < end; y += 200) {
                    table->setContentOffset({0, y});
                    pf::Window::renderScreenImage();
                    loop.runUntil(idle, 10);
                }
                list->getHandlerWithTag(list->currentTag())->loadMore();
                loop.runUntil(idle, 10);
            }
            const double browsed = atRest();
            return std::vector<double>{started, browsed, double(rows()), startedAnonymous, anonymous};
        });
        if (figures[0] < 0 || figures[2] < 500) {
            std::fprintf(stderr, "started %.1f MB, browsed %.1f MB, rows %.0f\n", figures[0], figures[1], figures[2]);
            state.SkipWithError("the start or the browsing did not get through");
            return;
        }
    }
    state.counters["started_MB"] = figures[0];
    state.counters["browsed_MB"] = figures[1];
    state.counters["started_anon_MB"] = figures[3];
    state.counters["browsed_anon_MB"] = figures[4];
    state.counters["ratio"] = figures[1] / figures[0];
}
BENCHMARK(BM_ResidentSizeAfterBrowsing)->Iterations(1)->Unit(benchmark::kMillisecond);

// The measured start of a new process: the application, or the bare host.
int runStart(const std::string& which) {
    StartCost cost;
    if (which == "bare") {
        cost = hostRun(
            [] {
                static pf::Ref<pf::Window> window = pf::make<pf::Window>(pf::Screen::main().bounds());
                window->setRootViewController(pf::make<pf::ViewController>());
                window->makeKeyAndVisible();
            },
            [] { return true; });
    } else if (which == "app") {
        pf::Ref<AppDelegate> delegate;
        // As k5 starts (K5Program::run): the classes registered and the libraries set up while
        // the host starts up.
        registerApplicationClassesInBackground();
        pf::prepareLibrariesInBackground();
        cost = hostRun([&] { delegate = launchApplication(); }, [&] { return homeDrawnWithContent(delegate); });
    } else {
        return 2;
    }
    const double values[3] = {cost.wall, cost.mainThread, cost.process};
    const bool sent = write(kResultFd, values, sizeof values) == ssize_t(sizeof values);
    std::fflush(nullptr);
    _exit(sent ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--start=", 8) == 0) return runStart(argv[1] + 8);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
