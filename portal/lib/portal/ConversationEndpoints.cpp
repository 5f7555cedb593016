// One private-message conversation against the portal: the letters between the signed-in user
// and a peer ("/message/peer_private_list.json", newest first, "sinceTime"/"maxTime"/"count"
// paging; fetching marks the peer's letters to the user read), and sending one
// ("/message/private_reply.json": "userId" and "type" in the query, "msg", "picture" or
// "audio" with "duration" in the form; answers the stored letter as "letter"). The receiver's
// unread letter count ("letterCount" of "/message/unread_count.json") follows both.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

int64_t numberParam(const ApiExchange& ex, const char* name, int64_t fallback) {
    const std::string text = ex.param(name);
    if (text.empty()) return fallback;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0 ? int64_t(v) : fallback;
}

pf::Value letterOf(ApiExchange& ex, const pf::Dictionary& row) {
    pf::Value r(row);
    pf::Value m;
    m.set("id", r["letter_id"].stringValue());
    m.set("userId", r["from_user"].stringValue());
    m.set("type", r["type"].intValue());
    m.set("msg", r["text"].stringValue());
    if (!r["picture"].stringValue().empty()) m.set("picture", absoluteUrl(ex.origin(), r["picture"].stringValue()));
    if (!r["audio"].stringValue().empty()) m.set("audio", absoluteUrl(ex.origin(), r["audio"].stringValue()));
    m.set("duration", r["duration"].longLongValue());
    m.set("read", r["is_read"].intValue() != 0);
    m.set("createTime", r["time"].longLongValue());
    return m;
}

bool knownUser(ApiExchange& ex, const std::string& userId) {
    return !userId.empty() && !ex.db().queryOne("SELECT 1 FROM users WHERE user_id=?", {userId}).empty();
}

void peerLetters(ApiExchange& ex) {
    const std::string me = ex.userId(), peer = ex.param("userId");
    if (!knownUser(ex, peer)) return ex.reply(ResultCode::BadRequest);
    const int64_t since = numberParam(ex, "sinceTime", -1), before = numberParam(ex, "maxTime", INT64_MAX);
    const int64_t count = std::clamp<int64_t>(numberParam(ex, "count", 25), 1, 100);
    pf::Array list;
    for (const auto& row :
         ex.db().query("SELECT * FROM letters WHERE ((from_user=? AND to_user=?) OR (from_user=? AND to_user=?)) "
                       "AND time>? AND time<? ORDER BY time DESC, letter_id DESC LIMIT ?",
                       {me, peer, peer, me, since, before, count}))
        list.push_back(letterOf(ex, row));
    // Read now: the user's unread letter count drops by as many.
    pf::Value unread(ex.db().queryOne("SELECT COUNT(*) AS n FROM letters WHERE from_user=? AND to_user=? AND is_read=0",
                                      {peer, me}));
    ex.db().run("UPDATE letters SET is_read=1 WHERE from_user=? AND to_user=? AND is_read=0", {peer, me});
    ex.db().run("UPDATE unread_counts SET count=MAX(0, count-?) WHERE user_id=? AND name='letterCount'",
                {unread["n"].longLongValue(), me});
    pf::Value data;
    data.set("list", pf::Value(std::move(list)));
    ex.reply(0, data);
}

void reply(ApiExchange& ex) {
    const std::string me = ex.userId(), peer = ex.param("userId");
    const int64_t type = numberParam(ex, "type", 0);
    if (!knownUser(ex, peer) || peer == me || type < 1 || type > 3) return ex.reply(ResultCode::BadRequest);
    const std::string text = ex.param("msg"), picture = ex.param("picture"), audio = ex.param("audio");
    if ((type == 1 && text.empty()) || (type == 2 && picture.empty()) || (type == 3 && audio.empty()))
        return ex.reply(ResultCode::BadRequest);
    // To the millisecond, as letters sent in one breath keep their order in the peer's list.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The row this request wrote: two letters sent at once must not both answer with the later.
    auto row = ex.db().queryOne(
        "INSERT INTO letters(from_user, to_user, type, text, is_read, time, picture, audio, duration) "
        "VALUES(?,?,?,?,0,?,?,?,?) RETURNING *",
        {me, peer, type, text, now, picture, audio, numberParam(ex, "duration", 0)});
    ex.db().run("INSERT OR IGNORE INTO unread_counts(user_id, name, count) VALUES(?, 'letterCount', 0)", {peer});
    ex.db().run("UPDATE unread_counts SET count=count+1 WHERE user_id=? AND name='letterCount'", {peer});
    pf::Value data;
    data.set("letter", letterOf(ex, row));
    ex.reply(0, data);
}

}  // namespace

// ---- registration ----

void registerConversationEndpoints(Endpoints::Registrar& calls) {
    calls.api("/message/peer_private_list.json", true, peerLetters);
    calls.api("/message/private_reply.json", true, reply);
}

}  // namespace portal
