/*
 * Drives the application in tests as a person would and records each step. A Device names a
 * journey, keeps its screenshots folder and, when destroyed, tiles those screenshots into one
 * contact sheet; each start forks a child that runs a portal and the launched application and
 * hands a Journey to the test body. A Journey acts through synthetic touches and key input on a
 * manual clock, then settles the run loop so that screens finish arriving. It looks by walking the
 * visible views of the windows, topmost first. Each see or glance numbers a step, saves a
 * screenshot and checks the top screen and its texts. Any failed step reports the screen, the last
 * screenshot, the portal's last answers and the view tree, then throws JourneyStopped, which start
 * catches to end the body.
 */
#include "journeys/support/Journey.h"

#include <cxxabi.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/delegate/AppDelegate.h"
#include "app/screens/JVNotAvailableViewController.h"
#include "pf/foundation/Bundle.h"
#include "pf/graphics/AttributedString.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Sandbox.h"
#include "pf/ui/Application.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/NavigationItem.h"
#include "pf/ui/Window.h"
#include "support/app/AppProcess.h"
#include "support/portal/RunningPortal.h"
#include "support/runtime/Idle.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/runtime/Threads.h"
#include "ui/JVMeTextView.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/RichAttributedLabel.h"

namespace journey {

namespace {

namespace fs = std::filesystem;

// Seconds the finger stays down between touch down and touch up, moved on the manual clock so that
// the press reads as a tap.
constexpr double kTouchHold = 0.1;
// Longer than any slide, fade or HUD animation of the application.
constexpr double kSettleSeconds = 1.0;
// Lines of view tree printed with a failure, so that a list of two thousand rows stays readable.
constexpr int kTreeLineLimit = 300;

// Falls back to the raw mangled name when demangling fails; std::free is given the buffer
// __cxa_demangle allocated, or null, which it ignores.
std::string demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Visible windows, the topmost first.
std::vector<pf::Ref<pf::Window>> windowsTopFirst() {
    // Windows that are hidden or almost fully transparent are skipped, so a faded-out overlay
    // never counts as on top.
    std::vector<pf::Ref<pf::Window>> out;
    for (auto& w : pf::Window::windows())
        if (!w->isHidden() && w->alpha() > 0.01f) out.push_back(w);
    // The reversal puts the last window of pf::Window::windows() first; findText, topScreen and
    // viewTree all rely on that order.
    std::reverse(out.begin(), out.end());
    return out;
}

// A view counts as seen only if it is in a window, it and every ancestor are neither hidden nor
// below 0.01 alpha, and some part of it survives clipping to the window and to each clipping
// ancestor.
bool showing(const pf::Ref<pf::View>& view) {
    if (!view || !view->window()) return false;
    for (pf::Ref<pf::View> v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f) return false;
    // What a clipping ancestor (a list, a scroll view) cuts off is not seen.
    pf::Rect r = view->convertRect(view->bounds(), nullptr).intersection(view->window()->bounds());
    // The loop stops as soon as the rectangle is empty, so a row scrolled out of its list is
    // reported as not showing.
    for (pf::Ref<pf::View> v = view->superview(); v && !r.isEmpty(); v = v->superview())
        if (v->clipsToBounds()) r = r.intersection(v->convertRect(v->bounds(), nullptr));
    return !r.isEmpty();
}

const auto walk = pftest::UiDriver::walk;

// The driver's centre is in window coordinates; adding the window's origin gives the screen point
// that the touch functions expect.
pf::Point screenCenterOf(const pf::View& view) {
    pf::Point p = pftest::UiDriver::centerOf(view);
    pf::Rect f = view.window()->frame();
    return {p.x + f.origin.x, p.y + f.origin.y};
}

// What a person reads on a view: the driver's texts, and the rich labels of the lists.
std::string textOf(const pf::View& view) {
    // The driver's own reading wins, and the rich label and the message text view are only tried
    // when it found nothing.
    std::string text = pftest::UiDriver::textOf(view);
    if (text.empty())
        if (auto rich = dynamic_cast<const RichAttributedLabel*>(&view)) text = rich->attributedText().string();
    // The message bubbles' and notices' own text views.
    if (text.empty())
        if (auto me = dynamic_cast<const JVMeTextView*>(&view)) text = me->theText();
    // Trailing blanks (the rich texts' attachment room) are not read.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string join(const std::vector<std::string>& texts) {
    std::string out;
    // For example {"a", "b"} becomes ["a", "b"], with each text quoted; failure messages use it.
    for (const auto& t : texts) out += (out.empty() ? "\"" : ", \"") + t + "\"";
    return "[" + out + "]";
}

}  // namespace

// ---- Device ---------------------------------------------------------------------------------

Device::Device(std::string journeyName) : name_(std::move(journeyName)) {
    // Each Device starts with an empty pictures folder, so a rerun of the same journey never mixes
    // in old screenshots; errors are ignored through ec.
    std::error_code ec;
    fs::remove_all(picturesFolder(), ec);
    fs::create_directories(picturesFolder(), ec);
}

// The contact sheet is written when the test's Device goes out of scope, after all of its starts.
Device::~Device() { writeContactSheet(); }

std::string Device::contactSheetPath() const {
    return pftest::UiDriver::artifactsDir() + "/journeys/" + name_ + ".png";
}

void Device::writeContactSheet() const {
    std::vector<fs::path> pictures;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(picturesFolder(), ec))
        if (e.path().extension() == ".png") pictures.push_back(e.path());
    // No pictures means no sheet file at all.
    if (pictures.empty()) return;
    // File names begin with the zero-padded step number, so sorting them puts the screens in
    // journey order.
    std::sort(pictures.begin(), pictures.end());
    // Screens at half their size, six to a row, each under its file name.
    constexpr float kCell = 160, kHeight = 284, kCaption = 18, kGap = 8;
    constexpr int kColumns = 6;
    // Worked example: 8 pictures give 6 columns and 2 rows, so the sheet is 8 + 6 × 168 = 1016
    // wide and 8 + 2 × 310 = 628 high; picture 7 sits at x = 176, y = 318.
    const int columns = std::min<int>(kColumns, int(pictures.size()));
    const int rows = int((pictures.size() + kColumns - 1) / kColumns);
    const pf::Size size{kGap + columns * (kCell + kGap), kGap + rows * (kHeight + kCaption + kGap)};
    auto ctx = pf::GraphicsContext::imageContext(size, 1, true);
    ctx->setFillColor(pf::Color::rgb(0x33, 0x33, 0x33));
    ctx->fillRect({{0, 0}, size});
    for (size_t i = 0; i < pictures.size(); ++i) {
        const float x = kGap + float(i % kColumns) * (kCell + kGap),
                    y = kGap + float(i / kColumns) * (kHeight + kCaption + kGap);
        if (auto picture = pf::Image::fromFile(pictures[i].string(), 1))
            ctx->drawImage(*picture, {x, y + kCaption, kCell, kHeight});
        // A long class name is set smaller rather than broken after its step number.
        const std::string name = pictures[i].stem().string();
        float points = 11;
        // The caption shrinks by half points from 11 down to 6 until it fits the 160-wide cell; at
        // 6 it is drawn as it is.
        while (points > 6 && pf::TextLayout::sizeOfString(name, pf::Font::systemFont(points)).width > kCell)
            points -= 0.5f;
        pf::AttributedString caption(name, {.font = pf::Font::systemFont(points), .color = pf::Color::white(1)});
        pf::TextLayout::create(caption, kCell, kCaption)->draw(*ctx, {x, y + 2});
    }
    auto png = ctx->makeImage()->pngData();
    // When PNG encoding fails, no file is written.
    if (!png) return;
    std::ofstream out(contactSheetPath(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->size()));
}

std::string Device::picturesFolder() const { return pftest::UiDriver::artifactsDir() + "/journeys/" + name_; }

bool Device::preparePortal(const std::function<void(portal::Portal&)>& prepare) {
    // The preparation runs in its own child process against the same data folder that start later
    // gives its portal, so whatever it stores is there when the application runs.
    const bool passed = pftest::runInChild([&] {
        portal::Options options = pftest::RunningPortal::defaultOptions();
        options.dataFolder = portalData_.path();
        pftest::RunningPortal portal(options);
        prepare(portal.get());
    });
    if (!passed) ADD_FAILURE() << "journey " << name_ << ": preparing the portal failed";
    return passed;
}

bool Device::start(const std::function<void(Journey&)>& body, const pf::Dictionary& launchOptions) {
    // The start count only labels failures, so that a device started twice says which start
    // failed.
    ++starts_;
    const bool passed = pftest::runInChild([&] {
        // Everything that has threads starts here, after the fork.
        setenv("PF_APP_HOME", home_.path().c_str(), 1);
        pf::Sandbox::setHomePath(home_.path());
        portal::Options options = pftest::RunningPortal::defaultOptions();
        options.dataFolder = portalData_.path();
        pftest::RunningPortal portal(options);
        // The application is pointed at this portal for as long as the returned value is alive,
        // which is the whole body.
        const auto pointed = pftest::pointApplicationAt(portal.get());
        // The portal offers the running version, so no update prompt covers the journey.
        portal->query("UPDATE app_info SET version=?", {pf::Value(pf::Bundle::main().bundleVersion())});
        // fail throws JourneyStopped after recording its failure, so catching it here ends the
        // body quietly; the final settle only runs when the body finishes.
        try {
            Journey journey(*this, portal.get(), launchOptions);
            body(journey);
            journey.settle();
        } catch (const JourneyStopped&) {
        }
    });
    // Failures inside the child are printed by the child; the parent only learns that it did not
    // pass.
    if (!passed) ADD_FAILURE() << "journey " << name_ << ": start " << starts_ << " failed (its failure is above)";
    return passed;
}

// ---- Journey --------------------------------------------------------------------------------

struct Journey::Clock {
    // The real date, so the portal's times ("3 minutes ago") read as they would.
    pftest::ManualClockFixture fixture{pf::Date(double(std::time(nullptr)))};
};

// The manual clock is created before launch, so every timer the application starts runs on test
// time.
Journey::Journey(const Device& device, portal::Portal& portal, const pf::Dictionary& launchOptions)
    : device_(device), portal_(portal), clock_(std::make_unique<Clock>()) {
    // Pictures continue the numbering of the device's earlier starts.
    std::error_code ec;
    // Screenshots already in the folder come from earlier starts of this device, so counting them
    // continues the step numbers; with three files, the next step is 4.
    for (const auto& e : fs::directory_iterator(device_.picturesFolder(), ec))
        if (e.path().extension() == ".png") ++stepNumber_;
    // The delegate's callback takes an int and ignores it.
    delegate_ = pf::make<AppDelegate>([](int) {});
    auto& app = pf::Application::sharedApplication();
    app.setDelegate(delegate_);
    app.launch(launchOptions);
    // A first layout lets the launch's views have frames before any step looks at them.
    pftest::layoutAllWindows();
}

Journey::~Journey() = default;

// ---- Acting ---------------------------------------------------------------------------------

void Journey::touch(int phase, pf::Point p) {
    // Phase 0 is touch down, 1 is move and 2 is up, always on finger 1; any other phase only lays
    // out again.
    pftest::layoutAllWindows();
    if (phase == 0) pf::Window::screenTouchDown(1, p);
    if (phase == 1) pf::Window::screenTouchMove(1, p);
    if (phase == 2) pf::Window::screenTouchUp(1, p);
    pftest::layoutAllWindows();
}

void Journey::tapAt(pf::Point p) {
    touch(0, p);
    // Advancing the clock between down and up makes the press last kTouchHold seconds for any
    // timing the views do.
    clock_->fixture.advance(kTouchHold);
    touch(2, p);
    settle();
}

void Journey::tapIn(const pf::View& view, pf::Point local) {
    pftest::layoutAllWindows();
    // A view outside any window has no screen position, so the step fails instead of tapping at a
    // meaningless point.
    if (!view.window()) fail("tap inside a view that is not on screen", demangled(typeid(view)));
    const pf::Point p = view.convertPoint(local, nullptr);
    const pf::Rect f = view.window()->frame();
    tapAt({p.x + f.origin.x, p.y + f.origin.y});
}

void Journey::tap(const pf::Ref<pf::View>& view) {
    pftest::layoutAllWindows();
    // Refusing a view that is not showing keeps a test from passing through a control a person
    // could not reach.
    if (!showing(view)) fail("tap a view that is not on screen", view ? demangled(typeid(*view)) : "(none)");
    // A finger meets what lies on top: a view under another layer of its window (a kept overlay
    // under the screens, a screen under an overlay) cannot be tapped.
    auto window = view->window();
    // layerOf climbs to the ancestor that is a direct subview of the window, so two views count as
    // one layer if they share that ancestor.
    auto layerOf = [&](pf::Ref<pf::View> v) {
        while (v && v->superview() && v->superview() != window) v = v->superview();
        return v;
    };
    auto hit = window->hitTest(pftest::UiDriver::centerOf(*view), nullptr);
    // Tapping the window itself is allowed, as is a hit on any view of the same layer, such as the
    // button's own label.
    if (hit && hit != window && layerOf(hit) != layerOf(view))
        fail("tap a view that another covers",
             demangled(typeid(*view)) + " on top, but " + demangled(typeid(*hit)) + " is there");
    tapAt(screenCenterOf(*view));
}

void Journey::tap(const std::string& text) {
    auto view = findText(text);
    // findText returns the first match in the topmost window, so the same text lower down is never
    // tapped.
    if (!view) fail("tap \"" + text + "\"", "a visible view showing \"" + text + "\"");
    tap(view);
}

void Journey::dragIn(const pf::View& view, pf::Point from, pf::Point to, double seconds, int steps) {
    pftest::layoutAllWindows();
    if (!view.window()) fail("drag inside a view that is not on screen", demangled(typeid(view)));
    const pf::Rect f = view.window()->frame();
    const pf::Point a = view.convertPoint(from, nullptr), b = view.convertPoint(to, nullptr);
    drag({a.x + f.origin.x, a.y + f.origin.y}, {b.x + f.origin.x, b.y + f.origin.y}, seconds, steps);
}

void Journey::drag(pf::Point from, pf::Point to, double seconds, int steps) {
    touch(0, from);
    // Zero or negative steps become one move; for 0.4 s in 4 steps, each move comes 0.1 s later at
    // a quarter, half, three quarters and all of the way, then the finger lifts at the end point.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        clock_->fixture.advance(seconds / steps);
        float t = float(i) / float(steps);
        touch(1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touch(2, to);
    settle();
}

void Journey::type(const std::string& text) {
    auto key = pf::Window::keyWindow();
    // Typing goes to the key window's keyboard, so the field must have been tapped first; fewer
    // than 0.1 s of settling keeps text changes quick.
    if (!key || !key->keyboard().insertText(text)) fail("type \"" + text + "\"", "a first responder taking text");
    settle(0.1);
}

void Journey::deleteBackward(int times) {
    auto key = pf::Window::keyWindow();
    // The check runs on every press, so the step fails at the first press that the responder
    // refuses.
    for (int i = 0; i < times; ++i)
        if (!key || !key->keyboard().deleteBackward()) fail("delete backward", "a first responder with text");
    settle(0.1);
}

void Journey::pressReturn() {
    auto key = pf::Window::keyWindow();
    if (!key || !key->keyboard().pressReturn()) fail("press return", "a first responder");
    settle();
}

void Journey::back() {
    auto screen = topScreen();
    pf::Ref<pf::NavigationController> nav;
    // The nearest navigation controller among the top screen and its parents is the one whose bar
    // is used.
    for (auto c = screen; c && !nav; c = c->parentViewController())
        nav = std::dynamic_pointer_cast<pf::NavigationController>(c);
    if (!nav) fail("go back", "a screen inside a navigation controller");
    pf::Ref<pf::View> button = nav->navigationBar()->backButton();
    // Screens with a custom back control hide the standard button, so the first showing custom
    // view among the top item's left bar items is tapped instead.
    if (!showing(button)) {
        button = nullptr;
        if (auto item = nav->navigationBar()->topItem())
            for (const auto& left : item->leftBarButtonItems())
                if (left->customView() && showing(left->customView())) {
                    button = left->customView();
                    break;
                }
    }
    if (!button) fail("go back", "a back button on the navigation bar");
    tap(button);
}

void Journey::wait(double seconds) {
    // Unlike settle, wait moves the clock without first running until idle, so timed things such
    // as toasts and wheel animations play out.
    if (streaming_) return settleStreaming(seconds);
    pftest::fastForwardBy(seconds);
    pftest::layoutAllWindows();
}

void Journey::waitUntil(const std::string& what, const std::function<bool()>& done, double seconds) {
    // runUntil returns false once the seconds pass without done becoming true, and the step fails.
    if (!pftest::runUntil(done, seconds))
        fail("wait until " + what, what + " within " + std::to_string(int(seconds)) + " s");
    pftest::layoutAllWindows();
}

void Journey::settle(double seconds) {
    if (streaming_) return settleStreaming(seconds);
    // Running until idle first lets pending work and requests finish; the following clock advance,
    // one second by the constant above, covers slides, fades and HUDs.
    pftest::runUntilIdle();
    pftest::fastForwardBy(seconds);
    pftest::layoutAllWindows();
}

// ---- Looking --------------------------------------------------------------------------------

void Journey::eachVisibleView(const std::function<void(const pf::Ref<pf::View>&)>& f) const {
    pftest::layoutAllWindows();
    for (const auto& w : windowsTopFirst())
        walk(w, [&](const pf::Ref<pf::View>& v) {
            // Every view of every visible window is visited, but only the ones that are showing
            // reach f.
            if (showing(v)) f(v);
        });
}

pf::Ref<pf::View> Journey::findText(const std::string& text) const {
    pf::Ref<pf::View> found;
    // The topmost window showing the text wins, as a finger meets it first.
    eachVisibleView([&](const pf::Ref<pf::View>& v) {
        // Only the first match is kept, and only a whole-text match counts, so "完成" does not match
        // a longer label containing it.
        if (!found && textOf(*v) == text) found = v;
    });
    return found;
}

bool Journey::visible(const std::string& text) const { return findText(text) != nullptr; }

pf::Ref<pf::ViewController> Journey::topScreen() const {
    for (const auto& w : windowsTopFirst()) {
        auto c = w->rootViewController();
        if (!c) continue;
        // Presented screens and navigation tops are followed at most 32 times, and the last one
        // reached is returned.
        for (int guard = 0; guard < 32; ++guard) {
            if (auto presented = c->presentedViewController()) {
                c = presented;
            } else if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(c);
                       nav && nav->topViewController()) {
                c = nav->topViewController();
            } else {
                break;
            }
        }
        // Only the topmost window with a root controller is used; a window without one is skipped.
        return c;
    }
    return nullptr;
}

std::string Journey::textOf(const pf::View& view) { return ::journey::textOf(view); }

std::string Journey::screenName(const pf::Ref<pf::ViewController>& screen) {
    if (!screen) return "(none)";
    // The not-available page reports the class name it stands for, so a step can name the screen
    // it expected.
    if (auto page = std::dynamic_pointer_cast<JVNotAvailableViewController>(screen)) return page->className();
    if (auto name = pf::ClassRegistry::nameOf(typeid(*screen))) return *name;
    // A platform screen of no registered class (the image picker's library) goes by its own name.
    std::string name = demangled(typeid(*screen));
    // An unregistered screen goes by the part after its last "::", so "a::b::Name" reads as
    // "Name".
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string Journey::viewTree() const {
    std::ostringstream out;
    int lines = 0;
    // Nothing is printed once more than kTreeLineLimit lines are out; the line that reaches the
    // limit is followed by one cut marker.
    std::function<void(const pf::Ref<pf::View>&, int)> print = [&](const pf::Ref<pf::View>& v, int depth) {
        if (!showing(v) || lines > kTreeLineLimit) return;
        pf::Rect r = v->convertRect(v->bounds(), nullptr);
        out << std::string(size_t(depth) * 2, ' ') << demangled(typeid(*v)) << " (" << int(r.origin.x) << ","
            << int(r.origin.y) << " " << int(r.size.width) << "x" << int(r.size.height) << ")";
        std::string text = textOf(*v);
        if (!text.empty()) out << " \"" << text << "\"";
        out << "\n";
        if (++lines == kTreeLineLimit) out << "  ... (cut)\n";
        // The subviews are copied before the loop walks them.
        for (auto& s : std::vector<pf::Ref<pf::View>>(v->subviews())) print(s, depth + 1);
    };
    for (const auto& w : windowsTopFirst()) {
        out << "window level " << w->windowLevel();
        if (auto c = w->rootViewController()) out << " root " << screenName(c);
        out << "\n";
        print(w, 1);
    }
    return out.str();
}

std::string Journey::lastAnswers() const {
    auto log = portal_.requestLog();
    std::ostringstream out;
    // Only the last eight requests are printed; with ten logged, requests 2 to 9 appear.
    for (size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i)
        out << "    " << log[i].apiPath << " -> " << log[i].httpStatus << " code " << log[i].resCode
            << (log[i].fault.empty() ? "" : " fault " + log[i].fault) << "\n";
    return out.str();
}

void Journey::fail(const std::string& what, const std::string& expected) {
    // The report gives the step number and label, the expected and seen screen, the last
    // screenshot, the portal's answers and the visible view tree, enough to read the failure
    // without rerunning.
    ADD_FAILURE() << "journey " << device_.name() << ", step " << stepNumber_ << " (" << stepLabel_ << "): " << what
                  << "\n  expected: " << expected << "\n  seen: screen " << screenName(topScreen())
                  << "\n  last picture: " << (lastPicture_.empty() ? "(none yet)" : lastPicture_) << "\n"
                  << "  the portal's last answers:\n"
                  << lastAnswers() << viewTree();
    // Throwing ends the body at once, so no later step acts on a screen that is wrong.
    throw JourneyStopped{};
}

void Journey::check(const std::string& what, bool ok) {
    // The description serves as both the action and the expectation in the report.
    if (!ok) fail("check: " + what, what);
}

void Journey::see(const std::string& screen, const std::vector<std::string>& texts, const std::function<void()>& more) {
    // see settles first so animations and requests finish; glance looks at the screen as it stands
    // now.
    settle();
    look(screen, texts, more);
}

void Journey::glance(const std::string& screen, const std::vector<std::string>& texts,
                     const std::function<void()>& more) {
    look(screen, texts, more);
}

void Journey::look(const std::string& screen, const std::vector<std::string>& texts,
                   const std::function<void()>& more) {
    // The step number is raised before the screenshot, so the picture and any failure report carry
    // the same number.
    ++stepNumber_;
    stepLabel_ = screen;
    char prefix[8];
    // Step 7 gives the prefix "07-".
    std::snprintf(prefix, sizeof prefix, "%02d-", stepNumber_);
    lastPicture_ = pftest::writeScreenPNG(device_.picturesFolder() + "/" + prefix + screen + ".png");
    const std::string seen = screenName(topScreen());
    // The screenshot is taken before the checks, so a failing step still leaves its picture.
    if (seen != screen) fail("the screen on top", screen);
    std::vector<std::string> missing;
    for (const auto& t : texts)
        if (!visible(t)) missing.push_back(t);
    if (!missing.empty()) fail("texts on screen", "visible " + join(missing));
    if (more) {
        // Only failures new to this step's more callback stop the journey; failures recorded
        // before it do not count against it.
        const bool before = ::testing::Test::HasFailure();
        more();
        if (!before && ::testing::Test::HasFailure()) fail("the step's checks", "the checks above to pass");
    }
}

// ---- Portal ---------------------------------------------------------------------------------

bool Journey::portalCalled(const std::string& apiPath) const {
    // Every request since the log was last cleared counts, including those made before this step.
    for (const auto& r : portal_.requestLog())
        if (r.apiPath == apiPath) return true;
    return false;
}

std::vector<portal::RequestRecord> Journey::portalRequests(const std::string& apiPath) const {
    std::vector<portal::RequestRecord> out;
    for (auto& r : portal_.requestLog())
        if (r.apiPath == apiPath) out.push_back(std::move(r));
    return out;
}

// Clearing lets a later portalCalled tell that a request was made after this point.
void Journey::clearPortalLog() { portal_.clearRequestLog(); }

std::vector<pf::Dictionary> Journey::query(const std::string& sql, const std::vector<pf::Value>& params) const {
    return portal_.query(sql, params);
}

}  // namespace journey

namespace journey {

// ---- While a request is on its way --------------------------------------------------------------

namespace {
// Idling with these options does not wait for tasks or transfers, so a request can stay on its way
// while time passes.
const pftest::IdleOptions kRequestsKeepGoing{.waitForTasks = false, .waitForTransfers = false};
}  // namespace

void tapWithoutSettling(Journey& j, const std::string& text, double seconds) {
    auto view = j.findText(text);
    // A missing view fails the check, which throws, so the view below is never null.
    if (!view) j.check("a visible view shows \"" + text + "\"", false);
    pftest::layoutAllWindows();
    const pf::Point p = screenCenterOf(*view);
    pf::Window::screenTouchDown(1, p);
    // The clock moves without waiting for requests, so the screen can be seen while the answer is
    // still pending.
    pftest::fastForwardBy(kTouchHold, kRequestsKeepGoing);
    pf::Window::screenTouchUp(1, p);
    pftest::fastForwardBy(seconds, kRequestsKeepGoing);
    pftest::layoutAllWindows();
}

}  // namespace journey

// ---- Streams ---------------------------------------------------------------------------------

namespace journey {

// While streaming is on, wait and settle switch to settleStreaming.
void Journey::setStreaming(bool streaming) { streaming_ = streaming; }

void Journey::settleStreaming(double seconds) {
    // The stream's threads are never idle while it plays: what is queued now is run, and the
    // clock moves in steps, each once the decoder has followed the last (its threads at rest).
    auto* manual = dynamic_cast<pf::ManualClock*>(&pf::Clock::current());
    // The clock moves in steps of at most 0.1 s; for 0.25 s it moves 0.1, 0.1, then 0.05.
    for (double done = 0; done < seconds; done += 0.1) {
        pftest::drainRunLoop();
        // The clock only advances when it is the manual clock; otherwise the loop just drains and
        // waits.
        if (manual) manual->advance(std::min(0.1, seconds - done));
        // Each step waits up to one second for the other threads to rest before the clock moves
        // again.
        pftest::waitUntilOtherThreadsRest(1, 1.0);
    }
    pftest::drainRunLoop();
    pftest::layoutAllWindows();
}

}  // namespace journey
