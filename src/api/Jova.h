// Accessors of the reply envelope {"resCode", "resReason", "data"} that every server reply is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"

namespace Jova {

// "resCode" when it is a JSON number, otherwise -1 (absent, null, a string).
int64_t errCode(const pf::Dictionary& envelope);
// "resReason" when it is a string.
std::optional<std::string> errDesc(const pf::Dictionary& envelope);
// errCode is 0.
bool isSuccess(const pf::Dictionary& envelope);

}  // namespace Jova
