// The general pasteboard: the text the user copied, shared by every screen of the process. The
// interactive host mirrors it to the desktop's clipboard through the change handler, and brings
// text copied in other programs in with adoptString.
//
//   pf::Pasteboard::generalPasteboard().setString(link);
//   auto text = pf::Pasteboard::generalPasteboard().string();
//
// Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pf {

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const { return string_; }
    void setString(const std::string& text);
    // Told after every change (the host copies to the desktop); nullptr removes it.
    void setChangeHandler(std::function<void(const std::string&)> handler) { handler_ = std::move(handler); }
    int64_t changeCount() const { return changeCount_; }
    // Text that arrived from outside the process: stored without telling the change handler, so
    // it is not sent back where it came from. The same text again changes nothing.
    void adoptString(const std::string& text);

private:
    std::optional<std::string> string_;
    std::function<void(const std::string&)> handler_;
    int64_t changeCount_ = 0;
};

}  // namespace pf
