/*
 * The text is kept as UTF-8, while every range is in UTF-16 units and converted through text::
 * helpers at each edit. Committed edits pass shouldChange and then call didChange. A composition
 * writes straight into the text and remembers in replacedByComposition_ what the marked range
 * replaced, so a commit or cancel can put that text back first.
 */
#include "pf/ui/TextEditingCore.h"

#include <algorithm>

#include "pf/foundation/Text.h"

namespace pf {

namespace {

// For example, with length 5, {3, 10} becomes {3, 2}, and a negative location becomes 0.
Range clampRange(Range r, int64_t length) {
    int64_t loc = std::clamp<int64_t>(r.location, 0, length);
    int64_t len = std::clamp<int64_t>(r.length, 0, length - loc);
    return {loc, len};
}

}  // namespace

int64_t TextEditingCore::length() const { return text::utf16Length(text_); }

void TextEditingCore::setText(const std::string& t) {
    text_ = t;
    marked_ = Range::none();
    replacedByComposition_.clear();
    // No callbacks fire here.
    selected_ = Range(length(), 0);
}

void TextEditingCore::setSelectedRange(Range r) {
    r = clampRange(r, length());
    if (r == selected_) return;
    selected_ = r;
    // didChangeSelection fires only when the clamped range differs from the current one.
    if (didChangeSelection) didChangeSelection();
}

std::string TextEditingCore::markedText() const {
    return isComposing() ? text::substring(text_, marked_) : std::string();
}

void TextEditingCore::replace(Range r, const std::string& s) {
    size_t from = text::utf8Offset(text_, r.location), to = text::utf8Offset(text_, r.end());
    text_.replace(from, to - from, s);
    // replace neither clamps nor notifies, and it puts the caret right after the inserted text.
    selected_ = Range(r.location + text::utf16Length(s), 0);
}

bool TextEditingCore::commitEdit(Range r, const std::string& s) {
    r = clampRange(r, length());
    if (shouldChange && !shouldChange(r, s)) return false;
    replace(r, s);
    if (didChange) didChange();
    return true;
}

bool TextEditingCore::insertText(const std::string& s) {
    if (isComposing()) {
        // The composition goes; what replaces it is an ordinary edit of the text before it.
        Range m = marked_;
        std::string original = replacedByComposition_;
        marked_ = Range::none();
        replace(m, original);
        // The text is first restored to its state before composing and the original span selected,
        // so the commit replaces exactly that span.
        selected_ = Range(m.location, text::utf16Length(original));
        replacedByComposition_.clear();
        bool ok = commitEdit(selected_, s);
        // If the veto refuses, the text stays as it was before composing, and didChange still
        // fires because the composition vanished.
        if (!ok && didChange) didChange();
        return ok;
    }
    return commitEdit(selected_, s);
}

bool TextEditingCore::deleteBackward() {
    if (isComposing()) {
        // Inside a composition, backspace shortens it.
        std::u16string m = text::toUtf16(markedText());
        if (m.empty()) {
            cancelComposition();
            return true;
        }
        size_t cut = m.size() - 1;
        // A trailing low surrogate that follows a high one is cut together with it, so a character
        // outside the BMP goes as one.
        if (cut > 0 && (m[cut] & 0xFC00) == 0xDC00 && (m[cut - 1] & 0xFC00) == 0xD800) --cut;
        m.resize(cut);
        if (m.empty()) {
            cancelComposition();
            return true;
        }
        setMarkedText(text::fromUtf16(m), Range(int64_t(m.size()), 0));
        return true;
    }
    Range r = selected_;
    if (r.length == 0) {
        if (r.location == 0) return false;
        int64_t start = r.location - 1;
        char16_t c = text::characterAt(text_, start);
        // For example, with the caret at 3 after a pair at 1–2, start becomes 1 and the range {1,
        // 2}.
        if ((c & 0xFC00) == 0xDC00 && start > 0) --start;
        r = Range(start, r.location - start);
    }
    return commitEdit(r, "");
}

void TextEditingCore::setMarkedText(const std::string& s, Range sel) {
    Range target = isComposing() ? marked_ : selected_;
    if (!isComposing()) replacedByComposition_ = text::substring(text_, selected_);
    replace(target, s);
    int64_t len = text::utf16Length(s);
    marked_ = Range(target.location, len);
    sel = clampRange(sel, len);
    // The selection is relative to the composition; for example, a target at 4 and a selection of
    // {1, 0} put the caret at 5.
    selected_ = Range(target.location + sel.location, sel.length);
    if (s.empty()) {
        // An empty composition ends it, leaving what it replaced gone.
        marked_ = Range::none();
        std::string original = replacedByComposition_;
        replacedByComposition_.clear();
        // An empty composition puts the replaced text back and selects it.
        replace(Range(target.location, 0), original);
        selected_ = Range(target.location, text::utf16Length(original));
    }
    if (didChange) didChange();
}

bool TextEditingCore::unmarkText() {
    if (!isComposing()) return false;
    // Committing re-inserts the composition through insertText, so it passes the veto like any
    // typed text.
    return insertText(markedText());
}

void TextEditingCore::cancelComposition() {
    if (!isComposing()) return;
    Range m = marked_;
    marked_ = Range::none();
    std::string original = replacedByComposition_;
    replacedByComposition_.clear();
    replace(m, original);
    selected_ = Range(m.location, text::utf16Length(original));
    if (didChange) didChange();
}

}  // namespace pf
