#include "pf/host/Host.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/host/GLibRunLoopSource.h"
#include "pf/host/HostCommands.h"
#include "pf/host/HostWindow.h"
#include "pf/host/ScreenReport.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/media/MediaDevices.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/ProcessExit.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Application.h"
#include "pf/ui/Pasteboard.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

Host::Options currentOptions;
int exitStatus = 0;
bool quitRequested = false;
bool gtkReady = false;
GMainLoop* mainLoop = nullptr;
std::unique_ptr<HostWindow> hostWindow;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The general pasteboard is the desktop's clipboard: what the program copies goes there, and
// text copied in another program can be pasted here.
void connectClipboard() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    Pasteboard::generalPasteboard().setChangeHandler(
        [clipboard](const std::string& text) { gtk_clipboard_set_text(clipboard, text.c_str(), int(text.size())); });
    g_signal_connect(clipboard, "owner-change", G_CALLBACK(+[](GtkClipboard* board, GdkEvent*, gpointer) {
                         gtk_clipboard_request_text(
                             board,
                             +[](GtkClipboard*, const gchar* text, gpointer) {
                                 if (text) Pasteboard::generalPasteboard().adoptString(text);
                             },
                             nullptr);
                     }),
                     nullptr);
}

void afterTurn() {
    if (auto* w = HostWindow::current()) w->update();
}

}  // namespace

Host::Options Host::parseOptions(int argc, char** argv, std::string* error) {
    Options o;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        auto value = [&](const std::string& name, std::string& out) {
            if (arg == name) {
                if (i + 1 >= argc) {
                    if (error) *error = name + " needs a value";
                    return true;
                }
                out = argv[++i];
                return true;
            }
            if (arg.rfind(name + "=", 0) == 0) {
                out = arg.substr(name.size() + 1);
                return true;
            }
            return false;
        };
        if (i > 0 && value("--screenshot", o.screenshotPath)) continue;
        if (i > 0 && value("--home", o.home)) continue;
        if (i > 0 && arg == "--headless") {
            o.headless = true;
            continue;
        }
        o.arguments.push_back(arg);
    }
    return o;
}

const Host::Options& Host::options() { return currentOptions; }

bool Host::isInteractive() { return hostWindow != nullptr; }

bool Host::initializeGtk() {
    if (gtkReady) return true;
    if (!gtk_init_check(nullptr, nullptr)) return false;
    connectClipboard();
    GLibRunLoopSource::install();
    GLibRunLoopSource::setAfterTurn(afterTurn);
    WebKitWebViewBackend::install();
    gtkReady = true;
    return true;
}

bool Host::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    if (!gtkReady) return RunLoop::main().runUntil(done, timeoutSeconds);
    const double deadline = steadySeconds() + timeoutSeconds * RunLoop::timeoutFactor();
    // A light pulse, so `done` is looked at even when nothing else happens. It runs below GTK's
    // drawing: were a check slower than the pulse (a screen capture in a slow build), a pulse of
    // default priority would always be due and the frame clock would never get to paint.
    guint pulse = g_timeout_add_full(
        G_PRIORITY_LOW, 10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    bool ok = false;
    for (;;) {
        if (done()) {
            ok = true;
            break;
        }
        if (steadySeconds() >= deadline) break;
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(pulse);
    return ok;
}

bool Host::isSettled() {
    if (!Activity::isIdle()) return false;
    if (gtkReady && WebKitWebViewBackend::anyLoading()) return false;
    // A one-shot timer about to fire is work on its way: a deferred step of start-up, the end of
    // a fade. A repeating one is motion that never ends (a marquee, a spinner), and one due later
    // (a banner's turn, a periodic refresh) is not waited for either.
    const Date now = Clock::current().now();
    for (const auto& timer : RunLoop::main().timers())
        if (!timer->repeats() && timer->isValid() && timer->fireDate().timeIntervalSince(now) <= 0.25) return false;
    return true;
}

void Host::settle(double limitSeconds) {
    // Settled once nothing has been in hand for a short while in a row, so work that one answer
    // starts (the next request, a fade) counts as busy before the picture is taken.
    double quietSince = -1;
    Activity::IdleWaiter waiting;
    const bool settled = runUntil(
        [&] {
            const double now = steadySeconds();
            if (!isSettled()) {
                quietSince = -1;
                return false;
            }
            if (quietSince < 0) quietSince = now;
            return now - quietSince >= 0.2;
        },
        limitSeconds);
    if (settled) return;
    // Said once, so a picture of a screen still at work is not taken for a settled one.
    std::string busy;
    for (const auto& b : Activity::busy()) busy += " " + b.name + (b.count ? " " + std::to_string(b.count) : "");
    for (const auto& timer : RunLoop::main().timers())
        if (!timer->repeats() && timer->isValid())
            busy +=
                " timer due in " + std::to_string(timer->fireDate().timeIntervalSince(Clock::current().now())) + " s";
    if (gtkReady && WebKitWebViewBackend::anyLoading()) busy += " web page loading";
    std::fprintf(stderr, "host: not settled after %.0f s:%s\n", limitSeconds, busy.c_str());
}

bool Host::writeScreenshot(const std::string& path) {
    if (Window::windows().empty()) return false;
    auto ctx = GraphicsContext::imageContext(Screen::main().bounds().size, Screen::main().scale(), true);
    Window::renderScreen(*ctx);
    if (gtkReady) WebKitWebViewBackend::drawPages(*ctx);
    auto png = ctx->makeImage()->pngData();
    if (!png) return false;
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->size()));
        if (!out) return false;
    }
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

void Host::setCommandHandler(std::function<std::string(const std::string& line)> handler) {
    hostcommands::setHandler(std::move(handler));
}

void Host::quit(int status) {
    exitStatus = status;
    quitRequested = true;
    if (mainLoop) g_main_loop_quit(mainLoop);
    RunLoop::main().wakeUp();
}

int Host::run(int argc, char** argv, std::function<void()> startApplication) {
    std::string error;
    currentOptions = parseOptions(argc, argv, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!currentOptions.home.empty()) {
        std::error_code ec;
        FileManager::createDirectory(currentOptions.home, true);  // private, as every folder of the home
        Sandbox::setHomePath(std::filesystem::absolute(currentOptions.home, ec).string());
    }
    exitStatus = 0;
    quitRequested = false;
    RunLoop::main();

    const bool windowed = !currentOptions.headless && initializeGtk();
    if (windowed) hostWindow = std::make_unique<HostWindow>();
    // With a window there is a person listening: sound goes to the desktop's devices.
    MediaDevices::setUseSystemDevices(windowed && currentOptions.screenshotPath.empty());
    if (windowed && currentOptions.screenshotPath.empty()) MediaDevices::prepareInBackground();
    startApplication();
    hostcommands::start();
    if (hostWindow) {
        hostWindow->update();
        hostWindow->show();
    }

    if (!currentOptions.screenshotPath.empty()) {
        settle();
        if (hostWindow) hostWindow->update();
        ScreenReport::writeIfAsked();
        const bool ok = !quitRequested ? writeScreenshot(currentOptions.screenshotPath) : false;
        if (!ok && !quitRequested) std::fprintf(stderr, "could not write %s\n", currentOptions.screenshotPath.c_str());
        hostWindow.reset();
        return quitRequested ? exitStatus : (ok ? 0 : 1);
    }

    if (windowed) {
        if (!quitRequested) {
            mainLoop = g_main_loop_new(nullptr, FALSE);
            g_main_loop_run(mainLoop);
            g_main_loop_unref(mainLoop);
            mainLoop = nullptr;
        }
        hostWindow.reset();
    } else {
        while (!quitRequested) RunLoop::main().runOnce(Date::distantFuture());
    }
    ScreenReport::writeIfAsked();
    auto& app = Application::sharedApplication();
    if (app.isLaunched()) app.terminate();
    // The program's background work ends before main returns and its statics go.
    ProcessExit::stopBackgroundWork(exitStatus);
    return exitStatus;
}

}  // namespace pf
