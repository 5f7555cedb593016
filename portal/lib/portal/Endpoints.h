// The portal's calls beyond its core (sign-in, unread counts, points), one file per area of the
// API. Each file registers, when the library loads, its API paths (below the base path, answered
// in the reply envelope), its plain routes at the origin (the push service, the static descriptor
// host), the tables it keeps and how they are filled from the seed folder.
//
//   static portal::Endpoints::Api home("/info/getHeadRecommend.json", false, [](portal::ApiExchange& ex) {
//       ex.reply(0, data);
//   });
//
// Handlers run on the server's threads; the store serialises its statements.
#pragma once

#include <functional>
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
        std::string pattern;   // a regular expression over the path
        RouteHandler handler;
        bool post = false;     // answers POST instead of GET
    };

    // Registrars for namespace scope.
    struct Api {
        Api(std::string path, bool needsSession, ApiHandler handler);
    };
    struct Get {
        Get(std::string pattern, RouteHandler handler);
    };
    struct Post {
        Post(std::string pattern, RouteHandler handler);
    };
    // Tables of one area, created in every data folder; the seeder runs once per data folder
    // (remembered under the name), so an older folder gets the tables of a newer portal.
    struct Tables {
        Tables(std::string name, std::string schema, Seeder seeder);
    };
    struct TableSet {
        std::string name;
        std::string schema;
        Seeder seeder;
    };

    static const ApiEndpoint* api(const std::string& path);
    static std::vector<Route> routes();
    static std::vector<TableSet> tables();
};

// A seed file of the seed folder, parsed. A missing file is no error: true with Null, nothing to
// seed. A file that is not JSON stops the portal: false with its path in *error.
bool readSeedFile(const std::string& folder, const std::string& name, pf::Value& seed, std::string* error);

// The array a seed entry holds, or none.
const pf::Array& seedList(const pf::Value& entry);

// "/static/x.png" of the seed as an absolute URL of the portal; other texts as they are.
std::string absoluteUrl(const std::string& origin, const std::string& path);

}  // namespace portal
