// The application shell's calls beyond the home: the notification settings per user
// ("/set/app_get.json", "/set/app_set.json"), reports on infos ("/info/report.json"), the
// feedback service at the origin ("/ft/file.fb?op=up" for the zipped logs, "/ft/commentInner.fb"
// for the GB 18030 form, both kept, crash reports included) and the recommended-apps list of the
// static host ("/dma/iOS/<phone|pad>/<bundle id>/<channel>/app.json", icons under "/static/").
// Seeded from "moreapps.json".
#include <chrono>

#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/FormString.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

// Settings hold one row per user, replaced on each save; reports and both kinds of feedback are
// appended under autoincrement ids; the recommended apps are keyed by list position.
const char* kAppShellSchema = R"sql(
CREATE TABLE IF NOT EXISTS app_settings(user_id TEXT PRIMARY KEY, config TEXT NOT NULL, updated INTEGER);
CREATE TABLE IF NOT EXISTS info_reports(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT, info_id TEXT, type INTEGER,
  message TEXT, received INTEGER);
CREATE TABLE IF NOT EXISTS feedback_files(file_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, filename TEXT,
  content TEXT, received INTEGER);
CREATE TABLE IF NOT EXISTS feedback_items(id INTEGER PRIMARY KEY AUTOINCREMENT, product_id TEXT, feedback_id TEXT,
  user_name TEXT, title TEXT, content TEXT, resolution TEXT, file_id TEXT, file_name TEXT, contact TEXT,
  received INTEGER);
CREATE TABLE IF NOT EXISTS more_apps(position INTEGER PRIMARY KEY, json TEXT NOT NULL);
)sql";

// appSet requires every one of these names, and defaultConfig sets each of them.
const char* const kSwitches[] = {
    "receiveAllMessage", "receiveAllComment", "banPush",       "praise", "atMe", "newComment",
    "newLetter",         "newFans",           "friendDynamic", "shock",  "sound"};

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool seedAppShell(Database& db, const std::string& folder, std::string* error) {
    pf::Value parsed;
    if (!readSeedFile(folder, "moreapps.json", parsed, error)) return false;
    // A null value after a successful read seeds nothing and still counts as success.
    if (parsed.isNull()) return true;
    int position = 0;
    // Entries are stored as JSON text under positions 0, 1, 2… in file order; if "apps" is not an
    // array nothing is stored. A repeated seed overwrites the same positions.
    if (const pf::Array* apps = parsed["apps"].asArray())
        for (const auto& app : *apps)
            db.run("INSERT OR REPLACE INTO more_apps VALUES(?,?)", {position++, pf::Json::write(app)});
    return true;
}

// A new user's settings: every notification on, friend activity off.
pf::Value defaultConfig() {
    pf::Value config;
    // Nine switches come out true; banPush and friendDynamic come out false.
    for (const char* key : kSwitches)
        config.set(key, std::string(key) != "banPush" && std::string(key) != "friendDynamic");
    return config;
}

pf::Value storedConfig(ApiExchange& ex) {
    // A user without a row gets the defaults and no row is written, so appGet never creates
    // settings; a stored config that does not parse also yields the defaults.
    auto row = ex.db().queryOne("SELECT config FROM app_settings WHERE user_id=?", {ex.userId()});
    if (row.empty()) return defaultConfig();
    auto parsed = pf::Json::parse(pf::Value(row)["config"].stringValue());
    return parsed ? *parsed : defaultConfig();
}

pf::Value configReply(const pf::Value& config) {
    pf::Value data;
    data.set("config", config);
    return data;
}

void appGet(ApiExchange& ex) { ex.reply(ResultCode::Success, configReply(storedConfig(ex))); }

// "config": the eleven switches as "true"/"false" (or booleans), and "timestamp" when the client
// sends a change it could not deliver earlier.
void appSet(ApiExchange& ex) {
    auto sent = pf::Json::parse(ex.param("config"));
    if (!sent || !sent->isDictionary()) return ex.reply(ResultCode::BadRequest);
    pf::Value config;
    for (const char* key : kSwitches) {
        const pf::Value& v = (*sent)[key];
        // A single missing switch refuses the whole request and nothing is stored, so partial
        // updates are impossible.
        if (v.isNull()) return ex.reply(ResultCode::BadRequest);
        // As a string, only the exact text "true" turns a switch on; "TRUE" or "1" sent as strings
        // turn it off.
        config.set(key, v.isString() ? v.stringValue() == "true" : v.boolValue());
    }
    // A numeric timestamp is kept in the stored config and echoed back; any other extra keys are
    // dropped.
    if ((*sent)["timestamp"].isNumber()) config.set("timestamp", (*sent)["timestamp"].longLongValue());
    ex.db().run("INSERT OR REPLACE INTO app_settings(user_id, config, updated) VALUES(?,?,?)",
                {ex.userId(), pf::Json::write(config), nowSeconds()});
    ex.reply(ResultCode::Success, configReply(config));
}

void report(ApiExchange& ex) {
    int type = pf::Value(ex.param("type")).intValue();
    // The type must lie in 21 to 28 inclusive and an info id must be given; otherwise nothing is
    // written.
    if (ex.param("infoId").empty() || type < 21 || type > 28) return ex.reply(ResultCode::BadRequest);
    ex.db().run("INSERT INTO info_reports(user_id, info_id, type, message, received) VALUES(?,?,?,?,?)",
                {ex.userId(), ex.param("infoId"), type, ex.param("message"), nowSeconds()});
    ex.reply(ResultCode::Success);
}

// ---- the feedback service (GB 18030 replies) ----

void gbReply(RouteExchange& ex, const std::string& text) {
    // GB 18030 encodes ASCII byte for byte, so the ASCII replies below go out unchanged; if
    // conversion fails, the text is sent as it is.
    ex.respond(200, pf::text::utf8ToGb18030(text).value_or(text), "text/plain; charset=GB18030");
}

void feedbackUpload(RouteExchange& ex) {
    // The route accepts any POST to file.fb; every op other than "up" gets an error object with
    // status 200.
    if (ex.param("op") != "up") return gbReply(ex, "{\"error\":\"unknown op\"}");
    std::string name, filename, content;
    bool hasFile = false;
    // When a part name repeats, the last part wins.
    for (const auto& part : ex.parts()) {
        if (part.name == "name") name = part.content;
        else if (part.name == "filename") filename = part.content;
        else if (part.name == "logfile") content = part.content, hasFile = true;
    }
    if (!hasFile || content.empty()) return gbReply(ex, "{\"error\":\"no file\"}");
    ex.db().run("INSERT INTO feedback_files(name, filename, content, received) VALUES(?,?,?,?)",
                {name, filename, pf::Value(content), nowSeconds()});
    // The id sent back is the largest file_id in the table, read right after the insert.
    auto row = ex.db().queryOne("SELECT max(file_id) AS id FROM feedback_files");
    gbReply(ex, "{\"fileId\":\"" + pf::Value(row)["id"].stringValue() + "\"}");
}

// The form comes encoded in GB 18030; its fields are kept as UTF-8.
void feedbackForm(RouteExchange& ex) {
    FormString form = FormString::parse(ex.body());
    // Every call converts afresh; an absent or undecodable field gives "", so an undecodable
    // productId counts as missing.
    auto text = [&form](const char* name) { return pf::text::gb18030ToUtf8(form.value(name)).value_or(""); };
    if (text("productId").empty() || text("feedbackId").empty()) return gbReply(ex, "false");
    ex.db().run(
        "INSERT INTO feedback_items(product_id, feedback_id, user_name, title, content, resolution, file_id, "
        "file_name, contact, received) VALUES(?,?,?,?,?,?,?,?,?,?)",
        {text("productId"), text("feedbackId"), text("userName"), text("title"), text("content"), text("resolution"),
         text("fileId"), text("fileName"), form.has("contact") ? pf::Value(text("contact")) : pf::Value(),
         nowSeconds()});
    gbReply(ex, "true");
}

// ---- the recommended-apps list ----

void moreApps(RouteExchange& ex) {
    pf::Array apps;
    for (const auto& row : ex.db().query("SELECT json FROM more_apps ORDER BY position")) {
        auto app = pf::Json::parse(pf::Value(row)["json"].stringValue());
        // A row whose JSON no longer parses is skipped rather than failing the list.
        if (!app) continue;
        pf::Value entry = *app;
        // Only string values of these keys are passed through absoluteUrl with the request's
        // origin; everything else passes through unchanged.
        for (const char* key : {"hIconUrl", "lIconUrl", "downloadUrl"})
            if (entry[key].isString()) entry.set(key, absoluteUrl(ex.origin(), entry[key].stringValue()));
        apps.push_back(entry);
    }
    ex.respond(200, pf::Json::write(pf::Value(std::move(apps))), "application/json; charset=utf-8");
}

}  // namespace

// ---- registration ----

void registerAppShellEndpoints(Endpoints::Registrar& calls) {
    calls.tables("appshell", kAppShellSchema, seedAppShell);
    calls.api("/set/app_get.json", true, appGet);
    calls.api("/set/app_set.json", true, appSet);
    calls.api("/info/report.json", true, report);
    calls.post("/ft/file\\.fb", feedbackUpload);
    calls.post("/ft/commentInner\\.fb", feedbackForm);
    // The device, bundle id and channel only select the route; moreApps ignores them, so every
    // combination gets the same list.
    calls.get("/dma/iOS/(phone|pad)/[^/]+/[^/]+/app\\.json", moreApps);
}

}  // namespace portal
