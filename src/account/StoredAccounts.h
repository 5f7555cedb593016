// The session's stored accounts as a plain list, newest first (the session keeps them as a
// shared list that may be absent).
#pragma once

#include <vector>

#include "api/RunInfo.h"

namespace StoredAccounts {

inline std::vector<pf::Ref<JVUser>> users(const RunInfo& info) {
    auto list = info.users();
    return list ? *list : std::vector<pf::Ref<JVUser>>{};
}

inline void setUsers(RunInfo& info, std::vector<pf::Ref<JVUser>> users) {
    info.setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(std::move(users)));
}

}  // namespace StoredAccounts
