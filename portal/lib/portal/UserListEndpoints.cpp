// A user's lists (the signed-in user's, or those of "userId"): discussions, praises, comments,
// live reminders, fans and follows, and the subjects subscribed with their sources; and what
// changes them: following (at most 200 users, 3001 beyond) and subscribing sources, or every
// source of a subject. Content calls (ContentWire.h).
#include "pf/foundation/Value.h"
#include "portal/ContentWire.h"

namespace portal {

namespace {

// The limit is checked only when a follow would add a new followed user.
constexpr int64_t kFollowLimit = 200;  // more follows answer 3001

ContentAnswer discussions(const ContentRequest& r, ContentWriter& w) {
    // Discussions are the user's infos with info_type 10, paged on their "time" column and written
    // by infoRow.
    return w.page("SELECT info_id FROM infos WHERE info_type=10 AND user_id=?", {r.someoneOrMe()}, "time",
                  &ContentWriter::infoRow);
}

ContentAnswer praises(const ContentRequest& r, ContentWriter& w) {
    return w.page("SELECT * FROM praises WHERE user_id=?", {r.someoneOrMe()}, "time", &ContentWriter::praise);
}

ContentAnswer comments(const ContentRequest& r, ContentWriter& w) {
    return w.page("SELECT * FROM comments WHERE user_id=?", {r.someoneOrMe()}, "time", &ContentWriter::comment);
}

ContentAnswer lives(const ContentRequest& r, ContentWriter& w) {
    // Reads r.userId, not someoneOrMe(), so the list is the signed-in user's reminders whatever
    // "userId" names.
    return w.page("SELECT l.info_id FROM live_reminders l WHERE l.user_id=?", {r.userId}, "l.time",
                  &ContentWriter::infoRow);
}

// The user's fans (fans) or the users the user follows.
ContentAnswer fansOrFollows(const ContentRequest& r, ContentWriter& w, bool fans) {
    Database& db = w.db;
    // Both queries name the other user "other": for fans it is the follower (rows whose follow_id
    // is the user), for follows the followed user (rows whose user_id is the user).
    auto [sql, params] = timePage(r,
                                  fans ? "SELECT user_id AS other, time FROM follows WHERE follow_id=?"
                                       : "SELECT follow_id AS other, time FROM follows WHERE user_id=?",
                                  {r.someoneOrMe()}, "time");
    pf::Array items;
    for (auto& row : db.query(sql, params)) {
        pf::Value u = w.user(row["other"].stringValue());
        // Rows whose user w.user cannot produce are dropped, so a page can hold fewer items than
        // rows read.
        if (u.isNull()) continue;
        // The time the follow was made is added to the user's record.
        u.set("time", row["time"].longLongValue());
        items.push_back(std::move(u));
    }
    return {0, listOf(std::move(items))};
}

// Follows the user (follow) or stops following.
ContentAnswer followOrNot(const ContentRequest& r, ContentWriter& w, bool follow) {
    Database& db = w.db;
    std::string other = r.param("userId");
    // The checks run in this order: an unknown user answers not found even when it is the caller's
    // own id is not involved, and a known user equal to the caller answers bad request.
    if (db.queryOne("SELECT 1 FROM users WHERE user_id=?", {other}).empty()) return notFound();
    if (other == r.userId) return badRequest();
    // At 200 follows a new user is refused with 3001, while following one already followed still
    // passes and changes nothing; at 199 the 200th follow is allowed.
    if (follow &&
        db.queryOne("SELECT COUNT(*) AS n FROM follows WHERE user_id=?", {r.userId})["n"].longLongValue() >=
            kFollowLimit &&
        db.queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {r.userId, other}).empty())
        return ContentAnswer{3001, {}};
    if (follow)
        db.run("INSERT OR IGNORE INTO follows(user_id, follow_id, time) VALUES(?,?,?)", {r.userId, other, r.nowMs});
    else db.run("DELETE FROM follows WHERE user_id=? AND follow_id=?", {r.userId, other});
    return {};
}

ContentAnswer subscribeSubject(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    // Subscribing a subject subscribes every source under it.
    std::string subjectId = r.param("subjectId");
    // An unknown subject answers kUnknown rather than notFound.
    if (db.queryOne("SELECT 1 FROM subjects WHERE subject_id=?", {subjectId}).empty())
        return ContentAnswer{kUnknown, {}};
    pf::Array ids;
    // Every source of the subject is subscribed, and its id is listed even when it was already
    // subscribed; a subject with no sources answers an empty "sourceIds".
    for (auto& s2 : db.query("SELECT source_id FROM sources WHERE subject_id=? ORDER BY source_id", {subjectId})) {
        db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)",
               {r.userId, s2["source_id"].stringValue(), r.nowMs});
        ids.push_back(pf::Value(s2["source_id"].stringValue()));
    }
    pf::Value data;
    data.set("sourceIds", pf::Value(std::move(ids)));
    return {0, data};
}

// Subscribes a source (subscribe) or ends the subscription.
ContentAnswer subscribeOrNot(const ContentRequest& r, ContentWriter& w, bool subscribe) {
    Database& db = w.db;
    std::string sourceId = r.param("sourceId");
    // Subscribing twice or ending a subscription that does not exist both succeed once the source
    // exists.
    if (db.queryOne("SELECT 1 FROM sources WHERE source_id=?", {sourceId}).empty()) return notFound();
    if (subscribe)
        db.run("INSERT OR IGNORE INTO subscriptions(user_id, source_id, time) VALUES(?,?,?)",
               {r.userId, sourceId, r.nowMs});
    else db.run("DELETE FROM subscriptions WHERE user_id=? AND source_id=?", {r.userId, sourceId});
    return {};
}

ContentAnswer subscriptions(const ContentRequest& r, ContentWriter& w) {
    Database& db = w.db;
    std::string who = r.someoneOrMe();
    pf::Array subjects;
    // DISTINCT keeps a subject to one entry however many of its sources the user subscribes.
    for (auto& j : db.query("SELECT DISTINCT j.* FROM subjects j JOIN sources s ON s.subject_id=j.subject_id "
                            "JOIN subscriptions u ON u.source_id=s.source_id WHERE u.user_id=? ORDER BY j.subject_id",
                            {who})) {
        pf::Value subject;
        std::string id = j["subject_id"].stringValue();
        subject.set("subjectId", id);
        subject.set("subjectName", j["name"].stringValue());
        std::string avatar = j["avatar"].stringValue();
        // An avatar starting with '/' is a path on this server and gets the request's origin put
        // before it; any other value is passed on as it stands.
        if (avatar.rfind("/", 0) == 0) avatar = r.origin + avatar;
        subject.set("avatar", avatar);
        pf::Array sources;
        int64_t mine = 0;
        // All sources of the subject are listed, subscribed or not; "mySubCount" counts those
        // w.source marks as subscribed.
        for (auto& s : db.query("SELECT * FROM sources WHERE subject_id=? ORDER BY source_id", {id})) {
            pf::Value source = w.source(s);
            if (source["isSubscribed"].boolValue()) ++mine;
            sources.push_back(std::move(source));
        }
        // Counts users, not subscriptions: a user subscribed to three of the subject's sources
        // adds one, and the count is added to the subject's base_subscribers.
        int64_t subscribers = db.queryOne(
                                    "SELECT COUNT(DISTINCT u.user_id) AS n FROM subscriptions u JOIN sources s "
                                    "ON s.source_id=u.source_id WHERE s.subject_id=?",
                                    {id})["n"]
                                  .longLongValue();
        subject.set("subscribeCount", j["base_subscribers"].longLongValue() + subscribers);
        subject.set("sourceNum", int64_t(sources.size()));
        subject.set("mySubCount", mine);
        subject.set("sourceList", pf::Value(std::move(sources)));
        subjects.push_back(std::move(subject));
    }
    return {0, listOf(std::move(subjects))};
}

// A subscription names a source, or only a subject.
ContentAnswer subscribeSourceOrSubject(const ContentRequest& r, ContentWriter& w) {
    // A source id wins when both are given; the subject is used only when "sourceId" is empty and
    // "subjectId" is not.
    if (r.param("sourceId").empty() && !r.param("subjectId").empty()) return subscribeSubject(r, w);
    return subscribeOrNot(r, w, true);
}

}  // namespace

// ---- registration ----

void registerUserListEndpoints(Endpoints::Registrar& calls) {
    // Reads calls only look things up; the Changes calls follow, unfollow, subscribe and
    // unsubscribe.
    contentApi(calls, "/user/getDiscussList.json", ContentApi::Reads, discussions);
    contentApi(calls, "/user/getPraiseList.json", ContentApi::Reads, praises);
    contentApi(calls, "/user/getCommentList.json", ContentApi::Reads, comments);
    contentApi(calls, "/user/liveList.json", ContentApi::Reads, lives);
    contentApi(calls, "/user/getFansList.json", ContentApi::Reads,
               [](const ContentRequest& r, ContentWriter& w) { return fansOrFollows(r, w, true); });
    contentApi(calls, "/user/getFollowList.json", ContentApi::Reads,
               [](const ContentRequest& r, ContentWriter& w) { return fansOrFollows(r, w, false); });
    contentApi(calls, "/user/follow.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return followOrNot(r, w, true); });
    contentApi(calls, "/user/cancelFollow.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return followOrNot(r, w, false); });
    contentApi(calls, "/source/subscribe.json", ContentApi::Changes, subscribeSourceOrSubject);
    // Unsubscribing takes only a source; there is no subject-wide counterpart here.
    contentApi(calls, "/source/unsubscribe.json", ContentApi::Changes,
               [](const ContentRequest& r, ContentWriter& w) { return subscribeOrNot(r, w, false); });
    contentApi(calls, "/user/getSubscribeList.json", ContentApi::Reads, subscriptions);
}

}  // namespace portal
