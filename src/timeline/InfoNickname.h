// The nickname of an info's author, shared by the timeline's cells and their actions.
#pragma once

#include <string>

#include "model/InfoSummary.h"
#include "model/JVUser.h"

// "" when the info or its author is missing.
inline std::string infoNickname(const pf::Ref<InfoSummary>& info) {
    return info && info->user() ? info->user()->nickname() : std::string();
}
