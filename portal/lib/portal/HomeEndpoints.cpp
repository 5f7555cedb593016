// The home of the application against the portal: the cover infos, the home's banners, news and
// tools, the version record, the push service's registrations and the recommended-apps
// descriptor. Seeded from "home.json"; the infos they point at are the content service's.
#include <chrono>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"
#include "portal/ToolCatalog.h"

namespace portal {

namespace {

// Each list table is keyed by its position, so seeding again with INSERT OR REPLACE overwrites the
// rows at the same positions. Tools are keyed by tool_id and carry their order in a separate
// column. app_info holds one row per app type. push_registrations only grows, with each register
// or unregister call appending one row under an autoincremented id.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS head_infos(position INTEGER PRIMARY KEY, info_id TEXT, image_url TEXT, title TEXT,
  summary TEXT, source_id TEXT, source_name TEXT);
CREATE TABLE IF NOT EXISTS home_banners(position INTEGER PRIMARY KEY, info_id TEXT, info_type INTEGER, text TEXT,
  image_url TEXT);
CREATE TABLE IF NOT EXISTS home_news(position INTEGER PRIMARY KEY, info_id TEXT, slug TEXT);
CREATE TABLE IF NOT EXISTS tools(tool_id TEXT PRIMARY KEY, position INTEGER, json TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS app_info(app_type INTEGER PRIMARY KEY, version TEXT, description TEXT,
  update_address TEXT, flag INTEGER);
CREATE TABLE IF NOT EXISTS push_registrations(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, token TEXT,
  product_id TEXT, version TEXT, platform TEXT, screen_pix TEXT, new_device_id TEXT, channel TEXT, pgv TEXT,
  protocol TEXT, os_version TEXT, received INTEGER);
)sql";

// Any failure of readSeedFile aborts with its error. Each list's position counts from 0 in the
// order of its JSON array, so the endpoints' "ORDER BY position" returns the seed's order.
bool seedHome(Database& db, const std::string& folder, std::string* error) {
    pf::Value home;
    if (!readSeedFile(folder, "home.json", home, error)) return false;
    int position = 0;
    for (const auto& h : seedList(home["headInfos"]))
        db.run("INSERT OR REPLACE INTO head_infos VALUES(?,?,?,?,?,?,?)",
               {position++, h["infoId"].stringValue(), h["imageUrl"].stringValue(), h["title"].stringValue(),
                h["summary"].stringValue(), h["sourceId"].stringValue(), h["sourceName"].stringValue()});
    // Reset so that every table's positions start at 0 again instead of continuing from the
    // previous list.
    position = 0;
    for (const auto& b : seedList(home["banners"]))
        db.run("INSERT OR REPLACE INTO home_banners VALUES(?,?,?,?,?)",
               {position++, b["infoId"].stringValue(), b["infoType"].intValue(), b["text"].stringValue(),
                b["imageUrl"].stringValue()});
    position = 0;
    for (const auto& n : seedList(home["news"]))
        db.run("INSERT OR REPLACE INTO home_news VALUES(?,?,?)",
               {position++, n["infoId"].stringValue(), n["slug"].stringValue()});
    position = 0;
    // The whole seed object is kept as JSON text; homeIndex later hands it to
    // ToolCatalog::fromSeed, which builds the tool entry from it.
    for (const auto& t : seedList(home["tools"]))
        db.run("INSERT OR REPLACE INTO tools(tool_id, position, json) VALUES(?,?,?)",
               {t["toolId"].stringValue(), position++, pf::Json::write(t)});
    // No position here: a later entry with the same appType replaces an earlier one, and flag is
    // stored from the seed's boolean.
    for (const auto& a : seedList(home["appInfo"]))
        db.run("INSERT OR REPLACE INTO app_info VALUES(?,?,?,?,?)",
               {a["appType"].intValue(), a["version"].stringValue(), a["description"].stringValue(),
                a["updateAddress"].stringValue(), a["flag"].boolValue()});
    return true;
}

// ---- API ----

void headRecommend(ApiExchange& ex) {
    // Rows come back in seed order, with column names mapped to the client's camelCase keys. An
    // empty table still answers Success, with an empty list.
    pf::Array list;
    for (const auto& row : ex.db().query("SELECT * FROM head_infos ORDER BY position")) {
        pf::Value v(row);
        pf::Value item;
        item.set("infoId", v["info_id"].stringValue());
        // Stored image paths are made absolute against the origin of the current request, so the
        // same seed works under any host.
        item.set("imageUrl", absoluteUrl(ex.origin(), v["image_url"].stringValue()));
        item.set("title", v["title"].stringValue());
        item.set("summary", v["summary"].stringValue());
        item.set("sourceId", v["source_id"].stringValue());
        item.set("sourceName", v["source_name"].stringValue());
        list.push_back(item);
    }
    pf::Value data;
    data.set("list", pf::Value(std::move(list)));
    ex.reply(ResultCode::Success, data);
}

// The banners, news and tools go out together in one reply, under the keys bannerList,
// recommendInfoList and toolList.
void homeIndex(ApiExchange& ex) {
    pf::Array banners, news, tools;
    for (const auto& row : ex.db().query("SELECT * FROM home_banners ORDER BY position")) {
        pf::Value v(row);
        pf::Value item;
        item.set("infoId", v["info_id"].stringValue());
        item.set("infoType", v["info_type"].intValue());
        item.set("text", v["text"].stringValue());
        item.set("imageUrl", absoluteUrl(ex.origin(), v["image_url"].stringValue()));
        banners.push_back(item);
    }
    for (const auto& row : ex.db().query("SELECT * FROM home_news ORDER BY position")) {
        pf::Value v(row);
        pf::Value item;
        item.set("infoId", v["info_id"].stringValue());
        item.set("slug", v["slug"].stringValue());
        news.push_back(item);
    }
    // Only the stored JSON is read; the position column only orders the tools.
    for (const auto& row : ex.db().query("SELECT json FROM tools ORDER BY position"))
        tools.push_back(ToolCatalog::fromSeed(ex.db(), pf::Value(row)["json"].stringValue(), ex.origin()));
    pf::Value data;
    data.set("bannerList", pf::Value(std::move(banners)));
    data.set("recommendInfoList", pf::Value(std::move(news)));
    data.set("toolList", pf::Value(std::move(tools)));
    ex.reply(ResultCode::Success, data);
}

void appInfo(ApiExchange& ex) {
    // All three parameters must be present, or the call fails with BadRequest, yet only apptype
    // selects the record.
    if (!ex.hasParam("apptype") || !ex.hasParam("version") || !ex.hasParam("channel"))
        return ex.reply(ResultCode::BadRequest);
    // apptype is converted to an integer by stringIntValue before the lookup, since app_type is an
    // INTEGER key.
    auto row = ex.db().queryOne("SELECT * FROM app_info WHERE app_type=?", {pf::stringIntValue(ex.param("apptype"))});
    pf::Value data;
    // An unknown app type still answers Success, just without "clientInfo".
    if (!row.empty()) {
        pf::Value v(row);
        pf::Value client;
        client.set("version", v["version"].stringValue());
        client.set("description", v["description"].stringValue());
        client.set("updateAddress", absoluteUrl(ex.origin(), v["update_address"].stringValue()));
        // appType goes back as a string, though it is stored as an integer.
        client.set("appType", v["app_type"].stringValue());
        client.set("flag", v["flag"].boolValue());
        data.set("clientInfo", client);
    }
    ex.reply(ResultCode::Success, data);
}

// ---- the push service ----

int64_t nowSeconds() {
    // Wall-clock seconds since the epoch, stored as the "received" time of a push registration.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The names of the query's parts, in the order sent.
std::vector<std::string> queryNames(const std::string& target) {
    // For example, "/pns/service/register?uid=a&productId=b" gives ["uid","productId"]. A part
    // without '=' counts as a name in full, and a target with no '?' gives an empty list.
    std::vector<std::string> names;
    size_t q = target.find('?');
    if (q == std::string::npos) return names;
    std::stringstream parts(target.substr(q + 1));
    std::string part;
    while (std::getline(parts, part, '&')) names.push_back(part.substr(0, part.find('=')));
    return names;
}

// The HTTP status is always 200; the outcome travels in resCode, with the reason "ok" only for 200
// and "bad request" for any other code.
void pushReply(RouteExchange& ex, int code) {
    pf::Value reply;
    reply.set("resCode", code);
    reply.set("resReason", code == 200 ? "ok" : "bad request");
    ex.respond(200, pf::Json::write(reply), "application/json; charset=utf-8");
}

// The service reads its parts by position, as the client sends them.
void pushRegister(RouteExchange& ex) {
    // The query must name exactly these twelve parts in exactly this order: a missing, extra or
    // swapped name (such as version before productId) answers 400. os and deviceId are required
    // but not stored, and thirdparty is stored as the channel.
    static const std::vector<std::string> order = {"uid",        "productId", "version",  "os",
                                                   "platform",   "screenPix", "deviceId", "newDeviceId",
                                                   "thirdparty", "pgv",       "protocol", "osVersion"};
    // A registration also needs a non-empty uid, which becomes the token.
    if (queryNames(ex.target()) != order || ex.param("uid").empty()) return pushReply(ex, 400);
    ex.db().run(
        "INSERT INTO push_registrations(kind, token, product_id, version, platform, screen_pix, new_device_id, "
        "channel, pgv, protocol, os_version, received) VALUES('register',?,?,?,?,?,?,?,?,?,?,?)",
        {ex.param("uid"), ex.param("productId"), ex.param("version"), ex.param("platform"), ex.param("screenPix"),
         ex.param("newDeviceId"), ex.param("thirdparty"), ex.param("pgv"), ex.param("protocol"), ex.param("osVersion"),
         nowSeconds()});
    pushReply(ex, 200);
}

void pushUnregister(RouteExchange& ex) {
    // Only these three names, in this order, are accepted.
    static const std::vector<std::string> order = {"uid", "productId", "version"};
    if (queryNames(ex.target()) != order || ex.param("uid").empty()) return pushReply(ex, 400);
    // Unregistering appends a row of kind 'unregister' instead of deleting the earlier
    // registration; only token, product, version and time are filled.
    ex.db().run(
        "INSERT INTO push_registrations(kind, token, product_id, version, received) "
        "VALUES('unregister',?,?,?,?)",
        {ex.param("uid"), ex.param("productId"), ex.param("version"), nowSeconds()});
    pushReply(ex, 200);
}

// ---- the recommended-apps descriptor ----

void moreAppsDescriptor(RouteExchange& ex) {
    // The body is fixed, whatever device kind or path segments the route matched.
    ex.respond(200, R"({"display":true})", "application/json; charset=utf-8");
}

}  // namespace

// ---- registration ----

void registerHomeEndpoints(Endpoints::Registrar& calls) {
    // Registers the home tables' schema together with the seeder that fills them from "home.json".
    calls.tables("home", kSchema, seedHome);
    calls.api("/info/getHeadRecommend.json", false, headRecommend);
    calls.api("/gameAssistant/index.json", false, homeIndex);
    calls.api("/app/getAppInfo.json", false, appInfo);
    calls.get("/pns/service/register", pushRegister);
    calls.get("/pns/service/unregister", pushUnregister);
    // For example, "/dma/iOS/pad/a/b/c/info.json" matches: phone or pad, then three segments of
    // any characters but '/'.
    calls.get("/dma/iOS/(phone|pad)/[^/]+/[^/]+/[^/]+/info\\.json", moreAppsDescriptor);
}

}  // namespace portal
