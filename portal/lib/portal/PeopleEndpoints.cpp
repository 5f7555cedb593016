// The people pages against the portal, beyond the content calls: more users (one with a plain
// "http" avatar), the subjects users play, the details of subjects and sources (descriptions,
// banners, editors, pinned and timeline infos, some generated so the timeline pages), a user's
// many discussions (so that list pages too), the words of the search screen's input tips, and
// the profile save ("/user/updateUser.json": 102 for a nickname another user has, 1002 for a
// refused word). Seeded from "people.json"; the calls that answer infos, users, sources and
// tips are content calls.
#include <ctime>
#include <fstream>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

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

const pf::Array& each(const pf::Value& v) {
    static const pf::Array none;
    return v.asArray() ? *v.asArray() : none;
}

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
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    for (const auto& u : each((*seed)["users"]))
        db.run("INSERT OR IGNORE INTO users(user_id, nickname, avatar, user_attr, signature, gender, birthday, province, city) "
               "VALUES(?,?,?,?,?,?,?,?,?)",
               {u["userId"].stringValue(), u["nickname"].stringValue(), u["avatar"].stringValue(), u["userAttr"].intValue(),
                u["signature"].stringValue(), u["gender"].intValue(),
                u.has("birthday") ? pf::Value(u["birthday"].longLongValue()) : pf::Value(), u["province"].stringValue(),
                u["city"].stringValue()});
    for (const auto& f : each((*seed)["follows"]))
        db.run("INSERT OR IGNORE INTO follows(user_id, follow_id, time) VALUES(?,?,?)",
               {f["userId"].stringValue(), f["followId"].stringValue(), now - f["agoMinutes"].longLongValue() * 60000});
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
    for (const auto& us : each((*seed)["userSubjects"])) {
        int64_t position = 0;
        for (const auto& j : each(us["subjects"]))
            db.run("INSERT OR IGNORE INTO user_subjects(user_id, subject_id, position) VALUES(?,?,?)",
                   {us["userId"].stringValue(), j.stringValue(), position++});
    }
    for (const auto& j : each((*seed)["subjectDetails"]))
        db.run("INSERT OR REPLACE INTO subject_details(subject_id, description, head_image) VALUES(?,?,?)",
               {j["subjectId"].stringValue(), j["desc"].stringValue(), j["headImageUrl"].stringValue()});
    for (const auto& d : each((*seed)["sourceDetails"])) {
        const std::string id = d["sourceId"].stringValue();
        db.run("INSERT OR REPLACE INTO source_details(source_id, user_attr, head_image) VALUES(?,?,?)",
               {id, d["userAttr"].intValue(), d["headImageUrl"].stringValue()});
        int64_t position = 0;
        for (const auto& e : each(d["editors"]))
            db.run("INSERT OR IGNORE INTO source_editors(source_id, user_id, position) VALUES(?,?,?)",
                   {id, e.stringValue(), position++});
        for (const auto& i : each(d["pinned"]))
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,1)", {id, i.stringValue()});
        for (const auto& i : each(d["timeline"]))
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,0)", {id, i.stringValue()});
        const pf::Value generated = d["generated"];
        for (int64_t n = 1; n <= generated["count"].longLongValue(); ++n) {
            char title[128];
            std::snprintf(title, sizeof title, generated["title"].stringValue().c_str(), int(n));
            const std::string infoId = id + "-" + std::to_string(n);
            pf::Value body;
            body.set("title", std::string(title));
            body.set("digest", generated["digest"].stringValue());
            db.run("INSERT OR IGNORE INTO infos(info_id, info_type, user_id, time, body) VALUES(?,20,'10007',?,?)",
                   {infoId, now - (generated["firstAgoMinutes"].longLongValue() + n * 10) * 60000, pf::Json::write(body)});
            db.run("INSERT OR IGNORE INTO source_infos(source_id, info_id, pinned) VALUES(?,?,0)", {id, infoId});
        }
    }
    for (const auto& t : each((*seed)["inputTips"]))
        db.run("INSERT OR IGNORE INTO input_tips(type, word) VALUES(?,?)", {t["type"].intValue(), t["word"].stringValue()});
    return true;
}

Endpoints::Tables tables("people", kSchema, seedPeople);

Endpoints::Api updateUser("/user/updateUser.json", true, [](ApiExchange& ex) {
    if (ex.loginType() == 5) return ex.reply(ResultCode::LoginExpired);
    Database& db = ex.db();
    const std::string me = ex.userId();
    auto row = db.queryOne("SELECT * FROM users WHERE user_id=?", {me});
    if (row.empty()) return ex.reply(ResultCode::NotFound);
    auto text = [&](const char* key, const char* column) {
        return ex.hasParam(key) ? ex.param(key) : pf::Value(row[column]).stringValue();
    };
    const std::string nickname = text("nickname", "nickname"), signature = text("signature", "signature");
    for (auto& word : db.query("SELECT word FROM forbidden_words")) {
        const std::string w = pf::Value(word["word"]).stringValue();
        if (!w.empty() && (nickname.find(w) != std::string::npos || signature.find(w) != std::string::npos))
            return ex.reply(1002);
    }
    if (!db.queryOne("SELECT 1 FROM users WHERE nickname=? AND user_id<>?", {nickname, me}).empty()) return ex.reply(102);
    const int64_t birthday = ex.hasParam("birthday") ? std::atoll(ex.param("birthday").c_str()) : pf::Value(row["birthday"]).longLongValue();
    db.run("UPDATE users SET nickname=?, signature=?, avatar=?, province=?, city=?, gender=?, birthday=?, share_location=? "
           "WHERE user_id=?",
           {nickname, signature, text("avatar", "avatar"), text("province", "province"), text("city", "city"),
            ex.hasParam("gender") ? int64_t(std::atoi(ex.param("gender").c_str())) : pf::Value(row["gender"]).longLongValue(),
            birthday == 0 ? pf::Value() : pf::Value(birthday), ex.param("shareLocation") == "true" ? 1 : 0, me});
    ex.reply(0);
});

}  // namespace

}  // namespace portal
