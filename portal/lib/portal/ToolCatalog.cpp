/*
 * Answers a tool's detail call from a fixed table of four tools, and otherwise from the JSON that
 * the home seed stores in the "tools" table. A table entry becomes a value with its link joined to
 * the origin. A seed entry is parsed, and its picture and link paths are made absolute. In both
 * cases the package size is looked up by the bare link path, before that path becomes a URL.
 */
#include "portal/ToolCatalog.h"

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"

namespace portal {

namespace {

struct SeedTool {
    const char* toolId;
    const char* name;
    int toolType;   // 1: web page, 2: package
    int loginType;  // 1: signed-in users only
    const char* lowestVersion;
    const char* link;       // under the portal's origin
    // Only the last entry sets this; the three others keep false.
    bool offShelf = false;  // withdrawn since the home's list was made
};

constexpr SeedTool kTools[] = {
    {"9001", "战绩查询", 1, 1, "1.0", "/static/tools/9001/index.html"},
    {"9002", "卡牌图鉴", 2, 0, "1.3", "/tools/packages/cards-1.3.tkset"},
    {"9003", "天梯排行", 1, 0, "99.0", "/static/tools/9003/index.html"},
    {"t10", "活动报名", 3, 0, "1.0", "/tools/online/decks/index.html", true},
};

}  // namespace

pf::Value ToolCatalog::detail(const std::string& toolId, const std::string& origin) {
    for (const auto& t : kTools) {
        if (toolId != t.toolId) continue;
        pf::Value v;
        v.set("toolId", t.toolId);
        v.set("name", t.name);
        v.set("digest", std::string(t.name) + "小工具");
        v.set("linkUrl", origin + t.link);
        v.set("toolType", t.toolType);
        v.set("loginType", t.loginType);
        v.set("lowestVersion", t.lowestVersion);
        v.set("isMyTool", true);
        v.set("offShelf", t.offShelf);
        v.set("hasNavigate", true);
        return v;
    }
    // An unknown id gives a null value, which the database overload tests with isNull().
    return {};
}

pf::Value ToolCatalog::fromSeed(Database& db, const std::string& json, const std::string& origin) {
    // Seed text that does not parse is read as a null value.
    pf::Value tool = pf::Json::parse(json).value_or(pf::Value());
    // The size the tool list shows is what the download will bring.
    if (auto size = packageSize(db, tool["linkUrl"].stringValue())) tool.set("size", std::to_string(*size));
    // These paths are made absolute only after the size lookup above, which needs the bare path.
    for (const char* key : {"imageUrl", "gameAssistantImageUrl", "linkUrl"})
        if (tool.has(key) && !tool[key].stringValue().empty())
            tool.set(key, absoluteUrl(origin, tool[key].stringValue()));
    return tool;
}

pf::Value ToolCatalog::detail(Database& db, const std::string& toolId, const std::string& origin) {
    pf::Value known = detail(toolId, origin);
    if (!known.isNull()) {
        const std::string link = known["linkUrl"].stringValue().substr(origin.size());
        if (auto size = packageSize(db, link)) known.set("size", std::to_string(*size));
        return known;
    }
    auto row = db.queryOne("SELECT json FROM tools WHERE tool_id=?", {toolId});
    // With no seed row the result is null, as for an unknown id in the table.
    if (row.empty()) return {};
    return fromSeed(db, pf::Value(row)["json"].stringValue(), origin);
}

}  // namespace portal
