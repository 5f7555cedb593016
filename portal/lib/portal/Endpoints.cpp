/*
 * Builds one process-wide registry of API endpoints, plain routes and table sets by running every
 * area's register function through a Registrar that stores what it is given. The registry is
 * filled once on first access; api, routes, tables and apiPaths then read it under its mutex,
 * returning a pointer into the API map or copies of the vectors. The helpers at the end read seed
 * files, pick arrays out of seed entries and turn origin-relative paths into absolute URLs for the
 * area files.
 */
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
    // Keyed by path: registering a path twice keeps only the later handler, see api below.
    std::map<std::string, Endpoints::ApiEndpoint> apis;
    // Kept in registration order, duplicates included.
    std::vector<Endpoints::Route> routes;
    std::vector<Endpoints::TableSet> tables;
};

class RegistryFiller : public Endpoints::Registrar {
public:
    explicit RegistryFiller(Registry& r) : r_(r) {}
    void api(std::string path, bool needsSession, Endpoints::ApiHandler handler) override {
        r_.apis[path] = Endpoints::ApiEndpoint{path, needsSession, std::move(handler)};
    }
    void get(std::string pattern, Endpoints::RouteHandler handler) override {
        r_.routes.push_back(Endpoints::Route{std::move(pattern), std::move(handler)});
    }
    void post(std::string pattern, Endpoints::RouteHandler handler) override {
        // The third field marks the route as answering POST.
        r_.routes.push_back(Endpoints::Route{std::move(pattern), std::move(handler), true});
    }
    void tables(std::string name, std::string schema, Endpoints::Seeder seeder) override {
        r_.tables.push_back(Endpoints::TableSet{std::move(name), std::move(schema), std::move(seeder)});
    }

private:
    Registry& r_;
};

// Every area of the API, once. A new <Area>Endpoints.cpp adds its function here.
void registerEveryArea(Endpoints::Registrar& calls) {
    registerAppShellEndpoints(calls);
    registerCalendarEndpoints(calls);
    registerComposeEndpoints(calls);
    registerContactEndpoints(calls);
    registerConversationEndpoints(calls);
    registerGuessingEndpoints(calls);
    registerHomeEndpoints(calls);
    registerInfoEndpoints(calls);
    registerInputTipEndpoints(calls);
    registerLotteryEndpoints(calls);
    registerMentionListEndpoints(calls);
    registerMessageListEndpoints(calls);
    registerPeopleEndpoints(calls);
    registerPostEndpoints(calls);
    registerSnsBindingEndpoints(calls);
    registerToolEndpoints(calls);
    registerToolPackageEndpoints(calls);
    registerUserListEndpoints(calls);
}

Registry& registry() {
    // Filled on first use, before any thread of a server can ask.
    static Registry* r = [] {
        auto* made = new Registry;
        RegistryFiller filler(*made);
        registerEveryArea(filler);
        return made;
    }();
    return *r;
}

}  // namespace

const Endpoints::ApiEndpoint* Endpoints::api(const std::string& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.apis.find(path);
    // The pointer stays valid because nothing is added to the map after the first fill.
    return it == r.apis.end() ? nullptr : &it->second;
}

std::vector<Endpoints::Route> Endpoints::routes() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Returned as a copy taken under the lock.
    return r.routes;
}

std::vector<Endpoints::TableSet> Endpoints::tables() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.tables;
}

std::vector<std::string> Endpoints::apiPaths() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> paths;
    // std::map iterates in key order, so the paths come out sorted.
    for (const auto& [path, endpoint] : r.apis) paths.push_back(path);
    return paths;
}

bool readSeedFile(const std::string& folder, const std::string& name, pf::Value& seed, std::string* error) {
    // Reset first, so a missing file leaves seed as Null.
    seed = {};
    const std::string path = folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as nothing to seed, not as an error.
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
    // Any non-array entry, Null included, yields the one shared empty array.
    return entry.asArray() ? *entry.asArray() : none;
}

std::string absoluteUrl(const std::string& origin, const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    return origin + path;
}

}  // namespace portal
