/*
 * Holds one process-wide string and a change count; setString always counts and tells the handler,
 * while adoptString counts only new text.
 */
#include "pf/ui/Pasteboard.h"

namespace pf {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) {
    string_ = text;
    ++changeCount_;
    if (handler_) handler_(text);
}

void Pasteboard::adoptString(const std::string& text) {
    if (string_ == text) return;
    string_ = text;
    ++changeCount_;
}

}  // namespace pf
