// The lists of infos about the signed-in user and of a topic: the discussions and comments that
// mention the user, the comments on the user's infos, the user's infos that were praised (latest
// praise first), and a hot topic's infos page by page with the topic itself. Content calls
// (ContentWire.h).
#include "pf/foundation/Value.h"
#include "portal/ContentWire.h"

namespace portal {

namespace {

ContentAnswer topicInfos(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    std::string id = r.param("topicId"), name = r.param("topicname");
    auto topic = !id.empty() ? db.queryOne("SELECT * FROM topics WHERE topic_id=?", {id})
                             : db.queryOne("SELECT * FROM topics WHERE name=?", {name});
    if (!topic.empty()) name = topic["name"].stringValue();
    if (name.empty()) return badRequest();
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

// The comments (type 2) or the discussions that mention the user.
ContentAnswer mentions(const ContentRequest& r, ContentWriter& w) {
    if (number(r.param("type"), 1) == 2)
        return w.page(
            "SELECT c.* FROM comments c JOIN comment_mentions m ON m.comment_id=c.comment_id WHERE m.user_id=?",
            {r.userId}, "c.time", &ContentWriter::comment);
    return w.page("SELECT i.info_id FROM infos i JOIN info_mentions m ON m.info_id=i.info_id WHERE m.user_id=?",
                  {r.userId}, "i.time", &ContentWriter::infoRow);
}

ContentAnswer commentsOnMine(const ContentRequest& r, ContentWriter& w) {
    return w.page("SELECT c.* FROM comments c JOIN infos i ON i.info_id=c.info_id WHERE i.user_id=? AND c.user_id<>?",
                  {r.userId, r.userId}, "c.time", &ContentWriter::comment);
}

ContentAnswer praisedMine(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array items;
    for (auto& row : db.query("SELECT i.info_id, MAX(p.time) AS t FROM praises p JOIN infos i ON i.info_id=p.info_id "
                              "WHERE i.user_id=? GROUP BY i.info_id ORDER BY t DESC LIMIT ?",
                              {r.userId, int64_t(pageSize(r, "count"))}))
        items.push_back(w.info(row["info_id"].stringValue()));
    return {0, listOf(std::move(items))};
}

// ---- the calls ----------------------------------------------------------------------------------

}  // namespace

// ---- registration ----

void registerMentionListEndpoints(Endpoints::Registrar& calls) {
    contentApi(calls, "/square/topic_info_list.json", ContentApi::Reads, topicInfos);
    contentApi(calls, "/message/at_discuss_list.json", ContentApi::Reads, mentions);
    contentApi(calls, "/message/comment_discuss_list.json", ContentApi::Reads, commentsOnMine);
    contentApi(calls, "/message/praised_list.json", ContentApi::Reads, praisedMine);
}

}  // namespace portal
