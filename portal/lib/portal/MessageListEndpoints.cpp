// The message lists of the me tab against the portal: notices, private-message conversations and
// the friend news of the people the signed-in user follows (the ids first, then the news of some
// ids). Paged by "maxTime" (rows older than it) and "count" (25 when absent). Seeded from
// "messages.json"; times are minutes before the seeding.
#include <algorithm>
#include <ctime>
#include <sstream>

#include "portal/Database.h"
#include "portal/Endpoints.h"

namespace portal {

namespace {

// Times are epoch milliseconds. Letters keep a type, a read flag and optional picture, audio and
// duration.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notices(notice_id INTEGER PRIMARY KEY AUTOINCREMENT, to_user TEXT, from_user TEXT,
  content TEXT, time INTEGER);
CREATE TABLE IF NOT EXISTS letters(letter_id INTEGER PRIMARY KEY AUTOINCREMENT, from_user TEXT, to_user TEXT,
  type INTEGER, text TEXT, is_read INTEGER DEFAULT 0, time INTEGER, picture TEXT DEFAULT '', audio TEXT DEFAULT '',
  duration INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS trends(trend_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT, content TEXT, time INTEGER);
)sql";

// Count defaults to 25 and is capped at 100.
constexpr int64_t kDefaultCount = 25, kMaxCount = 100;

// A null seed, as readSeedFile leaves it, seeds nothing and succeeds. Rows go in with plain INSERT
// under new autoincrement ids.
bool seedMessages(Database& db, const std::string& folder, std::string* error) {
    pf::Value seed;
    if (!readSeedFile(folder, "messages.json", seed, error)) return false;
    if (seed.isNull()) return true;
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    // agoMinutes 5 gives now minus 300000 milliseconds.
    auto at = [now](const pf::Value& row) { return now - row["agoMinutes"].longLongValue() * 60000; };
    for (const auto& n : seedList(seed["notices"]))
        db.run("INSERT INTO notices(to_user, from_user, content, time) VALUES(?,?,?,?)",
               {n["to"].stringValue(), n["from"].stringValue(), n["content"].stringValue(), at(n)});
    for (const auto& l : seedList(seed["letters"]))
        db.run(
            "INSERT INTO letters(from_user, to_user, type, text, is_read, time, picture, audio, duration) "
            "VALUES(?,?,?,?,?,?,?,?,?)",
            {l["from"].stringValue(), l["to"].stringValue(), l["type"].intValue(), l["text"].stringValue(),
             l["read"].boolValue() ? 1 : 0, at(l), l["picture"].stringValue(), l["audio"].stringValue(),
             l["duration"].longLongValue()});
    for (const auto& t : seedList(seed["trends"]))
        db.run("INSERT INTO trends(user_id, content, time) VALUES(?,?,?)",
               {t["userId"].stringValue(), t["content"].stringValue(), at(t)});
    return true;
}

// The whole text must be a decimal integer, so "12x" or an empty parameter gives the fallback.
// strtoll clamps out-of-range numbers to the long long limits.
int64_t numberParam(const ApiExchange& ex, const char* name, int64_t fallback) {
    const std::string text = ex.param(name);
    if (text.empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0 ? int64_t(v) : fallback;
}

int64_t pageCount(const ApiExchange& ex) {
    // "0" becomes 1 and "500" becomes 100.
    return std::clamp<int64_t>(numberParam(ex, "count", kDefaultCount), 1, kMaxCount);
}
// With no maxTime there is no upper bound. Rows must be strictly older than maxTime, so passing
// the last row's time fetches the next page.
int64_t maxTime(const ApiExchange& ex) { return numberParam(ex, "maxTime", INT64_MAX); }

pf::Value userOf(ApiExchange& ex, const std::string& userId) {
    pf::Value row(ex.db().queryOne("SELECT * FROM users WHERE user_id=?", {userId}));
    // An unknown user gives an empty Value; the avatar is made absolute against the origin.
    if (row["user_id"].stringValue().empty()) return {};
    pf::Value u;
    u.set("userId", userId);
    u.set("nickname", row["nickname"].stringValue());
    u.set("avatar", absoluteUrl(ex.origin(), row["avatar"].stringValue()));
    u.set("userType", row["user_type"].intValue());
    u.set("userAttr", row["user_attr"].intValue());
    u.set("signature", row["signature"].stringValue());
    return u;
}

pf::Value listOf(pf::Array items) {
    pf::Value data;
    data.set("list", pf::Value(std::move(items)));
    return data;
}

pf::Value trendOf(ApiExchange& ex, const pf::Dictionary& row) {
    pf::Value r(row);
    pf::Value t;
    t.set("id", r["trend_id"].stringValue());
    t.set("userVO", userOf(ex, r["user_id"].stringValue()));
    t.set("createTime", r["time"].longLongValue());
    t.set("dynamicInfo", r["content"].stringValue());
    return t;
}

// News of the people the user follows, newest first.
constexpr const char* kFriendTrends =
    "SELECT t.* FROM trends t JOIN follows f ON f.follow_id=t.user_id WHERE f.user_id=? "
    "ORDER BY t.time DESC, t.trend_id DESC";

void notices(ApiExchange& ex) {
    pf::Array list;
    for (const auto& row : ex.db().query("SELECT * FROM notices WHERE to_user=? AND time<? ORDER BY time DESC LIMIT ?",
                                         {ex.userId(), maxTime(ex), pageCount(ex)})) {
        pf::Value r(row);
        pf::Value n;
        n.set("user", userOf(ex, r["from_user"].stringValue()));
        n.set("createTime", r["time"].longLongValue());
        n.set("content", r["content"].stringValue());
        list.push_back(std::move(n));
    }
    ex.reply(0, listOf(std::move(list)));
}

// One row per peer: the newest letter between the two and the peer's unread letters.
void conversations(ApiExchange& ex) {
    const std::string me = ex.userId();
    pf::Array list;
    // The CASE picks the other party of each letter, so a conversation groups letters in both
    // directions. Pages go by the conversation's newest letter time.
    auto rows = ex.db().query(
        "SELECT CASE WHEN from_user=? THEN to_user ELSE from_user END AS peer, MAX(time) AS last FROM letters "
        "WHERE from_user=? OR to_user=? GROUP BY peer HAVING last<? ORDER BY last DESC LIMIT ?",
        {me, me, me, maxTime(ex), pageCount(ex)});
    for (const auto& row : rows) {
        pf::Value r(row);
        const std::string peer = r["peer"].stringValue();
        // The newest letter decides the row. Its userId is that letter's sender, which may be the
        // user or the peer.
        pf::Value letter(
            ex.db().queryOne("SELECT * FROM letters WHERE ((from_user=? AND to_user=?) OR (from_user=? AND to_user=?)) "
                             "ORDER BY time DESC, letter_id DESC LIMIT 1",
                             {me, peer, peer, me}));
        // Only letters from the peer to the user count as unread.
        pf::Value unread(ex.db().queryOne(
            "SELECT COUNT(*) AS n FROM letters WHERE from_user=? AND to_user=? AND is_read=0", {peer, me}));
        pf::Value m;
        m.set("id", letter["letter_id"].stringValue());
        m.set("userId", letter["from_user"].stringValue());
        m.set("type", letter["type"].intValue());
        m.set("msg", letter["text"].stringValue());
        m.set("read", letter["is_read"].intValue() != 0);
        m.set("createTime", letter["time"].longLongValue());
        pf::Value c;
        c.set("user", userOf(ex, peer));
        c.set("letter", m);
        c.set("unReadCount", unread["n"].intValue());
        c.set("time", r["last"].longLongValue());
        list.push_back(std::move(c));
    }
    ex.reply(0, listOf(std::move(list)));
}

// The ids of the friend news ("count" of them) and the first "num" news themselves.
void trendIds(ApiExchange& ex) {
    // count defaults to 500 and stays within 1..500. num defaults to 25 and never exceeds count,
    // so count 10 with num 25 attaches 10 news.
    const int64_t count = std::clamp<int64_t>(numberParam(ex, "count", 500), 1, 500);
    const int64_t attached = std::clamp<int64_t>(numberParam(ex, "num", kDefaultCount), 0, count);
    pf::Array ids, first;
    // Unlike the other lists, this one is not paged by maxTime; it always starts from the newest
    // news.
    for (const auto& row : ex.db().query(std::string(kFriendTrends) + " LIMIT ?", {ex.userId(), count})) {
        ids.push_back(pf::Value(pf::Value(row)["trend_id"].stringValue()));
        if (int64_t(first.size()) < attached) first.push_back(trendOf(ex, row));
    }
    pf::Value data;
    data.set("dynamicIds", pf::Value(std::move(ids)));
    data.set("dynamicList", pf::Value(std::move(first)));
    ex.reply(0, data);
}

// The news of the ids given, in the order given; unknown ids are left out.
void trendsOfIds(ApiExchange& ex) {
    pf::Array list;
    std::stringstream ids(ex.param("ids"));
    // Pieces that are not whole integers are skipped: "3,x,,7" gives trends 3 and 7. A repeated id
    // appears twice.
    for (std::string id; std::getline(ids, id, ',');) {
        char* end = nullptr;
        long long trendId = std::strtoll(id.c_str(), &end, 10);
        if (id.empty() || !end || *end) continue;
        auto row = ex.db().queryOne("SELECT * FROM trends WHERE trend_id=?", {int64_t(trendId)});
        if (!row.empty()) list.push_back(trendOf(ex, row));
    }
    ex.reply(0, listOf(std::move(list)));
}

}  // namespace

// ---- registration ----

void registerMessageListEndpoints(Endpoints::Registrar& calls) {
    // The message tables are registered with their seeder, followed by the four list calls.
    calls.tables("messages", kSchema, seedMessages);
    calls.api("/message/advice_list.json", true, notices);
    calls.api("/message/private_list.json", true, conversations);
    calls.api("/message/dynamic_ids.json", true, trendIds);
    calls.api("/message/friend_dynamic_list.json", true, trendsOfIds);
}

}  // namespace portal
