/*
 * Keeps one process-wide set of emoticon codes, read lazily from a property list's dictionary keys
 * and guarded by a mutex. It edits the view's text through setTextKeepingCaret, which replaces the
 * whole text and puts a zero-length selection at the new caret. All positions are UTF-16 offsets,
 * the units of the selected range, so a text rebuilt from two substrings and an insertion keeps
 * the caret right after the insertion.
 */
#include "compose/input/JVTextView.h"

#include <mutex>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"

namespace {

struct EmoticonTable {
    std::mutex lock;
    bool loaded = false;
    std::set<std::string> codes;
};

EmoticonTable& table() {
    static EmoticonTable t;
    return t;
}

// Clears first, so a reload from a missing or unreadable file leaves an empty table. The table is
// still marked loaded, so lookups do not retry the read. An empty path falls back to the bundle
// resource; with no resource the table stays empty.
void loadTable(EmoticonTable& t, const std::string& path) {
    t.codes.clear();
    std::string file = path;
    if (file.empty()) file = pf::Bundle::main().pathForResource("pop_emotion", "plist").value_or("");
    if (!file.empty()) {
        if (auto root = pf::PropertyList::readFile(file); root && root->asDictionary())
            for (const auto& [key, value] : *root->asDictionary()) t.codes.insert(key);
    }
    t.loaded = true;
}

}  // namespace

bool JVTextView::isEmoticonCode(const std::string& code) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    // The first lookup reads the bundle's table.
    if (!t.loaded) loadTable(t, {});
    return t.codes.count(code) > 0;
}

void JVTextView::reloadEmoticonTable(const std::string& path) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    loadTable(t, path);
}

void JVTextView::setTextKeepingCaret(const std::string& text, int64_t caret) {
    setText(text);
    setSelectedRange(pf::Range(caret, 0));
    setNeedsLayout();
    setNeedsDisplay();
}

void JVTextView::insertString(const std::string& insert) {
    const std::string& current = text();
    // Clamps the caret into 0..length: a location of -1 inserts at the start, and 50 in a 10-unit
    // text inserts at the end. Text after the caret, a selection included, follows the insertion.
    const int64_t at = std::min(std::max<int64_t>(selectedRange().location, 0), pf::text::utf16Length(current));
    const std::string next = pf::text::substringTo(current, at) + insert + pf::text::substringFrom(current, at);
    setTextKeepingCaret(next, at + pf::text::utf16Length(insert));
    TextViewScroll();
}

void JVTextView::replaceString(const std::string& insert, pf::Range range) {
    const std::string& current = text();
    const int64_t length = pf::text::utf16Length(current);
    const int64_t at = std::min(std::max<int64_t>(range.location, 0), length);
    // A negative length counts as zero, and the end is cut at the text's end: in "abcdef" the
    // range (4, 5) gives at 4 and end 6, and replaces "ef".
    const int64_t end = std::min(at + std::max<int64_t>(range.length, 0), length);
    const std::string next = pf::text::substringTo(current, at) + insert + pf::text::substringFrom(current, end);
    setTextKeepingCaret(next, at + pf::text::utf16Length(insert));
    TextViewScroll();
}

void JVTextView::deleteCustomEmoji() {
    const std::string current = text();
    const int64_t caret = selectedRange().location;
    if (caret <= 0 || caret > pf::text::utf16Length(current) || current.empty()) return;
    if (deleteEmoji()) return;
    // One whole character: a surrogate pair, an emoji sequence or a flag goes as one.
    const int64_t from = pf::text::previousGraphemeBoundary(current, caret);
    setTextKeepingCaret(pf::text::substringTo(current, from) + pf::text::substringFrom(current, caret), from);
}

bool JVTextView::deleteEmoji() {
    const std::string current = text();
    const int64_t caret = selectedRange().location;
    if (caret <= 0 || caret > pf::text::utf16Length(current)) return false;
    if (pf::text::characterAt(current, caret - 1) != u']') return false;
    // The code runs from the last '[' before the caret up to the caret, brackets included. In
    // "hi[smile]" with the caret at 9, open is 2 and the key looked up is "[smile]"; on a match
    // the text becomes "hi" with the caret at 2.
    const std::u16string before = pf::text::toUtf16(pf::text::substringTo(current, caret));
    const size_t open = before.rfind(u'[');
    if (open == std::u16string::npos) return false;
    if (!isEmoticonCode(pf::text::fromUtf16(before.substr(open)))) return false;
    setTextKeepingCaret(pf::text::fromUtf16(before.substr(0, open)) + pf::text::substringFrom(current, caret),
                        int64_t(open));
    return true;
}
