// A betting account's points and its daily grants. Once a day a user gets a grant: 200 points
// when below 20 (type 2, the client tells the user), otherwise 10 (type 1); a grant asked for by
// kind (a share reward) is 10 points once a day per kind.
#pragma once

#include <cstdint>
#include <string>

namespace portal {

class Database;

struct PointGrant {
    int64_t points = 0;  // the balance after the grant
    int64_t given = 0;   // 0 when today's grant of this kind was given already
    int type = 0;
};

namespace PointGrants {

// Kind 0 is the daily grant; another kind, that share reward.
PointGrant grant(Database& db, const std::string& userId, int kind);
// Sets the balance and forgets the grants given, as a fresh account (for tests).
void setPoints(Database& db, const std::string& userId, int64_t points);

}  // namespace PointGrants

}  // namespace portal
