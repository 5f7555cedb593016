// The shipped executable, started from its file (build/apps/k5/k5) as a person starts it, headless
// against the portal this test runs, on a fresh device: a plain start settles on its first screen
// with the portal's content before writing its picture, and a deep link of each target type opens
// its screen, never the "not available" page. The program tells what it shows through the host's
// screen report (PF_HOST_SCREEN_REPORT), which it writes only when asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pf/foundation/Bundle.h"
#include "support/app/AppProcess.h"
#include "support/base/TempDir.h"
#include "support/portal/RunningPortal.h"

extern char** environ;

namespace {

// What one run of the program showed and said.
struct Outcome {
    int status = -1;                   // exit status; -1 when it did not end by itself in time
    std::vector<std::string> screens;  // the top screen of each window, topmost first
    std::vector<std::string> texts;
    std::string console;
    bool pictureWritten = false;

    bool shows(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    bool hasScreen(const std::string& name) const {
        return std::find(screens.begin(), screens.end(), name) != screens.end();
    }
    std::string describe() const {
        std::string out = "exit " + std::to_string(status) + "\nscreens:";
        for (const auto& s : screens) out += " " + s;
        out += "\ntexts:";
        for (const auto& t : texts) out += " [" + t + "]";
        return out + "\nconsole (end):\n" + console.substr(console.size() > 3000 ? console.size() - 3000 : 0);
    }
};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for the child to end, for at most `seconds` of real time; kills it when it does not.
int waitForExit(pid_t child, double seconds) {
    int status = 0;
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        const int ready = poll(&p, 1, int(seconds * 1000));
        close(pidfd);
        if (ready <= 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
    }
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One start of k5 headless on a new device (a home of its own), settling and writing its picture
// and its screen report; finish() waits for it to end and reads what it showed.
class Launch {
public:
    explicit Launch(const std::vector<std::string>& extraArguments) {
        std::vector<std::string> args = {K5_PROGRAM,           "--headless",   "--home",
                                         folder_.file("home"), "--screenshot", picture()};
        args.insert(args.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The report is asked for in this child's environment only.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back("PF_HOST_SCREEN_REPORT=" + folder_.file("report.txt"));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, folder_.file("console.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&child_, K5_PROGRAM, &files, nullptr, argv.data(), envp.data()) != 0) child_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    Outcome finish() {
        Outcome run;
        if (child_ < 0) {
            ADD_FAILURE() << "could not start " << K5_PROGRAM;
            return run;
        }
        // Generous: the start waits on the portal and on a machine that may be busy.
        run.status = waitForExit(child_, 100);
        child_ = -1;
        run.console = readText(folder_.file("console.txt"));
        std::istringstream lines(readText(folder_.file("report.txt")));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("screen ", 0) == 0) run.screens.push_back(line.substr(7));
            if (line.rfind("text ", 0) == 0) run.texts.push_back(line.substr(5));
        }
        run.pictureWritten = std::filesystem::file_size(picture(), ec_) > 0;
        return run;
    }
    ~Launch() {
        if (child_ > 0) waitForExit(child_, 0);
    }

private:
    std::string picture() const { return folder_.file("screen.png"); }
    pftest::TempDir folder_{"k5run"};
    pid_t child_ = -1;
    std::error_code ec_;
};

class ShippedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(K5_PROGRAM)) << K5_PROGRAM;
        // The seed offers a newer version, whose prompt would cover the screens looked at.
        portal->query("UPDATE app_info SET version=?", {pf::Value(pf::Bundle::main().bundleVersion())});
    }

    pftest::RunningPortal portal;
    const pftest::ProgramEnvironment pointed = pftest::pointApplicationAt(portal.get());
};

}  // namespace

TEST_F(ShippedProgram, APlainStartWritesThePictureOfItsSettledFirstScreen) {
    Outcome run = Launch({}).finish();
    EXPECT_EQ(run.status, 0) << run.describe();
    EXPECT_TRUE(run.pictureWritten);
    // A new device shows the guides over the home once the guest's sign-in has answered; a
    // picture taken before that would show the loading screen.
    EXPECT_TRUE(run.hasScreen("JVGuidesViewController")) << run.describe();
    EXPECT_TRUE(run.hasScreen("K6HomeViewController")) << run.describe();
    EXPECT_FALSE(run.hasScreen("JVLoadingViewController")) << run.describe();
    bool signedIn = false;
    for (const auto& r : portal->requestLog())
        signedIn = signedIn || (r.apiPath == "/login/login.json" && r.httpStatus == 200 && r.resCode == 0);
    EXPECT_TRUE(signedIn);
}

TEST_F(ShippedProgram, DeepLinksOfEveryTargetTypeOpenTheirScreens) {
    const struct {
        const char* query;
        const char* screen;
    } cases[] = {
        {"type=1&id=2001", "JVInfoViewController"},
        {"type=2&id=10001", "JVUserViewController"},
        {"type=3&id=10007", "JVSourceViewController"},
        {"type=4&id=j1", "JVSubjectViewController"},
        {"type=5&id=t5", "JVSquareHotTopic_InfoListViewController"},
    };
    // Side by side, each on a new device of its own.
    std::vector<std::unique_ptr<Launch>> launches;
    for (const auto& c : cases)
        launches.push_back(
            std::make_unique<Launch>(std::vector<std::string>{"--open-url", portal->origin() + "/share?" + c.query}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].query);
        Outcome run = launches[i]->finish();
        EXPECT_EQ(run.status, 0) << run.describe();
        EXPECT_TRUE(run.pictureWritten);
        EXPECT_TRUE(run.hasScreen(cases[i].screen)) << run.describe();
        EXPECT_FALSE(run.hasScreen("JVNotAvailableViewController")) << run.describe();
        EXPECT_FALSE(run.shows("暂未开放")) << run.describe();
        EXPECT_EQ(run.console.find("not available yet"), std::string::npos) << run.describe();
    }
}
