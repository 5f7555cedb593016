// The general pasteboard: the text the user copied, shared by every screen of the process. The
// interactive host may mirror it to the desktop's clipboard through a change handler.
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

private:
    std::optional<std::string> string_;
    std::function<void(const std::string&)> handler_;
    int64_t changeCount_ = 0;
};

}  // namespace pf
