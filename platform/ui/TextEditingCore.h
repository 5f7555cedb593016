// The editing state shared by text fields and text views: the text, the selection and the
// input-method composition (marked text), with every change passing the owner's veto first.
// Ranges are UTF-16, as the phone counted them.
//
// A composition sits in the text while it is typed, but the owner's veto only ever sees
// committed changes: when a composition is committed it is first taken out again, and the
// committed text then goes in as a normal edit of the text as it was before composing.
#pragma once

#include <functional>
#include <string>

#include "pf/foundation/Range.h"

namespace pf {

class TextEditingCore {
public:
    // Asked before a committed edit: replace `range` of text() with `replacement`?
    std::function<bool(Range range, const std::string& replacement)> shouldChange;
    // Told after the text changed (committed or composing).
    std::function<void()> didChange;
    // Told after the selection moved on its own (not as part of a text change).
    std::function<void()> didChangeSelection;

    const std::string& text() const { return text_; }
    // Replaces everything without asking; the caret goes to the end.
    void setText(const std::string& text);
    int64_t length() const;

    Range selectedRange() const { return selected_; }
    void setSelectedRange(Range range);
    Range markedRange() const { return marked_; }  // Range::none() when not composing
    bool isComposing() const { return marked_.found(); }
    std::string markedText() const;

    // Commits text at the selection (a composition in progress is replaced by it).
    bool insertText(const std::string& text);
    // Deletes the selection, or the character before the caret.
    bool deleteBackward();
    void setMarkedText(const std::string& text, Range selectedInMarked);
    // Commits the composition as it stands.
    bool unmarkText();
    // Drops the composition without committing it.
    void cancelComposition();

private:
    bool commitEdit(Range range, const std::string& replacement);
    void replace(Range range, const std::string& replacement);

    std::string text_;
    Range selected_;
    Range marked_ = Range::none();
    std::string replacedByComposition_;
};

}  // namespace pf
