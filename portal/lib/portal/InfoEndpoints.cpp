// One info and what is done to it: its detail (an info seeded without blocks reads as its digest
// and its media), its comments, reposts and praises page by page, its gallery, the lists of
// infos by id (and the friends' feed of ids), praises, votes and PK choices (a vote also
// comments), live reminders, and deleting a comment or one's own info. Content calls
// (ContentWire.h).
#include <algorithm>

#include "pf/foundation/Json.h"
#include "pf/foundation/Value.h"
#include "portal/ContentWire.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

ContentAnswer praiseInfo(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    std::string infoId = r.param("infoId"), flag = r.param("flag");
    if (flag != "true" && flag != "false") return badRequest();
    if (!w.infoExists(infoId)) return notFound();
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

ContentAnswer join(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    std::string infoId = r.param("infoId"), resId = r.param("resId"), itemId = r.param("itemId");
    pf::Value info = w.info(infoId, true);
    if (info.isNull()) return notFound();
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
    if (vote["resId"].stringValue() != resId) return badRequest();
    const auto& items = seedList(vote["itemList"]);
    auto item = std::find_if(items.begin(), items.end(),
                             [&](const pf::Value& i) { return i["itemId"].stringValue() == itemId; });
    if (item == items.end()) return badRequest();
    if (vote["finished"].boolValue()) return ContentAnswer{ResultCode::BadRequest, {}};
    if (db.run("INSERT OR IGNORE INTO vote_choices(res_id, item_id, user_id, time) VALUES(?,?,?,?)",
               {resId, itemId, r.userId, r.nowMs}) <= 0)
        return badRequest();  // one vote per user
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

ContentAnswer gallery(const ContentRequest& r, ContentWriter& w) {
    pf::Value info = w.info(r.param("infoId"));
    if (info.isNull() || info["infoType"].intValue() != 26) return notFound();
    pf::Value data;
    data.set("gallery", info["gallery"]);
    return {0, data};
}

// A reminder of a live set (live) or cleared.
ContentAnswer liveReminder(const ContentRequest& r, ContentWriter& w, bool live) {
    Database& db = w.db;
    std::string infoId = r.param("infoId"), resId = r.param("resId");
    pf::Value info = w.info(infoId);
    if (info.isNull() || info["infoType"].intValue() != 25) return notFound();
    const auto& lives = seedList(info["lives"]);
    const auto& blocks = seedList(info["bList"]);
    // A live item of the info or a live block of its detail.
    if (std::none_of(lives.begin(), lives.end(),
                     [&](const pf::Value& l) { return l["resId"].stringValue() == resId; }) &&
        std::none_of(blocks.begin(), blocks.end(),
                     [&](const pf::Value& b) { return b["live"]["resId"].stringValue() == resId; }))
        return badRequest();
    if (live)
        db.run("INSERT OR IGNORE INTO live_reminders(info_id, user_id, time) VALUES(?,?,?)",
               {infoId, r.userId, r.nowMs});
    else db.run("DELETE FROM live_reminders WHERE info_id=? AND user_id=?", {infoId, r.userId});
    return {};
}

ContentAnswer infoIds(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    // Group 2, the feed of the people the user follows: their infos' ids, newest first, with
    // the first "attach" of them written out.
    if (r.param("infoGroup") != "2") return badRequest();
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

ContentAnswer infoList(const ContentRequest& r, ContentWriter& w) {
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

// The detail blocks of an info seeded as a list item alone: its digest as text, then each medium the
// item carries in the block of its kind. A gallery or a special is its one block.
pf::Value blocksOfSummary(const pf::Value& info) {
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
    const struct {
        const char* list;
        const char* key;
        int type;
    } each[] = {
        {"images", "image", 21}, {"audios", "audio", 22}, {"radios", "radio", 23},
        {"videos", "video", 24}, {"lives", "live", 25},
    };
    for (const auto& kind : each)
        for (const auto& item : seedList(info[kind.list])) add(kind.type, kind.key, item);
    if (info.has("vote")) add(28, "vote", info["vote"]);
    if (info.has("pk")) add(29, "pk", info["pk"]);
    return pf::Value(std::move(blocks));
}

ContentAnswer infoDetail(const ContentRequest& r, ContentWriter& w) {
    pf::Value info = w.info(r.param("infoId"));
    if (info.isNull()) return notFound();
    // A discussion's detail carries its text as "discuss".
    if (info["infoType"].intValue() == 10 && !info.has("discuss")) info.set("discuss", info["digest"]);
    // An info seeded without blocks reads as its digest and its media, one block each.
    if (info["infoType"].intValue() != 10 && !info.has("bList")) info.set("bList", blocksOfSummary(info));
    pf::Value data;
    data.set("info", std::move(info));
    return {0, data};
}

// An info's comments (type 1), reposts (2) or praises (3), page by page.
ContentAnswer infoCfp(const ContentRequest& r, ContentWriter& w) {
    std::string infoId = r.param("infoId");
    if (!w.infoExists(infoId)) return notFound();
    switch (number(r.param("type"), 0)) {
        case 1: return w.page("SELECT * FROM comments WHERE info_id=?", {infoId}, "time", &ContentWriter::comment);
        case 2: return w.page("SELECT info_id FROM infos WHERE quote_id=?", {infoId}, "time", &ContentWriter::infoRow);
        case 3: return w.page("SELECT * FROM praises WHERE info_id=?", {infoId}, "time", &ContentWriter::praise);
        default: return badRequest();
    }
}

ContentAnswer deleteComment(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    auto row = db.queryOne("SELECT * FROM comments WHERE comment_id=? AND info_id=?",
                           {number(r.param("commentId"), -1), r.param("infoId")});
    if (row.empty()) return notFound();
    auto owner = db.queryOne("SELECT user_id FROM infos WHERE info_id=?", {r.param("infoId")});
    // The writer or the owner of the info may delete a comment.
    if (row["user_id"].stringValue() != r.userId && owner["user_id"].stringValue() != r.userId) return badRequest();
    db.run("DELETE FROM comments WHERE comment_id=?", {row["comment_id"].longLongValue()});
    db.run("DELETE FROM comment_mentions WHERE comment_id=?", {row["comment_id"].longLongValue()});
    return {};
}

ContentAnswer deleteDiscuss(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    std::string infoId = r.param("infoId");
    auto row = db.queryOne("SELECT user_id FROM infos WHERE info_id=?", {infoId});
    if (row.empty()) return notFound();
    // Only the author deletes a discussion, a repost or an info.
    if (row["user_id"].stringValue() != r.userId) return badRequest();
    db.run("DELETE FROM infos WHERE info_id=?", {infoId});
    db.run("DELETE FROM comments WHERE info_id=?", {infoId});
    db.run("DELETE FROM praises WHERE info_id=?", {infoId});
    return {};
}

// ---- the calls ----------------------------------------------------------------------------------

}  // namespace

// ---- registration ----

void registerInfoEndpoints(Endpoints::Registrar& calls) {
    contentApi(calls, "/info/praiseInfo.json", ContentApi::Changes, praiseInfo);
    contentApi(calls, "/info/join.json", ContentApi::Changes, join);
    contentApi(calls, "/info/getGallery.json", ContentApi::Reads, gallery);
    contentApi(calls, "/res/live.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return liveReminder(r, w, true); });
    contentApi(calls, "/res/unlive.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return liveReminder(r, w, false); });
    contentApi(calls, "/info/getInfoIds.json", ContentApi::Reads, infoIds);
    contentApi(calls, "/info/getInfoList.json", ContentApi::Reads, infoList);
    contentApi(calls, "/info/getInfoDetail.json", ContentApi::Reads, infoDetail);
    contentApi(calls, "/info/getInfoCfp.json", ContentApi::Reads, infoCfp);
    contentApi(calls, "/user/deleteComment.json", ContentApi::Changes, deleteComment);
    contentApi(calls, "/user/deleteDiscuss.json", ContentApi::Changes, deleteDiscuss);
}

}  // namespace portal
