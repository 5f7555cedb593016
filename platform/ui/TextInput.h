// What the keyboard types into: the first responder, when it edits text. Typed text and
// input-method composition (marked text) reach it only through these calls, from the host's
// key events and the test driver alike, via Keyboard.
#pragma once

#include <string>

#include "pf/foundation/Range.h"

namespace pf {

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
};

class TextInput {
public:
    virtual ~TextInput() = default;

    // Commits text at the selection (replacing any composition in progress).
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The composition in progress replaces the marked range (or the selection); `selected` is
    // the caret inside it.
    virtual void setMarkedText(const std::string& text, Range selected) = 0;
    // Commits the composition as it stands.
    virtual void unmarkText() = 0;
    virtual Range markedTextRange() const = 0;  // Range::none() when not composing
    virtual Range selectedRange() const = 0;
    virtual void setSelectedRange(Range range) = 0;
    // The return key: a text view inserts a line break, a field asks its delegate.
    virtual void returnKeyPressed() = 0;
    virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }
};

}  // namespace pf
