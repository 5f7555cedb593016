// The input tips: the write screen's names of the users followed, the sources subscribed, the
// topics and the subjects (names only with "type" 1, whole entities otherwise), and the search
// screen's words containing what was typed. Content calls (ContentWire.h).
#include "pf/foundation/Value.h"
#include "portal/ContentWire.h"

namespace portal {

namespace {

// Followed users come newest follow first. When "type" is "1" only the nickname is added. Any
// other value, or no "type" at all, adds the entity that w.user builds from follow_id, and rows
// for which it returns a null Value are left out.
ContentAnswer userTips(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array list;
    for (auto& f : db.query("SELECT f.follow_id, u.nickname FROM follows f JOIN users u ON u.user_id=f.follow_id "
                            "WHERE f.user_id=? ORDER BY f.time DESC",
                            {r.userId})) {
        if (r.param("type") == "1") list.push_back(pf::Value(f["nickname"].stringValue()));
        else if (auto u = w.user(f["follow_id"].stringValue()); !u.isNull()) list.push_back(std::move(u));
    }
    // Every tip call here answers code 0 with no error case; an empty result is simply an empty
    // list.
    return {0, listOf(std::move(list))};
}

ContentAnswer sourceTips(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array list;
    // The LEFT JOIN keeps a subscribed source whose subject_id matches no subject, so it still
    // appears in the list.
    for (auto& s2 : db.query("SELECT s.*, j.name AS subject_name FROM subscriptions u JOIN sources s ON "
                             "s.source_id=u.source_id LEFT JOIN subjects j ON j.subject_id=s.subject_id "
                             "WHERE u.user_id=? ORDER BY u.time DESC",
                             {r.userId})) {
        if (r.param("type") == "1") {
            list.push_back(pf::Value(s2["name"].stringValue()));
        } else {
            // The entity is built from the whole joined row, and subjectName is added after it, so
            // the subject's name rides along with each source.
            pf::Value source = w.source(s2);
            source.set("subjectName", s2["subject_name"].stringValue());
            list.push_back(std::move(source));
        }
    }
    return {0, listOf(std::move(list))};
}

ContentAnswer topicTips(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array list;
    // Topic tips ignore the request and "type" and always give names only: most base_num first,
    // with topic_id deciding ties.
    for (auto& t : db.query("SELECT name FROM topics ORDER BY base_num DESC, topic_id")) list.push_back(t["name"]);
    return {0, listOf(std::move(list))};
}

ContentAnswer subjectTips(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array list;
    for (auto& j : db.query("SELECT * FROM subjects ORDER BY subject_id")) {
        pf::Value tip;
        tip.set("subjectName", j["name"].stringValue());
        std::string avatar = j["avatar"].stringValue();
        if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
        tip.set("avatar", avatar);
        // True when the user subscribes to any source under this subject. This costs one extra
        // query per subject row.
        tip.set("isSubscribed", !db.queryOne("SELECT 1 FROM subscriptions u JOIN sources s ON s.source_id=u.source_id "
                                             "WHERE u.user_id=? AND s.subject_id=?",
                                             {r.userId, j["subject_id"].stringValue()})
                                     .empty());
        list.push_back(std::move(tip));
    }
    return {0, listOf(std::move(list))};
}

ContentAnswer searchTips(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    pf::Array tips;
    // Empty text skips the query and answers an empty tipList.
    if (!r.param("text").empty())
        for (auto& row :
             db.query("SELECT word FROM input_tips WHERE type=? AND word LIKE ? ESCAPE '\\' ORDER BY word LIMIT 10",
                      {number(r.param("type"), 0), containing(r.param("text"))}))
            tips.push_back(pf::Value(row["word"].stringValue()));
    pf::Value data;
    // The words go under "tipList", not under the "list" key that listOf gives the other tip
    // calls.
    data.set("tipList", pf::Value(std::move(tips)));
    return ContentAnswer{0, data};
}

// ---- the calls ----------------------------------------------------------------------------------

}  // namespace

// ---- registration ----

void registerInputTipEndpoints(Endpoints::Registrar& calls) {
    contentApi(calls, "/info/getUserInputTipList.json", ContentApi::Reads, userTips);
    contentApi(calls, "/info/getSourceInputTipList.json", ContentApi::Reads, sourceTips);
    contentApi(calls, "/info/getTopicInputTipList.json", ContentApi::Reads, topicTips);
    contentApi(calls, "/info/getSubjectInputTipList.json", ContentApi::Reads, subjectTips);
    contentApi(calls, "/square/getInputTips.json", ContentApi::Reads, searchTips);
}

}  // namespace portal
