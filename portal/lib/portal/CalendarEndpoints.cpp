// The calendar tool's list of actions (events and live broadcasts) with their time spans and
// reminder states. Seeded from "calendar.json": a span is given in minutes from the start of the
// day the list is asked for, so the sample calendar always lies around today. Asked for a span
// (startTime and endTime in milliseconds, both above 0), the list holds the actions with a time
// span in it and those without spans; 0 and 0 ask for every action.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS calendar_actions(action_id TEXT PRIMARY KEY, position INTEGER, body TEXT NOT NULL);
)sql";

bool seedCalendar(Database& db, const std::string& folder, std::string* error) {
    std::ifstream in(folder + "/calendar.json", std::ios::binary);
    if (!in) return true;
    std::stringstream s;
    s << in.rdbuf();
    auto seed = pf::Json::parse(s.str());
    if (!seed) {
        if (error) *error = "seed file is not JSON: calendar.json";
        return false;
    }
    int position = 0;
    const pf::Array* actions = (*seed)["actions"].asArray();
    for (const pf::Value& a : actions ? *actions : pf::Array())
        db.run("INSERT OR REPLACE INTO calendar_actions VALUES(?,?,?)",
               {a["actionId"].stringValue(), position++, pf::Json::write(a)});
    return true;
}

constexpr int64_t kMinuteMs = 60 * 1000;
constexpr int64_t kDayMs = 24 * 60 * kMinuteMs;
// The sample calendar is a Chinese one: days begin at midnight in China.
constexpr int64_t kChinaOffsetMs = 8 * 60 * kMinuteMs;

int64_t startOfTodayMs() {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return (now + kChinaOffsetMs) / kDayMs * kDayMs - kChinaOffsetMs;
}

void list(ApiExchange& ex) {
    if (!ex.hasParam("startTime") || !ex.hasParam("endTime")) return ex.reply(ResultCode::BadRequest);
    const int64_t day = startOfTodayMs();
    const int64_t from = std::atoll(ex.param("startTime").c_str()), to = std::atoll(ex.param("endTime").c_str());
    const bool bounded = from > 0 && to > 0;
    pf::Array out;
    for (const auto& row : ex.db().query("SELECT body FROM calendar_actions ORDER BY position", {})) {
        pf::Value a = pf::Json::parse(pf::Value(row)["body"].stringValue()).value_or(pf::Value());
        pf::Array spans;
        if (const pf::Array* given = a["spans"].asArray())
            for (const pf::Value& s : *given)
                spans.push_back(
                    pf::Value(pf::Dictionary{{"startTime", day + s["startMinutes"].longLongValue() * kMinuteMs},
                                             {"endTime", day + s["endMinutes"].longLongValue() * kMinuteMs}}));
        bool inSpan = !bounded || spans.empty();  // an action without hours belongs to every span
        for (const pf::Value& span : spans)
            if (span["startTime"].longLongValue() < to &&
                std::max(span["endTime"].longLongValue(), span["startTime"].longLongValue() + 1) > from)
                inSpan = true;
        if (!inSpan) continue;
        pf::Value action;
        for (const char* key : {"actionId", "actionType", "title", "description", "detail", "hasRemind", "setRemind"})
            action.set(key, a[key]);
        action.set("finished", false);
        action.set("timeList", pf::Value(std::move(spans)));
        out.push_back(std::move(action));
    }
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{{"actionList", pf::Value(std::move(out))}}));
}

}  // namespace

// ---- registration ----

void registerCalendarEndpoints(Endpoints::Registrar& calls) {
    calls.tables("calendar", kSchema, seedCalendar);
    calls.api("/tool/getCalendarListInfo.json", false, list);
}

}  // namespace portal
