// What the send queue posts: a discussion (text, a picture or a clip uploaded before), a comment
// on an info and a repost of one, each kept in the store so the lists show it. Content calls
// (ContentWire.h).
#include <string>

#include "pf/foundation/Json.h"
#include "pf/foundation/Value.h"
#include "portal/ContentWire.h"

namespace portal {

namespace {

enum class Post { Discuss, Comment, Forward };

// A discussion, a comment or a repost of the send queue; a comment or a repost with "flag" also
// makes the other. A refused word answers 1002.
ContentAnswer post(const ContentRequest& r, ContentWriter& w, Post kind) {
    Database& db = w.db;
    const std::string text = r.param("text");
    for (auto& word : db.query("SELECT word FROM forbidden_words"))
        if (!word["word"].stringValue().empty() && text.find(word["word"].stringValue()) != std::string::npos)
            return ContentAnswer{1002, {}};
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
            body.set("images",
                     pf::Value(pf::Array{pf::Value(pf::Dictionary{{"resId", "up" + std::to_string(r.nowMs)},
                                                                  {"url", uploadPath(r.param("imageUrl"))},
                                                                  {"bImageUrl", uploadPath(r.param("imageUrl"))}})}));
        if (!r.param("audioUrl").empty())
            body.set("audios",
                     pf::Value(pf::Array{pf::Value(pf::Dictionary{{"resId", "ua" + std::to_string(r.nowMs)},
                                                                  {"url", uploadPath(r.param("audioUrl"))},
                                                                  {"duration", number(r.param("duration"), 0)}})}));
        const std::string id = "p" + std::to_string(r.nowMs) +
                               std::to_string(db.queryOne("SELECT COUNT(*) AS n FROM infos")["n"].longLongValue());
        db.run("INSERT INTO infos(info_id, info_type, user_id, time, topic, quote_id, body) VALUES(?,10,?,?,?,?,?)",
               {id, r.userId, r.nowMs, pf::Value(), quoteId.empty() ? pf::Value() : pf::Value(quoteId),
                pf::Json::write(body)});
        return id;
    };
    auto newComment = [&](const std::string& infoId, const std::string& commentText) {
        db.run("INSERT INTO comments(info_id, user_id, text, time) VALUES(?,?,?,?)",
               {infoId, r.userId, commentText, r.nowMs});
        return db.queryOne("SELECT * FROM comments WHERE comment_id=last_insert_rowid()");
    };
    pf::Value data;
    if (kind == Post::Discuss) {
        if (text.empty() && r.param("imageUrl").empty() && r.param("audioUrl").empty()) return badRequest();
        data.set("discuss", w.info(newInfo(text, "")));
        return {0, data};
    }
    const std::string infoId = r.param("infoId");
    if (!w.infoExists(infoId)) return notFound();
    const bool flag = r.param("flag") == "true";
    if (kind == Post::Comment) {
        if (text.empty()) return badRequest();
        data.set("comment", w.comment(newComment(infoId, text)));
        if (flag) data.set("info", w.info(newInfo(text + r.param("oldText"), infoId)));
        return {0, data};
    }
    data.set("info", w.info(newInfo(text, infoId)));
    db.run("UPDATE infos SET base_forwards = base_forwards + 1 WHERE info_id=?", {infoId});
    if (flag) data.set("comment", w.comment(newComment(infoId, text)));
    return {0, data};
}

// ---- the calls ----------------------------------------------------------------------------------

}  // namespace

// ---- registration ----

void registerPostEndpoints(Endpoints::Registrar& calls) {
    contentApi(calls, "/info/postDiscuss.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return post(r, w, Post::Discuss); });
    contentApi(calls, "/info/commentInfo.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return post(r, w, Post::Comment); });
    contentApi(calls, "/info/forwardInfo.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return post(r, w, Post::Forward); });
}

}  // namespace portal
