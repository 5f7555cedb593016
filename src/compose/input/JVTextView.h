// The text view of the write screen: the system text view plus the editing steps its buttons
// need: inserting a piece of text at the caret (an emoticon code, "@name ", "#topic# ",
// "*subject* "), deleting backwards by whole emoticon codes ("[微笑]" when the emoticon table
// "pop_emotion.plist" names it) or else by one whole character, and keeping the caret in view.
// Main thread.
#pragma once

#include <set>
#include <string>

#include "pf/foundation/Range.h"
#include "pf/ui/TextView.h"

class JVTextView : public pf::TextView {
public:
    JVTextView() = default;
    explicit JVTextView(const pf::Rect& frame) : pf::TextView(frame) {}

    // Inserts at the start of the selection (a selected text is kept, behind the insertion); the
    // caret goes right after the inserted text.
    void insertString(const std::string& text);
    // Replaces the range (cut at the end of the text); the caret goes right after the new text.
    void replaceString(const std::string& text, pf::Range range);
    // The emoticon board's delete key: the emoticon code ending at the caret, else the one
    // character (grapheme cluster) before it.
    void deleteCustomEmoji();
    // Deletes the emoticon code that ends at the caret; false when there is none.
    bool deleteEmoji();
    // Brings the caret into view. The layout already follows the caret on this system, so this
    // only exists for the callers' sake.
    void TextViewScroll() {}

    // Whether the bracketed text ("[微笑]") is a code of the emoticon table (read once).
    static bool isEmoticonCode(const std::string& code);
    // Replaces the table (tests); an empty path reads the bundle's "pop_emotion.plist" again.
    static void reloadEmoticonTable(const std::string& path = {});

private:
    void setTextKeepingCaret(const std::string& text, int64_t caret);
};
