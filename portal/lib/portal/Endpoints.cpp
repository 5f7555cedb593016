#include "portal/Endpoints.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "pf/foundation/Json.h"

namespace portal {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, Endpoints::ApiEndpoint> apis;
    std::vector<Endpoints::Route> routes;
    std::vector<Endpoints::TableSet> tables;
};

Registry& registry() {
    static Registry* r = new Registry;   // filled from static initialisers of other files
    return *r;
}

}  // namespace

Endpoints::Api::Api(std::string path, bool needsSession, ApiHandler handler) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.apis[path] = ApiEndpoint{path, needsSession, std::move(handler)};
}

Endpoints::Get::Get(std::string pattern, RouteHandler handler) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.routes.push_back(Route{std::move(pattern), std::move(handler)});
}

Endpoints::Post::Post(std::string pattern, RouteHandler handler) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.routes.push_back(Route{std::move(pattern), std::move(handler), true});
}

Endpoints::Tables::Tables(std::string name, std::string schema, Seeder seeder) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.tables.push_back(TableSet{std::move(name), std::move(schema), std::move(seeder)});
}

const Endpoints::ApiEndpoint* Endpoints::api(const std::string& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.apis.find(path);
    return it == r.apis.end() ? nullptr : &it->second;
}

std::vector<Endpoints::Route> Endpoints::routes() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.routes;
}

std::vector<Endpoints::TableSet> Endpoints::tables() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.tables;
}

bool readSeedFile(const std::string& folder, const std::string& name, pf::Value& seed, std::string* error) {
    seed = {};
    const std::string path = folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    std::stringstream s;
    s << in.rdbuf();
    auto parsed = pf::Json::parse(s.str());
    if (!parsed) {
        if (error) *error = "seed file is not JSON: " + path;
        return false;
    }
    seed = std::move(*parsed);
    return true;
}

const pf::Array& seedList(const pf::Value& entry) {
    static const pf::Array none;
    return entry.asArray() ? *entry.asArray() : none;
}

std::string absoluteUrl(const std::string& origin, const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    return origin + path;
}

}  // namespace portal
