/*
 * Credits a user's points once per day per kind, under the database mutex so the read-check-write
 * steps cannot interleave with another grant; setPoints resets the balance and clears the record
 * of grants.
 */
#include "portal/PointGrants.h"

#include <mutex>

#include "portal/Database.h"
#include "portal/PortalRequest.h"

namespace portal::PointGrants {

PointGrant grant(Database& db, const std::string& userId, int kind) {
    std::lock_guard lock(db.mutex());
    PointGrant g;
    g.points = db.queryOne("SELECT points FROM users WHERE user_id=?", {userId})["points"].longLongValue();
    const std::string day = today();
    const bool granted =
        !db.queryOne("SELECT points FROM point_grants WHERE user_id=? AND kind=? AND day=?", {userId, kind, day})
             .empty();
    // Already granted today: the stored balance comes back with given and type left at 0.
    if (granted) return g;
    // Example with kind 0: a balance of 15 gets 200 (type 2), making 215; a balance of 20 gets 10
    // (type 1).
    if (kind != 0) g.given = 10, g.type = kind;
    else if (g.points < 20) g.given = 200, g.type = 2;
    else g.given = 10, g.type = 1;
    g.points += g.given;
    db.run("UPDATE users SET points=? WHERE user_id=?", {g.points, userId});
    // The row is keyed by the requested kind, not by type, so the day's check above matches it.
    db.run("INSERT INTO point_grants(user_id, kind, day, points) VALUES(?,?,?,?)", {userId, kind, day, g.given});
    return g;
}

void setPoints(Database& db, const std::string& userId, int64_t points) {
    std::lock_guard lock(db.mutex());
    db.run("UPDATE users SET points=? WHERE user_id=?", {points, userId});
    db.run("DELETE FROM point_grants WHERE user_id=?", {userId});
}

}  // namespace portal::PointGrants
