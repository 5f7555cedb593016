// The general pasteboard is the desktop's clipboard under the GTK host: text copied in the
// program can be pasted elsewhere, and text copied elsewhere can be pasted here.
#include <gtk/gtk.h>

#include "HostFixture.h"
#include "pf/ui/Pasteboard.h"

namespace {

class ClipboardTest : public HostFixture {};

TEST_F(ClipboardTest, ThePasteboardIsTheDesktopsClipboard) {
    auto& board = pf::Pasteboard::generalPasteboard();
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);

    board.setString("HF2026-0815");
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, "HF2026-0815");
    g_free(text);

    gtk_clipboard_set_text(clipboard, "别处拷贝的文字", -1);
    EXPECT_TRUE(pf::Host::runUntil([&board] { return board.string() == "别处拷贝的文字"; }, 5.0));
}

}  // namespace
