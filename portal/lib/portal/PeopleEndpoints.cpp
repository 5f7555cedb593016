// The people pages against the portal, beyond the content calls: more users (one with a plain
// "http" avatar), the subjects users play, the details of subjects and sources (descriptions,
// banners, editors, pinned and timeline infos, some generated so the timeline pages), a user's
// many discussions (so that list pages too), the words of the search screen's input tips, and
// the profile save ("/user/updateUser.json": 102 for a nickname another user has, 1002 for a
// refused word); and the pages themselves: a user's record with its counts, a name mentioned
// (a source's before a user's), the search of infos and people, a source with its pinned and
// timeline infos, a subject with its sources. Seeded from "people.json"; the pages are content
// calls (ContentWire.h).
#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/ContentWire.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

// Each table is created only if absent, so the schema can run on a store that already holds it.
// The composite primary keys are what make the seed's INSERT OR IGNORE skip repeated pairs, such
// as a follow listed twice.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS infos(info_id TEXT PRIMARY KEY, info_type INTEGER, user_id TEXT, time INTEGER,
  topic TEXT, quote_id TEXT, body TEXT, base_praises INTEGER DEFAULT 0, base_comments INTEGER DEFAULT 0,
  base_forwards INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS follows(user_id TEXT, follow_id TEXT, time INTEGER, PRIMARY KEY(user_id, follow_id));
CREATE TABLE IF NOT EXISTS subjects(subject_id TEXT PRIMARY KEY, name TEXT, avatar TEXT, base_subscribers INTEGER);
CREATE TABLE IF NOT EXISTS user_subjects(user_id TEXT, subject_id TEXT, position INTEGER, PRIMARY KEY(user_id, subject_id));
CREATE TABLE IF NOT EXISTS subject_details(subject_id TEXT PRIMARY KEY, description TEXT, head_image TEXT);
CREATE TABLE IF NOT EXISTS source_details(source_id TEXT PRIMARY KEY, user_attr INTEGER, head_image TEXT);
CREATE TABLE IF NOT EXISTS source_editors(source_id TEXT, user_id TEXT, position INTEGER, PRIMARY KEY(source_id, user_id));
CREATE TABLE IF NOT EXISTS source_infos(source_id TEXT, info_id TEXT, pinned INTEGER, PRIMARY KEY(source_id, info_id));
CREATE TABLE IF NOT EXISTS input_tips(type INTEGER, word TEXT, PRIMARY KEY(type, word));
)sql";

// Returns a static empty array when the value is not an array, so a missing seed key simply runs
// its loop zero times.
const pf::Array& each(const pf::Value& v) {
    static const pf::Array none;
    return v.asArray() ? *v.asArray() : none;
}

// Fills the tables from folder/people.json. A missing file is not an error: the function returns
// true with nothing seeded. A file that does not parse sets *error (when error is given) and
// returns false. Rows already present are kept, except the detail tables, which are replaced.
bool seedPeople(Database& db, const std::string& folder, std::string* error) {
    std::ifstream in(folder + "/people.json", std::ios::binary);
    if (!in) return true;
    std::stringstream s;
    s << in.rdbuf();
    auto seed = pf::Json::parse(s.str());
    if (!seed) {
        if (error) *error = "seed file is not JSON: people.json";
        return false;
    }
    // Seeded times are epoch milliseconds, computed as now minus a minute offset times 60000.
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    // A user without a birthday key gets a null birthday rather than 0.
    for (const auto& u : each((*seed)["users"]))
        db.run(
            "INSERT OR IGNORE INTO users(user_id, nickname, avatar, user_attr, signature, gender, birthday, "
            "province, city) VALUES(?,?,?,?,?,?,?,?,?)",
            {u["userId"].stringValue(), u["nickname"].stringValue(), u["avatar"].stringValue(),
             u["userAttr"].intValue(), u["signature"].stringValue(), u["gender"].intValue(),
             u.has("birthday") ? pf::Value(u["birthday"].longLongValue()) : pf::Value(), u["province"].stringValue(),
             u["city"].stringValue()});
    for (const auto& f : each((*seed)["follows"]))
        db.run("INSERT OR IGNORE INTO follows(user_id, follow_id, time) VALUES(?,?,?)",
               {f["userId"].stringValue(), f["followId"].stringValue(), now - f["agoMinutes"].longLongValue() * 60000});
    // Each discussion entry expands into count infos of type 10, with ids d<userId>-<n> and text
    // from a printf pattern given n; the 256-byte buffer cuts longer digests. Info n is
    // (firstAgoMinutes + 7n) minutes old. With firstAgoMinutes 30, n = 1..3 are 37, 44 and 51
    // minutes old, so higher n is older.
    for (const auto& d : each((*seed)["discussions"]))
        for (int64_t n = 1; n <= d["count"].longLongValue(); ++n) {
            char text[256];
            std::snprintf(text, sizeof text, d["text"].stringValue().c_str(), int(n));
            pf::Value body;
            body.set("isRich", true);
            body.set("digest", std::string(text));
            db.run("INSERT OR IGNORE INTO infos(info_id, info_type, user_id, time, body) VALUES(?,10,?,?,?)",
                   {"d" + d["userId"].stringValue() + "-" + std::to_string(n), d["userId"].stringValue(),
                    now - (d["firstAgoMinutes"].longLongValue() + n * 7) * 60000, pf::Json::write(body)});
        }
    for (const auto& j : each((*seed)["subjects"]))
        db.run("INSERT OR IGNORE INTO subjects(subject_id, name, avatar, base_subscribers) VALUES(?,?,?,?)",
               {j["subjectId"].stringValue(), j["subjectName"].stringValue(), j["avatar"].stringValue(),
                j["subscribeCount"].intValue()});
    // position follows the order of the user's subject list in the seed, from 0, and userDetail
    // sorts by it.
    for (const auto& us : each((*seed)["userSubjects"])) {
        int64_t position = 0;
        for (const auto& j : each(us["subjects"]))
            db.run("INSERT OR IGNORE INTO user_subjects(user_id, subject_id, position) VALUES(?,?,?)",
                   {us["userId"].stringValue(), j.stringValue(), position++});
    }
    // Detail rows use INSERT OR REPLACE, so a second seeding overwrites descriptions and banners,
    // while the other tables keep their first rows.
    for (const auto& j : each((*seed)["subjectDetails"]))
        db.run("INSERT OR REPLACE INTO subject_details(subject_id, description, head_image) VALUES(?,?,?)",
               {j["subjectId"].stringValue(), j["desc"].stringValue(), j["headImageUrl"].stringValue()});
    for (const auto& d : each((*seed)["sourceDetails"])) {
        const std::string id = d["sourceId"].stringValue();
        db.run("INSERT OR REPLACE INTO source_details(source_id, user_attr, head_image) VALUES(?,?,?)",
               {id, d["userAttr"].intValue(), d["headImageUrl"].stringValue()});
        int64_t position = 0;
        // Editors keep their seed order through position. Pinned and timeline infos are flagged 1
        // and 0 in source_infos, and sourceInfos splits on that flag.
        for (const auto& e : each(d["editors"]))
            db.run("INSERT OR IGNORE INTO source_editors(source_id, user_id, position) VALUES(?,?,?)",
                   {id, e.stringValue(), position++});
        for (const auto& i : each(d["pinned"]))
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,1)",
                   {id, i.stringValue()});
        for (const auto& i : each(d["timeline"]))
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,0)",
                   {id, i.stringValue()});
        // Generated infos are type 20, authored by user 10007, with ids <sourceId>-<n> and titles
        // from the printf pattern. Info n is (firstAgoMinutes + 10n) minutes old: firstAgoMinutes
        // 5 gives 15, 25, 35 minutes. Each is also added to the source's timeline with pinned 0.
        const pf::Value generated = d["generated"];
        for (int64_t n = 1; n <= generated["count"].longLongValue(); ++n) {
            char title[128];
            std::snprintf(title, sizeof title, generated["title"].stringValue().c_str(), int(n));
            const std::string infoId = id + "-" + std::to_string(n);
            pf::Value body;
            body.set("title", std::string(title));
            body.set("digest", generated["digest"].stringValue());
            db.run(
                "INSERT OR IGNORE INTO infos(info_id, info_type, user_id, time, body) VALUES(?,20,'10007',?,?)",
                {infoId, now - (generated["firstAgoMinutes"].longLongValue() + n * 10) * 60000, pf::Json::write(body)});
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,0)", {id, infoId});
        }
    }
    for (const auto& t : each((*seed)["inputTips"]))
        db.run("INSERT OR IGNORE INTO input_tips(type, word) VALUES(?,?)",
               {t["type"].intValue(), t["word"].stringValue()});
    return true;
}

// Saves the signed-in user's profile. A guest gets LoginExpired, and a user with no row gets
// NotFound. Checks run in order: a forbidden word in the new nickname or signature answers 1002,
// then a nickname another user holds answers 102. Only after both checks is the row updated and 0
// answered.
void updateUser(ApiExchange& ex) {
    if (ex.isGuest()) return ex.reply(ResultCode::LoginExpired);
    Database& db = ex.db();
    const std::string me = ex.userId();
    auto row = db.queryOne("SELECT * FROM users WHERE user_id=?", {me});
    if (row.empty()) return ex.reply(ResultCode::NotFound);
    // An absent parameter falls back to the stored column, so a request may change only some
    // fields.
    auto text = [&](const char* key, const char* column) {
        return ex.hasParam(key) ? ex.param(key) : pf::Value(row[column]).stringValue();
    };
    const std::string nickname = text("nickname", "nickname"), signature = text("signature", "signature");
    for (auto& word : db.query("SELECT word FROM forbidden_words")) {
        const std::string w = pf::Value(word["word"]).stringValue();
        // Empty forbidden words are skipped, because find("") matches every text.
        if (!w.empty() && (nickname.find(w) != std::string::npos || signature.find(w) != std::string::npos))
            return ex.reply(1002);
    }
    // user_id<> leaves out the user's own row, so keeping one's current nickname is not a clash.
    if (!db.queryOne("SELECT 1 FROM users WHERE nickname=? AND user_id<>?", {nickname, me}).empty())
        return ex.reply(102);
    // A given birthday is parsed with atoll, so a non-numeric value becomes 0, and a birthday of 0
    // is stored as null below.
    const int64_t birthday =
        ex.hasParam("birthday") ? std::atoll(ex.param("birthday").c_str()) : pf::Value(row["birthday"]).longLongValue();
    // shareLocation has no fallback: any value other than "true", including a missing parameter,
    // stores 0. A given gender is parsed with atoi.
    db.run(
        "UPDATE users SET nickname=?, signature=?, avatar=?, province=?, city=?, gender=?, birthday=?, "
        "share_location=? WHERE user_id=?",
        {nickname, signature, text("avatar", "avatar"), text("province", "province"), text("city", "city"),
         ex.hasParam("gender") ? int64_t(std::atoi(ex.param("gender").c_str()))
                               : pf::Value(row["gender"]).longLongValue(),
         birthday == 0 ? pf::Value() : pf::Value(birthday), ex.param("shareLocation") == "true" ? 1 : 0, me});
    ex.reply(0);
}

// ---- the content calls of the pages ---------------------------------------------------------------

int64_t count(Database& db, const char* sql, const std::string& id) {
    // Runs a one-parameter query and reads its column n, so each caller must alias its count AS n.
    return db.queryOne(sql, {id})["n"].longLongValue();
}

// The whole record of a user page: counts from the store, the subjects the user plays.
pf::Value userDetail(ContentWriter& w, const std::string& userId) {
    // w.user answers null for an unknown user; that null is returned as is, and userPage turns it
    // into kUnknown.
    Database& db = w.db;
    pf::Value u = w.user(userId);
    if (u.isNull()) return u;
    auto row = db.queryOne("SELECT * FROM users WHERE user_id=?", {userId});
    u.set("gender", row["gender"].intValue());
    // birthday is left out of the record whenever it reads as 0.
    if (row["birthday"].longLongValue() != 0) u.set("birthday", row["birthday"].longLongValue());
    u.set("province", row["province"].stringValue());
    u.set("city", row["city"].stringValue());
    u.set("shareLocation", row["share_location"].intValue() != 0);
    // focusCount counts whom the user follows (the user_id side); fansCount counts who follows the
    // user (the follow_id side).
    u.set("focusCount", count(db, "SELECT COUNT(*) AS n FROM follows WHERE user_id=?", userId));
    u.set("fansCount", count(db, "SELECT COUNT(*) AS n FROM follows WHERE follow_id=?", userId));
    // Only type-10 infos, the discussions, count toward infoCount; the generated source infos are
    // type 20.
    u.set("infoCount", count(db, "SELECT COUNT(*) AS n FROM infos WHERE user_id=? AND info_type=10", userId));
    u.set("praiseCount", count(db, "SELECT COUNT(*) AS n FROM praises WHERE user_id=?", userId));
    u.set("commentCount", count(db, "SELECT COUNT(*) AS n FROM comments WHERE user_id=?", userId));
    u.set("liveCount", count(db, "SELECT COUNT(*) AS n FROM live_reminders WHERE user_id=?", userId));
    // Counts distinct subjects rather than sources, so two subscribed sources of one subject count
    // once.
    u.set("subscribeCount", count(db,
                                  "SELECT COUNT(DISTINCT s.subject_id) AS n FROM subscriptions u JOIN sources s "
                                  "ON s.source_id=u.source_id WHERE u.user_id=?",
                                  userId));
    pf::Array subjects;
    // Subjects come in the user's stored position order, with avatars made absolute against the
    // request's origin.
    for (auto& j : db.query("SELECT j.* FROM user_subjects us JOIN subjects j ON j.subject_id=us.subject_id "
                            "WHERE us.user_id=? ORDER BY us.position",
                            {userId})) {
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
pf::Value sourceDetail(ContentWriter& w, const pf::Dictionary& row) {
    // Extends w.source(row) with the banner and userAttr from source_details, the subject's name,
    // and the editors in position order. Editors that w.user cannot resolve are dropped from
    // editorList.
    Database& db = w.db;
    pf::Value s = w.source(row);
    const std::string id = s["sourceId"].stringValue();
    auto detail = db.queryOne("SELECT * FROM source_details WHERE source_id=?", {id});
    s.set("headImageUrl", absoluteUrl(w.r.origin, detail["head_image"].stringValue()));
    s.set("userAttr", detail["user_attr"].intValue());
    s.set("subjectName",
          db.queryOne("SELECT name FROM subjects WHERE subject_id=?", {s["subjectId"].stringValue()})["name"]
              .stringValue());
    pf::Array editors;
    for (auto& e : db.query("SELECT user_id FROM source_editors WHERE source_id=? ORDER BY position", {id}))
        if (auto u = w.user(e["user_id"].stringValue()); !u.isNull()) editors.push_back(std::move(u));
    s.set("editorList", pf::Value(std::move(editors)));
    return s;
}

// Wraps a page as {searchResult: {total, list}}. total counts every match, not just the rows of
// this page.
pf::Value searchResult(int64_t total, pf::Array list) {
    pf::Value result;
    result.set("total", total);
    result.set("list", pf::Value(std::move(list)));
    pf::Value data;
    data.set("searchResult", std::move(result));
    return data;
}

ContentAnswer userPage(const ContentRequest& r, ContentWriter& w) {
    // Without a userId parameter, the page shows the requesting user.
    pf::Value user = userDetail(w, r.param("userId").empty() ? r.userId : r.param("userId"));
    if (user.isNull()) return ContentAnswer{kUnknown, {}};
    pf::Value data;
    data.set("user", std::move(user));
    return ContentAnswer{0, data};
}

ContentAnswer mentionByName(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    // A name is a source's before it is a user's.
    const std::string name = r.param("name");
    pf::Value data;
    // Both lookups match the whole name exactly. When a source and a nickname both match, only the
    // source is answered; when neither matches, the answer is kUnknown.
    if (auto source = db.queryOne("SELECT * FROM sources WHERE name=?", {name}); !source.empty())
        data.set("source", sourceDetail(w, source));
    else if (auto user = db.queryOne("SELECT user_id FROM users WHERE nickname=?", {name}); !user.empty())
        data.set("user", userDetail(w, user["user_id"].stringValue()));
    else return ContentAnswer{kUnknown, {}};
    return ContentAnswer{0, data};
}

// The infos (or, with people, the users) whose text holds "queryStr", page by page.
ContentAnswer search(const ContentRequest& r, ContentWriter& w, bool people) {
    Database& db = w.db;
    const std::string query = r.param("queryStr");
    // currentPage below 1 or absent becomes 1, and pageSize is held to 1..kMaxPage, with
    // kDefaultPage when absent. Page 3 of size 20 reads OFFSET 40.
    const int64_t page = std::max<int64_t>(1, number(r.param("currentPage"), 1));
    const int64_t size = std::clamp<int64_t>(number(r.param("pageSize"), kDefaultPage), 1, kMaxPage);
    if (query.empty()) return ContentAnswer{ResultCode::BadRequest, {}};
    pf::Array list;
    if (people) {
        // People search matches nicknames that contain the query, with backslash as the LIKE
        // escape, and skips users of user_type 3. Ordering by user_id keeps pages stable. The
        // count and the page share one where clause, so total agrees with the rows listed.
        const std::string where = " FROM users WHERE nickname LIKE ? ESCAPE '\\' AND user_type<>3";
        int64_t total = db.queryOne("SELECT COUNT(*) AS n" + where, {containing(query)})["n"].longLongValue();
        for (auto& u : db.query("SELECT user_id" + where + " ORDER BY user_id LIMIT ? OFFSET ?",
                                {containing(query), size, (page - 1) * size}))
            list.push_back(userDetail(w, u["user_id"].stringValue()));
        return ContentAnswer{0, searchResult(total, std::move(list))};
    }
    // Info search matches the stored JSON body text, newest first. filterDiscuss "true" drops the
    // type-10 discussions, and it must be added before the count and the page queries are built.
    std::string where = " FROM infos WHERE body LIKE ? ESCAPE '\\'";
    if (r.param("filterDiscuss") == "true") where += " AND info_type<>10";
    int64_t total = db.queryOne("SELECT COUNT(*) AS n" + where, {containing(query)})["n"].longLongValue();
    for (auto& i : db.query("SELECT info_id" + where + " ORDER BY time DESC LIMIT ? OFFSET ?",
                            {containing(query), size, (page - 1) * size}))
        list.push_back(w.info(i["info_id"].stringValue()));
    return ContentAnswer{0, searchResult(total, std::move(list))};
}

ContentAnswer sourcePage(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    auto row = db.queryOne("SELECT * FROM sources WHERE source_id=?", {r.param("sourceId")});
    if (row.empty()) return ContentAnswer{kUnknown, {}};
    pf::Value data;
    data.set("source", sourceDetail(w, row));
    return ContentAnswer{0, data};
}

ContentAnswer sourceInfos(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    const std::string id = r.param("sourceId");
    // An unknown source answers kUnknown rather than an empty list.
    if (db.queryOne("SELECT 1 FROM sources WHERE source_id=?", {id}).empty()) return ContentAnswer{kUnknown, {}};
    pf::Array list;
    // type "1" answers every pinned info newest first, without paging. Any other type pages the
    // unpinned timeline through timePage, keyed on i.time.
    if (r.param("type") == "1") {
        for (auto& i : db.query("SELECT i.info_id FROM source_infos s JOIN infos i ON i.info_id=s.info_id "
                                "WHERE s.source_id=? AND s.pinned=1 ORDER BY i.time DESC",
                                {id}))
            list.push_back(w.info(i["info_id"].stringValue()));
    } else {
        auto [sql, params] =
            timePage(r,
                     "SELECT i.info_id, i.time FROM source_infos s JOIN infos i ON i.info_id=s.info_id "
                     "WHERE s.source_id=? AND s.pinned=0",
                     {id}, "i.time");
        for (auto& i : db.query(sql, params)) list.push_back(w.info(i["info_id"].stringValue()));
    }
    return ContentAnswer{0, listOf(std::move(list))};
}

ContentAnswer subjectPage(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    const std::string id = r.param("subjectId"), name = r.param("subjectName");
    // subjectId wins when given; otherwise the subject is found by its exact name.
    auto row = !id.empty() ? db.queryOne("SELECT * FROM subjects WHERE subject_id=?", {id})
                           : db.queryOne("SELECT * FROM subjects WHERE name=?", {name});
    if (row.empty()) return ContentAnswer{kUnknown, {}};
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
    // Counts distinct users across all the subject's sources, then adds the seeded
    // base_subscribers. Base 100, with users A and B on one source and A again on another, gives
    // 102.
    int64_t subscribers = db.queryOne(
                                "SELECT COUNT(DISTINCT u.user_id) AS n FROM subscriptions u JOIN sources s "
                                "ON s.source_id=u.source_id WHERE s.subject_id=?",
                                {subjectId})["n"]
                              .longLongValue();
    subject.set("subscribeCount", row["base_subscribers"].longLongValue() + subscribers);
    subject.set("sourceNum", int64_t(sources.size()));
    // sourceNum is always set, but sourceList only when there are sources, so a subject without
    // sources has no list key.
    if (!sources.empty()) subject.set("sourceList", pf::Value(std::move(sources)));
    pf::Value data;
    data.set("subject", std::move(subject));
    return ContentAnswer{0, data};
}

// ---- the calls ----------------------------------------------------------------------------------

}  // namespace

// ---- registration ----

void registerPeopleEndpoints(Endpoints::Registrar& calls) {
    // Registers the schema and seedPeople under "people", then each route. The two search routes
    // share search and differ only in its people flag.
    calls.tables("people", kSchema, seedPeople);
    calls.api("/user/updateUser.json", true, updateUser);
    contentApi(calls, "/user/getUserDetail.json", ContentApi::Reads, userPage);
    contentApi(calls, "/mention/at.json", ContentApi::Reads, mentionByName);
    contentApi(calls, "/square/info_list.json", ContentApi::Reads,
               [](const ContentRequest& r, ContentWriter& w) { return search(r, w, false); });
    contentApi(calls, "/square/person_list.json", ContentApi::Reads,
               [](const ContentRequest& r, ContentWriter& w) { return search(r, w, true); });
    contentApi(calls, "/source/getSourceDetail.json", ContentApi::Reads, sourcePage);
    contentApi(calls, "/source/getSourceInfoList.json", ContentApi::Reads, sourceInfos);
    contentApi(calls, "/source/getSubjectDetail.json", ContentApi::Reads, subjectPage);
}

}  // namespace portal
