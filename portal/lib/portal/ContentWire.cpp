/*
 * Runs the content calls and builds the JSON forms they answer with. contentApi wraps a handler:
 * it builds a ContentRequest holding the caller, the guest flag, the origin and a millisecond
 * clock, refuses guests on changing calls, and runs the handler under the database mutex with a
 * ContentWriter bound to that request. The writer turns stored rows into wire objects, adding
 * counts from the praise, comment, vote and subscription tables, the caller's own flags, and the
 * origin before local paths. timePage and pageSize turn "maxTime" and "count" into newest-first
 * SQL pages.
 */
#include "portal/ContentWire.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "pf/foundation/Json.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

// Picture and clip addresses of the seed are paths of the portal's own "/static/" folder; those
// of posts are paths of its uploads ("/u/"), so they outlive the port of one portal run.
void absolutize(pf::Value& v, const std::string& origin) {
    // Only strings starting with "/static/" or "/u/" get the origin. Arrays and dictionaries are
    // walked to any depth, and all other values are left unchanged.
    if (v.isString()) {
        std::string s = v.stringValue();
        if (s.rfind("/static/", 0) == 0 || s.rfind("/u/", 0) == 0) v = pf::Value(origin + s);
    } else if (auto* a = v.asArray()) {
        for (size_t i = 0; i < a->size(); ++i) absolutize(a->at(i), origin);
    } else if (auto* d = v.asDictionary()) {
        for (const auto& key : d->keys()) absolutize(d->at(key), origin);
    }
}

}  // namespace

std::string ContentRequest::someoneOrMe() const {
    std::string id = param("userId");
    return id.empty() ? userId : id;
}

ContentAnswer badRequest() { return {ResultCode::BadRequest, {}}; }

ContentAnswer notFound() { return {ResultCode::NotFound, {}}; }

// ---- calls ------------------------------------------------------------------------------------------

void contentApi(Endpoints::Registrar& calls, std::string path, ContentApi::Access access, ContentApi::Handler handler) {
    // The true flag requires a session. nowMs is read once per call, so every time the handler
    // derives, such as vote ends and live starts, uses one instant.
    calls.api(std::move(path), true, [access, handler = std::move(handler)](ApiExchange& ex) {
        ContentRequest r{ex, ex.userId(), ex.isGuest(), ex.origin(),
                         int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count())};
        // Changes are for signed-in users; the guest reads only.
        if (access == ContentApi::Changes && r.guest) return ex.reply(ResultCode::LoginExpired);
        Database& db = ex.db();
        ContentAnswer answer;
        {
            // The lock covers only the handler, so its reads and writes form one step; the reply
            // goes out after the lock is released.
            std::lock_guard lock(db.mutex());
            ContentWriter w{db, r};
            answer = handler(r, w);
        }
        ex.reply(answer.code, std::move(answer.data));
    });
}

// ---- wire forms -------------------------------------------------------------------------------------

pf::Value ContentWriter::user(const std::string& userId) {
    pf::Dictionary row = db.queryOne("SELECT * FROM users WHERE user_id=?", {userId});
    // A missing user row gives null, which info tests before it lists praisers or replaces a tool
    // author.
    if (row.empty()) return pf::Value();
    pf::Value u;
    u.set("userId", userId);
    u.set("nickname", row["nickname"].stringValue());
    std::string avatar = row["avatar"].stringValue();
    if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
    u.set("avatar", avatar);
    u.set("userType", row["user_type"].intValue());
    u.set("userAttr", row["user_attr"].intValue());
    u.set("signature", row["signature"].stringValue());
    // follow means the caller follows this user; followed means this user follows the caller.
    bool follow = !db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {r.userId, userId}).empty();
    bool followed = !db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {userId, r.userId}).empty();
    u.set("follow", follow);
    u.set("followed", followed);
    return u;
}

// An item's count is its seed count plus its stored choices, and the total adds them all to the
// seed total. For example, a total of 10 with items seeded 3 and 2, having 1 and 4 choices, gives
// 4, 6 and 15. An object without a resId is left as it is.
void ContentWriter::countVotes(pf::Value& vote) {
    std::string resId = vote["resId"].stringValue();
    if (resId.empty()) return;
    int64_t total = vote["count"].longLongValue();
    pf::Array items;
    auto mine = db.queryOne("SELECT item_id FROM vote_choices WHERE res_id=? AND user_id=?", {resId, r.userId});
    for (auto item : seedList(vote["itemList"])) {
        int64_t n = db.queryOne("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=?",
                                {resId, item["itemId"].stringValue()})["n"]
                        .longLongValue();
        item.set("count", item["count"].longLongValue() + n);
        item.set("selected", mine["item_id"].stringValue() == item["itemId"].stringValue());
        total += n;
        items.push_back(std::move(item));
    }
    vote.set("itemList", pf::Value(std::move(items)));
    vote.set("count", total);
    if (vote.has("endOffset")) {
        // endOffset is in seconds from now. For example, -3600 gives an endTime one hour ago and
        // finished set true; 0 also counts as finished because the test is end <= now.
        int64_t end = r.nowMs + vote["endOffset"].longLongValue() * 1000;
        vote.set("endTime", end / 1000);  // read as 32 bits by the client: seconds
        vote.set("finished", end <= r.nowMs);
        if (auto* d = vote.asDictionary()) d->remove("endOffset");
    }
}

// The news tool's infos are kept whole in the tools' own table; they open like any other.
pf::Value ContentWriter::toolInfo(const std::string& infoId) {
    // Null when there is no row or when its body fails to parse.
    auto row = db.queryOne("SELECT body FROM tool_infos WHERE info_id=?", {infoId});
    return row.empty() ? pf::Value() : pf::Json::parse(row["body"].stringValue()).value_or(pf::Value());
}
void setInfoCounts(Database& db, pf::Value& v, const std::string& infoId) {
    // Counted only from rows: praises and comments naming the info, and infos that quote it as
    // reposts.
    auto n = [&](const char* sql) { return db.queryOne(sql, {infoId})["n"].longLongValue(); };
    v.set("praiseCount", n("SELECT COUNT(*) AS n FROM praises WHERE info_id=?"));
    v.set("commentCount", n("SELECT COUNT(*) AS n FROM comments WHERE info_id=?"));
    v.set("forwardCount", n("SELECT COUNT(*) AS n FROM infos WHERE quote_id=?"));
}
std::string infoHeatSql(const std::string& infoIdColumn) {
    // The argument is pasted into the SQL, so it must be a column expression of the enclosing
    // query, such as "i.info_id".
    return "((SELECT COUNT(*) FROM praises WHERE info_id=" + infoIdColumn +
           ") + (SELECT COUNT(*) FROM comments WHERE info_id=" + infoIdColumn +
           ") + (SELECT COUNT(*) FROM infos WHERE quote_id=" + infoIdColumn + "))";
}
pf::Value ContentWriter::info(const std::string& infoId, bool quoted) {
    auto row = db.queryOne("SELECT * FROM infos WHERE info_id=?", {infoId});
    if (row.empty()) {
        // An id absent from infos falls back to the tool table. That path gets counts and absolute
        // paths but no praisers, votes or quote.
        pf::Value v = toolInfo(infoId);
        if (v.isNull()) return v;
        // A tool's info opens like any other: its author as the user record has them (with the
        // avatar), its pictures and clips at this portal's address.
        if (auto author = user(v["user"]["userId"].stringValue()); !author.isNull()) v.set("user", std::move(author));
        setInfoCounts(db, v, infoId);
        absolutize(v, r.origin);
        return v;
    }
    // An unparsable body becomes an empty object, and the column values set next override any body
    // keys with the same names.
    pf::Value v = pf::Json::parse(row["body"].stringValue()).value_or(pf::Value(pf::Dictionary()));
    v.set("infoId", infoId);
    v.set("infoType", row["info_type"].intValue());
    v.set("user", user(row["user_id"].stringValue()));
    v.set("time", row["time"].longLongValue());
    v.set("pageTime", row["time"].longLongValue());
    setInfoCounts(db, v, infoId);
    v.set("praiseFlag",
          !db.queryOne("SELECT 1 FROM praises WHERE info_id=? AND user_id=?", {infoId, r.userId}).empty());
    pf::Array praiseUsers;
    // Keeps at most the six latest praisers and drops any whose user row is gone, so the list can
    // be shorter than praiseCount.
    for (auto& p : db.query("SELECT user_id FROM praises WHERE info_id=? ORDER BY time DESC LIMIT 6", {infoId}))
        if (auto u = user(p["user_id"].stringValue()); !u.isNull()) praiseUsers.push_back(std::move(u));
    v.set("praiseUserList", pf::Value(std::move(praiseUsers)));
    if (v.has("vote")) {
        pf::Value vote = v["vote"];
        countVotes(vote);
        v.set("vote", std::move(vote));
    }
    if (v.has("pk")) {
        pf::Value pk = v["pk"];
        countVotes(pk);
        v.set("pk", std::move(pk));
    }
    // An article's resource counts its choices as a vote does.
    if (v.has("resource")) {
        pf::Value resource = v["resource"];
        countVotes(resource);
        v.set("resource", std::move(resource));
    }
    // Vote and PK blocks of a detail count the store's choices as the info-level ones do.
    if (v["bList"].asArray()) {
        pf::Array blocks;
        // Each block is taken by value, so its counted copy is collected into a new array. A block
        // holding both a vote and a pk gets both counted.
        for (auto block : seedList(v["bList"])) {
            for (const char* key : {"vote", "pk"})
                if (block.has(key)) {
                    pf::Value vote = block[key];
                    countVotes(vote);
                    block.set(key, std::move(vote));
                }
            blocks.push_back(std::move(block));
        }
        v.set("bList", pf::Value(std::move(blocks)));
    }
    // Only type 25 gets reservedLive and live times. Here the offsets become epoch milliseconds,
    // unlike a vote's endTime in seconds; for example, startOffset 600 gives nowMs + 600,000.
    if (row["info_type"].intValue() == 25) {
        v.set("reservedLive",
              !db.queryOne("SELECT 1 FROM live_reminders WHERE info_id=? AND user_id=?", {infoId, r.userId}).empty());
        pf::Array lives;
        for (auto live : seedList(v["lives"])) {
            if (live.has("startOffset")) live.set("startTime", r.nowMs + live["startOffset"].longLongValue() * 1000);
            if (live.has("endOffset")) live.set("endTime", r.nowMs + live["endOffset"].longLongValue() * 1000);
            if (auto* d = live.asDictionary()) d->remove("startOffset"), d->remove("endOffset");
            lives.push_back(std::move(live));
        }
        v.set("lives", pf::Value(std::move(lives)));
    }
    // The nested call passes quoted=true, so only the outer info embeds its original and the
    // recursion stops at one level.
    if (!quoted && !row["quote_id"].stringValue().empty()) {
        pf::Value origin = info(row["quote_id"].stringValue(), true);
        if (!origin.isNull()) v.set("info", std::move(origin));
    }
    // Runs last so that the user, the praisers and the embedded quote set above are covered too.
    absolutize(v, r.origin);
    return v;
}

pf::Value ContentWriter::comment(const pf::Dictionary& row) {
    pf::Value c;
    c.set("commentId", std::to_string(row["comment_id"].longLongValue()));
    c.set("user", user(row["user_id"].stringValue()));
    c.set("digest", row["text"].stringValue());
    c.set("time", row["time"].longLongValue());
    // quoted=true keeps a comment's info free of a nested quote, and the info is left out when it
    // is missing.
    pf::Value quoted = info(row["info_id"].stringValue(), true);
    if (!quoted.isNull()) c.set("info", std::move(quoted));
    return c;
}

pf::Value ContentWriter::praise(const pf::Dictionary& row) {
    pf::Value p;
    p.set("praiseId", std::to_string(row["praise_id"].longLongValue()));
    p.set("user", user(row["user_id"].stringValue()));
    // Unlike a comment, a praise embeds the full info, quote included, and sets the field even
    // when the info is null.
    p.set("info", info(row["info_id"].stringValue()));
    p.set("time", row["time"].longLongValue());
    return p;
}

pf::Value ContentWriter::topic(const pf::Dictionary& row) {
    pf::Value t;
    std::string name = row["name"].stringValue();
    t.set("topicId", row["topic_id"].stringValue());
    t.set("topicName", name);
    t.set("type", row["type"].intValue());
    t.set("introduction", row["introduction"].stringValue());
    std::string image = row["image_url"].stringValue();
    if (image.rfind("/", 0) == 0) image = r.origin + image;
    t.set("imageUrl", image);
    int64_t posters =
        db.queryOne("SELECT COUNT(DISTINCT user_id) AS n FROM infos WHERE topic=?", {name})["n"].longLongValue();
    t.set("num", row["base_num"].longLongValue() + posters);
    return t;
}

pf::Value ContentWriter::source(const pf::Dictionary& row) {
    pf::Value s;
    std::string id = row["source_id"].stringValue();
    s.set("sourceId", id);
    s.set("sourceName", row["name"].stringValue());
    s.set("subjectId", row["subject_id"].stringValue());
    s.set("desc", row["description"].stringValue());
    std::string avatar = row["avatar"].stringValue();
    if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
    s.set("avatar", avatar);
    int64_t subs = db.queryOne("SELECT COUNT(*) AS n FROM subscriptions WHERE source_id=?", {id})["n"].longLongValue();
    s.set("subscribeCount", row["base_subscribers"].longLongValue() + subs);
    s.set("isSubscribed",
          !db.queryOne("SELECT 1 FROM subscriptions WHERE source_id=? AND user_id=?", {id, r.userId}).empty());
    return s;
}

// ---- lists ------------------------------------------------------------------------------------------

ContentAnswer ContentWriter::page(std::string sql, Database::Params params, const char* timeColumn, RowWriter write) {
    // Each row goes through the member function that write points to, such as
    // &ContentWriter::comment. The answer code is always 0.
    auto [pageSql, pageParams] = timePage(r, std::move(sql), std::move(params), timeColumn);
    pf::Array items;
    for (auto& row : db.query(pageSql, pageParams)) items.push_back((this->*write)(row));
    return {0, listOf(std::move(items))};
}

pf::Value listOf(pf::Array items) {
    pf::Value data;
    data.set("list", pf::Value(std::move(items)));
    return data;
}

int64_t number(const std::string& text, int64_t fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must parse as a base-10 integer: "25" gives 25, while "25x" gives the
    // fallback.
    return end && *end == 0 ? int64_t(v) : fallback;
}

int pageSize(const ContentRequest& r, const char* key) {
    int64_t n = number(r.param(key), kDefaultPage);
    // For example, an absent value or "abc" gives 25, "0" gives 1, and "500" gives 100.
    return int(std::clamp<int64_t>(n, 1, kMaxPage));
}

std::pair<std::string, Database::Params> timePage(const ContentRequest& r, std::string sql, Database::Params params,
                                                  const char* timeColumn) {
    int64_t maxTime = number(r.param("maxTime"), -1);
    // A negative or missing maxTime adds no bound. The test is strict, so sending a page's oldest
    // time starts the next page below it.
    if (maxTime >= 0) {
        // The incoming SQL must already end inside a WHERE clause, since the bound is appended
        // with AND.
        sql += std::string(" AND ") + timeColumn + " < ?";
        params.push_back(maxTime);
    }
    sql += std::string(" ORDER BY ") + timeColumn + " DESC LIMIT ?";
    params.push_back(int64_t(pageSize(r, "count")));
    return {sql, params};
}

std::string containing(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // This escaping works only if the caller's LIKE declares '\' as its ESCAPE character,
        // because SQLite's LIKE has none by default. For example, "5%_a" becomes "%5\%\_a%".
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "%" + escaped + "%";
}

}  // namespace portal
