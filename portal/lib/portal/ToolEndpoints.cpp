// The native tools' calls: a tool's columns by tool code and subject, a column's child columns,
// and a column's infos by page in time or heat order. Seeded from "tools.json": each column
// names its infos' count and a few titles; the seeder writes one info a row, the titles in turn.
// An info's heat is what its row shows, its comments, reposts and praises counted; the video
// tool, whose list is ordered by heat, has its infos' comments and praises seeded too.
#include <algorithm>
#include <chrono>

#include "pf/foundation/Json.h"
#include "portal/ContentService.h"
#include "portal/ContentWire.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tool_columns(column_id TEXT PRIMARY KEY, position INTEGER, tool_code INTEGER,
  subject_id TEXT, parent_id TEXT, name TEXT, image_url TEXT, is_all INTEGER);
CREATE TABLE IF NOT EXISTS tool_infos(info_id TEXT PRIMARY KEY, column_id TEXT, time_ms INTEGER, heat INTEGER,
  body TEXT NOT NULL);
)sql";

constexpr int64_t kMinuteMs = 60 * 1000;

int64_t toolSeedingNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool seedTools(Database& db, const std::string& folder, std::string* error) {
    pf::Value seed;
    if (!readSeedFile(folder, "tools.json", seed, error)) return false;
    if (seed.isNull()) return true;
    // Infos step back from the seeding moment, a few minutes each.
    const int64_t now = toolSeedingNow();
    int position = 0;
    const pf::Array* columns = seed["columns"].asArray();
    for (const pf::Value& c : columns ? *columns : pf::Array()) {
        const std::string id = c["id"].stringValue();
        db.run("INSERT OR REPLACE INTO tool_columns VALUES(?,?,?,?,?,?,?,?)",
               {id, position++, c["toolCode"].intValue(), c["subjectId"].stringValue(), c["parentId"].stringValue(),
                c["name"].stringValue(), c["imageUrl"].stringValue(), c["isAll"].boolValue() ? 1 : 0});
        const pf::Array* titles = c["titles"].asArray();
        if (!titles || titles->empty()) continue;
        const int count = c["count"].intValue();
        const int type = c.has("infoType") ? c["infoType"].intValue() : 10;
        for (int i = 0; i < count; ++i) {
            const std::string title =
                (*titles)[size_t(i) % titles->size()].stringValue() +
                (i >= int(titles->size()) ? "（第" + std::to_string(i / titles->size() + 1) + "期）" : "");
            pf::Value info;
            const std::string infoId = id + "-" + std::to_string(i + 1);
            // The reactions the seed gives the info (seedToolReactions), spread so that heat order
            // differs from time order; what a row shows is counted when it is served.
            const int heat = 1 + (i * 7) % 11 + (i * 5) % 7;
            info.set("infoId", infoId);
            info.set("infoType", type);
            info.set("user", pf::Value(pf::Dictionary{{"userId", c["userId"].stringValue()},
                                                      {"nickname", c["nickname"].stringValue()}}));
            info.set("title", title);
            info.set("slug", title);
            info.set("digest", title + "。" + c["digest"].stringValue());
            info.set("time", now - i * 37 * kMinuteMs);
            info.set("isRich", false);
            if (type == 24)
                info.set("videos", pf::Value(pf::Array{pf::Value(pf::Dictionary{
                                       {"resId", "v" + infoId},
                                       {"mediaTitle", title},
                                       {"mediaUrl", "/static/media/clip.mp4"},
                                       {"imageTitle", ""},
                                       // Each video its own still.
                                       {"imageUrl", "/static/pictures/p" + std::to_string(i % 8 + 1) + ".png"},
                                       {"duration", 5000}})}));
            if (type == 26) {
                pf::Array gallery;
                for (int k = 1; k <= 3; ++k)
                    gallery.push_back(pf::Value(
                        pf::Dictionary{{"resId", infoId + "-p" + std::to_string(k)},
                                       {"url", "/static/pictures/g" + std::to_string((i + k) % 4 + 1) + ".png"},
                                       {"title", title},
                                       {"desc", title}}));
                info.set("gallery", pf::Value(std::move(gallery)));
            }
            db.run("INSERT OR REPLACE INTO tool_infos VALUES(?,?,?,?,?)",
                   {infoId, id, now - i * 37 * kMinuteMs, heat, pf::Json::write(info)});
        }
    }
    return true;
}

// The video tool's infos get the comments and praises their seeded heat names, from a few
// regular members, after the info's own time; a praise each at most, the rest comments.
bool seedToolReactions(Database& db, const std::string&, std::string*) {
    static const char* const kFans[] = {"10002", "10003", "10004", "10006"};
    static const char* const kComments[] = {
        "这波操作太秀了！",   "最后一回合看得我手心出汗",
        "求卡组代码",         "已收藏，回头慢慢学",
        "这个斩杀线算得真准", "前排围观",
        "看了三遍才看懂",     "实至名归，打得漂亮",
        "新手表示学到了",     "这套卡组我也在用，胜率不错",
        "解说好评",           "期待下一期",
    };
    constexpr int kFanCount = int(std::size(kFans)), kCommentCount = int(std::size(kComments));
    // Numbered apart from the content seed's comments, which name their own numbers and are
    // seeded after these in a fresh store.
    constexpr int64_t kFirstComment = 1000000;
    const int64_t now = toolSeedingNow();
    int64_t seq = 0;
    for (const auto& row : db.query("SELECT t.info_id, t.time_ms, t.heat FROM tool_infos t JOIN tool_columns c "
                                    "ON c.column_id=t.column_id WHERE c.tool_code=6 ORDER BY t.time_ms DESC")) {
        const pf::Value r(row);
        const std::string infoId = r["info_id"].stringValue();
        const int64_t time = r["time_ms"].longLongValue();
        const int heat = std::max(0, r["heat"].intValue());
        const int praises = std::min(kFanCount, (heat + 1) / 3);
        const int64_t gap = std::max<int64_t>(1000, (now - time) / (heat + 1));
        for (int k = 0; k < heat; ++k, ++seq) {
            const int64_t at = time + gap * (k + 1);
            const bool praise = k < praises;
            const int changed =
                praise ? db.run("INSERT INTO praises(info_id, user_id, time) VALUES(?,?,?)",
                                {infoId, std::string(kFans[k]), at})
                       : db.run("INSERT INTO comments(comment_id, info_id, user_id, text, time) VALUES(?,?,?,?,?)",
                                {kFirstComment + seq, infoId, std::string(kFans[seq % kFanCount]),
                                 std::string(kComments[seq % kCommentCount]), at});
            if (changed != 1) return false;
        }
    }
    return true;
}

pf::Value columnJson(const pf::Dictionary& row, const std::string& origin) {
    pf::Value v(row);
    pf::Value c;
    c.set("id", v["column_id"].stringValue());
    c.set("name", v["name"].stringValue());
    c.set("imageUrl", absoluteUrl(origin, v["image_url"].stringValue()));
    c.set("isAll", v["is_all"].intValue() != 0);
    return c;
}

// Absolute picture and media paths of a stored info.
pf::Value infoJson(const std::string& body, const std::string& origin) {
    pf::Value info = pf::Json::parse(body).value_or(pf::Value());
    if (const pf::Array* videos = info["videos"].asArray()) {
        pf::Array out;
        for (pf::Value v : *videos) {
            v.set("mediaUrl", absoluteUrl(origin, v["mediaUrl"].stringValue()));
            v.set("imageUrl", absoluteUrl(origin, v["imageUrl"].stringValue()));
            out.push_back(std::move(v));
        }
        info.set("videos", pf::Value(std::move(out)));
    }
    if (const pf::Array* gallery = info["gallery"].asArray()) {
        pf::Array out;
        for (pf::Value g : *gallery) {
            g.set("url", absoluteUrl(origin, g["url"].stringValue()));
            out.push_back(std::move(g));
        }
        info.set("gallery", pf::Value(std::move(out)));
    }
    return info;
}

void section(ApiExchange& ex) {
    std::vector<pf::Dictionary> rows;
    if (ex.hasParam("parentSectionId")) {
        rows = ex.db().query("SELECT * FROM tool_columns WHERE parent_id=? ORDER BY position",
                             {ex.param("parentSectionId")});
    } else {
        if (!ex.hasParam("toolCode")) return ex.reply(ResultCode::BadRequest);
        rows = ex.db().query(
            "SELECT * FROM tool_columns WHERE tool_code=? AND subject_id=? AND parent_id='' ORDER BY position",
            {pf::stringIntValue(ex.param("toolCode")), ex.param("subjectId")});
    }
    pf::Array list;
    for (const auto& row : rows) list.push_back(columnJson(row, ex.origin()));
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"toolSectionList", pf::Value(std::move(list))}}));
}

void infos(ApiExchange& ex) {
    if (!ex.hasParam("id")) return ex.reply(ResultCode::BadRequest);
    int page = ex.hasParam("currentPage") ? pf::stringIntValue(ex.param("currentPage")) : 1;
    int size = ex.hasParam("pageSize") ? pf::stringIntValue(ex.param("pageSize")) : 25;
    if (page < 1) page = 1;
    if (size < 1 || size > 100) size = 25;
    const bool byHeat = ex.param("sortType") == "2";
    const std::string order = byHeat ? infoHeatSql("tool_infos.info_id") + " DESC, time_ms DESC" : "time_ms DESC";
    auto rows = ex.db().query("SELECT body FROM tool_infos WHERE column_id=? ORDER BY " + order + " LIMIT ? OFFSET ?",
                              {ex.param("id"), size, (page - 1) * size});
    pf::Array list;
    for (const auto& row : rows) {
        pf::Value info = infoJson(pf::Value(row)["body"].stringValue(), ex.origin());
        setInfoCounts(ex.db(), info, info["infoId"].stringValue());
        list.push_back(std::move(info));
    }
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"list", pf::Value(std::move(list))}}));
}

}  // namespace

// ---- registration ----

void registerToolEndpoints(Endpoints::Registrar& calls) {
    calls.tables("tools", kSchema, seedTools);
    // Apart from the tools' own seeding, so that a store seeded before gets them too.
    calls.tables("toolreactions", ContentService::schema(), seedToolReactions);
    calls.api("/tool/getToolSection.json", false, section);
    calls.api("/tool/getInfoListByToolSection.json", false, infos);
}

}  // namespace portal
