// The shipped program at rest: k5 started from its file in a window on a private X display,
// against the portal program, as a person meets it on a repeat start: a stored passport user, the
// guides seen, the cover shown and swiped away, the offer of a newer version declined. It is left
// alone on the home screen, then on an info's detail screen, then in a private conversation; over
// each period at rest the benchmark counts the main thread's wake-ups (its context switches, from
// /proc) and the processor time of the whole process (every thread, from schedstat). Fingers and
// screens go through the host's command socket (taps and drags, screens opened by the router);
// each screen measured is written to build/artifacts/rest/ to look at.
//
// Counters: wakeups_per_s (main thread), cpu_percent (of one core, all threads), other_wakeups_per_s
// (the other threads together). On the home screen the banner turns a page every 5 s: its turns are
// told apart as bursts of wake-ups, counted on their own (BM_BannerPageTurn: wake-ups and
// processor time of one turn) and left out of the home's rest figure (rest_wakeups_per_s).
// Targets: at most 1 wake-up a second at rest on the home, none beyond the screen's own timers on
// the detail and conversation screens, and under 0.1% of a core.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "DemoSignIn.h"
#include "app/delegate/AppDelegate.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "support/host/XvfbDisplay.h"

namespace {

constexpr double kRestSeconds = 15;
constexpr double kSettleSeconds = 2;
constexpr double kAnswerSeconds = 60;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- What /proc tells of a process --------------------------------------------------------------

// Context switches of one thread: each time it went to sleep or was put aside.
long contextSwitches(pid_t pid, const std::string& tid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + tid + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

// Nanoseconds a thread has run.
long long runNanoseconds(pid_t pid, const std::string& tid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + tid + "/schedstat");
    long long ns = 0;
    schedstat >> ns;
    return ns;
}

// Per thread; a thread that ends between two samples takes its counts with it, so figures are
// differences of the threads present at the end.
struct Sample {
    double at = 0;
    long mainSwitches = 0;
    std::map<std::string, std::pair<long, long long>> threads;  // tid: switches, run ns
};

Sample sample(pid_t pid) {
    Sample s;
    s.at = steadyNow();
    const std::string main = std::to_string(pid);
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + main + "/task", ec)) {
        const std::string tid = task.path().filename().string();
        s.threads[tid] = {contextSwitches(pid, tid), runNanoseconds(pid, tid)};
    }
    s.mainSwitches = s.threads[main].first;
    return s;
}

// Between two samples: the other threads' switches and every thread's run time.
long otherSwitchesBetween(const Sample& a, const Sample& b) {
    long total = 0;
    for (const auto& [tid, counts] : b.threads) {
        auto before = a.threads.find(tid);
        total += counts.first - (before == a.threads.end() ? 0 : before->second.first);
    }
    return total - (b.mainSwitches - a.mainSwitches);
}

long long runNanosecondsBetween(const Sample& a, const Sample& b) {
    long long total = 0;
    for (const auto& [tid, counts] : b.threads) {
        auto before = a.threads.find(tid);
        total += counts.second - (before == a.threads.end() ? 0 : before->second.second);
    }
    return total;
}

// ---- The programs ---------------------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int controlFd) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (stdoutFd >= 0) {
        dup2(stdoutFd, 1);
        dup2(stdoutFd, 2);
    }
    if (controlFd >= 0) {
        // dup2 onto itself would keep the close-on-exec flag.
        if (controlFd == 3) fcntl(3, F_SETFD, 0);
        else dup2(controlFd, 3);
        setenv("PF_HOST_CONTROL_FD", "3", 1);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Signs the passport user in once, in a child of this process running the application's code
// against the portal, so the real program starts as a repeat start.
bool signIn() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        auto delegate = pf::make<AppDelegate>([](int) {});
        pf::Application::sharedApplication().setDelegate(delegate);
        pf::Application::sharedApplication().launch();
        auto& loop = pf::RunLoop::main();
        if (!loop.runUntil([&] { return delegate->rootNavigationController() != nullptr; }, 30)) _exit(1);
        const bool signedIn = benchapp::signInDemoUser(30);
        std::fflush(nullptr);
        _exit(signedIn ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The portal program and k5 in a window, started once for every benchmark of this file.
class Rig {
public:
    std::string failure;
    pid_t app = -1;
    // From the program's start to its cover shown and nothing left in hand (windowed, so a rough
    // figure beside bench_app's headless start).
    double startSeconds = 0;

    Rig() {
        char dir[] = "/tmp/k5restXXXXXX";
        folder_ = mkdtemp(dir);
        const std::string data = folder_ + "/portal", home = folder_ + "/home";
        setenv("PF_APP_HOME", home.c_str(), 1);
        auto display = pftest::XvfbDisplay::shared();
        if (!display->ok()) {
            failure = display->failure();
            return;
        }
        int out[2];
        if (pipe(out) != 0) return;
        portal_ = spawn({K5_PORTAL_EXECUTABLE, "--listen", "127.0.0.1:0", "--data", data, "--quiet"}, out[1], -1);
        close(out[1]);
        FILE* console = fdopen(out[0], "r");
        std::string origin, receiver, api, ca;
        char line[1024];
        while (std::fgets(line, sizeof line, console)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            auto after = [&](const std::string& prefix) {
                return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : "";
            };
            if (auto v = after("listening on "); !v.empty()) origin = v;
            if (auto v = after("ca "); !v.empty()) ca = v;
            if (auto v = after("api "); !v.empty()) api = v;
            if (auto v = after("receiver "); !v.empty()) {
                receiver = v;
                break;
            }
        }
        fclose(console);
        if (receiver.empty()) {
            failure = "the portal did not start";
            return;
        }
        setenv("PF_EXTRA_CA_FILE", ca.c_str(), 1);
        setenv("K5_API_BASE_URL", api.c_str(), 1);
        setenv("QUANTAFLOW_RECEIVER_URL", receiver.c_str(), 1);
        setenv("K5_IMAGE_HOST", (origin + "/").c_str(), 1);
        setenv("K5_RESIZING_CDN_PREFIX", (origin + "/i/").c_str(), 1);
        setenv("K5_OBJECT_STORAGE_IMAGE_HOST", (origin + "/").c_str(), 1);
        for (const char* name : {"K5_PUSH_URL", "K5_FEEDBACK_URL", "K5_MORE_APPS_URL", "K5_WEB_URL"})
            setenv(name, origin.c_str(), 1);
        setenv("K5_MESSENGERS", "standin", 1);
        if (!signIn()) {
            failure = "the passport user could not sign in";
            return;
        }
        int control[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) return;
        const int log = ::open((folder_ + "/k5.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const double spawned = steadyNow();
        app = spawn({K5_EXECUTABLE, "--home", home}, log, control[1]);
        close(control[1]);
        close(log);
        control_ = fdopen(control[0], "r+");
        if (ask("idle") != "idle") {
            failure = "k5 did not settle on its cover";
            return;
        }
        startSeconds = steadyNow() - spawned;
        // The cover swiped away to the left, then the update offer declined when there is one.
        if (ask("drag 280 300 40 300 0.2") != "ok" || ask("idle") != "idle") {
            failure = "the cover did not go";
            return;
        }
        if (ask("windows") != "1" && (ask("tap 93 314") != "ok" || ask("idle") != "idle" || ask("windows") != "1")) {
            failure = "something stayed over the home screen";
            return;
        }
        pause(kSettleSeconds);
    }

    ~Rig() {
        if (control_) {
            std::fputs("quit\n", control_);
            std::fflush(control_);
            std::fclose(control_);
            if (app > 0) waitpid(app, nullptr, 0);
        } else {
            // It stopped answering: it is told to end.
            stop(app);
        }
        stop(portal_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string ask(const std::string& command) {
        if (!control_) return {};
        std::fprintf(control_, "%s\n", command.c_str());
        std::fflush(control_);
        // One answer a question, so nothing waits in the stream's buffer: a program that never
        // answers (never idle, say) fails the run instead of holding it for ever.
        pollfd answer{fileno(control_), POLLIN, 0};
        if (poll(&answer, 1, int(kAnswerSeconds * 1000)) <= 0) {
            std::fprintf(stderr, "k5 gave no answer to \"%s\" in %d s\n", command.c_str(), int(kAnswerSeconds));
            // What kept it: its answers to "busy", asked a few times as what interrupts its quiet
            // may come and go.
            for (int i = 0; i < 20; ++i) {
                std::fputs("busy\n", control_);
                std::fflush(control_);
                char busy[1024];
                if (poll(&answer, 1, 5000) > 0 && std::fgets(busy, sizeof busy, control_))
                    std::fprintf(stderr, "busy: %s", busy);
                pause(0.05);
            }
            std::fclose(control_);
            control_ = nullptr;
            return {};
        }
        char line[1024];
        if (!std::fgets(line, sizeof line, control_)) return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // Opens a screen, waits until it has settled, and a moment more.
    bool open(const std::string& command) {
        if (ask(command) != "ok" || ask("idle") != "idle") return false;
        pause(kSettleSeconds);
        return true;
    }

    void picture(const std::string& name) {
        std::error_code ec;
        std::filesystem::create_directories(K5_REST_ARTIFACTS, ec);
        ask(std::string("screenshot ") + K5_REST_ARTIFACTS + "/" + name + ".png");
    }

private:
    std::string folder_;
    pid_t portal_ = -1;
    FILE* control_ = nullptr;
};

Rig& rig() {
    static Rig r;
    return r;
}

// Samples the program every 10 ms for a period.
std::vector<Sample> watch(double seconds) {
    std::vector<Sample> samples;
    const double end = steadyNow() + seconds;
    while (steadyNow() < end) {
        samples.push_back(sample(rig().app));
        pause(0.01);
    }
    samples.push_back(sample(rig().app));
    return samples;
}

// Each thread's share of a period, busiest first, in build/artifacts/rest/<name>-threads.txt: which
// thread keeps waking when a figure is over its target.
void writeThreads(const std::string& name, const std::vector<Sample>& s) {
    const double seconds = s.back().at - s.front().at;
    struct Row {
        std::string tid, comm;
        long switches;
        long long ns;
    };
    std::vector<Row> rows;
    for (const auto& [tid, counts] : s.back().threads) {
        auto before = s.front().threads.find(tid);
        const long switches = counts.first - (before == s.front().threads.end() ? 0 : before->second.first);
        const long long ns = counts.second - (before == s.front().threads.end() ? 0 : before->second.second);
        if (switches == 0 && ns == 0) continue;
        std::ifstream commFile("/proc/" + std::to_string(rig().app) + "/task/" + tid + "/comm");
        std::string comm;
        std::getline(commFile, comm);
        rows.push_back({tid, comm, switches, ns});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ns > b.ns; });
    std::error_code ec;
    std::filesystem::create_directories(K5_REST_ARTIFACTS, ec);
    std::ofstream out(std::string(K5_REST_ARTIFACTS) + "/" + name + "-threads.txt");
    out << "thread\twake-ups/s\tcpu %\n";
    for (const auto& r : rows)
        out << r.comm << (r.tid == std::to_string(rig().app) ? " (main)" : "") << '\t' << double(r.switches) / seconds
            << '\t' << 100 * double(r.ns) / 1e9 / seconds << '\n';
}

void report(benchmark::State& state, const std::vector<Sample>& s, const std::string& name) {
    writeThreads(name, s);
    const double seconds = s.back().at - s.front().at;
    state.counters["wakeups_per_s"] = double(s.back().mainSwitches - s.front().mainSwitches) / seconds;
    state.counters["other_wakeups_per_s"] = double(otherSwitchesBetween(s.front(), s.back())) / seconds;
    state.counters["cpu_percent"] = 100 * double(runNanosecondsBetween(s.front(), s.back())) / 1e9 / seconds;
}

// A run of the main thread's wake-ups with gaps under 0.2 s between them.
struct Burst {
    size_t first = 0, last = 0;
    long wakeups = 0;
};

std::vector<Burst> bursts(const std::vector<Sample>& s) {
    std::vector<Burst> out;
    for (size_t i = 1; i < s.size(); ++i) {
        const long woke = s[i].mainSwitches - s[i - 1].mainSwitches;
        if (woke == 0) continue;
        if (!out.empty() && s[i].at - s[out.back().last].at < 0.2) {
            out.back().last = i;
            out.back().wakeups += woke;
        } else {
            out.push_back({i - 1, i, woke});
        }
    }
    return out;
}

// A page turn is a burst of at least this many wake-ups (the timer, then the frames of the slide).
constexpr long kTurnWakeups = 4;

bool ready(benchmark::State& state) {
    if (!rig().failure.empty()) {
        state.SkipWithError(rig().failure.c_str());
        return false;
    }
    return true;
}

void BM_RestOnHome(benchmark::State& state) {
    if (!ready(state)) return;
    rig().picture("home");
    state.counters["start_to_cover_ms"] = 1000 * rig().startSeconds;
    std::vector<Sample> s;
    for (auto _ : state) s = watch(kRestSeconds);
    report(state, s, "home");
    long turning = 0;
    for (const auto& b : bursts(s))
        if (b.wakeups >= kTurnWakeups) turning += b.wakeups;
    const double seconds = s.back().at - s.front().at;
    state.counters["rest_wakeups_per_s"] = double(s.back().mainSwitches - s.front().mainSwitches - turning) / seconds;
}
BENCHMARK(BM_RestOnHome)->Iterations(1)->Unit(benchmark::kSecond);

// One turn of the banner on the home: the wake-ups and processor time of its burst.
void BM_BannerPageTurn(benchmark::State& state) {
    if (!ready(state)) return;
    std::vector<Sample> s;
    for (auto _ : state) s = watch(6);
    Burst turn;
    for (const auto& b : bursts(s))
        if (b.wakeups > turn.wakeups) turn = b;
    if (turn.wakeups < kTurnWakeups) {
        state.SkipWithError("no page turned in 6 s");
        return;
    }
    state.counters["turn_wakeups"] = double(turn.wakeups);
    state.counters["turn_ms"] = 1000 * (s[turn.last].at - s[turn.first].at);
    state.counters["turn_cpu_ms"] = double(runNanosecondsBetween(s[turn.first], s[turn.last])) / 1e6;
}
BENCHMARK(BM_BannerPageTurn)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RestOnDetail(benchmark::State& state) {
    if (!ready(state)) return;
    if (!rig().open(R"(open JVInfoViewController {"infoId":"5001"})")) {
        state.SkipWithError("the detail screen did not open");
        return;
    }
    rig().picture("detail");
    std::vector<Sample> s;
    for (auto _ : state) s = watch(kRestSeconds);
    report(state, s, "detail");
}
BENCHMARK(BM_RestOnDetail)->Iterations(1)->Unit(benchmark::kSecond);

// The conversation polls for new letters every 10 s: its own timer, seen here as a wake-up (and
// its request) every 10 s.
void BM_RestOnConversation(benchmark::State& state) {
    if (!ready(state)) return;
    if (!rig().open(R"(open JVMeConversationViewController {"userId":"10003"})")) {
        state.SkipWithError("the conversation did not open");
        return;
    }
    rig().picture("conversation");
    std::vector<Sample> s;
    for (auto _ : state) s = watch(kRestSeconds);
    report(state, s, "conversation");
}
BENCHMARK(BM_RestOnConversation)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
