// The portal serves every call of the client's endpoint table: each row's path is sent, with the
// row's method, to a portal running in-process, and none may meet the portal's "no such call"
// (HTTP 404). A row added for a new operation fails here until the portal answers it, so the
// demo and the end-to-end tests never meet a call the peer does not know.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "api/Endpoints.h"
#include "pf/net/HttpConnection.h"
#include "support/portal/RunningPortal.h"

namespace {

// Calls the client has that the portal has not been given yet. Each one the portal comes to serve
// must leave this list (the test fails for a listed path that is served), so it only shrinks.
// A list of paths reads as filled lines; the formatter would give each path a line of its own.
// clang-format off
const std::set<std::string> kNotServedYet = {
    "/info/feedback.json",
    // Discovery: the square's lists, the subject and source lists.
    "/source/getSubjectDiscussList.json", "/source/search.json", "/source/listSubject.json",
    "/square/source_list.json", "/square/topic_list.json", "/square/discuss_list.json", "/square/guess_list.json",
    "/square/friend_guess_list.json", "/square/friend_pop_list.json", "/square/friend_recommand_list.json",
    "/square/authenticated_user_list.json", "/source/getRecommendSubjectList.json",
    "/source/getHotestSubjectList.json", "/source/getLatestSourceList.json",
    // Tools: the installed-tool sync and the update check; the calendar's detail; the odds.
    "/tool/list.json", "/tool/updateDetail.json", "/tool/getCalendarDetailInfo.json", "/guessing/getOdds.json",
};
// clang-format on

// The status the portal gives `path` at `base`, sent as the row sends it (no session, no
// parameters: a call the portal knows answers with its own code, an unknown one with 404).
int statusOf(const std::string& url, uint32_t method) {
    pf::HttpRequest request(url, 10.0);
    if (method != Endpoint::GET) {
        request.setMethod("POST");
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    auto result = pf::HttpConnection::sendSynchronousRequest(request);
    return result.succeeded() ? result.statusCode() : -1;
}

// A row's path as sent: the descriptor paths take three names for their "%s".
std::string sentPath(const Endpoint& e) {
    std::string path = e.path;
    for (size_t at; (at = path.find("%s")) != std::string::npos;) path.replace(at, 2, "k5");
    return path;
}

TEST(EndpointsServed, ThePortalServesEveryCallOfTheClientsTable) {
    pftest::RunningPortal portal;
    // The probe itself: a call nobody registered is a 404, a registered one is not.
    ASSERT_EQ(statusOf(portal->baseUrl() + "/no/such/call.json", Endpoint::GET), 404);
    ASSERT_EQ(statusOf(portal->baseUrl() + Endpoints::requestKeyWithObserver.path, Endpoint::GET), 200);
    ASSERT_EQ(statusOf(portal->origin() + "/no/such/route", Endpoint::GET), 404);

    std::string missing, servedNow;
    std::set<std::string> seen;
    for (const Endpoint* e : Endpoints::all()) {
        const std::string base = e->service == Endpoint::Service::MoreApps ? portal->origin() : portal->baseUrl();
        const int status = statusOf(base + sentPath(*e), e->method);
        const bool served = status > 0 && status != 404;
        seen.insert(e->path);
        if (kNotServedYet.count(e->path)) {
            if (served) servedNow += "\n  " + std::string(e->path);
        } else if (!served) {
            missing += "\n  " + std::string(e->name) + " (" + e->path + "): HTTP " + std::to_string(status);
        }
    }
    EXPECT_TRUE(missing.empty())
        << "the client calls these, the portal does not serve them:" << missing
        << "\nadd each to the portal: calls.api(path, needsSession, handler) in its area's register function, "
           "portal/lib/portal/<Area>Endpoints.cpp, register<Area>Endpoints(); a new area's function is called "
           "from registerEveryArea() in portal/lib/portal/Endpoints.cpp";
    EXPECT_TRUE(servedNow.empty()) << "the portal serves these now: take them off kNotServedYet" << servedNow;
    for (const auto& path : kNotServedYet)
        EXPECT_TRUE(seen.count(path)) << path << " is no longer a call of the client: take it off kNotServedYet";
}

}  // namespace
