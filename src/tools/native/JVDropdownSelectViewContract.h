// The sort drop-down of the video list is the betting subsystem's JVDropdownSelectView, made by
// class name; it meets the video list here. Without it the list shows a plain title.
#pragma once

#include <string>
#include <vector>

#include "pf/ui/View.h"

class JVDropdwonSelectViewDelegate {
public:
    virtual ~JVDropdwonSelectViewDelegate() = default;
    virtual void groupDropdown(bool open) {}
    virtual void groupViewDidSelectRow(pf::View& view, int32_t row) = 0;
};

// Implemented by the class registered as "JVDropdownSelectView" (a pf::View).
class JVDropdownSelectViewContract {
public:
    static constexpr const char* kClassName = "JVDropdownSelectView";
    virtual ~JVDropdownSelectViewContract() = default;
    virtual void initWithFrame(const pf::Rect& frame, const std::string& title, const std::vector<std::string>& options,
                               pf::Weak<JVDropdwonSelectViewDelegate> delegate) = 0;
};
