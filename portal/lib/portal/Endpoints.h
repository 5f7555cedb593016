// The portal's calls beyond its core (sign-in, unread counts, points), one file per area of the
// API. Each area file has one function, register<Area>Endpoints, that adds its API paths (below
// the base path, answered in the reply envelope), its plain routes at the origin (the push
// service, the static descriptor host), the tables it keeps and how they are filled from the
// seed folder. Endpoints.cpp calls every area's function, in one list, the first time the calls
// are asked for; nothing registers itself while the library loads.
//
//   void registerHomeEndpoints(Endpoints::Registrar& calls) {     // HomeEndpoints.cpp
//       calls.tables("home", kSchema, seedHome);
//       calls.api("/info/getHeadRecommend.json", false, headRecommend);   // void headRecommend(ApiExchange&)
//   }
//
// Handlers run on the server's threads; the store serialises its statements.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

class Database;

// One API call on its way through a handler.
class ApiExchange {
public:
    virtual ~ApiExchange() = default;
    virtual std::string param(const std::string& name) const = 0;
    virtual bool hasParam(const std::string& name) const = 0;
    // The signed-in user of a call that needs a session ("" otherwise) and how it signed in.
    virtual std::string userId() const = 0;
    virtual int loginType() const = 0;
    static constexpr int kGuestLoginType = 5;
    bool isGuest() const { return loginType() == kGuestLoginType; }
    // Answers in the envelope {"resCode", "resReason", "data"}.
    virtual void reply(int resCode, pf::Value data = {}) = 0;
    // "https://HOST:PORT": stored relative picture paths become absolute URLs of it.
    virtual std::string origin() const = 0;
    virtual Database& db() = 0;
};

// A plain request at the origin, outside the API.
class RouteExchange {
public:
    virtual ~RouteExchange() = default;
    virtual const std::string& path() const = 0;
    // The request target as sent, query included, still escaped.
    virtual const std::string& target() const = 0;
    virtual std::string param(const std::string& name) const = 0;
    // The request's body as sent, and the parts of a multipart form.
    struct Part {
        std::string name, filename, contentType, content;
    };
    virtual const std::string& body() const = 0;
    virtual std::vector<Part> parts() const = 0;
    virtual void respond(int httpStatus, const std::string& body, const std::string& contentType) = 0;
    // A body that many replies send at once: sent from the one buffer, never copied per reply.
    virtual void respondShared(int httpStatus, std::shared_ptr<const std::string> body,
                               const std::string& contentType) = 0;
    virtual std::string origin() const = 0;
    virtual Database& db() = 0;
};

class Endpoints {
public:
    using ApiHandler = std::function<void(ApiExchange&)>;
    using RouteHandler = std::function<void(RouteExchange&)>;
    // Fills the tables of one file from the seed folder on a fresh database; false with a reason.
    using Seeder = std::function<bool(Database& db, const std::string& seedFolder, std::string* error)>;

    struct ApiEndpoint {
        std::string path;
        bool needsSession;
        ApiHandler handler;
    };
    struct Route {
        std::string pattern;  // a regular expression over the path
        RouteHandler handler;
        bool post = false;  // answers POST instead of GET
    };

    struct TableSet {
        std::string name;
        std::string schema;
        Seeder seeder;
    };

    // What an area's register function adds its calls to.
    class Registrar {
    public:
        virtual ~Registrar() = default;
        // An API path; a call that needs a session is refused without one before the handler.
        virtual void api(std::string path, bool needsSession, ApiHandler handler) = 0;
        // A plain route at the origin, answering GET (get) or POST (post).
        virtual void get(std::string pattern, RouteHandler handler) = 0;
        virtual void post(std::string pattern, RouteHandler handler) = 0;
        // Tables of one area, created in every data folder; the seeder runs once per data folder
        // (remembered under the name), so an older folder gets the tables of a newer portal.
        virtual void tables(std::string name, std::string schema, Seeder seeder) = 0;
    };

    static const ApiEndpoint* api(const std::string& path);
    static std::vector<Route> routes();
    static std::vector<TableSet> tables();
    // Every API path an area registered, sorted (the portal's core calls are Portal's).
    static std::vector<std::string> apiPaths();
};

// The areas' register functions, each in its <Area>Endpoints.cpp; Endpoints.cpp calls them all.
void registerAppShellEndpoints(Endpoints::Registrar& calls);
void registerCalendarEndpoints(Endpoints::Registrar& calls);
void registerComposeEndpoints(Endpoints::Registrar& calls);
void registerContactEndpoints(Endpoints::Registrar& calls);
void registerConversationEndpoints(Endpoints::Registrar& calls);
void registerGuessingEndpoints(Endpoints::Registrar& calls);
void registerHomeEndpoints(Endpoints::Registrar& calls);
void registerInfoEndpoints(Endpoints::Registrar& calls);
void registerInputTipEndpoints(Endpoints::Registrar& calls);
void registerLotteryEndpoints(Endpoints::Registrar& calls);
void registerMentionListEndpoints(Endpoints::Registrar& calls);
void registerMessageListEndpoints(Endpoints::Registrar& calls);
void registerPeopleEndpoints(Endpoints::Registrar& calls);
void registerPostEndpoints(Endpoints::Registrar& calls);
void registerSnsBindingEndpoints(Endpoints::Registrar& calls);
void registerToolEndpoints(Endpoints::Registrar& calls);
void registerToolPackageEndpoints(Endpoints::Registrar& calls);
void registerUserListEndpoints(Endpoints::Registrar& calls);

// A seed file of the seed folder, parsed. A missing file is no error: true with Null, nothing to
// seed. A file that is not JSON stops the portal: false with its path in *error.
bool readSeedFile(const std::string& folder, const std::string& name, pf::Value& seed, std::string* error);

// The array a seed entry holds, or none.
const pf::Array& seedList(const pf::Value& entry);

// "/static/x.png" of the seed as an absolute URL of the portal; other texts as they are.
std::string absoluteUrl(const std::string& origin, const std::string& path);

}  // namespace portal
