// Guessing with points against the portal: banners, games, matches by competition (open ones
// forward in time, finished ones backward; both inclusive of the boundary time, as the client
// must cope with), match detail with the caller's records, bets (deadline, points, odds that move
// with the stakes, the day's first bet), the caller's bets by kind, leader boards with friends in
// pages, the caller's points and weekly ranks, and the rules and activity pages. Seeded from
// "guessing.json", whose match times are minutes from the seeding and bet times minutes before it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

const char* kGuessingSchema = R"sql(
CREATE TABLE IF NOT EXISTS bet_games(game_id TEXT PRIMARY KEY, position INTEGER, name TEXT, award INTEGER,
  subject_id TEXT);
CREATE TABLE IF NOT EXISTS bet_leagues(league_id TEXT PRIMARY KEY, position INTEGER, game_id TEXT, name TEXT);
CREATE TABLE IF NOT EXISTS bet_matches(match_id TEXT PRIMARY KEY, position INTEGER, game_id TEXT, league_id TEXT,
  title TEXT, team_a TEXT, team_b TEXT, rate_type INTEGER, status INTEGER, end_time INTEGER, bet_count INTEGER,
  info_ids TEXT);
CREATE TABLE IF NOT EXISTS bet_items(item_id TEXT PRIMARY KEY, match_id TEXT, position INTEGER, title TEXT,
  rate TEXT, join_count INTEGER, points INTEGER, score INTEGER);
CREATE TABLE IF NOT EXISTS bets(bet_id TEXT PRIMARY KEY, user_id TEXT, match_id TEXT, vote_side INTEGER,
  points INTEGER, time INTEGER, status INTEGER, win_point INTEGER);
CREATE TABLE IF NOT EXISTS bet_weekly(user_id TEXT PRIMARY KEY, won INTEGER, lost INTEGER);
CREATE TABLE IF NOT EXISTS bet_banners(position INTEGER PRIMARY KEY, type INTEGER, text TEXT, image_url TEXT,
  action_url TEXT);
)sql";

// Guessing result codes passed to ex.reply: a closed or expired match, a stake above the balance,
// and an unknown option or match.
constexpr int kDeadlinePassed = 2000;
constexpr int kShortOfPoints = 2001;
constexpr int kNoSuchMatch = 2002;
// Friends board paging: the first page holds 50 rows, and each later page holds 25.
constexpr int kFriendsFirstPage = 50;
constexpr int kFriendsPage = 25;

// Wall-clock time in Unix milliseconds, the unit of end_time and of bet times.
int64_t guessingNowMs() {
    return int64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Seeding stores the file's order in the position columns, restarting the count for each table and
// for each match's options. INSERT OR REPLACE makes a reseed overwrite rows with the same key.
bool seedGuessing(Database& db, const std::string& folder, std::string* error) {
    pf::Value seed;
    if (!readSeedFile(folder, "guessing.json", seed, error)) return false;
    if (seed.isNull()) return true;
    const int64_t now = guessingNowMs();
    int position = 0;
    for (const auto& g : seedList(seed["games"]))
        db.run("INSERT OR REPLACE INTO bet_games VALUES(?,?,?,?,?)",
               {g["gameId"].stringValue(), position++, g["name"].stringValue(), g["award"].intValue(),
                g["subjectId"].stringValue()});
    position = 0;
    for (const auto& l : seedList(seed["leagues"]))
        db.run("INSERT OR REPLACE INTO bet_leagues VALUES(?,?,?,?)",
               {l["leagueId"].stringValue(), position++, l["gameId"].stringValue(), l["leagueName"].stringValue()});
    position = 0;
    for (const auto& m : seedList(seed["matches"])) {
        std::string id = m["guessingId"].stringValue();
        // end_time is relative to the seeding: endOffsetMinutes 30 gives now + 1,800,000 ms, and a
        // negative offset gives a match that has already ended.
        db.run("INSERT OR REPLACE INTO bet_matches VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
               {id, position++, m["gameId"].stringValue(), m["leagueId"].stringValue(), m["title"].stringValue(),
                m["teamA"].stringValue(), m["teamB"].stringValue(), m["rateType"].intValue(), m["status"].intValue(),
                now + m["endOffsetMinutes"].longLongValue() * 60000, m["betCount"].intValue(),
                m["infoIds"].stringValue()});
        int itemPosition = 0;
        for (const auto& i : seedList(m["guessingItemList"]))
            db.run("INSERT OR REPLACE INTO bet_items VALUES(?,?,?,?,?,?,?,?)",
                   {i["itemId"].stringValue(), id, itemPosition++, i["title"].stringValue(), i["rate"].stringValue(),
                    i["joinCount"].intValue(), i["points"].longLongValue(), i["score"].intValue()});
    }
    // Bet times count the other way: agoMinutes 60 puts the bet 3,600,000 ms before now.
    for (const auto& b : seedList(seed["bets"]))
        db.run("INSERT OR REPLACE INTO bets VALUES(?,?,?,?,?,?,?,?)",
               {b["betId"].stringValue(), b["userId"].stringValue(), b["guessingId"].stringValue(),
                b["voteSide"].intValue(), b["betPoints"].longLongValue(), now - b["agoMinutes"].longLongValue() * 60000,
                b["status"].intValue(), b["winPoint"].intValue()});
    for (const auto& w : seedList(seed["weekly"]))
        db.run("INSERT OR REPLACE INTO bet_weekly VALUES(?,?,?)",
               {w["userId"].stringValue(), w["won"].longLongValue(), w["lost"].longLongValue()});
    position = 0;
    for (const auto& b : seedList(seed["banners"]))
        db.run("INSERT OR REPLACE INTO bet_banners VALUES(?,?,?,?,?)",
               {position++, b["type"].intValue(), b["text"].stringValue(), b["imageUrl"].stringValue(),
                b["actionUrl"].stringValue()});
    return true;
}

// The fallback is used only when hasParam is false.
int64_t paramInt(const ApiExchange& ex, const char* name, int64_t fallback) {
    return ex.hasParam(name) ? pf::stringLongLongValue(ex.param(name)) : fallback;
}

// Sides 1 and 2 name the teams; any other side gets the fixed draw label.
std::string sideName(const pf::Dictionary& match, int side) {
    if (side == 1) return match["team_a"].stringValue();
    if (side == 2) return match["team_b"].stringValue();
    return "双方战平";
}

// The options of one match in seed order, with their current odds text, bet count and staked
// points.
pf::Array itemsOf(Database& db, const std::string& matchId) {
    pf::Array items;
    for (const auto& row : db.query("SELECT * FROM bet_items WHERE match_id=? ORDER BY position", {matchId})) {
        pf::Value item;
        item.set("itemId", row["item_id"].stringValue());
        item.set("title", row["title"].stringValue());
        item.set("rate", row["rate"].stringValue());
        item.set("joinCount", row["join_count"].longLongValue());
        item.set("points", row["points"].longLongValue());
        item.set("score", row["score"].longLongValue());
        items.push_back(std::move(item));
    }
    return items;
}

// Builds one match for the client and adds only the caller's own bets on it, newest first, as
// recordVOList. It queries per match, and its callers here run it under the database mutex.
pf::Value matchJson(Database& db, const pf::Dictionary& row, const std::string& userId) {
    const std::string id = row["match_id"].stringValue();
    pf::Value m;
    m.set("guessingId", id);
    m.set("title", row["title"].stringValue());
    m.set("teamA", row["team_a"].stringValue());
    m.set("teamB", row["team_b"].stringValue());
    m.set("rateType", row["rate_type"].longLongValue());
    m.set("status", row["status"].longLongValue());
    m.set("betCount", row["bet_count"].longLongValue());
    m.set("endTime", row["end_time"].longLongValue());
    m.set("infoIds", row["info_ids"].stringValue());
    m.set("guessingItemList", pf::Value(itemsOf(db, id)));
    pf::Array records;
    for (const auto& bet :
         db.query("SELECT * FROM bets WHERE match_id=? AND user_id=? ORDER BY time DESC", {id, userId})) {
        pf::Value r;
        r.set("voteTeam", sideName(row, bet["vote_side"].intValue()));
        r.set("point", bet["points"].longLongValue());
        records.push_back(std::move(r));
    }
    m.set("recordVOList", pf::Value(std::move(records)));
    return m;
}

// Profile fields for boards and infos; the avatar path is made absolute against the request
// origin.
pf::Value userJson(Database& db, const std::string& userId, const std::string& origin) {
    auto row = db.queryOne("SELECT * FROM users WHERE user_id=?", {userId});
    pf::Value u;
    u.set("userId", userId);
    u.set("nickname", row["nickname"].stringValue());
    u.set("avatar", absoluteUrl(origin, row["avatar"].stringValue()));
    u.set("userType", row["user_type"].longLongValue());
    u.set("userAttr", row["user_attr"].longLongValue());
    u.set("signature", row["signature"].stringValue());
    return u;
}

// The infos named by a match, in the summary form of the timeline.
pf::Array infosOf(Database& db, const std::string& infoIds, const std::string& origin) {
    pf::Array infos;
    std::stringstream ids(infoIds);
    std::string id;
    // infoIds is a comma-separated list; ids with no infos row are skipped, so the result can be
    // shorter than the list.
    while (std::getline(ids, id, ',')) {
        auto row = db.queryOne("SELECT * FROM infos WHERE info_id=?", {id});
        if (row.empty()) continue;
        // A body that fails to parse becomes an empty object, so the fixed fields below are still
        // set.
        pf::Value v = pf::Json::parse(row["body"].stringValue()).value_or(pf::Value(pf::Dictionary()));
        v.set("infoId", id);
        v.set("infoType", row["info_type"].longLongValue());
        v.set("user", userJson(db, row["user_id"].stringValue(), origin));
        v.set("time", row["time"].longLongValue());
        // Only these three stored image paths become absolute URLs; other keys of the body pass
        // through unchanged.
        for (const char* key : {"imageUrl", "thumbnail", "coverUrl"})
            if (v.has(key)) v.set(key, absoluteUrl(origin, v[key].stringValue()));
        infos.push_back(std::move(v));
    }
    return infos;
}

// ---- API ----

void banners(ApiExchange& ex) {
    pf::Array list;
    // Banners are filtered by the type parameter, which defaults to 2 when absent.
    for (const auto& row :
         ex.db().query("SELECT * FROM bet_banners WHERE type=? ORDER BY position", {paramInt(ex, "type", 2)})) {
        pf::Value b;
        b.set("text", row["text"].stringValue());
        b.set("imageUrl", absoluteUrl(ex.origin(), row["image_url"].stringValue()));
        b.set("actionUrl", absoluteUrl(ex.origin(), row["action_url"].stringValue()));
        list.push_back(std::move(b));
    }
    pf::Value data;
    data.set("bannerList", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

void gameList(ApiExchange& ex) {
    // Page and size are at least 1, so zero or a negative value acts as 1.
    int64_t page = std::max<int64_t>(1, paramInt(ex, "currentPage", 1));
    int64_t size = std::max<int64_t>(1, paramInt(ex, "pageSize", 25));
    std::set<std::string> subjects;
    std::stringstream ids(ex.param("gameIds"));
    // gameIds filters the games by subject_id; empty pieces are ignored, and an empty list keeps
    // every game.
    for (std::string id; std::getline(ids, id, ',');)
        if (!id.empty()) subjects.insert(id);
    std::lock_guard lock(ex.db().mutex());
    pf::Array list;
    int64_t index = 0;
    for (const auto& row : ex.db().query("SELECT * FROM bet_games ORDER BY position")) {
        if (!subjects.empty() && !subjects.count(row["subject_id"].stringValue())) continue;
        // Paging counts only games that passed the filter. Page 2 of size 25 skips the first 25
        // and keeps the next 25; later rows are still read but dropped.
        if (index++ < (page - 1) * size || int64_t(list.size()) >= size) continue;
        pf::Value g;
        g.set("gameId", row["game_id"].stringValue());
        g.set("name", row["name"].stringValue());
        g.set("award", row["award"].longLongValue());
        // count is the number of the game's matches still open now: status 1 or 2 with end_time in
        // the future.
        g.set("count", ex.db()
                           .queryOne("SELECT COUNT(*) AS n FROM bet_matches WHERE game_id=? AND status IN (1,2) "
                                     "AND end_time>?",
                                     {row["game_id"].stringValue(), guessingNowMs()})["n"]
                           .longLongValue());
        list.push_back(std::move(g));
    }
    pf::Value data;
    data.set("gameList", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

void guessingList(ApiExchange& ex) {
    const std::string gameId = ex.param("gameId");
    // type 1, the default, lists open matches; any other value lists finished ones.
    const bool open = paramInt(ex, "type", 1) == 1;
    // count is clamped to the range 1 to 100.
    const int64_t count = std::clamp<int64_t>(paramInt(ex, "count", 25), 1, 100);
    std::lock_guard lock(ex.db().mutex());
    pf::Value data;
    auto leagues = ex.db().query("SELECT * FROM bet_leagues WHERE game_id=? ORDER BY position", {gameId});
    if (ex.param("needLeague") == "true") {
        pf::Array list;
        for (const auto& l : leagues) {
            pf::Value v;
            v.set("leagueId", l["league_id"].stringValue());
            v.set("leagueName", l["name"].stringValue());
            list.push_back(std::move(v));
        }
        data.set("leagueList", pf::Value(std::move(list)));
    }
    std::string league = ex.param("leagueId");
    // Without a leagueId, the game's first league by position is used; a game with no leagues
    // leaves the league empty.
    if (league.empty() && !leagues.empty()) league = leagues.front()["league_id"].stringValue();
    // Open matches page forward from "sinceTime", finished ones backward from "maxTime"; the
    // boundary match comes again on the next page.
    std::string sql = open ? "SELECT * FROM bet_matches WHERE game_id=? AND league_id=? AND status IN (1,2) "
                             "AND end_time>=? ORDER BY end_time ASC, position LIMIT ?"
                           : "SELECT * FROM bet_matches WHERE game_id=? AND league_id=? AND status>=3 "
                             "AND end_time<=? ORDER BY end_time DESC, position LIMIT ?";
    // A missing bound leaves the range open: sinceTime 0 for open matches, and maxTime INT64_MAX
    // for finished ones.
    int64_t bound = open ? paramInt(ex, "sinceTime", 0) : paramInt(ex, "maxTime", INT64_MAX);
    pf::Array list;
    for (const auto& row : ex.db().query(sql, {gameId, league, bound, count}))
        list.push_back(matchJson(ex.db(), row, ex.userId()));
    data.set("guessingList", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

void betDetail(ApiExchange& ex) {
    std::lock_guard lock(ex.db().mutex());
    // Here the betId parameter holds a match id, whereas in betting it names an option.
    auto row = ex.db().queryOne("SELECT * FROM bet_matches WHERE match_id=?", {ex.param("betId")});
    if (row.empty()) return ex.reply(kNoSuchMatch);
    pf::Value match = matchJson(ex.db(), row, ex.userId());
    // Only the detail adds the match's infos in full; list entries carry infoIds alone.
    match.set("infoList", pf::Value(infosOf(ex.db(), row["info_ids"].stringValue(), ex.origin())));
    pf::Value data;
    data.set("guessDetail", std::move(match));
    ex.reply(ResultCode::Success, data);
}

// The UTC calendar day as YYYY-MM-DD, used to tell whether two bets fall on the same day.
std::string utcDay(int64_t ms) {
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The stake moves dynamic odds: each option pays the whole pool less a tenth over its own stakes.
void recomputeOdds(Database& db, const std::string& matchId) {
    // The pool sums every option's stakes, so stakes of 700 and 300 give odds of 0.9*1000/700 =
    // 1.29 and 0.9*1000/300 = 3.00.
    auto items = db.query("SELECT item_id, points FROM bet_items WHERE match_id=?", {matchId});
    int64_t pool = 0;
    for (const auto& i : items) pool += i["points"].longLongValue();
    for (const auto& i : items) {
        int64_t own = i["points"].longLongValue();
        // Options with no stakes keep their current rate instead of dividing by zero.
        if (own <= 0) continue;
        char rate[32];
        // Odds never drop below 1.01: a lone option holding the whole pool would otherwise compute
        // 0.90.
        std::snprintf(rate, sizeof rate, "%.2f", std::max(1.01, 0.9 * double(pool) / double(own)));
        db.run("UPDATE bet_items SET rate=? WHERE item_id=?", {std::string(rate), i["item_id"].stringValue()});
    }
}

void betting(ApiExchange& ex) {
    if (ex.loginType() == 5) return ex.reply(ResultCode::BettingNotActivated);
    const std::string userId = ex.userId();
    const int64_t stake = paramInt(ex, "points", 0);
    Database& db = ex.db();
    // The checks and updates below run under one lock, so balance, stakes and counts change
    // together for any call that takes the same mutex.
    std::lock_guard lock(db.mutex());
    auto item = db.queryOne("SELECT * FROM bet_items WHERE item_id=?", {ex.param("betId")});
    if (item.empty()) return ex.reply(kNoSuchMatch);
    auto match = db.queryOne("SELECT * FROM bet_matches WHERE match_id=?", {item["match_id"].stringValue()});
    if (match.empty()) return ex.reply(kNoSuchMatch);
    const int64_t now = guessingNowMs();
    // Only status 2 with a future end_time takes bets; status 1 is listed as open but is still
    // refused here.
    if (match["status"].intValue() != 2 || match["end_time"].longLongValue() <= now) return ex.reply(kDeadlinePassed);
    // A betting account starts with the first daily grant.
    if (db.queryOne("SELECT 1 FROM point_grants WHERE user_id=? AND kind=0", {userId}).empty())
        return ex.reply(ResultCode::BettingNotActivated);
    // Check order decides which code the client sees: a missing option or match first, then the
    // deadline, the activation grant, the 10-point minimum, and the balance last.
    if (stake < 10) return ex.reply(ResultCode::BadRequest);
    int64_t points = db.queryOne("SELECT points FROM users WHERE user_id=?", {userId})["points"].longLongValue();
    if (stake > points) return ex.reply(kShortOfPoints);

    const std::string matchId = match["match_id"].stringValue();
    bool firstBet = true;
    // This is computed before the insert, so the new bet does not count against itself; any
    // earlier bet on the same UTC day makes it false.
    for (const auto& b : db.query("SELECT time FROM bets WHERE user_id=?", {userId}))
        if (utcDay(b["time"].longLongValue()) == utcDay(now)) firstBet = false;
    // side is the option's position plus one: the first option is side 1 (team A), the second side
    // 2, and a third falls to the draw label in sideName.
    int side = int(item["position"].longLongValue()) + 1;
    std::string betId = "b" + std::to_string(now) + "-" + userId + "-" + item["item_id"].stringValue();
    // A new bet starts with status 1 and winPoint 0, and its points leave the user's balance in
    // the next step.
    db.run("INSERT OR REPLACE INTO bets VALUES(?,?,?,?,?,?,?,?)", {betId, userId, matchId, side, stake, now, 1, 0});
    db.run("UPDATE users SET points=points-? WHERE user_id=?", {stake, userId});
    db.run("UPDATE bet_items SET join_count=join_count+1, points=points+? WHERE item_id=?",
           {stake, item["item_id"].stringValue()});
    db.run("UPDATE bet_matches SET bet_count=bet_count+1 WHERE match_id=?", {matchId});
    // Only rate_type 2 matches have moving odds; other matches keep their seeded rates.
    if (match["rate_type"].intValue() == 2) recomputeOdds(db, matchId);

    pf::Value data;
    data.set("firstBet", firstBet);
    // The reply carries the options after the update, so dynamic odds already include this stake.
    data.set("guessingItemList", pf::Value(itemsOf(db, matchId)));
    ex.reply(ResultCode::Success, data);
}

void myGuess(ApiExchange& ex) {
    const int64_t type = paramInt(ex, "type", 1);
    const int64_t count = std::clamp<int64_t>(paramInt(ex, "count", 25), 1, 100);
    std::string sql =
        "SELECT bets.*, bet_matches.team_a, bet_matches.team_b, bet_games.name AS game_name "
        "FROM bets JOIN bet_matches ON bets.match_id=bet_matches.match_id "
        "JOIN bet_games ON bet_matches.game_id=bet_games.game_id "
        "WHERE bets.user_id=? AND bets.time<=? AND bets.time>=?";
    // type 2 keeps only bets with status 3, and type 3 only bets with status 1; any other type
    // lists every bet.
    if (type == 2) sql += " AND bets.status=3";
    if (type == 3) sql += " AND bets.status=1";
    sql += " ORDER BY bets.time DESC LIMIT ?";
    std::lock_guard lock(ex.db().mutex());
    pf::Array list;
    for (const auto& row :
         ex.db().query(sql, {ex.userId(), paramInt(ex, "maxTime", INT64_MAX), paramInt(ex, "sinceTime", 0), count})) {
        pf::Value b;
        b.set("betId", row["bet_id"].stringValue());
        b.set("guessingId", row["match_id"].stringValue());
        b.set("gameName", row["game_name"].stringValue());
        b.set("teamA", row["team_a"].stringValue());
        b.set("teamB", row["team_b"].stringValue());
        b.set("betPoints", row["points"].longLongValue());
        b.set("voteSide", row["vote_side"].longLongValue());
        b.set("winPoint", row["win_point"].longLongValue());
        b.set("date", row["time"].longLongValue());
        b.set("status", row["status"].longLongValue());
        list.push_back(std::move(b));
    }
    pf::Value data;
    data.set("betList", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

void points(ApiExchange& ex) {
    // An explicit userId asks about another user; without one, the caller's balance is returned.
    std::string userId = ex.param("userId").empty() ? ex.userId() : ex.param("userId");
    pf::Value data;
    data.set("point", ex.db().queryOne("SELECT points FROM users WHERE user_id=?", {userId})["points"].longLongValue());
    ex.reply(ResultCode::Success, data);
}

// Board users with their score: total points, last week's winnings, or last week's losses (sent
// negative); guests have no betting account and stay off the boards.
std::vector<std::pair<std::string, int64_t>> board(Database& db, int64_t type, const std::string& userId) {
    std::string sql;
    // Type 2 ranks positive weekly winnings from highest, and type 3 ranks negative losses from
    // most negative. Type 4 is the caller plus the users they follow, with ?1 bound once and used
    // twice; any other type is the global points board.
    if (type == 2) sql = "SELECT user_id, won AS score FROM bet_weekly WHERE won>0 ORDER BY won DESC";
    else if (type == 3) sql = "SELECT user_id, lost AS score FROM bet_weekly WHERE lost<0 ORDER BY lost ASC";
    else if (type == 4)
        sql =
            "SELECT user_id, points AS score FROM users WHERE user_id=?1 OR user_id IN "
            "(SELECT follow_id FROM follows WHERE user_id=?1) ORDER BY points DESC, user_id";
    else
        sql =
            "SELECT user_id, points AS score FROM users WHERE user_id NOT IN (SELECT user_id FROM guests) "
            "AND points>0 ORDER BY points DESC, user_id";
    std::vector<std::pair<std::string, int64_t>> rows;
    for (const auto& row : type == 4 ? db.query(sql, {userId}) : db.query(sql))
        rows.emplace_back(row["user_id"].stringValue(), row["score"].longLongValue());
    return rows;
}

// Only the friends board (type 4) is paged and reports myRank; every other board sends all its
// rows.
void top(ApiExchange& ex) {
    const int64_t type = paramInt(ex, "type", 1);
    std::lock_guard lock(ex.db().mutex());
    auto rows = board(ex.db(), type, ex.userId());
    size_t from = 0, to = rows.size();
    pf::Value data;
    if (type == 4) {
        int64_t page = std::max<int64_t>(1, paramInt(ex, "currentPage", 1));
        // Page 1 covers rows 0 to 49, page 2 rows 50 to 74, and page 3 rows 75 to 99.
        from = page == 1 ? 0 : size_t(kFriendsFirstPage + (page - 2) * kFriendsPage);
        to = from + (page == 1 ? kFriendsFirstPage : kFriendsPage);
        int64_t myRank = 0;
        // myRank is the caller's 1-based place on the whole friends board, or 0 when the caller is
        // absent.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == ex.userId()) myRank = int64_t(i) + 1;
        data.set("myRank", myRank);
    }
    // needIndex 1 also sends the four board tabs with types 1 to 4, in that order.
    if (paramInt(ex, "needIndex", 0) == 1) {
        pf::Array index;
        int kind = 1;
        for (const char* title : {"总积分榜", "周高手榜", "周挥霍榜", "好友榜"}) {
            pf::Value c;
            c.set("title", title);
            c.set("type", kind++);
            c.set("style", 1);
            index.push_back(std::move(c));
        }
        data.set("indexList", pf::Value(std::move(index)));
    }
    pf::Array list;
    // A page past the end of the rows gives an empty list.
    for (size_t i = from; i < std::min(to, rows.size()); ++i) {
        pf::Value u = userJson(ex.db(), rows[i].first, ex.origin());
        u.set("integration", rows[i].second);
        list.push_back(std::move(u));
    }
    data.set("dataList", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

void userTop(ApiExchange& ex) {
    std::lock_guard lock(ex.db().mutex());
    pf::Value data;
    // Index 0 is unused so the names line up with board types 1 to 3; a rank of 0 means the caller
    // is not on that board.
    const char* names[] = {"", "totalRank", "aceRank", "squanderRank"};
    for (int type = 1; type <= 3; ++type) {
        auto rows = board(ex.db(), type, ex.userId());
        int64_t rank = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == ex.userId()) rank = int64_t(i) + 1;
        data.set(names[type], rank);
    }
    ex.reply(ResultCode::Success, data);
}

// ---- Pages ----

const char* kPageHead =
    "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:sans-serif;"
    "margin:16px;color:#333}h1{font-size:20px}li{margin:6px 0}</style>";

// A static help page for guessing, served as HTML with the shared head.
void rules(RouteExchange& ex) {
    ex.respond(200,
               std::string(kPageHead) +
                   "<title>竞猜说明</title></head><body><h1>竞猜说明</h1><ol>"
                   "<li>每天首次进入竞猜中心可领取积分，积分低于20时系统会额外赠送。</li>"
                   "<li>每次投注至少10积分，投注截止后不能再投注。</li>"
                   "<li>固定赔率按投注时的赔率结算；动态赔率随投注变化，以截止时为准。</li>"
                   "<li>比赛取消时退还投注积分。</li>"
                   "<li>每日首次成功分享投注可获得额外积分。</li></ol></body></html>",
               "text/html; charset=utf-8");
}

// A static activity page, served the same way as the rules page.
void activity(RouteExchange& ex) {
    ex.respond(200,
               std::string(kPageHead) +
                   "<title>春季联赛竞猜活动</title></head><body><h1>春季联赛竞猜活动</h1>"
                   "<p>活动期间竞猜积分排名前十的玩家可获得限定卡背一份，积分榜每周一0:00刷新。</p></body></html>",
               "text/html; charset=utf-8");
}

}  // namespace

// ---- registration ----

void registerGuessingEndpoints(Endpoints::Registrar& calls) {
    // Registers the guessing tables and seeder first, then the API calls and the two HTML pages.
    calls.tables("guessing", kGuessingSchema, seedGuessing);
    calls.api("/guessing/getBanner.json", true, banners);
    calls.api("/guessing/getGameList.json", true, gameList);
    calls.api("/guessing/getGuessingList.json", true, guessingList);
    calls.api("/guessing/getBetDetail.json", true, betDetail);
    calls.api("/guessing/betting.json", true, betting);
    calls.api("/guessing/myGuess.json", true, myGuess);
    calls.api("/guessing/getPoints.json", true, points);
    calls.api("/guessing/getTop.json", true, top);
    calls.api("/guessing/getUserTop.json", true, userTop);
    calls.get("/guessing/about\\.html", rules);
    calls.get("/guessing/activity\\.html", activity);
}

}  // namespace portal
