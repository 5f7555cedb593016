// The headless driver for screen tests: a key window of the screen's size under a manual clock.
// It taps views and points, plays touch sequences with their timing on the clock, types into
// the first responder, advances time, renders the screen to a PNG, and finds views by class,
// tag or text. After every action the window is laid out, as the run loop does on the phone.
//
//   pftest::UiDriver ui;
//   ui.window().addSubview(button);
//   ui.tap(button);                       // down, 0.1 s on the clock, up
//   ui.typeText("你好");
//   ui.writePNG("login.png");            // into the build folder's artifacts/
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/runtime/ManualClockFixture.h"
#include "pf/ui/Window.h"

namespace pftest {

class UiDriver {
public:
    UiDriver();
    ~UiDriver();

    pf::Window& window() { return *window_; }
    const pf::Ref<pf::Window>& windowRef() const { return window_; }
    pf::ManualClock& clock() { return clock_.clock(); }

    // ---- Time --------------------------------------------------------------------------------
    void advance(double seconds);
    void layout() { window_->layoutIfNeeded(); }

    // ---- Touches (window coordinates) --------------------------------------------------------
    // A tap at the centre of the view's visible area; false when the view is not in the window.
    bool tap(const pf::Ref<pf::View>& view, double holdSeconds = 0.1);
    void tapAt(pf::Point p, double holdSeconds = 0.1);
    // Taps the first visible view showing the text; false when there is none.
    bool tapText(const std::string& text, double holdSeconds = 0.1);
    void touchDown(pf::Point p, uint64_t finger = 1);
    void touchMove(pf::Point p, uint64_t finger = 1);
    void touchUp(pf::Point p, uint64_t finger = 1);
    void touchCancel(uint64_t finger = 1);
    // Down at `from`, `steps` moves spread over `seconds`, up at `to`.
    void drag(pf::Point from, pf::Point to, double seconds = 0.3, int steps = 6);
    // The centre of a view in window coordinates.
    static pf::Point centerOf(const pf::View& view);

    // ---- Keyboard ----------------------------------------------------------------------------
    bool typeText(const std::string& text);
    bool compose(const std::string& marked);  // input-method composition in progress
    bool commitComposition();
    bool deleteBackward(int times = 1);
    bool pressReturn();

    // ---- Finding views -----------------------------------------------------------------------
    template <class T>
    std::vector<pf::Ref<T>> findAll(const pf::Ref<pf::View>& root = nullptr) const {
        std::vector<pf::Ref<T>> out;
        walk(root ? root : window_, [&out](const pf::Ref<pf::View>& v) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        });
        return out;
    }
    template <class T>
    pf::Ref<T> find(const pf::Ref<pf::View>& root = nullptr) const {
        auto all = findAll<T>(root);
        return all.empty() ? nullptr : all.front();
    }
    pf::Ref<pf::View> findByTag(int64_t tag) const { return window_->viewWithTag(tag); }
    // The first view (depth first) showing this text: a label, a button's current title, a text
    // field's or text view's text or placeholder.
    pf::Ref<pf::View> findByText(const std::string& text) const;
    static std::string textOf(const pf::View& view);
    // On screen: in the window, neither it nor an ancestor hidden or transparent, and some of it
    // inside the window's bounds.
    bool isVisible(const pf::Ref<pf::View>& view) const;
    // The texts of the visible views, in tree order (what a person would read on the screen).
    std::vector<std::string> visibleTexts() const;

    // ---- Pictures ----------------------------------------------------------------------------
    pf::Ref<pf::Image> renderScreen();
    // Writes the screen as PNG into the artifacts folder of the build (or a path with a '/');
    // returns the path written, empty on failure.
    std::string writePNG(const std::string& name);
    static std::string artifactsDir();
    // Every view of the tree, the root first, hidden ones too.
    static void walk(const pf::Ref<pf::View>& v, const std::function<void(const pf::Ref<pf::View>&)>& f);

private:
    ManualClockFixture clock_;
    pf::Ref<pf::Window> window_;
};

}  // namespace pftest
