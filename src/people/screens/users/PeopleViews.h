// Small view makers the people pages share.
#pragma once

#include <string>

#include "pf/ui/Label.h"

namespace PeopleViews {

// A label on a clear background, as the pages' nibs make them.
inline pf::Ref<pf::Label> clearLabel(const pf::Rect& frame, const std::string& text = {}) {
    auto l = pf::make<pf::Label>(frame);
    l->setBackgroundColor(pf::Color::clear());
    l->setText(text);
    return l;
}

}  // namespace PeopleViews
