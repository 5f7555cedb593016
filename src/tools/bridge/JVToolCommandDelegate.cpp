/*
 * Runs the commands a tool web page sends through the bridge and sends each answer back through
 * the bridge object. perform looks the command's name up in kPageCommands and calls the matching
 * member; an unknown name gets no answer. startLogin keeps at most one waiting command in
 * startLoginCommand_. For a guest it opens the login screen with this object as delegate, and
 * loginDidFinish answers. For a signed-in user it starts the unread-count request, and
 * onTryInsideLoginRet answers. The navigation controller and bridge are held weakly, so once
 * either is gone the commands that need it do nothing.
 */
#include "tools/bridge/JVToolCommandDelegate.h"

#include <array>
#include <cctype>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "api/Endpoints.h"
#include "api/IdentifierAddition.h"
#include "api/RunInfo.h"
#include "config/BuildInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/net/CookieStorage.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "tools/bridge/JVNativeJsObject.h"
#include "ui/Escaped.h"
#include "ui/JVRouter.h"
#include "ui/JVWebViewController.h"

namespace {

using Command = void (JVToolCommandDelegate::*)(const pf::Ref<JVCommand>&);

// Pairs a page's command name with the member that runs it; names are matched exactly and
// case-sensitively.
struct PageCommand {
    const char* name;
    Command operation;
};

// The only operations a page reaches.
constexpr std::array<PageCommand, 7> kPageCommands{{
    {"startLogin", &JVToolCommandDelegate::startLogin},
    {"openURL", &JVToolCommandDelegate::openURL},
    {"toView", &JVToolCommandDelegate::toView},
    {"closeWebView", &JVToolCommandDelegate::closeWebView},
    {"getAuthInfo", &JVToolCommandDelegate::getAuthInfo},
    {"getJovaInfo", &JVToolCommandDelegate::getJovaInfo},
    {"getAppInfo", &JVToolCommandDelegate::getAppInfo},
}};

// "toView" targets that open a screen of the router by type.
struct RouterTarget {
    const char* to;
    int32_t type;
};
// Searched in order and the first matching name wins; two names can share one router type, as
// userDetail and atDetail do.
constexpr RouterTarget kRouterTargets[] = {
    {"infoDetail", 1}, {"userDetail", 2}, {"atDetail", 2}, {"srcDetail", 3}, {"subjectDetail", 4}, {"topicDetail", 5},
};

// Leaves the key out for an empty value, so the page sees no key rather than "".
void setIfPresent(pf::Dictionary& d, const char* key, const std::string& value) {
    if (!value.empty()) d.set(key, value);
}

}  // namespace

JVToolCommandDelegate::JVToolCommandDelegate() = default;

JVToolCommandDelegate::~JVToolCommandDelegate() {
    // A waiting startLogin is never answered once its tool screen is gone.
    if (signInCheck_) dataEngine().cancelTask(signInCheck_);
}

// A linear scan of the seven names, with the same exact match that perform uses.
bool JVToolCommandDelegate::isPageCommand(const std::string& name) {
    for (const auto& c : kPageCommands)
        if (name == c.name) return true;
    return false;
}

// A null command or one without a method name is ignored without an answer, and so is a name that
// is not in the table.
void JVToolCommandDelegate::perform(const pf::Ref<JVCommand>& command) {
    if (!command || !command->methodName()) return;
    for (const auto& c : kPageCommands)
        if (*command->methodName() == c.name) return (this->*c.operation)(command);
}

// If the bridge has gone or the command is null, nothing is sent and the page's callback never
// fires. The result carries the command's callback id and document so the bridge can route it to
// the page that asked.
void JVToolCommandDelegate::answer(const pf::Ref<JVCommand>& command, int32_t code, const std::string& message) {
    auto bridge = bridgeObj();
    if (!bridge || !command) return;
    auto result = JVCommandResult::commandResultWithcallId(command->callbackIdText(), code, message);
    result->setDocument(command->document());
    bridge->sendResult(result);
}

// ---- Page commands ------------------------------------------------------------------------------

void JVToolCommandDelegate::startLogin(const pf::Ref<JVCommand>& command) {
    // The first waiting command keeps the slot, and the dropped command's callback is never
    // answered.
    if (startLoginCommand_) {
        ZVLogInfo("startLogin %s dropped: another one waits", command->callbackIdText().c_str());
        return;
    }
    startLoginCommand_ = command;
    // The login screen gets this object as its delegate, so its end reaches loginDidFinish, which
    // answers the stored command.
    if (runInfo().isGuestUser()) {
        pf::Dictionary parameters{{"toFirstPageWhenLogined", false},
                                  {"forceLogin", false},
                                  {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVToolCommandDelegate>()))}};
        JVRouter::shared()->openScreen("JVLoginViewController", parameters, navC(), JVRouter::Presentation::Modal);
        return;
    }
    // The unread-count request serves as the sign-in check; its result is ignored, and
    // onTryInsideLoginRet answers with what the application holds.
    signInCheck_ = dataEngine().requestUnreadInfoCountWithObserver(
        pf::Action(self<JVToolCommandDelegate>(), &JVToolCommandDelegate::onTryInsideLoginRet), {});
    // Kept in signInCheck_ as well so that the destructor and onTryInsideLoginRet can cancel the
    // task.
    lifetime_.add(signInCheck_);
}

void JVToolCommandDelegate::openURL(const pf::Ref<JVCommand>& command) {
    // A missing "url" argument, an address that does not parse, or a lost navigation controller
    // all end here with no answer.
    auto text = command->argumentText("url");
    if (!text) return;
    auto url = Escaped::URLWithUnescapedString(*text);
    auto nav = navC();
    // The browser itself opens only web pages.
    if (url && nav) JVWebViewController::showWithUrl(*url, nav);
}

void JVToolCommandDelegate::toView(const pf::Ref<JVCommand>& command) {
    // With no arguments nothing happens; with a missing "to", the empty string matches no target
    // and the call falls through to no effect.
    if (!command->arguments()) return;
    const std::string to = command->argumentText("to").value_or("");
    auto id = command->argumentText("id");
    auto name = command->argumentText("name");
    auto nav = navC();
    if (!nav) return;
    // Pops only the top screen of the tool's navigation stack.
    if (to == "superView") {
        nav->popViewControllerAnimated(true);
        return;
    }
    for (const auto& target : kRouterTargets) {
        if (to != target.to) continue;
        // apid and apname are set only when the page sent them, so the router sees just atype
        // otherwise.
        pf::Dictionary payload{{"atype", target.type}};
        if (id) payload.set("apid", *id);
        if (name) payload.set("apname", *name);
        JVRouter::shared()->switchToVCWithUserInfo(payload, nav);
        return;
    }
    // A missing "url" becomes an empty Url.
    if (to == "videoPlay") {
        // Through the router's play entry, so a tool's video meets the mobile-network prompt as
        // every other video does; -1 records no play. The router plays only web addresses.
        JVRouter::shared()->switchToPlayerWithURL(pf::Url(command->argumentText("url").value_or("")), "", -1, nullptr,
                                                  nav);
        return;
    }
    if (to == "writeDiscuss") {
        // A guest gets the plain login screen with no delegate; the write screen is not opened
        // afterwards, and toView sends no answer in any case.
        if (runInfo().isGuestUser()) return login();
        JVRouter::shared()->openScreen(
            "JVWriteViewController",
            pf::Dictionary{{"controllerType", 0}, {"preString", command->argumentText("content").value_or("")}}, nav,
            JVRouter::Presentation::Modal);
    }
}

void JVToolCommandDelegate::closeWebView(const pf::Ref<JVCommand>&) {
    // Does nothing once the navigation controller has gone.
    if (auto nav = navC()) nav->popViewControllerAnimated(true);
}

void JVToolCommandDelegate::getAuthInfo(const pf::Ref<JVCommand>& command) {
    // Always reports success, even when the user guard turns the text into "".
    answer(command, kCodeSuccess, authInfoText());
}

void JVToolCommandDelegate::getJovaInfo(const pf::Ref<JVCommand>& command) {
    answer(command, kCodeSuccess, jovaInfoText());
}

void JVToolCommandDelegate::getAppInfo(const pf::Ref<JVCommand>& command) {
    // With no arguments the answer is success with an empty message, not an empty list.
    if (!command->arguments()) return answer(command, kCodeSuccess, "");
    pf::Array list;
    // If "list" is not an array, the answer is {"list":[]}.
    const pf::Value entries = pf::Value(*command->arguments())["list"];
    if (const pf::Array* items = entries.asArray()) {
        for (const pf::Value& item : *items) {
            const pf::Dictionary* entry = item.asDictionary();
            // Entries that are not objects are left out of the answer.
            if (!entry) continue;
            const pf::Value& appid = item["appid"];
            // A missing appid becomes "(null)". It starts with '(' and so fails
            // isApplicationScheme, giving installed false.
            std::string scheme = appid.isNull() ? "(null)" : appid.stringValue();
            bool installed = false;
            if (isApplicationScheme(scheme)) {
                auto url = Escaped::URLWithUnescapedString(scheme + "://");
                installed = url && pf::Application::sharedApplication().canOpenURL(*url);
            }
            // The entry keeps every field the page sent, plus "installed".
            pf::Dictionary copy = *entry;
            copy.set("installed", installed);
            list.push_back(pf::Value(std::move(copy)));
        }
    }
    answer(command, kCodeSuccess, pf::Json::write(pf::Value(pf::Dictionary{{"list", pf::Value(std::move(list))}})));
}

// ---- Answers ------------------------------------------------------------------------------------

bool JVToolCommandDelegate::isApplicationScheme(const std::string& scheme) {
    // The cast to unsigned char keeps non-ASCII bytes valid for isalpha and isalnum. For example,
    // "a1+b" passes, while "1a" and "" fail.
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (char ch : scheme)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') return false;
    return true;
}

std::string JVToolCommandDelegate::authInfoText() const {
    // An unset guard, or a guard that returns false, yields "" with no cookies and no user.
    if (!userGuard_ || !userGuard_()) return "";
    std::string cookie;
    // Takes the cookies stored for the unread-count endpoint and joins them as "a=1;b=2", with no
    // space after the semicolon.
    for (const auto& c :
         pf::CookieStorage::shared().cookiesForUrl(Endpoints::requestUnreadInfoCountWithObserver.url())) {
        // A page's script could hand the session to anyone; the session stays with the application.
        if (c.httpOnly) continue;
        if (!cookie.empty()) cookie += ";";
        cookie += c.name + "=" + c.value;
    }
    pf::Dictionary info{{"cookie", cookie}};
    // The first missing value ends the object.
    if (auto user = runInfo().user()) {
        // Tried in the order uid, username, nickname. For example, userId "42" with an empty
        // username gives only uid, even when nickname is set.
        for (const std::string* value : {&user->userId(), &user->username(), &user->nickname()}) {
            if (value->empty()) break;
            // The key is chosen by comparing addresses, so it depends on the accessors returning
            // references to the same stored strings each time.
            const char* key = value == &user->userId() ? "uid" : value == &user->username() ? "username" : "nickname";
            info.set(key, *value);
        }
    }
    return pf::Json::write(pf::Value(std::move(info)));
}

// Converts points to pixels and truncates; for example, 375 by 667 points at scale 2 gives
// "750x1334".
std::string JVToolCommandDelegate::screenSizeText() {
    const auto& screen = pf::Screen::main();
    const float scale = screen.scale();
    const auto size = screen.bounds().size;
    return pf::format("%.0fx%.0f", std::trunc(size.width * scale), std::trunc(size.height * scale));
}

std::string JVToolCommandDelegate::jovaInfoText() const {
    const auto& bundle = pf::Bundle::main();
    pf::Dictionary info;
    // Every field except appName and screenSize is omitted when its value is empty.
    setIfPresent(info, "appDisplayName", bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
    setIfPresent(info, "appVer", bundle.bundleVersion());
    info.set("appName", kAppName);
    setIfPresent(info, "appOSModule", BuildInfo::getAppDeviceString());
    setIfPresent(info, "phoneModule", pf::Device::current().model());
    setIfPresent(info, "osVer", pf::Device::current().systemVersion());
    setIfPresent(info, "protocolVer", BuildInfo::getProtocolVersionString());
    setIfPresent(info, "deviceId", IdentifierAddition::uniqueDeviceIdentifier());
    setIfPresent(info, "bundleId", bundle.bundleIdentifier());
    setIfPresent(info, "channel", BuildInfo::getAppChannelString());
    info.set("screenSize", screenSizeText());
    return pf::Json::write(pf::Value(std::move(info)));
}

// ---- Sign-in ------------------------------------------------------------------------------------

void JVToolCommandDelegate::loginDidFinish(bool) {
    // Takes and clears the slot before answering, so the page can start a new startLogin from its
    // callback. The explicit null keeps the slot empty whatever the move leaves behind.
    auto command = std::move(startLoginCommand_);
    startLoginCommand_ = nullptr;
    if (!command) return;
    // A user who is still a guest after the login screen gets kCodeStillGuest with an empty
    // message.
    if (runInfo().isGuestUser()) answer(command, kCodeStillGuest, "");
    else answer(command, kCodeSuccess, authInfoText());
}

void JVToolCommandDelegate::onTryInsideLoginRet(pf::Ref<ZVTaskResult>, pf::Value) {
    // The result and context are ignored; the task is cancelled and cleared so the destructor does
    // not cancel it again.
    if (signInCheck_) dataEngine().cancelTask(signInCheck_);
    signInCheck_ = nullptr;
    // Whatever the check answered, the page gets the cookies and user the application holds.
    answerStartLoginWithAuthInfo();
}

void JVToolCommandDelegate::answerStartLoginWithAuthInfo() {
    // Takes and clears the waiting command the same way loginDidFinish does; with none waiting,
    // nothing is sent.
    auto command = std::move(startLoginCommand_);
    startLoginCommand_ = nullptr;
    if (command) answer(command, kCodeSuccess, authInfoText());
}

void JVToolCommandDelegate::login() {
    // Unlike startLogin's login screen, this one passes no delegate, so no page command waits on
    // its outcome.
    pf::Dictionary parameters{{"toFirstPageWhenLogined", false}, {"forceLogin", false}};
    JVRouter::shared()->openScreen("JVLoginViewController", parameters, navC(), JVRouter::Presentation::Modal);
}
