// What the list rows of the detail screen tell the screen: an avatar tapped, a retry asked.
// Both optional (the empty defaults act as "not answered").
#pragma once

#include "pf/ui/TableViewCell.h"

class JVInfoListRowDelegate {
public:
    virtual ~JVInfoListRowDelegate() = default;
    virtual void avatarButtonPressedAtCell(pf::TableViewCell& cell) {}
    virtual void retryLoadingCFP() {}
};
