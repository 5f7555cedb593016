/*
 * Defines every endpoint row from the K5_ENDPOINT_ROWS table, keeps them in one list in table
 * order, and finds a row by name. url() joins a row's path to its service's base URL.
 */
#include "api/Endpoints.h"

#include "api/ApiConfiguration.h"

std::string Endpoint::url() const {
    // Only the path is appended. Placeholders such as the %s in the more-apps paths come out
    // unfilled from here.
    return (service == Service::MoreApps ? ApiConfiguration::moreAppsURL() : APIBaseURL()) + path;
}

namespace Endpoints {

// clang-format off
#define K5_DEFINE_ENDPOINT(constant, rowName, rowMethod, rowPath, rowParser, ...) \
    const Endpoint constant{.name = rowName, .method = Endpoint::rowMethod, .path = rowPath, \
                            .parser = rowParser __VA_OPT__(,) __VA_ARGS__};
// Each row becomes a const Endpoint built with designated initializers. __VA_OPT__ adds the comma
// only when a row has further fields, and those fields must follow the member order, as C++
// designated initializers require.
K5_ENDPOINT_ROWS(K5_DEFINE_ENDPOINT)
#undef K5_DEFINE_ENDPOINT
// clang-format on

const std::vector<const Endpoint*>& all() {
#define K5_LIST_ENDPOINT(constant, ...) &constant,
    // Built once, on the first call, from the same table, so its order is the table's.
    static const std::vector<const Endpoint*> rows = {K5_ENDPOINT_ROWS(K5_LIST_ENDPOINT)};
#undef K5_LIST_ENDPOINT
    return rows;
}

const Endpoint* named(std::string_view name) {
    // A linear scan by exact name that returns the first match. "requestList/14" finds that row;
    // "requestList/7" gets null.
    for (const Endpoint* e : all())
        if (name == e->name) return e;
    return nullptr;
}

}  // namespace Endpoints
