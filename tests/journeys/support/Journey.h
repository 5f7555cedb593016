// The journey harness: the assembled application, headless, against a portal in the same process,
// on a manual clock, driven only as a user drives it (taps, drags, typing, the back button, the
// clock). Each application start runs in a forked process of its own, so the application's
// singletons begin with nothing, as in a real start; a Device keeps the home folder and the
// portal's data between its starts, so a restart finds what the last start stored.
//
// A journey is a list of steps. `see` settles the application, writes the step's picture to
// build/artifacts/journeys/<journey>/NN-<screen>.png and checks the screen on top and the texts a
// person reads; a step that fails prints the step, what was expected, the view tree seen and the
// picture's path, and ends the journey.
//
//   journey::Device device("first-start");
//   device.start([](journey::Journey& j) {
//       j.see("JVGuidesViewController");
//       journey::leaveGuides(j);
//       j.see("K6HomeViewController", {"玩家百宝箱"});
//       j.check("the portal signed the guest in", j.portalCalled("/login/login.json"));
//   });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"
#include "pf/graphics/Geometry.h"
#include "pf/ui/View.h"
#include "pf/ui/ViewController.h"
#include "portal/Portal.h"
#include "support/base/TempDir.h"

class AppDelegate;

namespace journey {

class Journey;

// One device: a home folder and the portal's data folder that last across the application's
// starts. The journey's picture folder is emptied when the device is made; when it goes, its
// pictures are put on one contact sheet, artifacts/journeys/<journey>.png.
class Device {
public:
    explicit Device(std::string journeyName);
    ~Device();

    // Starts the application in a child process (the portal beside it, started over the same
    // data), runs `body` and ends the process. True when every step passed; the test fails
    // otherwise.
    bool start(const std::function<void(Journey&)>& body, const pf::Dictionary& launchOptions = {});
    // Runs `prepare` on the portal alone, before a start (a seed change, a fault for the start).
    bool preparePortal(const std::function<void(portal::Portal&)>& prepare);

    const std::string& name() const { return name_; }
    std::string picturesFolder() const;
    std::string contactSheetPath() const;

private:
    void writeContactSheet() const;

    std::string name_;
    int starts_ = 0;
    pftest::TempDir home_{"journeyhome"};
    pftest::TempDir portalData_{"journeyportal"};
};

// Thrown by a failed step: the journey stops there (the failure is already reported).
struct JourneyStopped {};

class Journey {
public:
    Journey(const Device& device, portal::Portal& portal, const pf::Dictionary& launchOptions);
    ~Journey();

    // ---- Acting as a user ------------------------------------------------------------------
    // Taps the first visible view showing the text, in the topmost window that shows it; the
    // step fails when nothing shows it, or when another layer of the window covers the view.
    void tap(const std::string& text);
    void tap(const pf::Ref<pf::View>& view);
    // A finger at a point of a view, in its own coordinates: a link drawn inside a label, the
    // blank part of a row, an icon drawn above its name. Journeys name their places
    // (journeys/support/Steps.h); they never tap bare screen coordinates.
    void tapIn(const pf::View& view, pf::Point local);
    // A finger down at a point of a view (its own coordinates), moved in steps over `seconds`
    // of clock time, up at another. Journeys name their drags as they name their places (a
    // page turned, a list pulled to refresh: Steps.h); they never drag between bare points.
    void dragIn(const pf::View& view, pf::Point from, pf::Point to, double seconds = 0.3, int steps = 8);
    void type(const std::string& text);
    void pressReturn();
    void deleteBackward(int times = 1);
    // The navigation bar's back button (or the custom back item) of the screen on top.
    void back();
    // Lets `seconds` of clock time pass, the application settling at every timer on the way.
    void wait(double seconds);
    // Turns the run loop (real time, the clock standing) until `done`: for what works on threads
    // of its own in real time, as a decoder does. The step fails after `seconds`.
    void waitUntil(const std::string& what, const std::function<bool()>& done, double seconds = 20.0);
    // Runs until nothing is in hand, then lets animations end (clock time).
    void settle(double seconds = 1.0);

    // ---- Looking ---------------------------------------------------------------------------
    // Settles, writes the step's picture and checks: the screen on top is `screen` (its class
    // name; a "not available" page counts as the class it stands for) and each text is visible.
    // Any failed expectation in `more` fails the step too.
    void see(const std::string& screen, const std::vector<std::string>& texts = {},
             const std::function<void()>& more = {});
    // The same without settling first: what shows while requests are still on their way.
    void glance(const std::string& screen, const std::vector<std::string>& texts = {},
                const std::function<void()>& more = {});
    // A check of the step under way (a portal record, a count); fails the step when false.
    void check(const std::string& what, bool ok);

    bool visible(const std::string& text) const;
    pf::Ref<pf::View> findText(const std::string& text) const;
    template <class T>
    pf::Ref<T> find() const {
        pf::Ref<T> out;
        eachVisibleView([&](const pf::Ref<pf::View>& v) {
            if (!out) out = std::dynamic_pointer_cast<T>(v);
        });
        return out;
    }
    template <class T>
    std::vector<pf::Ref<T>> findAll() const {
        std::vector<pf::Ref<T>> out;
        eachVisibleView([&](const pf::Ref<pf::View>& v) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        });
        return out;
    }
    // The screen a person looks at: the topmost window's controller, down through presented
    // screens and containers to the one on top.
    pf::Ref<pf::ViewController> topScreen() const;
    static std::string screenName(const pf::Ref<pf::ViewController>& screen);
    // The text a person reads on the view (a label, a button, a field, a rich text), "" for none.
    static std::string textOf(const pf::View& view);
    template <class T>
    pf::Ref<T> top() const {
        return std::dynamic_pointer_cast<T>(topScreen());
    }
    // What is on the screen, window by window: visible views with their frames and texts.
    std::string viewTree() const;

    // ---- The application and the portal ----------------------------------------------------
    AppDelegate& delegate() { return *delegate_; }
    portal::Portal& portal() { return portal_; }
    bool portalCalled(const std::string& apiPath) const;
    // The requests of one API path the portal answered since its log was last cleared.
    std::vector<portal::RequestRecord> portalRequests(const std::string& apiPath) const;
    void clearPortalLog();
    std::vector<pf::Dictionary> query(const std::string& sql, const std::vector<pf::Value>& params = {}) const;
    const std::string& lastPicture() const { return lastPicture_; }

    // ---- Streams ---------------------------------------------------------------------------
    // A stream that plays (a voice, a radio) keeps its threads busy for as long as it plays:
    // while `streaming`, settling and waiting run what is queued and move the clock without
    // waiting for the program to come to rest.
    void setStreaming(bool streaming);

private:
    void look(const std::string& screen, const std::vector<std::string>& texts, const std::function<void()>& more);
    void eachVisibleView(const std::function<void(const pf::Ref<pf::View>&)>& f) const;
    std::string lastAnswers() const;
    [[noreturn]] void fail(const std::string& what, const std::string& expected);
    void touch(int phase, pf::Point p);
    void tapAt(pf::Point screenPoint);
    void drag(pf::Point from, pf::Point to, double seconds, int steps);

    const Device& device_;
    portal::Portal& portal_;
    struct Clock;
    std::unique_ptr<Clock> clock_;
    pf::Ref<AppDelegate> delegate_;
    int stepNumber_ = 0;
    std::string stepLabel_ = "start";
    std::string lastPicture_;
    bool streaming_ = false;
    void settleStreaming(double seconds);
};

}  // namespace journey

namespace journey {

// ---- While a request is on its way --------------------------------------------------------------
// A tap whose outcome is not waited for: the touch goes down and up, the application handles it
// and `seconds` of clock time pass (half a second: the tip's slide and the screen's animations;
// less: a screen caught in the middle of its transition), but the requests it starts are not
// waited for, so `glance` sees what shows in the meantime (a progress tip) and `waitUntil` then
// waits for the outcome. Pair it with a portal fault that delays the reply, so the meantime lasts.
void tapWithoutSettling(Journey& j, const std::string& text, double seconds = 0.5);

}  // namespace journey
