/*
 * Drives a key window on a test clock: each action, whether a tap, a touch, a drag, typing or
 * advancing time, is followed by a layout pass so tests read settled views. Finding views walks
 * the window's tree depth-first, taking text from labels, buttons, text fields and text views; a
 * view counts as visible when it and its ancestors are shown and not nearly transparent and it
 * overlaps the window. The destructor runs remaining motion to rest and removes every subview so
 * the next test starts with an empty window.
 */
#include "support/ui/UiDriver.h"

#include <filesystem>
#include <fstream>

#include "pf/foundation/Text.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Animator.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"

namespace pftest {

namespace {

// Motion means any active display link or any view the animator still reports as moving.
bool anythingStillMoves() {
    return pf::DisplayLink::activeCount() > 0 || !pf::Animator::shared().movingViewNames().empty();
}

}  // namespace

UiDriver::UiDriver() : window_(pf::make<pf::Window>(pf::Screen::main().bounds())) {
    window_->setBackgroundColor(pf::Color::white());
    window_->makeKeyAndVisible();
}

UiDriver::~UiDriver() {
    // What still moves (an animation, a scroll view decelerating or bouncing back) ends on this
    // clock, its views still shown: left halfway, it would ask for frames in a later test.
    for (double waited = 0; waited < 2.0 && anythingStillMoves(); waited += 0.1) advance(0.1);
    // Let the keyboard's pending notifications go before the clock is taken away.
    window_->endEditing(true);
    // The subviews are copied first because removeFromSuperview changes the list being iterated.
    for (auto& v : std::vector<pf::Ref<pf::View>>(window_->subviews())) v->removeFromSuperview();
}

// The clock moves first so that whatever timers and animations changed is laid out before the test
// reads it.
void UiDriver::advance(double seconds) {
    clock_.advance(seconds);
    layout();
}

pf::Point UiDriver::centerOf(const pf::View& view) {
    pf::Rect b = view.bounds();
    return view.convertPoint(b.center(), nullptr);
}

// Layout runs before the check so the view's window and frame are current; the tap lands at its
// centre whether or not another view covers it.
bool UiDriver::tap(const pf::Ref<pf::View>& view, double hold) {
    layout();
    if (!view || view->window() != window_) return false;
    tapAt(centerOf(*view), hold);
    return true;
}

// The first visible match in depth-first order wins: a parent before its subviews, earlier
// subviews before later ones.
bool UiDriver::tapText(const std::string& text, double hold) {
    layout();
    pf::Ref<pf::View> target;
    walk(window_, [&](const pf::Ref<pf::View>& v) {
        if (!target && textOf(*v) == text && isVisible(v)) target = v;
    });
    return target && tap(target, hold);
}

// Alpha below 0.01 on any ancestor counts as hidden, and a view whose frame lies wholly outside
// the window is not visible.
bool UiDriver::isVisible(const pf::Ref<pf::View>& view) const {
    if (!view || view->window() != window_) return false;
    for (pf::Ref<pf::View> v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f) return false;
    pf::Rect r = view->convertRect(view->bounds(), nullptr);
    return !r.intersection(window_->bounds()).isEmpty();
}

std::vector<std::string> UiDriver::visibleTexts() const {
    std::vector<std::string> out;
    walk(window_, [&](const pf::Ref<pf::View>& v) {
        // A button's title label is read once, as the button's.
        if (auto l = std::dynamic_pointer_cast<pf::Label>(v);
            l && std::dynamic_pointer_cast<pf::Button>(v->superview()))
            return;
        std::string t = textOf(*v);
        if (!t.empty() && isVisible(v)) out.push_back(t);
    });
    return out;
}

// hold is simulated time passing between the press and the release, with layout after each step.
void UiDriver::tapAt(pf::Point p, double hold) {
    touchDown(p);
    advance(hold);
    touchUp(p);
}

// Layout before the touch makes hit-testing use current frames.
void UiDriver::touchDown(pf::Point p, uint64_t finger) {
    layout();
    window_->touchDown(finger, p);
    layout();
}

void UiDriver::touchMove(pf::Point p, uint64_t finger) {
    window_->touchMove(finger, p);
    layout();
}

void UiDriver::touchUp(pf::Point p, uint64_t finger) {
    window_->touchUp(finger, p);
    layout();
}

void UiDriver::touchCancel(uint64_t finger) {
    window_->touchCancel(finger);
    layout();
}

// steps is at least 1, and the finger moves along a straight line in equal time slices: from (0,0)
// to (100,0) in 4 steps over 0.4 s it moves to 25, 50, 75 and 100, each after 0.1 s, then lifts at
// `to`.
void UiDriver::drag(pf::Point from, pf::Point to, double seconds, int steps) {
    touchDown(from);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        float t = float(i) / steps;
        touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(to);
}

bool UiDriver::typeText(const std::string& text) {
    bool ok = window_->keyboard().insertText(text);
    layout();
    return ok;
}

bool UiDriver::compose(const std::string& marked) {
    // The selection is an empty range at the end of the marked text, measured in UTF-16 units:
    // "ni" gives location 2, length 0.
    bool ok = window_->keyboard().setMarkedText(marked, pf::Range(pf::text::utf16Length(marked), 0));
    layout();
    return ok;
}

bool UiDriver::commitComposition() {
    bool ok = window_->keyboard().unmarkText();
    layout();
    return ok;
}

bool UiDriver::deleteBackward(int times) {
    bool ok = true;
    // The call comes before && so each delete is still attempted after a failure; ok ends false if
    // any one failed.
    for (int i = 0; i < times; ++i) ok = window_->keyboard().deleteBackward() && ok;
    layout();
    return ok;
}

bool UiDriver::pressReturn() {
    bool ok = window_->keyboard().pressReturn();
    layout();
    return ok;
}

void UiDriver::walk(const pf::Ref<pf::View>& v, const std::function<void(const pf::Ref<pf::View>&)>& f) {
    f(v);
    // Iterating a copy lets f change the tree without disturbing the walk.
    for (auto& s : std::vector<pf::Ref<pf::View>>(v->subviews())) walk(s, f);
}

std::string UiDriver::textOf(const pf::View& view) {
    if (auto l = dynamic_cast<const pf::Label*>(&view)) return l->text();
    if (auto b = dynamic_cast<const pf::Button*>(&view)) return b->currentTitle();
    // An empty field reads as its placeholder, so tests can find a field by its hint.
    if (auto f = dynamic_cast<const pf::TextField*>(&view)) return f->text().empty() ? f->placeholder() : f->text();
    if (auto t = dynamic_cast<const pf::TextView*>(&view)) return t->text().empty() ? t->placeholder() : t->text();
    return {};
}

pf::Ref<pf::View> UiDriver::findByText(const std::string& text) const {
    pf::Ref<pf::View> found;
    walk(window_, [&](const pf::Ref<pf::View>& v) {
        // Empty text never matches, and unlike tapText hidden views are found too.
        if (!found && !text.empty() && textOf(*v) == text) found = v;
    });
    return found;
}

pf::Ref<pf::Image> UiDriver::renderScreen() { return window_->renderImage(); }

std::string UiDriver::artifactsDir() {
#ifdef PF_UI_ARTIFACTS_DIR
    return PF_UI_ARTIFACTS_DIR;
#else
    return std::filesystem::temp_directory_path().string();
#endif
}

std::string UiDriver::writePNG(const std::string& name) {
    // A name without a slash goes into the artifacts directory; a name with one is used as the
    // path itself.
    std::string path = name.find('/') == std::string::npos ? artifactsDir() + "/" + name : name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto png = renderScreen()->pngData();
    if (!png) return {};
    // The PNG is written to a .tmp file and renamed into place, so the path never holds a
    // half-written image; any failure returns an empty string.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->size()));
        if (!out) return {};
    }
    std::filesystem::rename(tmp, path, ec);
    return ec ? std::string() : path;
}

}  // namespace pftest
