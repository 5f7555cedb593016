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

}  // namespace pf
