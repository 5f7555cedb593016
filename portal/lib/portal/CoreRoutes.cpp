/*
 * Dispatches the portal's core API paths through a fixed table of member-function handlers, each
 * marked with whether it needs a session. serve looks the path up, runs authenticate first for
 * marked paths, then calls the handler, which answers through ex.reply. Sign-in and registration
 * handlers decrypt their body with openBody, ask AccountService for an outcome and, on success,
 * startSession stores a new session, sets its two cookies and fills ex.session, which the
 * session-bound handlers later read. authenticate accepts either a re-login header, which goes
 * through the same decrypt-and-login path, or the session cookie checked against the store.
 */
#include "portal/CoreRoutes.h"

#include "portal/Endpoints.h"
#include "portal/FormString.h"
#include "portal/PointGrants.h"
#include "portal/ResultCode.h"
#include "portal/ToolCatalog.h"

namespace portal {

namespace {

constexpr const char* kSessionCookie = "K5SESSION";
constexpr const char* kAntiCsrfCookie = "X-AntiCsrf";
constexpr int kGuestLogin = ApiExchange::kGuestLoginType;

}  // namespace

// origin is called anew for each reply that needs it, so user JSON and tool details get the origin
// current at that moment.
CoreRoutes::CoreRoutes(PortalStore& store, AccountService& accounts, ShareService& shares, const Options& options,
                       std::function<std::string()> origin)
    : store_(store), accounts_(accounts), shares_(shares), options_(options), origin_(std::move(origin)) {
    // Path to handler and needsSession flag; both mobile-code paths share verifyCode, which tells
    // them apart by ex.apiPath.
    routes_ = {
        {"/login/id_key_get.json", {&CoreRoutes::deviceKey, false}},
        {"/login/login.json", {&CoreRoutes::login, false}},
        {"/login/pgv_register.json", {&CoreRoutes::registerPassport, false}},
        {"/login/mobile_register.json", {&CoreRoutes::registerPhone, false}},
        {"/login/third_register.json", {&CoreRoutes::registerSns, false}},
        {"/login/getMobileCode.json", {&CoreRoutes::verifyCode, false}},
        {"/login/getMobilePasswordCode.json", {&CoreRoutes::verifyCode, false}},
        {"/login/switch_logout.json", {&CoreRoutes::logout, false}},
        {"/login/validateCode.json", {&CoreRoutes::validateCode, false}},
        {"/login/updateMobilePassword.json", {&CoreRoutes::updateMobilePassword, false}},
        {"/info/getUnReadInfoCount.json", {&CoreRoutes::unreadInfoCount, true}},
        {"/message/unread_count.json", {&CoreRoutes::unreadMessageCount, true}},
        {"/guessing/givePoints.json", {&CoreRoutes::givePoints, true}},
        {"/info/getInfoDetailShortUrl.json", {&CoreRoutes::infoShortUrl, false}},
        {"/tool/detail.json", {&CoreRoutes::toolDetail, true}},
    };
}

bool CoreRoutes::serve(Exchange& ex) {
    auto route = routes_.find(ex.apiPath);
    if (route == routes_.end()) return false;
    // authenticate has already replied with the failure, so true is returned to stop the caller
    // from trying other routes for this exchange.
    if (route->second.needsSession && !authenticate(ex)) return true;
    (this->*route->second.handler)(ex);
    return true;
}

void CoreRoutes::startSession(Exchange& ex, const AccountService::Outcome& who) {
    auto s = store_.createSession(who.userId, who.loginType, who.foreignNickname, options_.sessionLifetime);
    // The session cookie is HttpOnly, so page script cannot read it.
    ex.res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + s.sessionId + "; Path=/; Secure; HttpOnly");
    // The anti-CSRF cookie omits HttpOnly so page script can read it and echo it in the X-AntiCsrf
    // header that authenticate compares.
    ex.res.set_header("Set-Cookie", std::string(kAntiCsrfCookie) + "=" + s.antiCsrf + "; Path=/; Secure");
    ex.session = s;
}

void CoreRoutes::replyUser(Exchange& ex, const AccountService::Outcome& who) {
    // Any non-success outcome is passed straight through as the reply code, and no session is
    // made.
    if (who.code != ResultCode::Success) return ex.reply(who.code);
    startSession(ex, who);
    ex.reply(ResultCode::Success, store_.userJson(who.userId, who.loginType, who.foreignNickname, origin_()));
}

bool CoreRoutes::authenticate(Exchange& ex) {
    std::string authorization = ex.req.get_header_value("K5-Authorization");
    if (!authorization.empty()) {
        FormString form = FormString::parse(authorization);
        auto opened = accounts_.open(form.value("initId"), form.value("encrypt"));
        // A nonzero code means the header's body could not be opened; it is sent as the reply and
        // false returned.
        if (opened.code) return ex.reply(opened.code), false;
        auto who = accounts_.login(opened.form, opened.deviceId);
        if (who.code) return ex.reply(who.code), false;
        startSession(ex, who);
        return true;
    }
    auto s = store_.session(cookieValue(ex.req, kSessionCookie));
    // A missing cookie, an unknown session or an expired one all answer LoginExpired.
    if (!s || s->expired) return ex.reply(ResultCode::LoginExpired), false;
    // Only when the option is on: the header must equal the value this session's anti-CSRF cookie
    // was given in startSession.
    if (options_.checkAntiCsrf && ex.req.get_header_value("X-AntiCsrf") != s->antiCsrf)
        return ex.reply(ResultCode::LoginExpired), false;
    ex.session = s;
    return true;
}

void CoreRoutes::deviceKey(Exchange& ex) {
    auto key = store_.issueDeviceKey(ex.param("deviceId"));
    pf::Value data;
    data.set("initId", key.initId);
    data.set("encryptedKey", key.keyHex);
    ex.reply(ResultCode::Success, data);
}

bool CoreRoutes::openBody(Exchange& ex, AccountService::Opened& opened) {
    opened = accounts_.open(ex.param("initId"), ex.param("encrypt"));
    // Replies with the failure itself, so callers only have to return when this gives false.
    if (opened.code) ex.reply(opened.code);
    return opened.code == 0;
}

void CoreRoutes::login(Exchange& ex) {
    AccountService::Opened opened;
    if (openBody(ex, opened)) replyUser(ex, accounts_.login(opened.form, opened.deviceId));
}
void CoreRoutes::registerPassport(Exchange& ex) {
    AccountService::Opened opened;
    if (openBody(ex, opened)) replyUser(ex, accounts_.registerPassport(opened.form));
}
void CoreRoutes::registerPhone(Exchange& ex) {
    AccountService::Opened opened;
    if (openBody(ex, opened)) replyUser(ex, accounts_.registerPhone(opened.form));
}
void CoreRoutes::registerSns(Exchange& ex) {
    AccountService::Opened opened;
    if (openBody(ex, opened)) replyUser(ex, accounts_.registerSns(opened.form));
}

void CoreRoutes::verifyCode(Exchange& ex) {
    AccountService::Opened opened;
    if (!openBody(ex, opened)) return;
    std::string phone = opened.form.value("phoneNumber");
    if (phone.empty()) return ex.reply(ResultCode::BadRequest);
    // The same handler serves both code paths; the path alone selects the password-recovery
    // variant.
    bool fetchingPassword = ex.apiPath == "/login/getMobilePasswordCode.json";
    // A nonzero code from verifyCodeRefusal refuses the request and is sent as the reply before
    // any code is issued.
    if (int code = accounts_.verifyCodeRefusal(phone, fetchingPassword)) return ex.reply(code);
    // The code reaches only the phone (here its stand-in): whoever could read it in the reply
    // could register the number or reset its password.
    const std::string text = "text message to " + phone + ": 验证码 " + accounts_.issueVerifyCode(phone);
    // The textMessages sink is used when set, otherwise console; if both are empty nothing is
    // sent, yet the reply below still reports success.
    if (const auto& phoneStandIn = options_.textMessages ? options_.textMessages : options_.console) phoneStandIn(text);
    // An empty dictionary, so data is an empty object rather than the default value.
    ex.reply(ResultCode::Success, pf::Value(pf::Dictionary{}));
}

// "type" 1 checks a registration's code, 2 a recovery's.
void CoreRoutes::validateCode(Exchange& ex) {
    std::string type = ex.param("type");
    // Any other type, including a missing one, is a BadRequest; both accepted types go to the same
    // check.
    if (type != "1" && type != "2") return ex.reply(ResultCode::BadRequest);
    ex.reply(accounts_.checkVerifyCode(ex.param("phoneNumber"), ex.param("verifyCode")));
}

void CoreRoutes::updateMobilePassword(Exchange& ex) {
    AccountService::Opened opened;
    if (openBody(ex, opened)) ex.reply(accounts_.updatePhonePassword(opened.form));
}

void CoreRoutes::logout(Exchange& ex) {
    // The request log names the account whose session the logout carried.
    if (auto s = store_.session(cookieValue(ex.req, kSessionCookie))) ex.session = s;
    // Runs with or without a session cookie, so logout succeeds even when nothing was signed in.
    store_.endSession(cookieValue(ex.req, kSessionCookie));
    // Max-Age=0 makes the browser drop both cookies.
    ex.res.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Secure; HttpOnly; Max-Age=0");
    ex.res.set_header("Set-Cookie", std::string(kAntiCsrfCookie) + "=; Path=/; Secure; Max-Age=0");
    ex.reply(ResultCode::Success);
}

// The short link of an info, under the key of the platform asked for ("1").
void CoreRoutes::infoShortUrl(Exchange& ex) {
    const std::string id = ex.param("id");
    const std::string platform = ex.param("platform");
    // Only platform "1" is accepted, and productId must be present.
    if (id.empty() || platform != "1" || ex.param("productId").empty()) return ex.reply(ResultCode::BadRequest);
    auto answer = shares_.shortUrl(id);
    if (answer.code) return ex.reply(answer.code);
    pf::Value data;
    // Keyed by the platform value, so the data is {"1": shortUrl}.
    data.set(platform, answer.shortUrl);
    ex.reply(ResultCode::Success, data);
}

void CoreRoutes::unreadInfoCount(Exchange& ex) {
    pf::Value data;
    // ex.session is set here because the route table marks this path needsSession and serve only
    // calls the handler after authenticate succeeded.
    data.set("count", store_.unreadCounts(ex.session->userId)["count"]);
    ex.reply(ResultCode::Success, data);
}

void CoreRoutes::unreadMessageCount(Exchange& ex) {
    static const char* const kNames[] = {"adviceCount",      "dynamicCount",     "commentCount", "praiseCount",
                                         "atmeCommentCount", "atmeDiscussCount", "letterCount",  "newFansCount",
                                         "newInviteCount",   "totalFans",        "followeeCount"};
    auto counts = store_.unreadCounts(ex.session->userId);
    pf::Value data;
    // Copies the 11 named counts from the store's dictionary into the reply.
    for (const char* name : kNames) data.set(name, counts[name]);
    ex.reply(ResultCode::Success, data);
}

void CoreRoutes::toolDetail(Exchange& ex) {
    pf::Value tool = ToolCatalog::detail(store_.db(), ex.param("toolId"), origin_());
    // A null value means no tool matched the toolId.
    if (tool.isNull()) return ex.reply(ResultCode::NotFound);
    pf::Value data;
    data.set("tooldetail", std::move(tool));
    ex.reply(ResultCode::Success, data);
}

// Guests have no betting account.
void CoreRoutes::givePoints(Exchange& ex) {
    // The session-bound route guarantees ex.session; guests are refused before any points are
    // granted.
    if (ex.session->loginType == kGuestLogin) return ex.reply(ResultCode::BettingNotActivated);
    // Without a type parameter the kind is 0.
    const int kind = ex.req.has_param("type") ? pf::stringIntValue(ex.param("type")) : 0;
    const PointGrant g = PointGrants::grant(store_.db(), ex.session->userId, kind);
    pf::Value data;
    data.set("points", g.points);
    data.set("givePoints", g.given);
    data.set("type", g.type);
    ex.reply(ResultCode::Success, data);
}

}  // namespace portal
