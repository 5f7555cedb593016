/*
 * Creates the content tables in the portal's SQLite store and, on the first open of a data folder,
 * fills them from "content.json" and, when present, "detail.json". open runs the schema script
 * every time, stops when the meta table already has a "content_seeded" row, and reads both seed
 * files before it takes the database mutex. The detail seed's lists are appended to the content
 * seed's, and a generated long info is added, so the table loops see one combined seed. Every row
 * is then written inside one BEGIN/COMMIT. Seed times are minutes before one shared clock reading.
 */
#include "portal/ContentService.h"

#include <ctime>

#include "pf/foundation/Json.h"
#include "portal/Endpoints.h"

namespace portal {

namespace {

// Each statement is CREATE TABLE IF NOT EXISTS, so the script can run on each open and, through
// schema(), before it. The composite primary keys and UNIQUE(info_id, user_id) keep each user's
// mention, praise, vote, reminder, follow and subscription to one row, which the INSERT OR IGNORE
// seeding relies on.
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

// A null seed field is bound as SQL NULL rather than as an empty string.
pf::Value textOrNull(const pf::Value& v) { return v.isNull() ? pf::Value() : pf::Value(v.stringValue()); }

// The detail seed's infos, comments and praises join those of the content seed.
pf::Value* seedDetailTarget(pf::Value& seed, const pf::Value& detail) {
    // For each of the five lists, the detail rows follow the content rows; a list missing on
    // either side counts as empty. The pointer returned is the content seed itself, now holding
    // both.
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
    // Block i is a picture (resType 21) when i % 4 == 3 and text (20) otherwise, which gives 30
    // text blocks and 10 pictures; i = 3 is the first picture.
    pf::Array blocks;
    for (int i = 0; i < 40; ++i) {
        pf::Value b;
        b.set("resType", i % 4 == 3 ? 21 : 20);
        b.set("resId", "long-" + std::to_string(i));
        b.set("text", i % 4 == 3 ? "第" + std::to_string(i + 1) + "段配图：赛场一角"
                                 : "第" + std::to_string(i + 1) +
                                       "段：这一局双方都打得非常谨慎，"
                                       "前期互相试探，中期一波团战决定了胜负，观众席上掌声不断。");
        if (i % 4 == 3) {
            pf::Value image;
            // The file cycles by i % 3: i = 3 gives p1, i = 7 gives p2, i = 11 gives p3, and i =
            // 15 gives p1 again.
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
    // The info joins the seed's infos list, so the info loop in open writes it. Its agoMinutes of
    // 600 places it ten hours before now.
    pf::Array infos = seed["infos"].asArray() ? *seed["infos"].asArray() : pf::Array();
    infos.push_back(std::move(info));
    seed.set("infos", pf::Value(std::move(infos)));
    static const char* const writers[] = {"10002", "10003", "10006"};
    // Comment i is written by the three users in turn and is i + 1 minutes old. So i = 0 carries
    // the number 200 and is one minute old, while i = 199 carries 1 and is 200 minutes old.
    for (int i = 0; i < 200; ++i)
        db.run("INSERT INTO comments(info_id, user_id, text, time) VALUES(?,?,?,?)",
               {std::string("8040"), std::string(writers[i % 3]),
                "第" + std::to_string(200 - i) + "条评论：说得好，支持一下！", now - int64_t(i + 1) * 60000});
}

}  // namespace

// ---- store ------------------------------------------------------------------------------------------

const char* ContentService::schema() { return kSchema; }

bool ContentService::open(const std::string& seedFolder, std::string* error) {
    Database& db = store_.db();
    // The schema runs before the seeded check, so a table missing from an existing store is still
    // created.
    if (!db.execScript(kSchema, error)) return false;
    // Returning here keeps a later open from inserting the 200 generated comments again.
    if (!db.queryOne("SELECT value FROM meta WHERE key='content_seeded'").empty()) return true;

    pf::Value seed;
    if (!readSeedFile(seedFolder, "content.json", seed, error)) return false;
    // A null seed writes no content_seeded row, so a later open that has a seed file still fills
    // the tables.
    if (seed.isNull()) return true;
    // One reading in epoch milliseconds serves every row. For example, agoMinutes 30 gives now -
    // 1,800,000.
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    auto at = [&](const pf::Value& row) { return now - row["agoMinutes"].longLongValue() * 60000; };

    // The detail screen's infos (every block kind, a deleted info, a long info with many
    // comments) are a seed file of their own.
    pf::Value detailSeed;
    // Both files are read before the lock and the transaction, so a failed read returns with
    // nothing written.
    if (!readSeedFile(seedFolder, "detail.json", detailSeed, error)) return false;
    std::lock_guard lock(db.mutex());
    db.execScript("BEGIN");
    // This runs before the loops: it only extends the seed's lists and inserts comments, and the
    // info it adds is written below.
    if (!detailSeed.isNull()) seedDetailContent(db, *seedDetailTarget(seed, detailSeed), now);
    for (const auto& t : seedList(seed["topics"]))
        db.run(
            "INSERT OR REPLACE INTO topics(topic_id, name, type, introduction, image_url, base_num) "
            "VALUES(?,?,?,?,?,?)",
            {t["topicId"].stringValue(), t["topicName"].stringValue(), t["type"].intValue(),
             textOrNull(t["introduction"]), textOrNull(t["imageUrl"]), t["num"].intValue()});
    for (const auto& info : seedList(seed["infos"])) {
        // The body keeps the info's JSON minus the fields that have their own columns or only
        // steer seeding. The long info, for example, keeps title, digest and bList.
        pf::Value body = info;
        for (const char* k : {"agoMinutes", "userId", "topic", "quote", "mentions", "praiseCount", "commentCount",
                              "forwardCount", "infoId", "infoType"})
            if (auto* d = body.asDictionary()) d->remove(k);
        // With INSERT OR REPLACE, a detail info that shares an infoId with a content info
        // overwrites it, because detail rows come later in the merged list.
        db.run(
            "INSERT OR REPLACE INTO infos(info_id, info_type, user_id, time, topic, quote_id, body, base_praises, "
            "base_comments, base_forwards) VALUES(?,?,?,?,?,?,?,?,?,?)",
            {info["infoId"].stringValue(), info["infoType"].intValue(), info["userId"].stringValue(), at(info),
             textOrNull(info["topic"]), textOrNull(info["quote"]), pf::Json::write(body),
             info["praiseCount"].intValue(), info["commentCount"].intValue(), info["forwardCount"].intValue()});
        for (const auto& m : seedList(info["mentions"]))
            db.run("INSERT OR IGNORE INTO info_mentions(info_id, user_id) VALUES(?,?)",
                   {info["infoId"].stringValue(), m.stringValue()});
    }
    for (const auto& c : seedList(seed["comments"])) {
        // Seeded comments keep the ids the seed gives them, and the seed's digest becomes the
        // stored text.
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
        db.run(
            "INSERT OR REPLACE INTO sources(source_id, name, avatar, subject_id, description, base_subscribers) "
            "VALUES(?,?,?,?,?,?)",
            {o["sourceId"].stringValue(), o["sourceName"].stringValue(), textOrNull(o["avatar"]),
             o["subjectId"].stringValue(), textOrNull(o["desc"]), o["subscribeCount"].intValue()});
    for (const auto& s2 : seedList(seed["subscriptions"]))
        db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)",
               {s2["userId"].stringValue(), s2["sourceId"].stringValue(), at(s2)});
    // The marker is written in the same transaction as the rows, so it is committed together with
    // them.
    db.run("INSERT OR REPLACE INTO meta(key, value) VALUES('content_seeded', ?)", {seedFolder});
    return db.execScript("COMMIT", error);
}

}  // namespace portal
