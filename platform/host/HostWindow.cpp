/*
 * Shows the phone screen in a GTK window and turns the desktop's mouse, wheel, keys and input
 * method into the screen's touches, scrolling and typing. Windows' changes are drawn into a cairo
 * backing surface at the screen's own scale, and the drawing area's draw handler paints that
 * surface scaled to ppp, the window's pixels per point; web views are widgets placed on a
 * pass-through layer above the area. Drawing follows GTK's frame clock: requestFrame adds one tick
 * callback, which draws the dirty part once and removes itself. update, run after every run loop
 * turn and after each input event, notices windows shown, hidden, added or gone, routes their
 * frame requests to requestFrame and forces a full redraw. Impl holds all GTK state, and every
 * signal handler receives it as its data pointer.
 */
#include "pf/host/HostWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextInput.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {
// Set by the constructor and cleared by the destructor only if it still points at that window, so
// HostWindow::current() is null when no window lives.
HostWindow* currentWindow = nullptr;
// The touch identifier every mouse press, drag and release uses; the command socket's finger uses
// a different one, so both can be down at once.
constexpr uint64_t kMouseFinger = 1;
}  // namespace

struct HostWindow::Impl {
    HostWindow* owner = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    GtkWidget* area = nullptr;
    GtkWidget* layer = nullptr;  // GtkFixed holding the web views' widgets
    GtkIMContext* im = nullptr;
    // Holds points × scale device pixels in RGB24, so it carries no alpha; onDraw copies it to the
    // widget and fitToScreen replaces it when the orientation changes the size.
    cairo_surface_t* backing = nullptr;
    // Each window with its hidden flag, compared in update against the current list to detect a
    // change that needs a full redraw.
    std::vector<std::pair<Window*, bool>> shownWindows;  // what the last frame showed
    // Pixels of the desktop per point, usually below scale; scale is the backing's pixels per
    // point.
    float ppp = 2;
    float scale = 2;
    Size points;
    // The id of the pending tick callback, 0 when none is pending; requestFrame and onTick keep it
    // in step so at most one frame is queued.
    guint tick = 0;
    bool fullRedraw = true;
    bool mouseDown = false;

    // Typing goes to the key window's first responder.
    Ref<Window> key() const { return Window::keyWindow(); }

    Point toPoints(double x, double y) const { return {float(x / ppp), float(y / ppp)}; }

    void drawFrame() {
        // Every window's changes, in screen coordinates: alerts and sheets live in windows of
        // their own above the application's.
        Rect dirty = Rect::null();
        for (const auto& w : Window::windows()) {
            // beginFrame returns the window's dirty rect in its bounds coordinates, or a null rect
            // when nothing changed.
            Rect d = w->beginFrame();
            if (d.isNull()) continue;
            const Rect f = w->frame();
            // Moves the rect into screen coordinates: for a window with frame origin (0,100) and
            // bounds origin (0,0), a dirty (10,10,20,20) becomes (10,110,20,20).
            d = d.offsetBy(f.origin.x - w->bounds().origin.x, f.origin.y - w->bounds().origin.y);
            dirty = dirty.isNull() ? d : dirty.unionWith(d);
        }
        // Checked before drawing, so a turned screen gets a new backing and is painted whole in
        // this same frame.
        if (fitToScreen()) fullRedraw = true;
        if (fullRedraw) {
            dirty = Screen::main().orientedBounds();
            fullRedraw = false;
        }
        if (!dirty.isNull() && !dirty.isEmpty()) {
            // Whole points, so anti-aliased edges are redrawn with their neighbours.
            const float x0 = std::floor(dirty.minX()), y0 = std::floor(dirty.minY());
            const float x1 = std::ceil(dirty.maxX()), y1 = std::ceil(dirty.maxY());
            cairo_t* cr = cairo_create(backing);
            cairo_scale(cr, scale, scale);
            auto ctx = GraphicsContext::wrap(cr, points, scale);
            ctx->save();
            ctx->clipToRect({x0, y0, x1 - x0, y1 - y0});
            Window::renderScreen(*ctx);
            ctx->restore();
            ctx.reset();
            cairo_destroy(cr);
            // The backing is in scale pixels but the widget in ppp pixels, so the rect is
            // converted with ppp; the extra pixel on each side covers the filtering in onDraw that
            // blends neighbouring pixels.
            gtk_widget_queue_draw_area(this->area, int(std::floor(x0 * ppp)), int(std::floor(y0 * ppp)),
                                       int(std::ceil((x1 - x0) * ppp)) + 1, int(std::ceil((y1 - y0) * ppp)) + 1);
        }
        // Web views are moved after every frame so their widgets track views that scrolled or
        // moved in it.
        WebKitWebViewBackend::placeAll(layer, ppp);
    }

    // The interface turned: the drawing area and its backing take the turned size.
    bool fitToScreen() {
        const Size now = Screen::main().orientedBounds().size;
        // Compared with the oriented size, so portrait ↔ landscape swaps width and height and
        // causes a new backing, while an upside-down turn of the same size keeps it.
        if (now == points) return false;
        points = now;
        cairo_surface_destroy(backing);
        backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(points.width * scale), int(points.height * scale));
        gtk_widget_set_size_request(area, int(std::lround(points.width * ppp)), int(std::lround(points.height * ppp)));
        return true;
    }

    // Ctrl+Left and Ctrl+Right turn the device a quarter turn, as a hand would.
    static bool turnDevice(GdkEventKey* e) {
        if (!(e->state & GDK_CONTROL_MASK) || (e->keyval != GDK_KEY_Left && e->keyval != GDK_KEY_Right)) return false;
        using O = InterfaceOrientation;
        static const O ring[] = {O::Portrait, O::LandscapeLeft, O::PortraitUpsideDown, O::LandscapeRight};
        auto& app = Application::sharedApplication();
        int i = 0;
        while (i < 4 && ring[i] != app.deviceOrientation()) ++i;
        // Right steps forward, Left steps back (3 ≡ −1 mod 4): from Portrait, Right gives
        // LandscapeLeft and Left gives LandscapeRight.
        i = (i + (e->keyval == GDK_KEY_Right ? 1 : 3)) % 4;
        app.setDeviceOrientation(ring[i]);
        return true;
    }

    void updateCursorLocation() {
        auto w = key();
        if (!w) return;
        auto responder = cast<View>(w->firstResponder());
        if (!responder) return;
        // The responder's bounds converted with no target view and then into widget pixels, so the
        // input method can place its candidate window next to the text being edited.
        Rect r = responder->convertRect(responder->bounds(), nullptr);
        GdkRectangle rect{int(r.origin.x * ppp), int(r.origin.y * ppp), int(r.size.width * ppp),
                          int(r.size.height * ppp)};
        gtk_im_context_set_cursor_location(im, &rect);
    }

    // ---- GTK signals ---------------------------------------------------------------------------
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Maps backing pixels to widget pixels: with scale 3 and ppp 1.2 each backing pixel is
        // drawn at 0.4 widget pixels.
        cairo_scale(cr, self->ppp / self->scale, self->ppp / self->scale);
        cairo_set_source_surface(cr, self->backing, 0, 0);
        // When both scales match the copy is pixel for pixel and nearest needs no smoothing;
        // otherwise the scaled image is filtered.
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 self->ppp == self->scale ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        return TRUE;
    }

    static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Cleared before drawing, so a frame requested while drawing adds a new tick instead of
        // being lost when this callback removes itself.
        self->tick = 0;
        self->drawFrame();
        return G_SOURCE_REMOVE;
    }

    static gboolean onButtonPress(GtkWidget* widget, GdkEventButton* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Focus goes to the area so later keys and the input method reach it.
        gtk_widget_grab_focus(widget);
        // GTK sends a GDK_BUTTON_PRESS for each click of a double click as well, so ignoring the
        // 2BUTTON event keeps one touch per click.
        if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return TRUE;  // double clicks come as taps
        self->mouseDown = true;
        Window::screenTouchDown(kMouseFinger, self->toPoints(e->x, e->y));
        self->owner->update();
        return TRUE;
    }

    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // A release without a matching accepted press (another button, or a press that went
        // elsewhere) sends no touch up.
        if (e->button != 1 || !self->mouseDown) return TRUE;
        self->mouseDown = false;
        Window::screenTouchUp(kMouseFinger, self->toPoints(e->x, e->y));
        self->owner->update();
        // A tap may have made a text field first responder, so the input method learns its new
        // place.
        self->updateCursorLocation();
        return TRUE;
    }

    static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Motion without a pressed button is hover, which a touch screen has no counterpart for.
        if (!self->mouseDown) return TRUE;
        Window::screenTouchMove(kMouseFinger, self->toPoints(e->x, e->y));
        self->owner->update();
        return TRUE;
    }

    // The wheel scrolls the scroll view under the pointer, as a finger's drag would, without
    // inventing touches.
    static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        double dx = 0, dy = 0;
        switch (e->direction) {
            case GDK_SCROLL_UP: dy = -1; break;
            case GDK_SCROLL_DOWN: dy = 1; break;
            case GDK_SCROLL_LEFT: dx = -1; break;
            case GDK_SCROLL_RIGHT: dx = 1; break;
            // Smooth deltas are fractions of a step and get the same 40-point factor as discrete
            // steps below.
            case GDK_SCROLL_SMOOTH: gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(e), &dx, &dy); break;
        }
        const Point at = self->toPoints(e->x, e->y);
        auto window = Window::windowAtPoint(at);
        if (!window) return TRUE;
        const Rect wf = window->frame();
        // Screen point to the window's bounds coordinates, the reverse of the offset in drawFrame.
        const Point local{at.x - wf.origin.x + window->bounds().origin.x,
                          at.y - wf.origin.y + window->bounds().origin.y};
        // Walks up from the view under the pointer to the first scroll view that is enabled; only
        // that innermost one moves.
        for (auto v = window->hitTest(local, nullptr); v; v = v->superview()) {
            auto scroller = cast<ScrollView>(v);
            if (!scroller || !scroller->isScrollEnabled()) continue;
            const Size content = scroller->contentSize(), size = scroller->bounds().size;
            const EdgeInsets in = scroller->contentInset();
            Point o = scroller->contentOffset();
            // The offset stays between −inset and content + inset − size; with content height
            // 1000, view height 600 and no insets the range is 0…400, so 390 plus one step of 40
            // stops at 400. The max collapses the range to −inset when the content is smaller than
            // the view.
            o.x = std::clamp(float(o.x + dx * 40), -in.left, std::max(-in.left, content.width + in.right - size.width));
            o.y =
                std::clamp(float(o.y + dy * 40), -in.top, std::max(-in.top, content.height + in.bottom - size.height));
            scroller->setContentOffset(o);
            break;
        }
        self->owner->update();
        return TRUE;
    }

    static gboolean onKeyPress(GtkWidget*, GdkEventKey* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Done before the input method sees the key, so a composition window opens at the current
        // field.
        self->updateCursorLocation();
        // Checked before the input method filter so Ctrl+arrows turn the device and are never
        // taken as text keys.
        if (turnDevice(e)) {
            self->owner->update();
            // The turn changes the screen size, so a frame is asked for to run fitToScreen.
            self->owner->requestFrame();
            return TRUE;
        }
        // Keys that produce text are taken by the input method and arrive through onCommit or
        // onPreeditChanged.
        if (gtk_im_context_filter_keypress(self->im, e)) return TRUE;
        auto w = self->key();
        // FALSE lets GTK handle the key itself when no window can take it.
        if (!w) return FALSE;
        Keyboard& kb = w->keyboard();
        switch (e->keyval) {
            case GDK_KEY_BackSpace: kb.deleteBackward(); break;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
            case GDK_KEY_ISO_Enter: kb.pressReturn(); break;
            case GDK_KEY_Left:
            case GDK_KEY_Right:
                if (TextInput* input = kb.currentInput()) {
                    Range sel = input->selectedRange();
                    // With a selection, Left goes to its start and Right to its end; without one
                    // the caret moves by one: selection {5,3} gives 5 or 8, caret {5,0} gives 4 or
                    // 6.
                    int64_t at = e->keyval == GDK_KEY_Left ? (sel.length ? sel.location : sel.location - 1)
                                                           : sel.location + std::max<int64_t>(sel.length, 1);
                    // Clamped at 0 so Left at the start of the text stays there.
                    input->setSelectedRange(Range(std::max<int64_t>(0, at), 0));
                }
                break;
            // Other keys return FALSE so GTK's default handling still sees them.
            default: return FALSE;
        }
        self->owner->update();
        return TRUE;
    }

    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // The input method also needs key releases to follow dead keys and compositions.
        return gtk_im_context_filter_keypress(self->im, e);
    }

    static void onCommit(GtkIMContext*, const gchar* text, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (auto w = self->key()) w->keyboard().insertText(text ? text : "");
        self->owner->update();
    }

    static void onPreeditChanged(GtkIMContext* im, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto w = self->key();
        if (!w) return;
        gchar* text = nullptr;
        gint cursor = 0;  // in characters
        // The cursor comes in characters; the marked-text range below wants UTF-16 units.
        gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
        const std::string preedit = text ? text : "";
        g_free(text);
        Keyboard& kb = w->keyboard();
        if (preedit.empty()) {
            // The composition was abandoned: take the marked text away.
            TextInput* input = kb.currentInput();
            // Only a composition still marked is cleared, so an empty preedit without marked text
            // leaves the field untouched.
            if (input && input->markedTextRange().location != Range::notFound) {
                kb.setMarkedText("", Range(0, 0));
                kb.unmarkText();
            }
        } else {
            const char* end = g_utf8_offset_to_pointer(preedit.c_str(), cursor);
            // The UTF-16 length of the preedit up to the cursor: for "é" with cursor 1 the pointer
            // moves 2 bytes and the caret becomes 1.
            const int64_t caret = text::utf16Length(std::string_view(preedit.c_str(), size_t(end - preedit.c_str())));
            kb.setMarkedText(preedit, Range(caret, 0));
        }
        self->owner->update();
    }

    static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
        gtk_im_context_focus_in(static_cast<Impl*>(data)->im);
        // FALSE lets GTK's own focus handling run as well.
        return FALSE;
    }
    static gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
        gtk_im_context_focus_out(static_cast<Impl*>(data)->im);
        return FALSE;
    }
    static void onRealize(GtkWidget* widget, gpointer data) {
        // The input method needs the area's GdkWindow, which exists only once the widget is
        // realized.
        gtk_im_context_set_client_window(static_cast<Impl*>(data)->im, gtk_widget_get_window(widget));
    }
    // Minimising the window is the phone going to the home screen, and back.
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer) {
        if (!(e->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
        auto& app = Application::sharedApplication();
        // State changes before launch are ignored, so the application never enters background
        // before it started.
        if (!app.isLaunched()) return FALSE;
        if (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) app.enterBackground();
        else app.enterForeground();
        return FALSE;
    }
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer) {
        Host::quit(0);
        // TRUE keeps GTK from destroying the window itself; Host::quit stops the main loop and
        // Host::run then destroys it by resetting the HostWindow.
        return TRUE;
    }
};

HostWindow::HostWindow() : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.owner = this;
    d.points = Screen::main().bounds().size;
    d.scale = Screen::main().scale();
    // Scaled down, never up, when the desktop cannot show the screen's pixels.
    d.ppp = d.scale;
    if (GdkDisplay* display = gdk_display_get_default()) {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
        if (monitor) {
            // GTK sizes are logical pixels: on a HiDPI desktop one of them is several device pixels.
            const float deviceScale = float(std::max(1, gdk_monitor_get_scale_factor(monitor)));
            GdkRectangle wa;
            gdk_monitor_get_workarea(monitor, &wa);
            // How many desktop pixels per point fit in the monitor's work area less a margin: for
            // 390×844 points in a 1920×1080 work area, min(1020/844, 1900/390) = 1.208.
            const float fit = std::min((wa.height - 60) / d.points.height, (wa.width - 20) / d.points.width);
            // Rounded down to hundredths, capped at the screen's scale in device pixels and kept
            // at 0.5 or more: the example above with scale 3 and device scale 1 gives ppp 1.20 and
            // a 468×1013 area.
            d.ppp = std::max(0.5f, std::min(d.scale / deviceScale, std::floor(fit * 100) / 100));
        }
    }
    // Sized from the unrotated bounds; fitToScreen replaces it on the first frame if the oriented
    // size differs.
    d.backing =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(d.points.width * d.scale), int(d.points.height * d.scale));

    d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(d.window), g_get_application_name() ? g_get_application_name() : "K5");
    gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
    d.overlay = gtk_overlay_new();
    d.area = gtk_drawing_area_new();
    const int widthPx = int(std::lround(d.points.width * d.ppp)), heightPx = int(std::lround(d.points.height * d.ppp));
    gtk_widget_set_size_request(d.area, widthPx, heightPx);
    gtk_widget_set_can_focus(d.area, TRUE);
    gtk_widget_add_events(d.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    d.layer = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(d.overlay), d.area);
    gtk_overlay_add_overlay(GTK_OVERLAY(d.overlay), d.layer);
    // Clicks outside the web views reach the screen below.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(d.overlay), d.layer, TRUE);
    gtk_container_add(GTK_CONTAINER(d.window), d.overlay);

    d.im = gtk_im_multicontext_new();
    // Every handler gets the Impl, which lives as long as the HostWindow; the destructor destroys
    // the window before the Impl is freed.
    g_signal_connect(d.im, "commit", G_CALLBACK(Impl::onCommit), &d);
    g_signal_connect(d.im, "preedit-changed", G_CALLBACK(Impl::onPreeditChanged), &d);
    g_signal_connect(d.area, "draw", G_CALLBACK(Impl::onDraw), &d);
    g_signal_connect(d.area, "button-press-event", G_CALLBACK(Impl::onButtonPress), &d);
    g_signal_connect(d.area, "button-release-event", G_CALLBACK(Impl::onButtonRelease), &d);
    g_signal_connect(d.area, "motion-notify-event", G_CALLBACK(Impl::onMotion), &d);
    g_signal_connect(d.area, "key-press-event", G_CALLBACK(Impl::onKeyPress), &d);
    g_signal_connect(d.area, "scroll-event", G_CALLBACK(Impl::onScroll), &d);
    g_signal_connect(d.area, "key-release-event", G_CALLBACK(Impl::onKeyRelease), &d);
    g_signal_connect(d.area, "focus-in-event", G_CALLBACK(Impl::onFocusIn), &d);
    g_signal_connect(d.area, "focus-out-event", G_CALLBACK(Impl::onFocusOut), &d);
    g_signal_connect(d.area, "realize", G_CALLBACK(Impl::onRealize), &d);
    g_signal_connect(d.window, "delete-event", G_CALLBACK(Impl::onDelete), &d);
    g_signal_connect(d.window, "window-state-event", G_CALLBACK(Impl::onWindowState), &d);
    currentWindow = this;
}

HostWindow::~HostWindow() {
    if (currentWindow == this) currentWindow = nullptr;
    // Each frame request handler captures this window, so they are removed before it goes.
    for (const auto& w : Window::windows()) w->setFrameRequestHandler(nullptr);
    // A pending tick would otherwise call onTick with an Impl about to be freed.
    if (impl_->tick) gtk_widget_remove_tick_callback(impl_->area, impl_->tick);
    gtk_widget_destroy(impl_->window);
    g_object_unref(impl_->im);
    cairo_surface_destroy(impl_->backing);
}

HostWindow* HostWindow::current() { return currentWindow; }

void HostWindow::show() {
    gtk_widget_show_all(impl_->window);
    gtk_widget_grab_focus(impl_->area);
    update();
}

float HostWindow::pixelsPerPoint() const { return impl_->ppp; }

void HostWindow::update() {
    Impl& d = *impl_;
    // A window shown, hidden, added or gone changes the whole picture.
    std::vector<std::pair<Window*, bool>> now;
    auto windows = Window::windows();
    for (const auto& w : windows) now.emplace_back(w.get(), w->isHidden());
    // Also true on the first call, when shownWindows is empty, so the first update installs the
    // frame handlers and paints the whole screen.
    if (now != d.shownWindows) {
        d.shownWindows = std::move(now);
        // Set on every window each time the list changes, so newly added windows also request
        // frames.
        for (const auto& w : windows) w->setFrameRequestHandler([this] { requestFrame(); });
        d.fullRedraw = true;
        requestFrame();
    }
    WebKitWebViewBackend::placeAll(d.layer, d.ppp);
}

void HostWindow::requestFrame() {
    Impl& d = *impl_;
    // Several requests before the next frame share one tick, so each frame draws once.
    if (!d.tick) d.tick = gtk_widget_add_tick_callback(d.area, Impl::onTick, &d, nullptr);
}

}  // namespace pf

namespace pf {

void* HostWindow::screenWidget() const { return impl_->area; }
void* HostWindow::webViewLayer() const { return impl_->layer; }
void* HostWindow::inputMethod() const { return impl_->im; }

Ref<Image> HostWindow::captureShownPixels() const {
    GdkWindow* w = gtk_widget_get_window(impl_->area);
    if (!w) return nullptr;
    const int width = gtk_widget_get_allocated_width(impl_->area),
              height = gtk_widget_get_allocated_height(impl_->area);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(w, 0, 0, width, height);
    if (!pixbuf) return nullptr;
    GdkPixbuf* rgba =
        gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    g_object_unref(pixbuf);
    const int pw = gdk_pixbuf_get_width(rgba), ph = gdk_pixbuf_get_height(rgba),
              stride = gdk_pixbuf_get_rowstride(rgba);
    std::vector<uint8_t> rows(size_t(pw) * size_t(ph) * 4);
    const guchar* src = gdk_pixbuf_read_pixels(rgba);
    // Copied row by row because the pixbuf's rowstride may be wider than width × 4; the image gets
    // tightly packed rows.
    for (int y = 0; y < ph; ++y)
        std::memcpy(&rows[size_t(y) * size_t(pw) * 4], src + size_t(y) * size_t(stride), size_t(pw) * 4);
    g_object_unref(rgba);
    // The pixels are in widget pixels, so ppp is the image's scale and its size in points matches
    // the screen.
    return Image::fromRGBA(pw, ph, rows.data(), impl_->ppp);
}

}  // namespace pf
