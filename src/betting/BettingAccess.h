// Who may bet, and the addresses the betting screens open on the portal's web site.
#pragma once

#include <cstdint>
#include <string>

class RunInfo;

namespace BettingAccess {

// Only a signed-in user who is not the guest has a betting account; with no user at all the
// screens ask for a login exactly as for the guest.
bool isBettingMember(const RunInfo& runInfo);

// The guessing rules page, "<web site>/guessing/about.html?channel=..&bundleid=..".
std::string rulesPageUrl();

// The application's download page, which the share texts and posts carry.
std::string downloadPageUrl();

// The side a user backed: the host's name for 1, the away team's for 2, "双方战平" otherwise.
std::string sideName(int32_t index, const std::string& teamA, const std::string& teamB);

// A side's name cut to its first 10 characters and "..." when it has 11 or more.
std::string shortSideName(const std::string& name);

}  // namespace BettingAccess
