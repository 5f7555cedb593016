// The signed-in user's SNS bindings, as the client's account sync reads and writes them: the
// download lists them, the upload stores what the device sends and answers the stored list. An
// account that signed in through an SNS platform starts with that platform's binding (its token
// and uid), older than anything the device holds.
#include <algorithm>
#include <chrono>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

const char* kSnsBindingSchema = R"sql(
CREATE TABLE IF NOT EXISTS sns_bindings(user_id TEXT, type INTEGER, time_ms INTEGER, raw_info TEXT,
  PRIMARY KEY(user_id, type));
)sql";

// The server's platform codes of the sync by the login types of SNS sign-ins.
int serverCodeOfLoginType(int64_t loginType) {
    switch (loginType) {
        case 1: return 1;  // Tencent Weibo
        case 2: return 2;  // Sina Weibo
        case 3: return 3;  // Renren
        case 6: return 4;  // QQ
        default: return -1;
    }
}

pf::Value entry(int64_t type, int64_t timeMs, const std::string& rawInfo) {
    pf::Value item;
    item.set("type", type);
    item.set("timeDiff", timeMs);
    item.set("rawInfo", rawInfo);
    return item;
}

pf::Value bindingsOf(Database& db, const std::string& userId) {
    pf::Array list;
    std::vector<int64_t> stored;
    for (const auto& row : db.query("SELECT * FROM sns_bindings WHERE user_id=? ORDER BY type", {userId})) {
        pf::Value v(row);
        stored.push_back(v["type"].longLongValue());
        list.push_back(entry(v["type"].longLongValue(), v["time_ms"].longLongValue(), v["raw_info"].stringValue()));
    }
    for (const auto& row : db.query("SELECT * FROM sns_accounts WHERE user_id=?", {userId})) {
        pf::Value v(row);
        int code = serverCodeOfLoginType(v["type"].longLongValue());
        if (code < 0 || std::find(stored.begin(), stored.end(), code) != stored.end()) continue;
        pf::Value raw;
        raw.set("token", v["access_token"].stringValue());
        raw.set("uid", v["uid"].stringValue());
        raw.set("nickname", v["foreign_nickname"].stringValue());
        raw.set("ver", "2");
        list.push_back(entry(code, 0, pf::Json::write(raw)));
    }
    pf::Value data;
    data.set("list", pf::Value(std::move(list)));
    return data;
}

int64_t bindingNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "accountlist": [{"type": code, "rawInfo": JSON text}]; a binding holding only "ver" was unbound.
// A list with one malformed entry changes nothing.
void upload(ApiExchange& ex) {
    auto accounts = pf::Json::parse(ex.param("accountlist"));
    if (!accounts || !accounts->asArray()) return ex.reply(ResultCode::BadRequest);
    std::vector<std::pair<int64_t, pf::Value>> bindings;
    for (const auto& account : *accounts->asArray()) {
        int64_t type = account["type"].longLongValue();
        auto raw = pf::Json::parse(account["rawInfo"].stringValue());
        if (type < 0 || type > 4 || !raw || !raw->asDictionary()) return ex.reply(ResultCode::BadRequest);
        bindings.emplace_back(type, *raw);
    }
    for (const auto& [type, raw] : bindings) {
        if (raw.asDictionary()->size() <= 1 && raw.has("ver"))
            ex.db().run("DELETE FROM sns_bindings WHERE user_id=? AND type=?", {ex.userId(), type});
        else
            ex.db().run("INSERT OR REPLACE INTO sns_bindings(user_id, type, time_ms, raw_info) VALUES(?,?,?,?)",
                        {ex.userId(), type, bindingNowMs(), pf::Json::write(raw)});
    }
    ex.reply(ResultCode::Success, bindingsOf(ex.db(), ex.userId()));
}

}  // namespace

// ---- registration ----

void registerSnsBindingEndpoints(Endpoints::Registrar& calls) {
    calls.tables("sns_bindings", kSnsBindingSchema, [](Database&, const std::string&, std::string*) { return true; });
    calls.api("/set/get_bindingInfo.json", true,
              [](ApiExchange& ex) { ex.reply(ResultCode::Success, bindingsOf(ex.db(), ex.userId())); });
    calls.api("/set/uploadBindingAccount.json", true, upload);
}

}  // namespace portal
