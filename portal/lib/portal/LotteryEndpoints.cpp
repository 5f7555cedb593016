// The lottery tool's calls: its home (pictures, rules page, draws left, the share and wait
// states), one draw a call from the user's own seeded sequence of outcomes, the one extra draw a
// day for sharing (the client shares on its own, so the portal grants it when a user with no
// draws left and not yet shared draws), the user's prizes, the details form of a prize (its
// entries checked and stored; the prize then counts as received) and receiving a prize (answered
// as a draw's result, with the details form while the prize still needs it).
// Seeded from "lottery.json".
#include <chrono>
#include <fstream>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

// Config holds key/value text, including images and sequence as JSON text. Prizes are stored as
// JSON bodies. Users hold draw state. Each award row keeps its received flag and the submitted
// details as JSON in addresses.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS lottery_config(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS lottery_prizes(prize_id TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS lottery_users(user_id TEXT PRIMARY KEY, remain INTEGER, shared INTEGER,
  next_draw INTEGER, draws INTEGER);
CREATE TABLE IF NOT EXISTS lottery_awards(lottery_id TEXT PRIMARY KEY, user_id TEXT, prize_id TEXT, time INTEGER,
  awarded INTEGER, addresses TEXT);
)sql";

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing lottery.json seeds nothing and still succeeds; a file that is not JSON fails. INSERT
// OR REPLACE lets reseeding overwrite rows with the same keys. Seeded users restart at draws 0. An
// award is dated daysAgo*86400 seconds back, so daysAgo 2 gives now-172800.
bool seedLottery(Database& db, const std::string& folder, std::string* error) {
    std::ifstream in(folder + "/lottery.json", std::ios::binary);
    if (!in) return true;
    std::stringstream s;
    s << in.rdbuf();
    auto seed = pf::Json::parse(s.str());
    if (!seed) {
        if (error) *error = "seed file is not JSON: lottery.json";
        return false;
    }
    for (const char* key : {"images", "sequence"})
        db.run("INSERT OR REPLACE INTO lottery_config VALUES(?,?)", {key, pf::Json::write((*seed)[key])});
    db.run("INSERT OR REPLACE INTO lottery_config VALUES(?,?)", {"ruleUrl", (*seed)["ruleUrl"].stringValue()});
    db.run("INSERT OR REPLACE INTO lottery_config VALUES(?,?)",
           {"defaultRemain", (*seed)["defaultRemain"].stringValue()});
    if (const pf::Array* prizes = (*seed)["prizes"].asArray())
        for (const pf::Value& p : *prizes)
            db.run("INSERT OR REPLACE INTO lottery_prizes VALUES(?,?)",
                   {p["prizeId"].stringValue(), pf::Json::write(p)});
    const int64_t now = nowSeconds();
    if (const pf::Array* users = (*seed)["users"].asArray())
        for (const pf::Value& u : *users)
            db.run("INSERT OR REPLACE INTO lottery_users VALUES(?,?,?,?,0)",
                   {u["userId"].stringValue(), u["remain"].intValue(), u["shared"].boolValue() ? 1 : 0,
                    u["waitSeconds"].longLongValue() > 0 ? now + u["waitSeconds"].longLongValue() : 0});
    if (const pf::Array* awards = (*seed)["awards"].asArray())
        for (const pf::Value& a : *awards)
            db.run("INSERT OR REPLACE INTO lottery_awards VALUES(?,?,?,?,?,'')",
                   {a["lotteryId"].stringValue(), a["userId"].stringValue(), a["prizeId"].stringValue(),
                    now - a["daysAgo"].longLongValue() * 86400, a["awarded"].boolValue() ? 1 : 0});
    return true;
}

std::string config(Database& db, const std::string& key) {
    auto row = db.queryOne("SELECT value FROM lottery_config WHERE key=?", {key});
    return pf::Value(row)["value"].stringValue();
}

struct UserState {
    // remain is draws left today. draws is the lifetime count, which indexes the outcome sequence
    // and names award ids. nextDraw is the epoch second a wait ends, 0 for none.
    int64_t remain = 0, draws = 0, nextDraw = 0;
    // Whether the day's extra draw for sharing has been taken.
    bool shared = false;
};

// A user the seed does not name starts with the default draws.
UserState userState(Database& db, const std::string& userId) {
    auto row = db.queryOne("SELECT * FROM lottery_users WHERE user_id=?", {userId});
    if (row.empty()) {
        const int64_t remain = pf::stringIntValue(config(db, "defaultRemain"));
        // OR IGNORE keeps this from failing if the row already exists.
        db.run("INSERT OR IGNORE INTO lottery_users VALUES(?,?,0,0,0)", {userId, remain});
        return {remain, 0, 0, false};
    }
    pf::Value v(row);
    UserState u{v["remain"].longLongValue(), v["draws"].longLongValue(), v["next_draw"].longLongValue(),
                v["shared"].intValue() != 0};
    // draws is not reset, so the outcome sequence carries on across days.
    if (u.nextDraw > 0 && u.nextDraw <= nowSeconds()) {
        // The wait is over: a new day's draws, and sharing counts again.
        u.remain = pf::stringIntValue(config(db, "defaultRemain"));
        u.shared = false;
        u.nextDraw = 0;
        db.run("UPDATE lottery_users SET remain=?, shared=0, next_draw=0 WHERE user_id=?", {u.remain, userId});
    }
    return u;
}

int64_t secondsToNext(const UserState& u) {
    const int64_t left = u.nextDraw - nowSeconds();
    // For example, nextDraw 100 seconds ahead gives 100. With no wait pending but no draws left
    // and sharing used, a full day (86400) is reported.
    return left > 0 ? left : (u.remain < 1 && u.shared ? 86400 : 0);
}

void putCounts(pf::Value& out, const UserState& u) {
    out.set("count", u.draws);
    out.set("remainCount", u.remain);
    out.set("isShare", u.shared);
    out.set("nextTime", secondsToNext(u));
}

pf::Value prizeJson(Database& db, const std::string& prizeId) {
    auto row = db.queryOne("SELECT body FROM lottery_prizes WHERE prize_id=?", {prizeId});
    // A missing prize or a body that is not JSON gives a null Value.
    return pf::Json::parse(pf::Value(row)["body"].stringValue()).value_or(pf::Value());
}

pf::Value meedJson(const pf::Value& prize, const std::string& lotteryId, int64_t time, bool awarded) {
    pf::Value m;
    m.set("lotteryId", lotteryId);
    m.set("lotteryName", prize["name"]);
    m.set("description", prize["description"]);
    // contentTitle and content default to empty arrays when the prize lacks them.
    m.set("contentTitle", prize.has("contentTitle") ? prize["contentTitle"] : pf::Value(pf::Array()));
    m.set("content", prize.has("content") ? prize["content"] : pf::Value(pf::Array()));
    m.set("awarded", awarded);
    m.set("time", time);
    return m;
}

void home(ApiExchange& ex) {
    // userState may create or reset the user's row, so even the home call writes.
    const UserState u = userState(ex.db(), ex.userId());
    pf::Array images;
    // A missing or non-array images config leaves imageList empty.
    if (auto list = pf::Json::parse(config(ex.db(), "images")); list && list->asArray())
        for (const pf::Value& i : *list->asArray())
            images.push_back(pf::Value(absoluteUrl(ex.origin(), i.stringValue())));
    pf::Value info;
    info.set("imageList", pf::Value(std::move(images)));
    info.set("ruleUrl", absoluteUrl(ex.origin(), config(ex.db(), "ruleUrl")));
    putCounts(info, u);
    auto awards = ex.db().queryOne("SELECT COUNT(*) AS n FROM lottery_awards WHERE user_id=?", {ex.userId()});
    info.set("hasAward", pf::Value(awards)["n"].intValue() > 0);
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"list", info}}));
}

void draw(ApiExchange& ex) {
    UserState u = userState(ex.db(), ex.userId());
    if (u.remain < 1 && !u.shared) {
        // The day's one draw for sharing.
        u.shared = true;
        u.remain = 1;
    }
    // Reached only when draws are used up and the share draw was already taken.
    if (u.remain < 1) return ex.reply(ResultCode::BadRequest);
    const auto sequence = pf::Json::parse(config(ex.db(), "sequence")).value_or(pf::Value());
    const pf::Array* steps = sequence.asArray();
    // The prize is the sequence entry at draws modulo its length: a sequence of 4 with draws 5
    // gives entry 1. An empty entry, or an empty or missing sequence, means a miss.
    const std::string prizeId = steps && !steps->empty() ? (*steps)[size_t(u.draws) % steps->size()].stringValue() : "";
    u.remain -= 1;
    u.draws += 1;
    // The day's wait starts only once the share draw is spent, which is why remain alone does not
    // start it.
    if (u.remain < 1 && u.shared) u.nextDraw = nowSeconds() + 86400;
    // The state is stored before the award is written, so the draw counts even if no prize
    // follows.
    ex.db().run("UPDATE lottery_users SET remain=?, shared=?, next_draw=?, draws=? WHERE user_id=?",
                {u.remain, u.shared ? 1 : 0, u.nextDraw, u.draws, ex.userId()});
    pf::Value out;
    out.set("hit", !prizeId.empty());
    if (!prizeId.empty()) {
        const pf::Value prize = prizeJson(ex.db(), prizeId);
        // For example, user 42's third draw gets the id "d42-3".
        const std::string lotteryId = "d" + ex.userId() + "-" + std::to_string(u.draws);
        const int64_t now = nowSeconds();
        ex.db().run("INSERT OR REPLACE INTO lottery_awards VALUES(?,?,?,?,?,'')",
                    {lotteryId, ex.userId(), prizeId, now, prize.has("addressList") ? 0 : 1});
        out.set("index", prize["index"]);
        out.set("meed", meedJson(prize, lotteryId, now, !prize.has("addressList")));
        out.set("addressList", prize.has("addressList") ? prize["addressList"] : pf::Value(pf::Array()));
    } else {
        // A miss answers index 0 with no meed.
        out.set("index", 0);
        out.set("addressList", pf::Value(pf::Array()));
    }
    putCounts(out, u);
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"list", out}}));
}

void records(ApiExchange& ex) {
    pf::Array meeds;
    for (const auto& row :
         ex.db().query("SELECT * FROM lottery_awards WHERE user_id=? ORDER BY time DESC", {ex.userId()})) {
        pf::Value a(row);
        meeds.push_back(meedJson(prizeJson(ex.db(), a["prize_id"].stringValue()), a["lottery_id"].stringValue(),
                                 a["time"].longLongValue(), a["awarded"].intValue() != 0));
    }
    ex.reply(ResultCode::Success,
             pf::Value(pf::Dictionary{{"list", pf::Value(pf::Dictionary{{"meedList", pf::Value(std::move(meeds))}})}}));
}

// The user's own prize, or nothing.
pf::Value awardOf(ApiExchange& ex, const std::string& lotteryId) {
    auto row =
        ex.db().queryOne("SELECT * FROM lottery_awards WHERE lottery_id=? AND user_id=?", {lotteryId, ex.userId()});
    // The user_id condition makes another user's lottery id answer null, like an unknown one.
    return row.empty() ? pf::Value() : pf::Value(row);
}

void inputInfo(ApiExchange& ex) {
    // The award id arrives in "addressId". A prize without addressList always fails the checks
    // below.
    const pf::Value award = awardOf(ex, ex.param("addressId"));
    if (award.isNull()) return ex.reply(ResultCode::BadRequest);
    const pf::Value prize = prizeJson(ex.db(), award["prize_id"].stringValue());
    const auto entries = pf::Json::parse(ex.param("addresses"));
    const pf::Array* given = entries ? entries->asArray() : nullptr;
    const pf::Array* wanted = prize["addressList"].asArray();
    // The entries must be a JSON array with one entry per wanted field, in the same order. Each
    // entry needs the same type as its wanted field and non-empty content.
    if (!given || !wanted || given->size() != wanted->size()) return ex.reply(ResultCode::BadRequest);
    for (size_t i = 0; i < given->size(); ++i) {
        const pf::Value& e = (*given)[i];
        if (e["type"].intValue() != (*wanted)[i]["type"].intValue() || e["content"].stringValue().empty())
            return ex.reply(ResultCode::BadRequest);
    }
    // Stores the entries and marks the prize received. A later valid call overwrites them.
    ex.db().run("UPDATE lottery_awards SET awarded=1, addresses=? WHERE lottery_id=?",
                {pf::Json::write(*entries), ex.param("addressId")});
    ex.reply(ResultCode::Success);
}

// Reads only; the award's state is never changed here.
void receive(ApiExchange& ex) {
    const pf::Value award = awardOf(ex, ex.param("lotteryId"));
    if (award.isNull()) return ex.reply(ResultCode::BadRequest);
    const pf::Value prize = prizeJson(ex.db(), award["prize_id"].stringValue());
    const bool awarded = award["awarded"].intValue() != 0;
    // The prize as a draw's result: a prize not received that needs details names their form.
    pf::Value out;
    out.set("hit", true);
    out.set("index", prize["index"]);
    out.set("meed", meedJson(prize, ex.param("lotteryId"), award["time"].longLongValue(), awarded));
    out.set("addressList", !awarded && prize.has("addressList") ? prize["addressList"] : pf::Value(pf::Array()));
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"list", out}}));
}

}  // namespace

// ---- registration ----

void registerLotteryEndpoints(Endpoints::Registrar& calls) {
    // The lottery tables and their seeder are registered together with the five calls.
    calls.tables("lottery", kSchema, seedLottery);
    calls.api("/guessing/homepage.json", true, home);
    calls.api("/guessing/lottery.json", true, draw);
    calls.api("/guessing/myLottery.json", true, records);
    calls.api("/guessing/inputInfo.json", true, inputInfo);
    calls.api("/guessing/recieve.json", true, receive);
}

}  // namespace portal
