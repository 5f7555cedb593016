/*
 * Builds a plain-text report of what the visible windows show: per window its level, the class of
 * the screen on top and each readable text. describe walks the windows in reverse order, finds the
 * top controller with topScreen and gathers texts depth-first with collectTexts. collectTexts
 * keeps a text only when shown finds its view unhidden, opaque and not clipped away.
 */
#include "pf/host/ScreenReport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"
#include "pf/ui/Window.h"

namespace pf::ScreenReport {

namespace {

// Shown means no view up the chain is hidden or below 0.01 alpha, and some of its window-space
// rect survives the window and every clipping ancestor.
bool shown(const Ref<View>& view) {
    for (Ref<View> v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f) return false;
    // What a clipping ancestor (a list, a scroll view) cuts off is not seen.
    Rect r = view->convertRect(view->bounds(), nullptr).intersection(view->window()->bounds());
    // Stops climbing as soon as the rect is empty; nothing more can cut it.
    for (Ref<View> v = view->superview(); v && !r.isEmpty(); v = v->superview())
        if (v->clipsToBounds()) r = r.intersection(v->convertRect(v->bounds(), nullptr));
    return !r.isEmpty();
}

std::string textOf(const View& view) {
    if (auto l = dynamic_cast<const Label*>(&view)) return l->text();
    if (auto b = dynamic_cast<const Button*>(&view)) return b->currentTitle();
    // An empty field or text view reports its placeholder, since that is what is on screen.
    if (auto f = dynamic_cast<const TextField*>(&view)) return f->text().empty() ? f->placeholder() : f->text();
    if (auto t = dynamic_cast<const TextView*>(&view)) return t->text().empty() ? t->placeholder() : t->text();
    return {};
}

void collectTexts(const Ref<View>& view, std::vector<std::string>& out) {
    // A button's title label is read once, as the button's.
    const bool titleOfButton =
        dynamic_cast<const Label*>(view.get()) && dynamic_cast<const Button*>(view->superview().get());
    if (!titleOfButton) {
        std::string text = textOf(*view);
        // One line per text: a line break inside one is written as a blank.
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (!text.empty() && shown(view)) out.push_back(text);
    }
    for (const auto& sub : std::vector<Ref<View>>(view->subviews())) collectTexts(sub, out);
}

Ref<ViewController> topScreen(Ref<ViewController> c) {
    // At most 32 steps, so a controller chain that loops still ends; a presented screen wins over
    // a navigation stack's top.
    for (int guard = 0; c && guard < 32; ++guard) {
        if (auto presented = c->presentedViewController()) c = presented;
        else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c); nav && nav->topViewController())
            c = nav->topViewController();
        else break;
    }
    return c;
}

}  // namespace

std::string describe() {
    std::ostringstream out;
    auto windows = Window::windows();
    std::reverse(windows.begin(), windows.end());
    for (const auto& w : windows) {
        if (w->isHidden() || w->alpha() < 0.01f) continue;
        // Layout first, so frames used by shown are current.
        w->layoutIfNeeded();
        out << "window " << w->windowLevel() << "\n";
        if (auto screen = topScreen(w->rootViewController())) out << "screen " << screen->className() << "\n";
        std::vector<std::string> texts;
        collectTexts(w, texts);
        for (const auto& t : texts) out << "text " << t << "\n";
    }
    return out.str();
}

void writeIfAsked() {
    const char* path = std::getenv("PF_HOST_SCREEN_REPORT");
    if (!path || !*path) return;
    // The file is truncated, so each call leaves only the latest report.
    std::ofstream(path, std::ios::trunc) << describe();
}

}  // namespace pf::ScreenReport
