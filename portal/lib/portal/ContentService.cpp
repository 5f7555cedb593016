#include "portal/ContentService.h"

#include <algorithm>
#include <map>
#include <optional>

#include "pf/foundation/Json.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS infos(info_id TEXT PRIMARY KEY, info_type INTEGER, user_id TEXT, time INTEGER,
  topic TEXT, quote_id TEXT, body TEXT, base_praises INTEGER DEFAULT 0, base_comments INTEGER DEFAULT 0,
  base_forwards INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS info_mentions(info_id TEXT, user_id TEXT, PRIMARY KEY(info_id, user_id));
CREATE TABLE IF NOT EXISTS comments(comment_id INTEGER PRIMARY KEY AUTOINCREMENT, info_id TEXT, user_id TEXT,
  text TEXT, time INTEGER);
CREATE TABLE IF NOT EXISTS comment_mentions(comment_id INTEGER, user_id TEXT, PRIMARY KEY(comment_id, user_id));
CREATE TABLE IF NOT EXISTS praises(praise_id INTEGER PRIMARY KEY AUTOINCREMENT, info_id TEXT, user_id TEXT,
  time INTEGER, UNIQUE(info_id, user_id));
CREATE TABLE IF NOT EXISTS vote_choices(res_id TEXT, item_id TEXT, user_id TEXT, time INTEGER,
  PRIMARY KEY(res_id, user_id));
CREATE TABLE IF NOT EXISTS live_reminders(info_id TEXT, user_id TEXT, time INTEGER, PRIMARY KEY(info_id, user_id));
CREATE TABLE IF NOT EXISTS topics(topic_id TEXT PRIMARY KEY, name TEXT UNIQUE, type INTEGER, introduction TEXT,
  image_url TEXT, base_num INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS follows(user_id TEXT, follow_id TEXT, time INTEGER, PRIMARY KEY(user_id, follow_id));
CREATE TABLE IF NOT EXISTS subjects(subject_id TEXT PRIMARY KEY, name TEXT, avatar TEXT, base_subscribers INTEGER);
CREATE TABLE IF NOT EXISTS sources(source_id TEXT PRIMARY KEY, name TEXT, avatar TEXT, subject_id TEXT,
  description TEXT, base_subscribers INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS subscriptions(user_id TEXT, source_id TEXT, time INTEGER, PRIMARY KEY(user_id, source_id));
)sql";

constexpr int kDefaultPage = 25;
constexpr int kMaxPage = 100;


pf::Value textOrNull(const pf::Value& v) { return v.isNull() ? pf::Value() : pf::Value(v.stringValue()); }

// Picture and clip addresses of the seed are paths of the portal's own "/static/" folder; those
// of posts are paths of its uploads ("/u/"), so they outlive the port of one portal run.
void absolutize(pf::Value& v, const std::string& origin) {
    if (v.isString()) {
        std::string s = v.stringValue();
        if (s.rfind("/static/", 0) == 0 || s.rfind("/u/", 0) == 0) v = pf::Value(origin + s);
    } else if (auto* a = v.asArray()) {
        for (size_t i = 0; i < a->size(); ++i) absolutize(a->at(i), origin);
    } else if (auto* d = v.asDictionary()) {
        for (const auto& key : d->keys()) absolutize(d->at(key), origin);
    }
}

int64_t number(const std::string& text, int64_t fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0 ? int64_t(v) : fallback;
}

int pageSize(const ContentService::Request& r, const char* key) {
    int64_t n = number(r.param(key), kDefaultPage);
    return int(std::clamp<int64_t>(n, 1, kMaxPage));
}

// The detail seed's infos, comments and praises join those of the content seed.
pf::Value* seedDetailTarget(pf::Value& seed, const pf::Value& detail) {
    for (const char* key : {"infos", "comments", "praises", "votes", "lives"}) {
        pf::Array merged = seed[key].asArray() ? *seed[key].asArray() : pf::Array();
        for (const auto& row : seedList(detail[key])) merged.push_back(row);
        seed.set(key, pf::Value(std::move(merged)));
    }
    return &seed;
}

// The long info of the detail seed: 40 blocks of text and pictures, 200 comments, spread over
// the hours before the seeding so that they page by time.
void seedDetailContent(Database& db, pf::Value& seed, int64_t now) {
    pf::Array blocks;
    for (int i = 0; i < 40; ++i) {
        pf::Value b;
        b.set("resType", i % 4 == 3 ? 21 : 20);
        b.set("resId", "long-" + std::to_string(i));
        b.set("text", i % 4 == 3 ? "第" + std::to_string(i + 1) + "段配图：赛场一角"
                                  : "第" + std::to_string(i + 1) + "段：这一局双方都打得非常谨慎，"
                                    "前期互相试探，中期一波团战决定了胜负，观众席上掌声不断。");
        if (i % 4 == 3) {
            pf::Value image;
            image.set("url", "/static/pictures/p" + std::to_string(1 + i % 3) + ".png");
            // The size of the picture file itself, so that the client keeps its proportions.
            image.set("width", 240);
            image.set("height", 160);
            b.set("image", std::move(image));
        }
        blocks.push_back(std::move(b));
    }
    pf::Value info;
    info.set("infoId", "8040");
    info.set("infoType", 20);
    info.set("userId", "10007");
    info.set("title", "长文：一届赛季的四十个瞬间");
    info.set("digest", "四十段文字与图片回顾整个赛季");
    info.set("agoMinutes", 600);
    info.set("bList", pf::Value(std::move(blocks)));
    pf::Array infos = seed["infos"].asArray() ? *seed["infos"].asArray() : pf::Array();
    infos.push_back(std::move(info));
    seed.set("infos", pf::Value(std::move(infos)));
    static const char* const writers[] = {"10002", "10003", "10006"};
    for (int i = 0; i < 200; ++i)
        db.run("INSERT INTO comments(info_id, user_id, text, time) VALUES(?,?,?,?)",
               {std::string("8040"), std::string(writers[i % 3]),
                "第" + std::to_string(200 - i) + "条评论：说得好，支持一下！", now - int64_t(i + 1) * 60000});
}

}  // namespace

// ---- store ------------------------------------------------------------------------------------------

bool ContentService::open(const std::string& seedFolder, std::string* error) {
    Database& db = store_.db();
    if (!db.execScript(kSchema, error)) return false;
    if (!db.queryOne("SELECT value FROM meta WHERE key='content_seeded'").empty()) return true;

    pf::Value seed;
    if (!readSeedFile(seedFolder, "content.json", seed, error)) return false;
    if (seed.isNull()) return true;
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    auto at = [&](const pf::Value& row) { return now - row["agoMinutes"].longLongValue() * 60000; };

    // The detail screen's infos (every block kind, a deleted info, a long info with many
    // comments) are a seed file of their own.
    pf::Value detailSeed;
    if (!readSeedFile(seedFolder, "detail.json", detailSeed, error)) return false;
    std::lock_guard lock(db.mutex());
    db.execScript("BEGIN");
    if (!detailSeed.isNull()) seedDetailContent(db, *seedDetailTarget(seed, detailSeed), now);
    for (const auto& t : seedList(seed["topics"]))
        db.run("INSERT OR REPLACE INTO topics(topic_id, name, type, introduction, image_url, base_num) VALUES(?,?,?,?,?,?)",
               {t["topicId"].stringValue(), t["topicName"].stringValue(), t["type"].intValue(),
                textOrNull(t["introduction"]), textOrNull(t["imageUrl"]), t["num"].intValue()});
    for (const auto& info : seedList(seed["infos"])) {
        pf::Value body = info;
        for (const char* k : {"agoMinutes", "userId", "topic", "quote", "mentions", "praiseCount", "commentCount",
                              "forwardCount", "infoId", "infoType"})
            if (auto* d = body.asDictionary()) d->remove(k);
        db.run("INSERT OR REPLACE INTO infos(info_id, info_type, user_id, time, topic, quote_id, body, base_praises, "
               "base_comments, base_forwards) VALUES(?,?,?,?,?,?,?,?,?,?)",
               {info["infoId"].stringValue(), info["infoType"].intValue(), info["userId"].stringValue(), at(info),
                textOrNull(info["topic"]), textOrNull(info["quote"]), pf::Json::write(body),
                info["praiseCount"].intValue(), info["commentCount"].intValue(), info["forwardCount"].intValue()});
        for (const auto& m : seedList(info["mentions"]))
            db.run("INSERT OR IGNORE INTO info_mentions(info_id, user_id) VALUES(?,?)",
                   {info["infoId"].stringValue(), m.stringValue()});
    }
    for (const auto& c : seedList(seed["comments"])) {
        db.run("INSERT INTO comments(comment_id, info_id, user_id, text, time) VALUES(?,?,?,?,?)",
               {c["commentId"].longLongValue(), c["infoId"].stringValue(), c["userId"].stringValue(),
                c["digest"].stringValue(), at(c)});
        for (const auto& m : seedList(c["mentions"]))
            db.run("INSERT OR IGNORE INTO comment_mentions(comment_id, user_id) VALUES(?,?)",
                   {c["commentId"].longLongValue(), m.stringValue()});
    }
    for (const auto& p : seedList(seed["praises"]))
        db.run("INSERT OR IGNORE INTO praises(info_id, user_id, time) VALUES(?,?,?)",
               {p["infoId"].stringValue(), p["userId"].stringValue(), at(p)});
    for (const auto& v : seedList(seed["votes"]))
        db.run("INSERT OR IGNORE INTO vote_choices(res_id, item_id, user_id, time) VALUES(?,?,?,?)",
               {v["resId"].stringValue(), v["itemId"].stringValue(), v["userId"].stringValue(), at(v)});
    for (const auto& l : seedList(seed["lives"]))
        db.run("INSERT OR IGNORE INTO live_reminders(info_id, user_id, time) VALUES(?,?,?)",
               {l["infoId"].stringValue(), l["userId"].stringValue(), at(l)});
    for (const auto& f : seedList(seed["follows"]))
        db.run("INSERT OR IGNORE INTO follows(user_id, follow_id, time) VALUES(?,?,?)",
               {f["userId"].stringValue(), f["followId"].stringValue(), at(f)});
    for (const auto& j : seedList(seed["subjects"]))
        db.run("INSERT OR REPLACE INTO subjects(subject_id, name, avatar, base_subscribers) VALUES(?,?,?,?)",
               {j["subjectId"].stringValue(), j["subjectName"].stringValue(), textOrNull(j["avatar"]),
                j["subscribeCount"].intValue()});
    for (const auto& o : seedList(seed["sources"]))
        db.run("INSERT OR REPLACE INTO sources(source_id, name, avatar, subject_id, description, base_subscribers) "
               "VALUES(?,?,?,?,?,?)",
               {o["sourceId"].stringValue(), o["sourceName"].stringValue(), textOrNull(o["avatar"]),
                o["subjectId"].stringValue(), textOrNull(o["desc"]), o["subscribeCount"].intValue()});
    for (const auto& s2 : seedList(seed["subscriptions"]))
        db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)",
               {s2["userId"].stringValue(), s2["sourceId"].stringValue(), at(s2)});
    db.run("INSERT OR REPLACE INTO meta(key, value) VALUES('content_seeded', ?)", {seedFolder});
    return db.execScript("COMMIT", error);
}

// ---- wire forms -------------------------------------------------------------------------------------

namespace {

struct Writer {
    Database& db;
    const ContentService::Request& r;
    PortalStore& store;

    pf::Value user(const std::string& userId) {
        pf::Dictionary row = store.userRow(userId);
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
        bool follow = !db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {r.userId, userId}).empty();
        bool followed = !db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {userId, r.userId}).empty();
        u.set("follow", follow);
        u.set("followed", followed);
        return u;
    }

    // A vote or PK object with the choices of the store counted in.
    void countVotes(pf::Value& vote) {
        std::string resId = vote["resId"].stringValue();
        if (resId.empty()) return;
        int64_t total = vote["count"].longLongValue();
        pf::Array items;
        auto mine = db.queryOne("SELECT item_id FROM vote_choices WHERE res_id=? AND user_id=?", {resId, r.userId});
        for (auto item : seedList(vote["itemList"])) {
            int64_t n = db.queryOne("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=?",
                                    {resId, item["itemId"].stringValue()})["n"].longLongValue();
            item.set("count", item["count"].longLongValue() + n);
            item.set("selected", mine["item_id"].stringValue() == item["itemId"].stringValue());
            total += n;
            items.push_back(std::move(item));
        }
        vote.set("itemList", pf::Value(std::move(items)));
        vote.set("count", total);
        if (vote.has("endOffset")) {
            int64_t end = r.nowMs + vote["endOffset"].longLongValue() * 1000;
            vote.set("endTime", end / 1000);   // read as 32 bits by the client: seconds
            vote.set("finished", end <= r.nowMs);
            if (auto* d = vote.asDictionary()) d->remove("endOffset");
        }
    }

    // The news tool's infos are kept whole in the tools' own table; they open like any other.
    pf::Value toolInfo(const std::string& infoId) {
        auto row = db.queryOne("SELECT body FROM tool_infos WHERE info_id=?", {infoId});
        return row.empty() ? pf::Value() : pf::Json::parse(row["body"].stringValue()).value_or(pf::Value());
    }
    // The counts an info shows are those of its lists: the comments, reposts and praises the
    // detail's tabs page through.
    void setCounts(pf::Value& v, const std::string& infoId) {
        auto n = [&](const char* sql) { return db.queryOne(sql, {infoId})["n"].longLongValue(); };
        v.set("praiseCount", n("SELECT COUNT(*) AS n FROM praises WHERE info_id=?"));
        v.set("commentCount", n("SELECT COUNT(*) AS n FROM comments WHERE info_id=?"));
        v.set("forwardCount", n("SELECT COUNT(*) AS n FROM infos WHERE quote_id=?"));
    }
    pf::Value info(const std::string& infoId, bool quoted = false) {
        auto row = db.queryOne("SELECT * FROM infos WHERE info_id=?", {infoId});
        if (row.empty()) {
            pf::Value v = toolInfo(infoId);
            if (!v.isNull()) setCounts(v, infoId);
            return v;
        }
        pf::Value v = pf::Json::parse(row["body"].stringValue()).value_or(pf::Value(pf::Dictionary()));
        v.set("infoId", infoId);
        v.set("infoType", row["info_type"].intValue());
        v.set("user", user(row["user_id"].stringValue()));
        v.set("time", row["time"].longLongValue());
        v.set("pageTime", row["time"].longLongValue());
        setCounts(v, infoId);
        v.set("praiseFlag",
              !db.queryOne("SELECT 1 FROM praises WHERE info_id=? AND user_id=?", {infoId, r.userId}).empty());
        pf::Array praiseUsers;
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
        if (!quoted && !row["quote_id"].stringValue().empty()) {
            pf::Value origin = info(row["quote_id"].stringValue(), true);
            if (!origin.isNull()) v.set("info", std::move(origin));
        }
        absolutize(v, r.origin);
        return v;
    }

    pf::Value comment(const pf::Dictionary& row) {
        pf::Value c;
        c.set("commentId", std::to_string(row["comment_id"].longLongValue()));
        c.set("user", user(row["user_id"].stringValue()));
        c.set("digest", row["text"].stringValue());
        c.set("time", row["time"].longLongValue());
        pf::Value quoted = info(row["info_id"].stringValue(), true);
        if (!quoted.isNull()) c.set("info", std::move(quoted));
        return c;
    }

    pf::Value praise(const pf::Dictionary& row) {
        pf::Value p;
        p.set("praiseId", std::to_string(row["praise_id"].longLongValue()));
        p.set("user", user(row["user_id"].stringValue()));
        p.set("info", info(row["info_id"].stringValue()));
        p.set("time", row["time"].longLongValue());
        return p;
    }

    pf::Value topic(const pf::Dictionary& row) {
        pf::Value t;
        std::string name = row["name"].stringValue();
        t.set("topicId", row["topic_id"].stringValue());
        t.set("topicName", name);
        t.set("type", row["type"].intValue());
        t.set("introduction", row["introduction"].stringValue());
        std::string image = row["image_url"].stringValue();
        if (image.rfind("/", 0) == 0) image = r.origin + image;
        t.set("imageUrl", image);
        int64_t posters = db.queryOne("SELECT COUNT(DISTINCT user_id) AS n FROM infos WHERE topic=?", {name})["n"].longLongValue();
        t.set("num", row["base_num"].longLongValue() + posters);
        return t;
    }

    pf::Value source(const pf::Dictionary& row) {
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
};

pf::Value listOf(pf::Array items) {
    pf::Value data;
    data.set("list", pf::Value(std::move(items)));
    return data;
}

// Rows older than "maxTime" (when sent), newest first, at most "count".
std::pair<std::string, Database::Params> timePage(const ContentService::Request& r, std::string sql,
                                                  Database::Params params, const char* timeColumn) {
    int64_t maxTime = number(r.param("maxTime"), -1);
    if (maxTime >= 0) {
        sql += std::string(" AND ") + timeColumn + " < ?";
        params.push_back(maxTime);
    }
    sql += std::string(" ORDER BY ") + timeColumn + " DESC LIMIT ?";
    params.push_back(int64_t(pageSize(r, "count")));
    return {sql, params};
}

}  // namespace

// ---- the people pages ----------------------------------------------------------------------------

namespace {

constexpr int64_t kFollowLimit = 200;   // more follows answer 3001
constexpr int kUnknown = 1001;          // no such user, source or subject

// A LIKE pattern that matches the text literally anywhere.
std::string containing(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "%" + escaped + "%";
}

int64_t count(Database& db, const char* sql, const std::string& id) { return db.queryOne(sql, {id})["n"].longLongValue(); }

// The whole record of a user page: counts from the store, the subjects the user plays.
pf::Value userDetail(Writer& w, const std::string& userId) {
    Database& db = w.db;
    pf::Value u = w.user(userId);
    if (u.isNull()) return u;
    auto row = w.store.userRow(userId);
    u.set("gender", row["gender"].intValue());
    if (row["birthday"].longLongValue() != 0) u.set("birthday", row["birthday"].longLongValue());
    u.set("province", row["province"].stringValue());
    u.set("city", row["city"].stringValue());
    u.set("shareLocation", row["share_location"].intValue() != 0);
    u.set("focusCount", count(db, "SELECT COUNT(*) AS n FROM follows WHERE user_id=?", userId));
    u.set("fansCount", count(db, "SELECT COUNT(*) AS n FROM follows WHERE follow_id=?", userId));
    u.set("infoCount", count(db, "SELECT COUNT(*) AS n FROM infos WHERE user_id=? AND info_type=10", userId));
    u.set("praiseCount", count(db, "SELECT COUNT(*) AS n FROM praises WHERE user_id=?", userId));
    u.set("commentCount", count(db, "SELECT COUNT(*) AS n FROM comments WHERE user_id=?", userId));
    u.set("liveCount", count(db, "SELECT COUNT(*) AS n FROM live_reminders WHERE user_id=?", userId));
    u.set("subscribeCount", count(db, "SELECT COUNT(DISTINCT s.subject_id) AS n FROM subscriptions u JOIN sources s "
                                      "ON s.source_id=u.source_id WHERE u.user_id=?", userId));
    pf::Array subjects;
    for (auto& j : db.query("SELECT j.* FROM user_subjects us JOIN subjects j ON j.subject_id=us.subject_id "
                            "WHERE us.user_id=? ORDER BY us.position", {userId})) {
        pf::Value subject;
        subject.set("subjectId", j["subject_id"].stringValue());
        subject.set("subjectName", j["name"].stringValue());
        subject.set("avatar", absoluteUrl(w.r.origin, j["avatar"].stringValue()));
        subjects.push_back(std::move(subject));
    }
    u.set("subjectList", pf::Value(std::move(subjects)));
    return u;
}

// A source with its page's details: banner, kind, editors, its subject's name.
pf::Value sourceDetail(Writer& w, const pf::Dictionary& row) {
    Database& db = w.db;
    pf::Value s = w.source(row);
    const std::string id = s["sourceId"].stringValue();
    auto detail = db.queryOne("SELECT * FROM source_details WHERE source_id=?", {id});
    s.set("headImageUrl", absoluteUrl(w.r.origin, detail["head_image"].stringValue()));
    s.set("userAttr", detail["user_attr"].intValue());
    s.set("subjectName", db.queryOne("SELECT name FROM subjects WHERE subject_id=?", {s["subjectId"].stringValue()})["name"].stringValue());
    pf::Array editors;
    for (auto& e : db.query("SELECT user_id FROM source_editors WHERE source_id=? ORDER BY position", {id}))
        if (auto u = w.user(e["user_id"].stringValue()); !u.isNull()) editors.push_back(std::move(u));
    s.set("editorList", pf::Value(std::move(editors)));
    return s;
}

pf::Value searchResult(int64_t total, pf::Array list) {
    pf::Value result;
    result.set("total", total);
    result.set("list", pf::Value(std::move(list)));
    pf::Value data;
    data.set("searchResult", std::move(result));
    return data;
}

std::optional<ContentService::Answer> callPeople(const std::string& path, const ContentService::Request& r, Writer& w) {
    Database& db = w.db;
    if (path == "/user/getUserDetail.json") {
        pf::Value user = userDetail(w, r.param("userId").empty() ? r.userId : r.param("userId"));
        if (user.isNull()) return ContentService::Answer{kUnknown, {}};
        pf::Value data;
        data.set("user", std::move(user));
        return ContentService::Answer{0, data};
    }
    if (path == "/mention/at.json") {
        // A name is a source's before it is a user's.
        const std::string name = r.param("name");
        pf::Value data;
        if (auto source = db.queryOne("SELECT * FROM sources WHERE name=?", {name}); !source.empty())
            data.set("source", sourceDetail(w, source));
        else if (auto user = db.queryOne("SELECT user_id FROM users WHERE nickname=?", {name}); !user.empty())
            data.set("user", userDetail(w, user["user_id"].stringValue()));
        else
            return ContentService::Answer{kUnknown, {}};
        return ContentService::Answer{0, data};
    }
    if (path == "/square/getInputTips.json") {
        pf::Array tips;
        if (!r.param("text").empty())
            for (auto& row : db.query("SELECT word FROM input_tips WHERE type=? AND word LIKE ? ESCAPE '\\' ORDER BY word LIMIT 10",
                                      {number(r.param("type"), 0), containing(r.param("text"))}))
                tips.push_back(pf::Value(row["word"].stringValue()));
        pf::Value data;
        data.set("tipList", pf::Value(std::move(tips)));
        return ContentService::Answer{0, data};
    }
    if (path == "/square/info_list.json" || path == "/square/person_list.json") {
        const std::string query = r.param("queryStr");
        const int64_t page = std::max<int64_t>(1, number(r.param("currentPage"), 1));
        const int64_t size = std::clamp<int64_t>(number(r.param("pageSize"), kDefaultPage), 1, kMaxPage);
        if (query.empty()) return ContentService::Answer{ResultCode::BadRequest, {}};
        pf::Array list;
        if (path == "/square/person_list.json") {
            const std::string where = " FROM users WHERE nickname LIKE ? ESCAPE '\\' AND user_type<>3";
            int64_t total = db.queryOne("SELECT COUNT(*) AS n" + where, {containing(query)})["n"].longLongValue();
            for (auto& u : db.query("SELECT user_id" + where + " ORDER BY user_id LIMIT ? OFFSET ?",
                                    {containing(query), size, (page - 1) * size}))
                list.push_back(userDetail(w, u["user_id"].stringValue()));
            return ContentService::Answer{0, searchResult(total, std::move(list))};
        }
        std::string where = " FROM infos WHERE body LIKE ? ESCAPE '\\'";
        if (r.param("filterDiscuss") == "true") where += " AND info_type<>10";
        int64_t total = db.queryOne("SELECT COUNT(*) AS n" + where, {containing(query)})["n"].longLongValue();
        for (auto& i : db.query("SELECT info_id" + where + " ORDER BY time DESC LIMIT ? OFFSET ?",
                                {containing(query), size, (page - 1) * size}))
            list.push_back(w.info(i["info_id"].stringValue()));
        return ContentService::Answer{0, searchResult(total, std::move(list))};
    }
    if (path == "/source/getSourceDetail.json") {
        auto row = db.queryOne("SELECT * FROM sources WHERE source_id=?", {r.param("sourceId")});
        if (row.empty()) return ContentService::Answer{kUnknown, {}};
        pf::Value data;
        data.set("source", sourceDetail(w, row));
        return ContentService::Answer{0, data};
    }
    if (path == "/source/getSourceInfoList.json") {
        const std::string id = r.param("sourceId");
        if (db.queryOne("SELECT 1 FROM sources WHERE source_id=?", {id}).empty()) return ContentService::Answer{kUnknown, {}};
        pf::Array list;
        if (r.param("type") == "1") {
            for (auto& i : db.query("SELECT i.info_id FROM source_infos s JOIN infos i ON i.info_id=s.info_id "
                                    "WHERE s.source_id=? AND s.pinned=1 ORDER BY i.time DESC", {id}))
                list.push_back(w.info(i["info_id"].stringValue()));
        } else {
            auto [sql, params] = timePage(r, "SELECT i.info_id, i.time FROM source_infos s JOIN infos i ON i.info_id=s.info_id "
                                             "WHERE s.source_id=? AND s.pinned=0", {id}, "i.time");
            for (auto& i : db.query(sql, params)) list.push_back(w.info(i["info_id"].stringValue()));
        }
        return ContentService::Answer{0, listOf(std::move(list))};
    }
    if (path == "/source/getSubjectDetail.json") {
        const std::string id = r.param("subjectId"), name = r.param("subjectName");
        auto row = !id.empty() ? db.queryOne("SELECT * FROM subjects WHERE subject_id=?", {id})
                               : db.queryOne("SELECT * FROM subjects WHERE name=?", {name});
        if (row.empty()) return ContentService::Answer{kUnknown, {}};
        const std::string subjectId = row["subject_id"].stringValue();
        auto detail = db.queryOne("SELECT * FROM subject_details WHERE subject_id=?", {subjectId});
        pf::Value subject;
        subject.set("subjectId", subjectId);
        subject.set("subjectName", row["name"].stringValue());
        subject.set("subjectDesc", detail["description"].stringValue());
        subject.set("avatar", absoluteUrl(r.origin, row["avatar"].stringValue()));
        subject.set("headImageUrl", absoluteUrl(r.origin, detail["head_image"].stringValue()));
        pf::Array sources;
        for (auto& s2 : db.query("SELECT * FROM sources WHERE subject_id=? ORDER BY source_id", {subjectId}))
            sources.push_back(sourceDetail(w, s2));
        int64_t subscribers = db.queryOne("SELECT COUNT(DISTINCT u.user_id) AS n FROM subscriptions u JOIN sources s "
                                          "ON s.source_id=u.source_id WHERE s.subject_id=?", {subjectId})["n"].longLongValue();
        subject.set("subscribeCount", row["base_subscribers"].longLongValue() + subscribers);
        subject.set("sourceNum", int64_t(sources.size()));
        if (!sources.empty()) subject.set("sourceList", pf::Value(std::move(sources)));
        pf::Value data;
        data.set("subject", std::move(subject));
        return ContentService::Answer{0, data};
    }
    return std::nullopt;
}

}  // namespace

// The detail blocks of an info seeded as a list item alone: its digest as text, then each medium the
// item carries in the block of its kind. A gallery or a special is its one block.
static pf::Value blocksOfSummary(const pf::Value& info) {
    pf::Array blocks;
    const std::string id = info["infoId"].stringValue();
    auto add = [&](int type, const char* key, pf::Value content) {
        pf::Value block;
        block.set("resType", type);
        block.set("resId", id + "-" + std::to_string(blocks.size()));
        block.set(key, std::move(content));
        blocks.push_back(std::move(block));
    };
    const int64_t type = info["infoType"].intValue();
    if (type == 26 || type == 27) {
        add(int(type), type == 26 ? "gallery" : "special", info[type == 26 ? "gallery" : "special"]);
        return pf::Value(std::move(blocks));
    }
    if (!info["digest"].stringValue().empty()) add(20, "text", info["digest"]);
    const struct { const char* list; const char* key; int type; } each[] = {
        {"images", "image", 21}, {"audios", "audio", 22}, {"radios", "radio", 23},
        {"videos", "video", 24}, {"lives", "live", 25},
    };
    for (const auto& kind : each)
        for (const auto& item : seedList(info[kind.list])) add(kind.type, kind.key, item);
    if (info.has("vote")) add(28, "vote", info["vote"]);
    if (info.has("pk")) add(29, "pk", info["pk"]);
    return pf::Value(std::move(blocks));
}

// ---- calls ------------------------------------------------------------------------------------------

bool ContentService::handles(const std::string& path) const {
    static const char* const paths[] = {
        "/info/praiseInfo.json",        "/info/join.json",           "/info/getGallery.json",
        "/res/live.json",               "/res/unlive.json",          "/info/getInfoList.json",
        "/user/deleteComment.json",     "/square/topic_info_list.json", "/message/at_discuss_list.json",
        "/user/getDiscussList.json",    "/user/getPraiseList.json",  "/user/getCommentList.json",
        "/message/comment_discuss_list.json", "/message/praised_list.json", "/user/liveList.json",
        "/user/getFansList.json",       "/user/getFollowList.json",  "/user/follow.json",
        "/user/cancelFollow.json",      "/source/subscribe.json",    "/source/unsubscribe.json",
        "/user/getSubscribeList.json",
        "/info/getInfoDetail.json",     "/info/getInfoCfp.json",     "/user/deleteDiscuss.json",
        // The write screen's input tips.
        "/info/getUserInputTipList.json", "/info/getSourceInputTipList.json", "/info/getTopicInputTipList.json",
        "/info/getSubjectInputTipList.json",
        // The people pages: user details, mentions by name, search, sources and subjects.
        "/user/getUserDetail.json", "/mention/at.json", "/square/info_list.json", "/square/person_list.json",
        "/source/getSourceDetail.json", "/source/getSourceInfoList.json", "/source/getSubjectDetail.json",
        "/square/getInputTips.json",
        // What the send queue posts.
        "/info/postDiscuss.json", "/info/commentInfo.json", "/info/forwardInfo.json",
        // The friends' feed (info group 2).
        "/info/getInfoIds.json",
    };
    return std::find(std::begin(paths), std::end(paths), path) != std::end(paths);
}

ContentService::Answer ContentService::call(const std::string& path, const Request& r) {
    Database& db = store_.db();
    std::lock_guard lock(db.mutex());
    Writer w{db, r, store_};
    auto bad = [] { return Answer{ResultCode::BadRequest, {}}; };
    auto missing = [] { return Answer{ResultCode::NotFound, {}}; };
    auto infoExists = [&](const std::string& id) { return !w.info(id).isNull(); };
    auto someoneOrMe = [&] {
        std::string id = r.param("userId");
        return id.empty() ? r.userId : id;
    };
    // Changes are for signed-in users; the guest reads only.
    auto changes = path == "/info/praiseInfo.json" || path == "/info/join.json" || path == "/res/live.json" ||
                   path == "/res/unlive.json" || path == "/user/deleteComment.json" || path == "/user/follow.json" ||
                   path == "/user/cancelFollow.json" || path == "/source/subscribe.json" ||
                   path == "/source/unsubscribe.json" || path == "/user/deleteDiscuss.json";
    if (changes && r.guest) return Answer{ResultCode::LoginExpired, {}};
    if (auto answer = callPeople(path, r, w)) return *answer;

    if (path == "/info/praiseInfo.json") {
        std::string infoId = r.param("infoId"), flag = r.param("flag");
        if (flag != "true" && flag != "false") return bad();
        if (!infoExists(infoId)) return missing();
        if (flag == "false") {
            db.run("DELETE FROM praises WHERE info_id=? AND user_id=?", {infoId, r.userId});
            return {};
        }
        db.run("INSERT OR IGNORE INTO praises(info_id, user_id, time) VALUES(?,?,?)", {infoId, r.userId, r.nowMs});
        auto row = db.queryOne("SELECT * FROM praises WHERE info_id=? AND user_id=?", {infoId, r.userId});
        pf::Value data;
        data.set("praise", w.praise(row));
        return {0, data};
    }
    if (path == "/info/join.json") {
        std::string infoId = r.param("infoId"), resId = r.param("resId"), itemId = r.param("itemId");
        pf::Value info = w.info(infoId, true);
        if (info.isNull()) return missing();
        pf::Value vote = info.has("vote") ? info["vote"] : info["pk"];
        // A vote or PK block of the detail, by its resource id.
        auto inBlocks = [&](const pf::Value& counted) {
            for (const auto& block : seedList(counted["bList"]))
                for (const char* key : {"vote", "pk"})
                    if (block.has(key) && block[key]["resId"].stringValue() == resId) return block[key];
            return pf::Value();
        };
        if (vote["resId"].stringValue() != resId) vote = inBlocks(info);
        // A choice of the article's resource is taken as a vote, without a comment.
        const bool resource = vote["resId"].stringValue() != resId && info["resource"]["resId"].stringValue() == resId;
        if (resource) vote = info["resource"];
        if (vote["resId"].stringValue() != resId) return bad();
        const auto& items = seedList(vote["itemList"]);
        auto item = std::find_if(items.begin(), items.end(), [&](const pf::Value& i) { return i["itemId"].stringValue() == itemId; });
        if (item == items.end()) return bad();
        if (vote["finished"].boolValue()) return Answer{ResultCode::BadRequest, {}};
        if (db.run("INSERT OR IGNORE INTO vote_choices(res_id, item_id, user_id, time) VALUES(?,?,?,?)",
                   {resId, itemId, r.userId, r.nowMs}) <= 0)
            return bad();   // one vote per user
        if (resource) {
            pf::Value data;
            data.set("res", w.info(infoId, true)["resource"]);
            return {0, data};
        }
        db.run("INSERT INTO comments(info_id, user_id, text, time) VALUES(?,?,?,?)",
               {infoId, r.userId, "我投给了「" + (*item)["title"].stringValue() + "」", r.nowMs});
        auto commentRow = db.queryOne("SELECT * FROM comments WHERE comment_id=last_insert_rowid()");
        pf::Value counted = w.info(infoId, true);
        pf::Value data;
        pf::Value res = counted.has("vote") ? counted["vote"] : counted["pk"];
        if (res["resId"].stringValue() != resId) res = inBlocks(counted);
        data.set("res", std::move(res));
        data.set("comment", w.comment(commentRow));
        return {0, data};
    }
    if (path == "/info/getGallery.json") {
        pf::Value info = w.info(r.param("infoId"));
        if (info.isNull() || info["infoType"].intValue() != 26) return missing();
        pf::Value data;
        data.set("gallery", info["gallery"]);
        return {0, data};
    }
    if (path == "/res/live.json" || path == "/res/unlive.json") {
        std::string infoId = r.param("infoId"), resId = r.param("resId");
        pf::Value info = w.info(infoId);
        if (info.isNull() || info["infoType"].intValue() != 25) return missing();
        const auto& lives = seedList(info["lives"]);
        const auto& blocks = seedList(info["bList"]);
        // A live item of the info or a live block of its detail.
        if (std::none_of(lives.begin(), lives.end(), [&](const pf::Value& l) { return l["resId"].stringValue() == resId; }) &&
            std::none_of(blocks.begin(), blocks.end(),
                         [&](const pf::Value& b) { return b["live"]["resId"].stringValue() == resId; }))
            return bad();
        if (path == "/res/live.json")
            db.run("INSERT OR IGNORE INTO live_reminders(info_id, user_id, time) VALUES(?,?,?)", {infoId, r.userId, r.nowMs});
        else
            db.run("DELETE FROM live_reminders WHERE info_id=? AND user_id=?", {infoId, r.userId});
        return {};
    }
    if (path == "/info/getInfoIds.json") {
        // Group 2, the feed of the people the user follows: their infos' ids, newest first, with
        // the first "attach" of them written out.
        if (r.param("infoGroup") != "2") return bad();
        const int64_t count = std::clamp<int64_t>(pf::stringIntValue(r.param("count")), 1, 500);
        const int64_t attach = std::clamp<int64_t>(pf::stringIntValue(r.param("attach")), 0, count);
        pf::Array ids, items;
        for (auto& row : db.query("SELECT i.info_id FROM infos i JOIN follows f ON f.follow_id=i.user_id "
                                  "WHERE f.user_id=? ORDER BY i.time DESC LIMIT ?",
                                  {r.userId, count})) {
            const std::string id = row["info_id"].stringValue();
            ids.push_back(pf::Value(id));
            if (int64_t(items.size()) < attach)
                if (auto v = w.info(id); !v.isNull()) items.push_back(std::move(v));
        }
        pf::Value data;
        data.set("infoIds", pf::Value(std::move(ids)));
        data.set("infoList", pf::Value(std::move(items)));
        return {0, data};
    }
    if (path == "/info/getInfoList.json") {
        pf::Array items;
        std::string ids = r.param("infoId");
        for (size_t start = 0; start <= ids.size();) {
            size_t end = ids.find(',', start);
            if (end == std::string::npos) end = ids.size();
            if (auto v = w.info(ids.substr(start, end - start)); !v.isNull()) items.push_back(std::move(v));
            start = end + 1;
        }
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/deleteComment.json") {
        auto row = db.queryOne("SELECT * FROM comments WHERE comment_id=? AND info_id=?",
                               {number(r.param("commentId"), -1), r.param("infoId")});
        if (row.empty()) return missing();
        auto owner = db.queryOne("SELECT user_id FROM infos WHERE info_id=?", {r.param("infoId")});
        // The writer or the owner of the info may delete a comment.
        if (row["user_id"].stringValue() != r.userId && owner["user_id"].stringValue() != r.userId) return bad();
        db.run("DELETE FROM comments WHERE comment_id=?", {row["comment_id"].longLongValue()});
        db.run("DELETE FROM comment_mentions WHERE comment_id=?", {row["comment_id"].longLongValue()});
        return {};
    }
    if (path == "/square/topic_info_list.json") {
        std::string id = r.param("topicId"), name = r.param("topicname");
        auto topic = !id.empty() ? db.queryOne("SELECT * FROM topics WHERE topic_id=?", {id})
                                 : db.queryOne("SELECT * FROM topics WHERE name=?", {name});
        if (!topic.empty()) name = topic["name"].stringValue();
        if (name.empty()) return bad();
        int64_t page = std::max<int64_t>(1, number(r.param("currentPage"), 1));
        int size = pageSize(r, "pageSize");
        pf::Array items;
        for (auto& row : db.query("SELECT info_id FROM infos WHERE topic=? ORDER BY time DESC LIMIT ? OFFSET ?",
                                  {name, int64_t(size), (page - 1) * size}))
            items.push_back(w.info(row["info_id"].stringValue()));
        pf::Value data = listOf(std::move(items));
        if (!topic.empty()) data.set("topic", w.topic(topic));
        return {0, data};
    }
    if (path == "/message/at_discuss_list.json") {
        int type = int(number(r.param("type"), 1));
        pf::Array items;
        if (type == 2) {
            auto [sql, params] = timePage(r,
                "SELECT c.* FROM comments c JOIN comment_mentions m ON m.comment_id=c.comment_id WHERE m.user_id=?",
                {r.userId}, "c.time");
            for (auto& row : db.query(sql, params)) items.push_back(w.comment(row));
        } else {
            auto [sql, params] = timePage(r,
                "SELECT i.info_id FROM infos i JOIN info_mentions m ON m.info_id=i.info_id WHERE m.user_id=?",
                {r.userId}, "i.time");
            for (auto& row : db.query(sql, params)) items.push_back(w.info(row["info_id"].stringValue()));
        }
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/getDiscussList.json") {
        auto [sql, params] = timePage(r, "SELECT info_id FROM infos WHERE info_type=10 AND user_id=?", {someoneOrMe()}, "time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) items.push_back(w.info(row["info_id"].stringValue()));
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/getPraiseList.json") {
        auto [sql, params] = timePage(r, "SELECT * FROM praises WHERE user_id=?", {someoneOrMe()}, "time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) items.push_back(w.praise(row));
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/getCommentList.json") {
        auto [sql, params] = timePage(r, "SELECT * FROM comments WHERE user_id=?", {someoneOrMe()}, "time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) items.push_back(w.comment(row));
        return {0, listOf(std::move(items))};
    }
    if (path == "/message/comment_discuss_list.json") {
        auto [sql, params] = timePage(r,
            "SELECT c.* FROM comments c JOIN infos i ON i.info_id=c.info_id WHERE i.user_id=? AND c.user_id<>?",
            {r.userId, r.userId}, "c.time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) items.push_back(w.comment(row));
        return {0, listOf(std::move(items))};
    }
    if (path == "/message/praised_list.json") {
        pf::Array items;
        for (auto& row : db.query("SELECT i.info_id, MAX(p.time) AS t FROM praises p JOIN infos i ON i.info_id=p.info_id "
                                  "WHERE i.user_id=? GROUP BY i.info_id ORDER BY t DESC LIMIT ?",
                                  {r.userId, int64_t(pageSize(r, "count"))}))
            items.push_back(w.info(row["info_id"].stringValue()));
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/liveList.json") {
        auto [sql, params] = timePage(r,
            "SELECT l.info_id FROM live_reminders l WHERE l.user_id=?", {r.userId}, "l.time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) items.push_back(w.info(row["info_id"].stringValue()));
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/getFansList.json" || path == "/user/getFollowList.json") {
        bool fans = path == "/user/getFansList.json";
        auto [sql, params] = timePage(r,
            fans ? "SELECT user_id AS other, time FROM follows WHERE follow_id=?"
                 : "SELECT follow_id AS other, time FROM follows WHERE user_id=?",
            {someoneOrMe()}, "time");
        pf::Array items;
        for (auto& row : db.query(sql, params)) {
            pf::Value u = w.user(row["other"].stringValue());
            if (u.isNull()) continue;
            u.set("time", row["time"].longLongValue());
            items.push_back(std::move(u));
        }
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/follow.json" || path == "/user/cancelFollow.json") {
        std::string other = r.param("userId");
        if (store_.userRow(other).empty()) return missing();
        if (other == r.userId) return bad();
        if (path == "/user/follow.json" &&
            db.queryOne("SELECT COUNT(*) AS n FROM follows WHERE user_id=?", {r.userId})["n"].longLongValue() >= kFollowLimit &&
            db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {r.userId, other}).empty())
            return Answer{3001, {}};
        if (path == "/user/follow.json")
            db.run("INSERT OR IGNORE INTO follows(user_id, follow_id, time) VALUES(?,?,?)", {r.userId, other, r.nowMs});
        else
            db.run("DELETE FROM follows WHERE user_id=? AND follow_id=?", {r.userId, other});
        return {};
    }
    if (path == "/source/subscribe.json" && r.param("sourceId").empty() && !r.param("subjectId").empty()) {
        // Subscribing a subject subscribes every source under it.
        std::string subjectId = r.param("subjectId");
        if (db.queryOne("SELECT 1 FROM subjects WHERE subject_id=?", {subjectId}).empty()) return Answer{kUnknown, {}};
        pf::Array ids;
        for (auto& s2 : db.query("SELECT source_id FROM sources WHERE subject_id=? ORDER BY source_id", {subjectId})) {
            db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)",
                   {r.userId, s2["source_id"].stringValue(), r.nowMs});
            ids.push_back(pf::Value(s2["source_id"].stringValue()));
        }
        pf::Value data;
        data.set("sourceIds", pf::Value(std::move(ids)));
        return {0, data};
    }
    if (path == "/source/subscribe.json" || path == "/source/unsubscribe.json") {
        std::string sourceId = r.param("sourceId");
        if (db.queryOne("SELECT 1 FROM sources WHERE source_id=?", {sourceId}).empty()) return missing();
        if (path == "/source/subscribe.json")
            db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)", {r.userId, sourceId, r.nowMs});
        else
            db.run("DELETE FROM subscriptions WHERE user_id=? AND source_id=?", {r.userId, sourceId});
        return {};
    }
    if (path == "/user/getSubscribeList.json") {
        std::string who = someoneOrMe();
        pf::Array subjects;
        for (auto& j : db.query("SELECT DISTINCT j.* FROM subjects j JOIN sources s ON s.subject_id=j.subject_id "
                                "JOIN subscriptions u ON u.source_id=s.source_id WHERE u.user_id=? ORDER BY j.subject_id",
                                {who})) {
            pf::Value subject;
            std::string id = j["subject_id"].stringValue();
            subject.set("subjectId", id);
            subject.set("subjectName", j["name"].stringValue());
            std::string avatar = j["avatar"].stringValue();
            if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
            subject.set("avatar", avatar);
            pf::Array sources;
            int64_t mine = 0;
            for (auto& s : db.query("SELECT * FROM sources WHERE subject_id=? ORDER BY source_id", {id})) {
                pf::Value source = w.source(s);
                if (source["isSubscribed"].boolValue()) ++mine;
                sources.push_back(std::move(source));
            }
            int64_t subscribers = db.queryOne("SELECT COUNT(DISTINCT u.user_id) AS n FROM subscriptions u JOIN sources s "
                                              "ON s.source_id=u.source_id WHERE s.subject_id=?", {id})["n"].longLongValue();
            subject.set("subscribeCount", j["base_subscribers"].longLongValue() + subscribers);
            subject.set("sourceNum", int64_t(sources.size()));
            subject.set("mySubCount", mine);
            subject.set("sourceList", pf::Value(std::move(sources)));
            subjects.push_back(std::move(subject));
        }
        return {0, listOf(std::move(subjects))};
    }
    if (path == "/info/getInfoDetail.json") {
        pf::Value info = w.info(r.param("infoId"));
        if (info.isNull()) return missing();
        // A discussion's detail carries its text as "discuss".
        if (info["infoType"].intValue() == 10 && !info.has("discuss")) info.set("discuss", info["digest"]);
        // An info seeded without blocks reads as its digest and its media, one block each.
        if (info["infoType"].intValue() != 10 && !info.has("bList")) info.set("bList", blocksOfSummary(info));
        pf::Value data;
        data.set("info", std::move(info));
        return {0, data};
    }
    if (path == "/info/getInfoCfp.json") {
        std::string infoId = r.param("infoId");
        if (!infoExists(infoId)) return missing();
        int type = int(number(r.param("type"), 0));
        pf::Array items;
        if (type == 1) {
            auto [sql, params] = timePage(r, "SELECT * FROM comments WHERE info_id=?", {infoId}, "time");
            for (auto& row : db.query(sql, params)) items.push_back(w.comment(row));
        } else if (type == 2) {
            auto [sql, params] = timePage(r, "SELECT info_id FROM infos WHERE quote_id=?", {infoId}, "time");
            for (auto& row : db.query(sql, params)) items.push_back(w.info(row["info_id"].stringValue()));
        } else if (type == 3) {
            auto [sql, params] = timePage(r, "SELECT * FROM praises WHERE info_id=?", {infoId}, "time");
            for (auto& row : db.query(sql, params)) items.push_back(w.praise(row));
        } else {
            return bad();
        }
        return {0, listOf(std::move(items))};
    }
    if (path == "/user/deleteDiscuss.json") {
        std::string infoId = r.param("infoId");
        auto row = db.queryOne("SELECT user_id FROM infos WHERE info_id=?", {infoId});
        if (row.empty()) return missing();
        // Only the author deletes a discussion, a repost or an info.
        if (row["user_id"].stringValue() != r.userId) return bad();
        db.run("DELETE FROM infos WHERE info_id=?", {infoId});
        db.run("DELETE FROM comments WHERE info_id=?", {infoId});
        db.run("DELETE FROM praises WHERE info_id=?", {infoId});
        return {};
    }
    // ---- the write screen's input tips: names (type 1) or whole entities (type 2) ----
    if (path == "/info/getUserInputTipList.json") {
        pf::Array list;
        for (auto& f : db.query("SELECT f.follow_id, u.nickname FROM follows f JOIN users u ON u.user_id=f.follow_id "
                                "WHERE f.user_id=? ORDER BY f.time DESC", {r.userId})) {
            if (r.param("type") == "1") list.push_back(pf::Value(f["nickname"].stringValue()));
            else if (auto u = w.user(f["follow_id"].stringValue()); !u.isNull()) list.push_back(std::move(u));
        }
        return {0, listOf(std::move(list))};
    }
    if (path == "/info/getSourceInputTipList.json") {
        pf::Array list;
        for (auto& s2 : db.query("SELECT s.*, j.name AS subject_name FROM subscriptions u JOIN sources s ON "
                                 "s.source_id=u.source_id LEFT JOIN subjects j ON j.subject_id=s.subject_id "
                                 "WHERE u.user_id=? ORDER BY u.time DESC", {r.userId})) {
            if (r.param("type") == "1") {
                list.push_back(pf::Value(s2["name"].stringValue()));
            } else {
                pf::Value source = w.source(s2);
                source.set("subjectName", s2["subject_name"].stringValue());
                list.push_back(std::move(source));
            }
        }
        return {0, listOf(std::move(list))};
    }
    if (path == "/info/getTopicInputTipList.json") {
        pf::Array list;
        for (auto& t : db.query("SELECT name FROM topics ORDER BY base_num DESC, topic_id")) list.push_back(t["name"]);
        return {0, listOf(std::move(list))};
    }
    if (path == "/info/getSubjectInputTipList.json") {
        pf::Array list;
        for (auto& j : db.query("SELECT * FROM subjects ORDER BY subject_id")) {
            pf::Value tip;
            tip.set("subjectName", j["name"].stringValue());
            std::string avatar = j["avatar"].stringValue();
            if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
            tip.set("avatar", avatar);
            tip.set("isSubscribed", !db.queryOne("SELECT 1 FROM subscriptions u JOIN sources s ON s.source_id=u.source_id "
                                                 "WHERE u.user_id=? AND s.subject_id=?",
                                                 {r.userId, j["subject_id"].stringValue()}).empty());
            list.push_back(std::move(tip));
        }
        return {0, listOf(std::move(list))};
    }
    // ---- what the send queue posts: a discussion, a comment, a repost (each with its flag) ----
    if (path == "/info/postDiscuss.json" || path == "/info/commentInfo.json" || path == "/info/forwardInfo.json") {
        if (r.guest) return Answer{ResultCode::LoginExpired, {}};
        const std::string text = r.param("text");
        for (auto& word : db.query("SELECT word FROM forbidden_words"))
            if (!word["word"].stringValue().empty() && text.find(word["word"].stringValue()) != std::string::npos)
                return Answer{1002, {}};
        // An upload's address as this run of the portal gave it, kept as its path.
        auto uploadPath = [&](const std::string& url) {
            const std::string own = r.origin + "/u/";
            return url.rfind(own, 0) == 0 ? url.substr(r.origin.size()) : url;
        };
        auto newInfo = [&](const std::string& digest, const std::string& quoteId) {
            pf::Value body;
            body.set("isRich", true);
            body.set("digest", digest);
            if (!r.param("imageUrl").empty())
                body.set("images", pf::Value(pf::Array{pf::Value(pf::Dictionary{{"resId", "up" + std::to_string(r.nowMs)},
                                                                                {"url", uploadPath(r.param("imageUrl"))},
                                                                                {"bImageUrl", uploadPath(r.param("imageUrl"))}})}));
            if (!r.param("audioUrl").empty())
                body.set("audios", pf::Value(pf::Array{pf::Value(pf::Dictionary{
                                       {"resId", "ua" + std::to_string(r.nowMs)},
                                       {"url", uploadPath(r.param("audioUrl"))},
                                       {"duration", number(r.param("duration"), 0)}})}));
            const std::string id = "p" + std::to_string(r.nowMs) + std::to_string(db.queryOne("SELECT COUNT(*) AS n FROM infos")["n"].longLongValue());
            db.run("INSERT INTO infos(info_id, info_type, user_id, time, topic, quote_id, body) VALUES(?,10,?,?,?,?,?)",
                   {id, r.userId, r.nowMs, pf::Value(), quoteId.empty() ? pf::Value() : pf::Value(quoteId), pf::Json::write(body)});
            return id;
        };
        auto newComment = [&](const std::string& infoId, const std::string& commentText) {
            db.run("INSERT INTO comments(info_id, user_id, text, time) VALUES(?,?,?,?)", {infoId, r.userId, commentText, r.nowMs});
            return db.queryOne("SELECT * FROM comments WHERE comment_id=last_insert_rowid()");
        };
        pf::Value data;
        if (path == "/info/postDiscuss.json") {
            if (text.empty() && r.param("imageUrl").empty() && r.param("audioUrl").empty()) return bad();
            data.set("discuss", w.info(newInfo(text, "")));
            return {0, data};
        }
        const std::string infoId = r.param("infoId");
        if (!infoExists(infoId)) return missing();
        const bool flag = r.param("flag") == "true";
        if (path == "/info/commentInfo.json") {
            if (text.empty()) return bad();
            data.set("comment", w.comment(newComment(infoId, text)));
            if (flag) data.set("info", w.info(newInfo(text + r.param("oldText"), infoId)));
            return {0, data};
        }
        data.set("info", w.info(newInfo(text, infoId)));
        db.run("UPDATE infos SET base_forwards = base_forwards + 1 WHERE info_id=?", {infoId});
        if (flag) data.set("comment", w.comment(newComment(infoId, text)));
        return {0, data};
    }
    return missing();
}

}  // namespace portal
