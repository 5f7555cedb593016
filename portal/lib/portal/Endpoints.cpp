#include "portal/Endpoints.h"

#include <map>
#include <mutex>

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

std::string absoluteUrl(const std::string& origin, const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    return origin + path;
}

}  // namespace portal
