// The GTK window showing the phone screen: what reaches the display, clicks as touches, input
// method commits and keys to the first responder, web view widgets following their views.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "HostFixture.h"
#include "pf/host/HostWindow.h"
#include "pf/ui/Button.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextField.h"
#include "pf/ui/WebView.h"
#include "pf/ui/Window.h"

using pf::Color;
using pf::Rect;

namespace {

// Each test gets a full-screen pf::Window with a red background, made key and visible, and a shown
// HostWindow; ppp is read from the host so every helper converts points to device pixels the same
// way.
class HostWindowTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // When the base fixture has already failed, no window or host is made, and TearDown then
        // resets empty pointers.
        if (HasFatalFailure()) return;
        window = pf::make<pf::Window>(pf::Screen::main().bounds());
        window->setBackgroundColor(Color::rgb(255, 0, 0));
        window->makeKeyAndVisible();
        host = std::make_unique<pf::HostWindow>();
        host->show();
        ppp = host->pixelsPerPoint();
    }
    void TearDown() override {
        // The host is released before the window it displays, the reverse of the order SetUp made
        // them.
        host.reset();
        window.reset();
        HostFixture::TearDown();
    }

    // The colour the display shows at a point of the screen.
    pf::Image::Pixel shownAt(pf::Point p) {
        // A fresh capture is taken on every call; without one a default Pixel is returned.
        auto image = host->captureShownPixels();
        if (!image) return {};
        // Points scale by ppp and truncate: with ppp 2, point (100, 250) reads pixel (200, 500).
        return image->pixelAt(int(p.x * ppp), int(p.y * ppp));
    }
    bool waitForColour(pf::Point p, pf::Image::Pixel want) {
        // Runs the host loop until the pixel matches or the limit of 20 is reached, returning
        // whether it matched.
        return pf::Host::runUntil([&] { return shownAt(p) == want; }, 20);
    }

    // Builds a synthetic button event in device pixels and hands it straight to the screen widget
    // instead of going through the display's event queue.
    void sendButton(GdkEventType type, pf::Point p) {
        GtkWidget* area = static_cast<GtkWidget*>(host->screenWidget());
        GdkEvent* e = gdk_event_new(type);
        // gdk_event_free releases the event's window, so the window is referenced here to keep the
        // widget's own reference intact.
        e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        e->button.x = p.x * ppp;
        e->button.y = p.y * ppp;
        e->button.button = 1;
        e->button.time = GDK_CURRENT_TIME;
        // The event is given the default seat's pointer as its source device.
        gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(area, e);
        gdk_event_free(e);
    }
    void click(pf::Point p) {
        // Press and release at one point, so a control sees a touch that begins and ends inside
        // it.
        sendButton(GDK_BUTTON_PRESS, p);
        sendButton(GDK_BUTTON_RELEASE, p);
    }
    // Only a press is sent, identified by keyval alone, with no release and no hardware keycode.
    void sendKey(guint keyval) {
        GtkWidget* area = static_cast<GtkWidget*>(host->screenWidget());
        GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
        e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        e->key.keyval = keyval;
        e->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(area, e);
        gdk_event_free(e);
    }

    pf::Ref<pf::Window> window;
    std::unique_ptr<pf::HostWindow> host;
    // Replaced in SetUp by the host's real scale.
    float ppp = 2;
};

TEST_F(HostWindowTest, ShowsTheScreenAndRedrawsWhatChanged) {
    auto box = pf::make<pf::View>(Rect(50, 200, 100, 100));
    box->setBackgroundColor(Color::rgb(0, 0, 255));
    window->addSubview(box);
    // Inside the box (x 50 to 150, y 200 to 300) the display shows blue; outside it, the window's
    // red.
    EXPECT_TRUE(waitForColour({100, 250}, {0, 0, 255, 255}));
    EXPECT_TRUE(waitForColour({10, 400}, {255, 0, 0, 255}));

    box->setBackgroundColor(Color::rgb(0, 255, 0));  // redrawn on the next frame of the clock
    EXPECT_TRUE(waitForColour({100, 250}, {0, 255, 0, 255}));
    // Checked once, without waiting: the region outside the box is still red after the redraw.
    EXPECT_EQ(shownAt({10, 400}), (pf::Image::Pixel{255, 0, 0, 255}));
}

TEST_F(HostWindowTest, ClicksAreTouchesAndTypingReachesTheFirstResponder) {
    auto button = pf::make<pf::Button>(Rect(20, 100, 120, 44));
    int taps = 0;
    button->addTarget(pf::Action::withoutTarget([&] { ++taps; }), pf::Control::TouchUpInside);
    window->addSubview(button);
    auto field = pf::make<pf::TextField>(Rect(20, 200, 280, 34));
    window->addSubview(field);

    // (80, 122) lies inside the button's rect, x 20 to 140 and y 100 to 144.
    click({80, 122});
    EXPECT_EQ(taps, 1);

    // (100, 217) lies inside the field, whose tap makes it first responder.
    click({100, 217});
    ASSERT_TRUE(field->isFirstResponder());
    // What an input method commits (a finished pinyin composition) is typed as a whole.
    g_signal_emit_by_name(host->inputMethod(), "commit", "你好世界");
    EXPECT_EQ(field->text(), "你好世界");
    // Backspace removes one whole character, not one UTF-8 byte.
    sendKey(GDK_KEY_BackSpace);
    EXPECT_EQ(field->text(), "你好世");
    // Left moves the caret before 世, so the next commit is inserted between 好 and 世.
    sendKey(GDK_KEY_Left);
    g_signal_emit_by_name(host->inputMethod(), "commit", "!");
    EXPECT_EQ(field->text(), "你好!世");
}

TEST_F(HostWindowTest, WebViewWidgetFollowsItsView) {
    auto web = pf::make<pf::WebView>(Rect(0, 100, 320, 200));
    window->addSubview(web);
    GtkWidget* layer = static_cast<GtkWidget*>(host->webViewLayer());
    // True when any visible child of the web view layer has the given top and height in pixels; x
    // and width are not checked.
    auto placed = [&](int y, int h) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(layer));
        bool ok = false;
        for (GList* c = children; c; c = c->next) {
            GtkWidget* w = GTK_WIDGET(c->data);
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            ok = ok || (gtk_widget_get_visible(w) && a.y == int(y * ppp) && a.height == int(h * ppp));
        }
        g_list_free(children);
        return ok;
    };
    EXPECT_TRUE(pf::Host::runUntil([&] { return placed(100, 200); }, 20));
    web->setFrame(Rect(0, 150, 320, 100));
    EXPECT_TRUE(pf::Host::runUntil([&] { return placed(150, 100); }, 20));

    // The on-screen keyboard (the window's own drawing) cuts the page short.
    web->setFrame(Rect(0, 100, 320, 400));
    auto field = pf::make<pf::TextField>(Rect(0, 60, 320, 30));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    const float keyboardTop = window->keyboard().frame().minY();
    // The page's height becomes the keyboard's top minus the view's top of 100; a keyboard top of
    // 300 would give placed(100, 200).
    EXPECT_TRUE(pf::Host::runUntil([&] { return placed(100, int(keyboardTop) - 100); }, 20));
    field->resignFirstResponder();
    // With the keyboard gone, the full frame height of 400 returns.
    EXPECT_TRUE(pf::Host::runUntil([&] { return placed(100, 400); }, 20));

    web->setHidden(true);
    // Hiding the view leaves no visible widget at that placement.
    EXPECT_TRUE(pf::Host::runUntil([&] { return !placed(100, 400); }, 20));
}

}  // namespace

namespace {

// A composition in progress is marked text in the field until the method commits. GTK's own
// input method shows a dead accent as preedit text, as a pinyin method shows its letters.
TEST_F(HostWindowTest, InputMethodCompositionIsMarkedTextUntilCommitted) {
    auto field = pf::make<pf::TextField>(Rect(20, 200, 280, 34));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // GTK's simple context composes dead keys itself, without an external input method.
    gtk_im_multicontext_set_context_id(GTK_IM_MULTICONTEXT(host->inputMethod()), "gtk-im-context-simple");

    // The dead acute starts a composition, shown as marked text.
    sendKey(GDK_KEY_dead_acute);
    EXPECT_NE(field->markedTextRange().location, pf::Range::notFound);
    EXPECT_FALSE(field->text().empty()) << "the composition shows in the field";
    sendKey(GDK_KEY_e);
    // The e completes it to é, which is committed and clears the marked range.
    EXPECT_EQ(field->markedTextRange().location, pf::Range::notFound);
    EXPECT_EQ(field->text(), "é");
}

}  // namespace

namespace {

TEST_F(HostWindowTest, WheelScrollsTheScrollViewUnderThePointerWithinItsContent) {
    auto scroller = pf::make<pf::ScrollView>(Rect(0, 100, 320, 300));
    // 400 points of content in a 300-point view allow offsets from 0 to 100.
    scroller->setContentSize({320, 400});
    window->addSubview(scroller);
    // Delivers a scroll event in device pixels to the screen widget, like sendButton.
    auto wheel = [&](GdkScrollDirection direction, pf::Point p) {
        GtkWidget* area = static_cast<GtkWidget*>(host->screenWidget());
        GdkEvent* e = gdk_event_new(GDK_SCROLL);
        e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        e->scroll.x = p.x * ppp;
        e->scroll.y = p.y * ppp;
        e->scroll.direction = direction;
        gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(area, e);
        gdk_event_free(e);
    };
    wheel(GDK_SCROLL_DOWN, {160, 200});
    // One step down scrolls 40 points.
    EXPECT_EQ(scroller->contentOffset().y, 40);
    for (int i = 0; i < 5; ++i) wheel(GDK_SCROLL_DOWN, {160, 200});
    // Six steps would reach 240 but are clamped at 400 - 300 = 100.
    EXPECT_EQ(scroller->contentOffset().y, 100) << "stops at the end of the content";
    // y 450 is below the scroll view's bottom edge at 400, so nothing scrolls.
    wheel(GDK_SCROLL_DOWN, {160, 450});  // outside it
    EXPECT_EQ(scroller->contentOffset().y, 100);
    for (int i = 0; i < 5; ++i) wheel(GDK_SCROLL_UP, {160, 200});
    // Five steps up would reach -100 and are clamped at 0.
    EXPECT_EQ(scroller->contentOffset().y, 0);
}

}  // namespace
