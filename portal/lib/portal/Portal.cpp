/*
 * Runs an HTTPS test portal: one Impl owns the store, the services, the fault plan, the request
 * log and the server with its serving thread. start() opens the store, builds the TLS server and
 * registers, in order, the other origins, the media and receiver handlers, the endpoint routes,
 * the optional control routes and, last, the API catch-all, then binds and serves on a background
 * thread. An API request is logged, may be bent by a planned fault and is otherwise dispatched to
 * the core routes or a registered endpoint. Runtime settings are read and written under
 * settingsMutex, and stop() wakes injected delays before it stops the server and joins the thread.
 */
#include "portal/Portal.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <thread>

#include <httplib.h>

#include "pf/foundation/Json.h"

#include "portal/AccountService.h"
#include "portal/ByteRanges.h"
#include "portal/CertificateAuthority.h"
#include "portal/ContentService.h"
#include "portal/CoreRoutes.h"
#include "portal/Endpoints.h"
#include "portal/FaultReplies.h"
#include "portal/ImageService.h"
#include "portal/MediaFiles.h"
#include "portal/OAuthPeers.h"
#include "portal/PointGrants.h"
#include "portal/PortalControl.h"
#include "portal/PortalOrigins.h"
#include "portal/PortalRequest.h"
#include "portal/PortalServer.h"
#include "portal/PortalStore.h"
#include "portal/ResultCode.h"
#include "portal/ShareService.h"
#include "portal/SnsPeers.h"
#include "portal/StatisticsReceiver.h"

namespace portal {

namespace {

// The statistics receiver's path: it is kept out of the API, and faults for it are planned under
// this path.
constexpr const char* kReceiverPath = "/receiver";

}  // namespace

struct Portal::Impl {
    Options options;
    CertificateAuthority::Paths certificates;
    PortalStore store;
    AccountService accounts{store};
    ShareService shares;
    SnsPeers snsPeers;
    OAuthPeers peers{store};
    ContentService content{store};
    FaultPlan faults;
    RequestLog log;
    std::shared_ptr<ImageService> images;
    CoreRoutes core{store, accounts, shares, options, [this] { return origin(); }};
    std::unique_ptr<PortalServer> server;
    std::thread thread;
    // The bound port, 0 until listen() binds; origin() reads it, so URLs built before start carry
    // port 0.
    int port = 0;
    // Guards the options that change at runtime: the minimum client version, the update URL and
    // the statistics app key.
    std::mutex settingsMutex;
    // Guards running and stopRequested, and is the lock both condition variables wait with.
    std::mutex runMutex;
    std::condition_variable stopped;
    bool running = false;
    std::condition_variable stopping;  // cuts injected delays short when the portal stops
    bool stopRequested = false;

    explicit Impl(Options o) : options(std::move(o)) {}

    // The address clients use: a wildcard listen address is reached through loopback.
    bool isApiPath(const std::string& path) const {
        // Requires the base path and a slash, then excludes the other handlers' prefixes, which
        // matters when the base path is empty and every path starts with "/". Example: with
        // "/api", "/api/user/info" is an API path; with "", "/static/a.png" is not.
        return path.rfind(options.basePath + "/", 0) == 0 && path.rfind(kReceiverPath, 0) != 0 &&
               path.rfind("/control/", 0) != 0 && path.rfind("/static/", 0) != 0 && path.rfind("/i/", 0) != 0;
    }

    std::string origin() const {
        std::string host = options.host;
        if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
        else if (host == "::") host = "[::1]";
        else if (host.find(':') != std::string::npos) host = "[" + host + "]";
        return "https://" + host + ":" + std::to_string(port);
    }

    void setUnreadCounts(const std::string& userId, const pf::Dictionary& counts) {
        // Each name is written on its own; names missing from counts keep the counts they already
        // had.
        for (const auto& [name, count] : counts)
            store.db().run("INSERT OR REPLACE INTO unread_counts(user_id, name, count) VALUES(?,?,?)",
                           {userId, name, count.longLongValue()});
    }

    // ---- plumbing ----

    void handleApi(const httplib::Request& req, httplib::Response& res) {
        // The API path drops the base path: with "/api", "/api/user/info" becomes "/user/info",
        // the form faults and endpoints are looked up by.
        Exchange ex{req, res, req.path.substr(options.basePath.size()), -1, std::nullopt};
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.apiPath = ex.apiPath;
        // For a repeated parameter only the first value is recorded; secret parameters are stored
        // as the withheld marker rather than their value.
        for (const auto& [name, value] : req.params)
            if (!record.params.has(name)) record.params.set(name, isSecretParam(name) ? std::string(kWithheld) : value);
        // The server's own headers are left out and credential headers are withheld, again keeping
        // the first value of a repeated name.
        for (const auto& [name, value] : req.headers)
            if (!isServerHeader(name) && !record.headers.has(name))
                record.headers.set(name, isCredentialHeader(name) ? std::string(kWithheld) : value);

        // Set before any fault so that a fault without its own HTTP status still answers 200.
        res.status = 200;
        auto fault = faults.take(ex.apiPath);
        if (fault) record.fault = fault->describe();
        // The delay comes before every branch below, the normal dispatch included, so a delayed
        // request is still served afterwards; stop() cuts it short.
        if (fault) delay(*fault);

        if (fault && fault->cutConnection) {
            // A well-formed envelope padded with 256 characters is handed to cutReply with the
            // fault's status.
            cutReply(res, fault->httpStatus,
                     R"({"resCode":0,"resReason":"","data":{"padding":")" + std::string(256, 'x') + "\"}}");
        } else if (fault && fault->malformed) {
            res.status = fault->httpStatus ? fault->httpStatus : 200;
            // A deliberately unfinished JSON body that cannot be parsed, under the fault's status
            // or 200.
            res.set_content(R"({"resCode":0,"resReason":"","data":{"count":)", "application/json; charset=utf-8");
        } else if (fault && fault->resCode) {
            ex.reply(*fault->resCode, fault->data);
            if (!fault->resReason.empty()) {
                // The envelope just written by reply() is read back to replace its reason; if it
                // cannot be parsed, a fresh value carrying only resReason is written.
                pf::Value envelope = pf::Json::parse(res.body).value_or(pf::Value());
                envelope.set("resReason", fault->resReason);
                res.set_content(pf::Json::write(envelope), "application/json; charset=utf-8");
            }
        } else {
            dispatch(ex);
        }
        // Applied after every branch, so a fault can give a normal reply a different HTTP status.
        if (fault && fault->httpStatus) res.status = fault->httpStatus;

        record.httpStatus = res.status;
        record.resCode = ex.resCode;
        // Empty when no session was attached, for example a request refused before authentication.
        record.userId = ex.session ? ex.session->userId : "";
        if (options.console)
            options.console(req.method + " " + req.path + " -> " + std::to_string(res.status) + " resCode " +
                            std::to_string(ex.resCode) + (record.fault.empty() ? "" : " fault " + record.fault));
        log.append(std::move(record));
    }

    void delay(const Fault& fault) {
        if (fault.delayMs > 0) pause(fault.delayMs);
    }

    // Waits, cut short when the portal stops; true when it is stopping.
    bool pause(int delayMs) {
        std::unique_lock lock(runMutex);
        // The predicate makes wait_for return true when a stop was requested and false on timeout.
        // Example: a 5000 ms delay with stop() after 1 s returns true after about 1 s.
        return stopping.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopRequested; });
    }

    // ---- calls and routes registered by the endpoint files ----

    struct Call : ApiExchange {
        // Adapts one Exchange to the interface endpoint handlers use; it holds references and
        // lives only for one dispatch() call.
        Impl& impl;
        Exchange& ex;
        Call(Impl& i, Exchange& e) : impl(i), ex(e) {}
        std::string param(const std::string& name) const override { return ex.param(name.c_str()); }
        bool hasParam(const std::string& name) const override { return ex.req.has_param(name.c_str()); }
        std::string userId() const override { return ex.session ? ex.session->userId : std::string(); }
        // -1 when the request carries no session.
        int loginType() const override { return ex.session ? ex.session->loginType : -1; }
        void reply(int resCode, pf::Value data) override { ex.reply(resCode, std::move(data)); }
        std::string origin() const override { return impl.origin(); }
        Database& db() override { return impl.store.db(); }
    };

    // Adapts a raw request and response for the routes registered by the endpoint files, which do
    // not go through the API envelope or its faults.
    struct RouteCall : RouteExchange {
        Impl& impl;
        const httplib::Request& req;
        httplib::Response& res;
        RouteCall(Impl& i, const httplib::Request& q, httplib::Response& r) : impl(i), req(q), res(r) {}
        const std::string& path() const override { return req.path; }
        const std::string& target() const override { return req.target; }
        std::string param(const std::string& name) const override { return req.get_param_value(name.c_str()); }
        const std::string& body() const override { return req.body; }
        std::vector<Part> parts() const override {
            std::vector<Part> all;
            for (const auto& [name, file] : req.files)
                all.push_back({file.name, file.filename, file.content_type, file.content});
            return all;
        }
        void respond(int httpStatus, const std::string& body, const std::string& contentType) override {
            res.status = httpStatus;
            res.set_content(body, contentType.c_str());
        }
        void respondShared(int httpStatus, std::shared_ptr<const std::string> body,
                           const std::string& contentType) override {
            res.status = httpStatus;
            // Kept so that handleRoute can copy the shared body when a fault has to send it in
            // pieces.
            shared = body;
            res.set_content_provider(body->size(), contentType,
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body->data() + offset, length);
                                     });
        }
        std::string origin() const override { return impl.origin(); }
        Database& db() override { return impl.store.db(); }
        std::shared_ptr<const std::string> shared;
    };

    void handleRoute(const Endpoints::Route& route, const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.apiPath = req.path;
        // Unlike API requests, route parameters are recorded as sent, without withholding, and
        // headers are not recorded.
        for (const auto& [name, value] : req.params)
            if (!record.params.has(name)) record.params.set(name, value);
        res.status = 200;
        RouteCall call(*this, req, res);
        // The handler runs first; a fault here only changes how the finished body is sent, never
        // what it holds.
        route.handler(call);
        // A fault named by a route's own path (never by "*") makes a slow link: the body goes
        // out in pieces, its delay between them, so that a download's progress can be watched.
        if (auto fault = faults.take(req.path, false)) {
            record.fault = fault->describe();
            // A body given through respondShared lives in the content provider with res.body left
            // empty, so it is copied in for dribbleReply to split.
            if (call.shared) res.body = *call.shared;
            dribbleReply(res, fault->delayMs, [this](int ms) { return pause(ms); });
        }
        record.httpStatus = res.status;
        if (options.console) options.console(req.method + " " + req.path + " -> " + std::to_string(res.status));
        log.append(std::move(record));
    }

    // ---- statistics receiver ----

    // An upload (POST) or a campaign activation (GET "/receiver/?action=activate&data=..."): read,
    // kept with its records whatever the outcome, answered {"code":200} when good. A fault for
    // "/receiver" changes only the answer: "resCode" is the reply's "code", "data" the whole reply.
    void handleReceiver(const httplib::Request& req, httplib::Response& res) {
        StatUpload upload;
        upload.method = req.method;
        upload.target = req.target;
        for (const auto& [name, value] : req.headers) {
            // preRouting moved the Content-Encoding header aside under another name; the record
            // shows it under its usual name again.
            std::string shown = name == StatisticsReceiver::kMovedContentEncoding ? "Content-Encoding" : name;
            if (!isServerHeader(name) && !upload.headers.has(shown)) upload.headers.set(shown, value);
        }
        upload.bodyLength = int64_t(req.body.size());
        StatisticsReceiver::Keys keys;
        {
            // The keys are copied under the lock because a control call or setStatAppKey can
            // change the app key while uploads arrive.
            std::lock_guard lock(settingsMutex);
            keys = {options.statAppKey, options.statUploadKey, options.statActivationKey};
        }
        StatisticsReceiver::Outcome outcome;
        if (req.method == "GET") {
            upload.kind = "activate";
            // A GET whose action is anything else is refused with code 400 and that message.
            if (req.get_param_value("action") != "activate") outcome.code = 400, outcome.error = "unknown action";
            else outcome = StatisticsReceiver::readActivation(rawQueryValue(req.target, "data"), keys);
        } else {
            upload.kind = "upload";
            auto header = [&](const std::string& name) { return req.get_header_value(name.c_str()); };
            std::string encoding = req.get_header_value(StatisticsReceiver::kMovedContentEncoding);
            // The upload is read with the encoding taken from the moved header, the body being as
            // the client sent it.
            outcome = StatisticsReceiver::readUpload(header, encoding, req.body, keys);
        }
        upload.records = std::move(outcome.records);
        upload.error = outcome.error;
        pf::Value answer;
        answer.set("code", outcome.code);
        if (!outcome.error.empty()) answer.set("msg", outcome.error);
        // The HTTP status is the answer's own code, so a refused upload carries the refusal in
        // both.
        res.status = outcome.code;
        res.set_content(pf::Json::write(answer), "application/json; charset=utf-8");

        // The fault is taken after the upload has been read, so its records are still kept; only
        // the reply sent back changes.
        auto fault = faults.take(kReceiverPath, false);
        if (fault) {
            upload.fault = fault->describe();
            delay(*fault);
            receiverFaultReply(res, *fault, answer);
        }
        upload.httpStatus = res.status;
        upload.reply = res.body;
        // Saved whatever the outcome, refusals and faults included, with the reply exactly as it
        // went out.
        store.saveStatUpload(upload);
        if (options.console)
            options.console(req.method + " " + req.path + " -> " + std::to_string(res.status) + " " + upload.kind +
                            " of " + std::to_string(upload.records.size()) + " records" +
                            (upload.error.empty() ? "" : " refused: " + upload.error) +
                            (upload.fault.empty() ? "" : " fault " + upload.fault));
    }

    void dispatch(Exchange& ex) {
        std::string minimum, updateUrl;
        {
            std::lock_guard lock(settingsMutex);
            minimum = options.minimumClientVersion;
            // Read under the lock and used afterwards from copies; without a configured URL the
            // update page on this origin is offered.
            updateUrl = options.updateUrl.empty() ? origin() + "/static/update.html" : options.updateUrl;
        }
        std::string version = clientVersion(ex.req.get_header_value("X-User-Agent"));
        // A forced update happens only when both a minimum and a client version are known and
        // their comparison is negative; a request without a readable version header is always let
        // through.
        if (!minimum.empty() && !version.empty() && compareVersions(version, minimum) < 0) {
            pf::Value data;
            data.set("updateUrl", updateUrl);
            return ex.reply(ResultCode::ForcedUpdate, data);
        }
        // The core routes are tried first, then the registered endpoints, and only then the 404
        // below.
        if (core.serve(ex)) return;
        if (const auto* endpoint = Endpoints::api(ex.apiPath)) {
            // An endpoint that needs a session stops here when authentication fails; authenticate
            // is left to answer that case.
            if (endpoint->needsSession && !core.authenticate(ex)) return;
            Call call(*this, ex);
            return endpoint->handler(call);
        }
        // The HTTP status is set to 404 as well as the envelope's code.
        ex.res.status = 404;
        ex.reply(ResultCode::NotFound);
    }

    void addControlRoutes() {
        using PortalControl::Kind;
        auto add = [this](const char* method, const char* path, PortalControl::Action action,
                          const PortalControl::Schema& schema = {}) {
            // Each control route is registered with its schema, an empty one meaning no fields are
            // described.
            PortalControl::add(*server, method, path, std::move(action), schema);
        };
        add(
            "POST", "/control/faults",
            [this](const pf::Value& body) {
                // A JSON array plans each of its faults in order; any other body is read as one
                // fault.
                if (const auto* list = body.asArray())
                    for (const auto& item : *list) faults.add(Fault::fromValue(item));
                else faults.add(Fault::fromValue(body));
                return pf::Value();
            },
            PortalControl::faultSchema());
        // The comma operator runs clear() and then returns an empty value as the answer.
        add("DELETE", "/control/faults", [this](const pf::Value&) { return faults.clear(), pf::Value(); });
        add("GET", "/control/log", [this](const pf::Value&) {
            pf::Array list;
            for (const auto& r : log.records()) list.push_back(r.toValue());
            return pf::Value(list);
        });
        add("DELETE", "/control/log", [this](const pf::Value&) { return log.clear(), pf::Value(); });
        add("POST", "/control/sessions/expire",
            [this](const pf::Value& body) { return store.expireSessions(body["userId"].stringValue()), pf::Value(); },
            {{"userId", Kind::String}});
        add("POST", "/control/device-keys/forget",
            [this](const pf::Value&) { return store.forgetDeviceKeys(), pf::Value(); });
        add("POST", "/control/unread",
            [this](const pf::Value& body) {
                // Counts are written only when "counts" is an object; otherwise the call succeeds
                // without changing anything.
                if (const auto* counts = body["counts"].asDictionary())
                    setUnreadCounts(body["userId"].stringValue(), *counts);
                return pf::Value();
            },
            {{"userId", Kind::String}, {"counts", Kind::Object}});
        add("POST", "/control/points",
            [this](const pf::Value& body) {
                return PointGrants::setPoints(store.db(), body["userId"].stringValue(), body["points"].longLongValue()),
                       pf::Value();
            },
            {{"userId", Kind::String}, {"points", Kind::Integer}});
        add("POST", "/control/settings",
            [this](const pf::Value& body) {
                std::lock_guard lock(settingsMutex);
                // Only fields present in the body change, under the same lock the readers take;
                // the other statistics keys cannot be set this way.
                if (body.has("minClientVersion")) options.minimumClientVersion = body["minClientVersion"].stringValue();
                if (body.has("updateUrl")) options.updateUrl = body["updateUrl"].stringValue();
                if (body.has("statAppKey")) options.statAppKey = body["statAppKey"].stringValue();
                return pf::Value();
            },
            {{"minClientVersion", Kind::String}, {"updateUrl", Kind::String}, {"statAppKey", Kind::String}});
        add("GET", "/control/stat/uploads", [this](const pf::Value&) {
            pf::Array list;
            for (const auto& u : store.statUploads()) list.push_back(u.toValue());
            return pf::Value(list);
        });
        add("DELETE", "/control/stat/uploads",
            [this](const pf::Value&) { return store.clearStatUploads(), pf::Value(); });
    }

    // The pre-routing handler runs before the body is read. It is handed the request as const,
    // but the request is the server's own mutable object for this exchange.
    static httplib::Server::HandlerResponse preRouting(const httplib::Request& req, httplib::Response&) {
        // Matches "/receiver" with or without a trailing slash. Content-Encoding is moved before
        // the body is read, so the body reaches readUpload as sent and the encoding is passed to
        // it separately.
        if (req.path == kReceiverPath || req.path == std::string(kReceiverPath) + "/")
            StatisticsReceiver::moveContentEncoding(const_cast<httplib::Request&>(req).headers);
        // Unhandled lets the library go on to read the body and route the request as usual.
        return httplib::Server::HandlerResponse::Unhandled;
    }

    // ---- start, one origin at a time ----

    bool start(std::string* error) {
        // Stores the reason when the caller gave somewhere to put it, and always returns false.
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        std::string why;
        if (!openStore(&why)) return fail(why);
        server = std::make_unique<PortalServer>(certificates.serverCertificate, certificates.serverKey,
                                                options.maxConnections);
        if (!server->is_valid()) return fail("TLS server could not load its certificate");
        images = std::make_shared<ImageService>(options.seedFolder + "/static");
        auto own = [this] { return origin(); };
        PortalOrigins::installImageHost(*server, images, options.seedFolder, options.console, own);
        PortalOrigins::installSnsServices(*server, snsPeers, peers, own);
        PortalOrigins::installPassportPages(*server);
        configureConnections();
        addReceiverRoutes();
        // Each route is copied into its handler, so the handler does not depend on the storage
        // routes() returns.
        for (const auto& route : Endpoints::routes()) {
            auto handler = [this, route](const httplib::Request& req, httplib::Response& res) {
                handleRoute(route, req, res);
            };
            if (route.post) server->Post(route.pattern, handler);
            else server->Get(route.pattern, handler);
        }
        if (options.enableControl) addControlRoutes();
        // The API last: at the origin root its pattern would take every other path.
        std::string pattern = options.basePath + "/.*";
        auto api = [this](const httplib::Request& req, httplib::Response& res) {
            // The catch-all pattern also matches the receiver, control, static and image prefixes;
            // those are answered 404 here, not as API calls.
            if (isApiPath(req.path)) return handleApi(req, res);
            res.status = 404;
        };
        server->Get(pattern, api);
        server->Post(pattern, api);
        return listen(error);
    }

    // The options made whole, the certificates, the store and the seeded tables.
    bool openStore(std::string* why) {
        // The comma operator stores the reason and returns false; why is always non-null here
        // because start() passes its own string.
        if (options.dataFolder.empty()) return *why = "no data folder", false;
        if (options.seedFolder.empty()) options.seedFolder = PORTAL_DEFAULT_SEED_DIR;
        // "/api/" and "api" are "/api"; "" and "/" put the API at the origin root.
        if (!options.basePath.empty() && options.basePath.front() != '/') options.basePath = "/" + options.basePath;
        while (!options.basePath.empty() && options.basePath.back() == '/') options.basePath.pop_back();
        std::error_code ec;
        // The non-throwing overload is used, so an existing folder or a failure to create one does
        // not throw here.
        std::filesystem::create_directories(options.dataFolder, ec);
        if (!CertificateAuthority::ensure(options.dataFolder, certificates, why)) return false;
        if (!store.open(options.dataFolder, options.seedFolder, why)) return false;
        // Certificates come before the store, and the store before the shares and content that
        // read the seed folder.
        shares.load(options.seedFolder);
        return content.open(options.seedFolder, why);
    }

    std::string refusalEnvelope(int httpStatus) const {
        // Example: 404 becomes NotFound, 503 becomes ServerError, and any other status such as 413
        // becomes BadRequest.
        const int code = httpStatus == 404   ? ResultCode::NotFound
                         : httpStatus >= 500 ? ResultCode::ServerError
                                             : ResultCode::BadRequest;
        return pf::Json::write(pf::Value(
            pf::Dictionary{{"resCode", code}, {"resReason", ResultCode::reason(code)}, {"data", pf::Value()}}));
    }

    // How connections are held and limited, and the envelope of the server's own refusals.
    void configureConnections() {
        const std::string media = options.seedFolder + "/static/media/";
        // Replies go out as a head and a body; on a kept-alive connection Nagle's algorithm holds the
        // body back until the client acknowledges the head, which it delays by up to 40 ms.
        server->set_tcp_nodelay(true);
        // Kept alive or not, a connection that waits longer than the idle time for a request is closed.
        server->set_keep_alive_max_count(options.keepAlive ? 100 : 1);
        server->set_keep_alive_timeout(options.idleTimeoutSeconds);
        // A client that sends nothing (not even its TLS handshake) or stalls half-way gives its thread
        // back after the idle time, one that sends or reads a byte at a time at a deadline or rate.
        server->set_read_timeout(options.idleTimeoutSeconds, 0);
        server->set_write_timeout(options.idleTimeoutSeconds, 0);
        server->setLimits({double(options.requestTimeoutSeconds), options.replyGraceSeconds,
                           options.minimumBytesPerSecond, options.lingerSeconds});
        // Bodies longer than this are refused by the library, and such refusals on API paths get
        // the envelope below.
        server->set_payload_max_length(options.maxBodyBytes);
        // The request log keeps at most this many records.
        log.setLimit(options.requestLogLimit);
        // Every reply on an API path is the envelope, the server's own refusals included.
        server->set_error_handler(
            httplib::Server::HandlerWithResponse([this, media](const httplib::Request& req, httplib::Response& res) {
                // The library refuses a Range field it cannot read with 416 before any route sees it;
                // a media file answers it as RFC 9110 has it (another unit: the whole file).
                if (req.method == "GET" && res.status == 416 && !res.has_header("Content-Range") &&
                    req.path.rfind("/static/media/", 0) == 0) {
                    MediaFiles::serveRequest(media, req, res);
                    return httplib::Server::HandlerResponse::Handled;
                }
                // Paths outside the API, and refusals that already carry a body, keep the
                // library's own reply.
                if (!isApiPath(req.path) || !res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                res.set_content(refusalEnvelope(res.status), "application/json; charset=utf-8");
                return httplib::Server::HandlerResponse::Handled;
            }));
        // Heads refused before the library reads them (a bad Host field, say) answer the same way.
        server->setRefusalBody([this](const std::string& target, int status, std::string& contentType) {
            // The query is cut off before the check, so "/api/x?a=1" is judged by "/api/x".
            if (!isApiPath(target.substr(0, target.find('?')))) return std::string("refused");
            contentType = "application/json; charset=utf-8";
            return refusalEnvelope(status);
        });
        server->setConsole(options.console);
        server->set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { res.status = 500; });
    }

    // Sound and video are played while they load and seeked in: served in ranges as RFC 9110 gives
    // them (see ByteRanges), answered before the routes so that the library applies no ranges of
    // its own. A live stream's playlist and segments lie in a folder of their own. Then the
    // receiver's own handling, and the date every reply carries.
    void addReceiverRoutes() {
        const std::string media = options.seedFolder + "/static/media/";
        // Media GETs are answered here, before any route; they appear only on the console and
        // never in the request log.
        server->set_pre_routing_handler([this, media](const httplib::Request& req, httplib::Response& res) {
            if (req.method == "GET" && req.path.rfind("/static/media/", 0) == 0) {
                if (options.console) options.console(req.method + " " + req.path);
                MediaFiles::serveRequest(media, req, res);
                return httplib::Server::HandlerResponse::Handled;
            }
            // Any other request goes through preRouting, which can move the receiver's encoding
            // header.
            return preRouting(req, res);
        });
        server->set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
            // Set after routing, so every routed reply carries the date it was sent.
            res.set_header("Date", ByteRanges::httpDate(std::time(nullptr)));
        });
        auto receiver = [this](const httplib::Request& req, httplib::Response& res) { handleReceiver(req, res); };
        // The optional slash lets both "/receiver" and "/receiver/" reach the same handler.
        server->Get("/receiver/?", receiver);
        server->Post("/receiver/?", receiver);
    }

    // Binds and serves on the background thread; returns once connections are accepted.
    bool listen(std::string* error) {
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        // The library listens with a backlog of five, so a client opening several connections at
        // once sees connection attempts dropped and retried a second later: listen longer.
        int listening = -1;
        // The callback sets SO_REUSEADDR, so a port released moments ago can be bound again, and
        // captures the listening socket for the wider backlog below.
        server->set_socket_options([&listening](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listening = sock;
        });
        if (options.port == 0) {
            // With port 0 the system picks a free port, and the port actually bound is kept.
            port = server->bind_to_any_port(options.host);
            if (port <= 0) return fail("cannot bind " + options.host);
        } else {
            if (!server->bind_to_port(options.host, options.port))
                return fail("cannot bind " + options.host + ":" + std::to_string(options.port));
            port = options.port;
        }
        // Calling listen again on the bound socket raises its backlog to 256 before connections
        // are accepted.
        if (listening >= 0) ::listen(listening, 256);
        {
            std::lock_guard lock(runMutex);
            // Set before the thread exists, so the wait below cannot see false merely because the
            // thread has not started yet.
            running = true;
        }
        thread = std::thread([this] {
            server->listen_after_bind();
            std::lock_guard lock(runMutex);
            // Cleared when the accept loop ends, for any reason, waking Portal::wait.
            running = false;
            stopped.notify_all();
        });
        // stop() only reaches a server that has entered its accept loop, so wait for it here.
        while (!server->is_running()) {
            {
                std::lock_guard lock(runMutex);
                // The serving thread already returned without ever entering the accept loop.
                if (!running) return fail("the server stopped at start");
            }
            std::this_thread::yield();
        }
        return true;
    }

    void stop() {
        {
            std::lock_guard lock(runMutex);
            // Set under runMutex so that a pause() between its check and its wait cannot miss the
            // notification.
            stopRequested = true;
        }
        // Injected delays are woken before the server stops, so the join below does not wait out a
        // long delay.
        stopping.notify_all();
        if (server) server->stopServing();
        if (thread.joinable()) thread.join();
        // The database is closed only after the serving thread is joined, when no handler can
        // still use it.
        store.db().close();
    }
};

Portal::Portal(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Destruction always stops the portal, joining the serving thread first.
Portal::~Portal() { stop(); }

bool Portal::start(std::string* error) { return impl_->start(error); }
void Portal::stop() { impl_->stop(); }

// Blocks until the accept loop has ended; before start() running is false and it returns at once.
void Portal::wait() {
    std::unique_lock lock(impl_->runMutex);
    impl_->stopped.wait(lock, [this] { return !impl_->running; });
}

int Portal::port() const { return impl_->port; }
std::string Portal::origin() const { return impl_->origin(); }
std::string Portal::baseUrl() const { return impl_->origin() + impl_->options.basePath; }
std::string Portal::caPath() const { return impl_->certificates.caCertificate; }
std::string Portal::receiverUrl() const { return impl_->origin() + kReceiverPath; }

std::vector<RequestRecord> Portal::requestLog() const { return impl_->log.records(); }
std::vector<SnsPost> Portal::snsPosts() const { return impl_->snsPeers.posts(); }
// Before start() no image service exists, so the list is empty.
std::vector<std::string> Portal::imageRequests() const {
    return impl_->images ? impl_->images->requests() : std::vector<std::string>();
}
void Portal::clearRequestLog() { impl_->log.clear(); }
void Portal::addFault(Fault fault) { impl_->faults.add(std::move(fault)); }
void Portal::clearFaults() { impl_->faults.clear(); }
size_t Portal::pendingFaultCount() const { return impl_->faults.pending(); }
void Portal::expireSessions(const std::string& userId) { impl_->store.expireSessions(userId); }
std::string Portal::lastVerifyCode(const std::string& phoneNumber) {
    return impl_->accounts.lastVerifyCode(phoneNumber);
}
void Portal::forgetDeviceKeys() { impl_->store.forgetDeviceKeys(); }

void Portal::setUnreadCounts(const std::string& userId, const pf::Dictionary& counts) {
    impl_->setUnreadCounts(userId, counts);
}
void Portal::setPoints(const std::string& userId, int64_t points) {
    PointGrants::setPoints(impl_->store.db(), userId, points);
}

std::vector<StatUpload> Portal::statUploads() const { return impl_->store.statUploads(); }

// Only accepted uploads count; activations and refused uploads are left out, and records keep
// their order within and across uploads.
std::vector<pf::Value> Portal::statRecords() const {
    std::vector<pf::Value> records;
    for (const auto& u : impl_->store.statUploads())
        if (u.kind == "upload" && u.accepted()) records.insert(records.end(), u.records.begin(), u.records.end());
    return records;
}

void Portal::clearStatUploads() { impl_->store.clearStatUploads(); }

std::vector<pf::Dictionary> Portal::query(const std::string& sql, const std::vector<pf::Value>& params) const {
    return impl_->store.db().query(sql, params);
}

void Portal::setStatAppKey(const std::string& appKey) {
    // Taken under settingsMutex because the receiver copies the keys while requests are served.
    std::lock_guard lock(impl_->settingsMutex);
    impl_->options.statAppKey = appKey;
}

void Portal::setMinimumClientVersion(const std::string& version) {
    std::lock_guard lock(impl_->settingsMutex);
    // An empty version turns the forced-update check in dispatch off.
    impl_->options.minimumClientVersion = version;
}

}  // namespace portal
