/*
 * Turns link payloads, external actions, URLs and class names into shown screens. makeScreen makes
 * every screen: it uses the injected factory when one is set, otherwise the class registry, and it
 * applies route parameters to routable screens. switchToVCWithType maps a numeric type plus an id
 * or name to a class and parameters through targetFor, and the payload, action and URL entries all
 * feed it. Playback takes two steps: switchToPlayerWithURL stores its request in members, then
 * either plays at once or waits for the cellular prompt, whose answer calls playVideo with that
 * stored state.
 */
#include "app/screens/JVViewControllerSwitch.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "app/screens/JVNotAvailableViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "ui/Escaped.h"
#include "ui/ScreenServices.h"

namespace {

// Empty text counts as absent, so an empty id falls through to the name, and an empty name to
// nothing.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    if (text && !text->empty()) return text;
    return std::nullopt;
}

// The screen class and its parameters for a target type, by id or else by name.
struct Target {
    const char* className = nullptr;
    pf::Dictionary parameters;
};

std::optional<Target> targetFor(int32_t type, const std::optional<std::string>& entryId,
                                const std::optional<std::string>& name) {
    struct Row {
        const char* byIdClass;
        const char* idKey;
        const char* byNameClass;
        const char* nameKey;
    };
    static const Row rows[] = {
        {"JVInfoViewController", "infoId", nullptr, nullptr},
        {"JVUserViewController", "userId", "JVUserViewController", "userNickName"},
        {"JVSourceViewController", "sourceId", "JVUserViewController", "userNickName"},
        {"JVSubjectViewController", "subjectId", "JVSubjectViewController", "subjectName"},
        {"JVSquareHotTopic_InfoListViewController", "topicId", "JVSquareHotTopic_InfoListViewController", "topicName"},
    };
    // Types 1 to 5 index rows. For example, type 3 with id "42" gives JVSourceViewController with
    // {"sourceId": "42"}, while type 3 with only the name "a" gives JVUserViewController with
    // {"userNickName": "a"}.
    if (type < 1 || type > 5) return std::nullopt;
    const Row& row = rows[type - 1];
    // An id always wins over a name.
    if (entryId) return Target{row.byIdClass, pf::Dictionary{{row.idKey, *entryId}}};
    // Type 1 has no by-name screen, so without an id it logs an error and opens nothing, even when
    // a name is given.
    if (!row.byNameClass) {
        ZVLogError("switchToVCWithType 参数错误");
        return std::nullopt;
    }
    if (name) return Target{row.byNameClass, pf::Dictionary{{row.nameKey, *name}}};
    return std::nullopt;
}

// "apid" of a payload: a number written as an integer, a text as it is, anything else none.
std::optional<std::string> payloadId(const pf::Value& value) {
    // The isBool test keeps true or false from becoming an id; numbers are written through
    // intValue as whole numbers.
    if (value.isNumber() && !value.isBool()) return pf::format("%d", value.intValue());
    if (value.isString()) return value.stringValue();
    return std::nullopt;
}

std::optional<std::string> payloadText(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    // Unlike payloadId, a number becomes text through stringValue, not through integer formatting.
    if (value.isNumber() && !value.isBool()) return value.stringValue();
    return std::nullopt;
}

}  // namespace

pf::Ref<JVViewControllerSwitch> JVViewControllerSwitch::sharedInstance() {
    // Created on the first call and kept afterwards; this object is also the cellular prompt's
    // delegate.
    static pf::Ref<JVViewControllerSwitch> shared = pf::make<JVViewControllerSwitch>();
    return shared;
}

namespace {
JVViewControllerSwitch::ScreenFactory& screenFactory() {
    // Empty until setScreenFactory is called; makeScreen tests it on every call.
    static JVViewControllerSwitch::ScreenFactory factory;
    return factory;
}
}  // namespace

void JVViewControllerSwitch::setScreenFactory(ScreenFactory factory) { screenFactory() = std::move(factory); }

// ---- Screens by class name ----------------------------------------------------------------------

pf::Ref<pf::ViewController> JVViewControllerSwitch::makeScreen(const std::string& className,
                                                               const pf::Dictionary& parameters) {
    pf::Ref<pf::ViewController> screen;
    // A set factory replaces the whole lookup: no registry, no not-available page and no
    // applyRouteParameters, so the factory must handle the parameters itself.
    if (screenFactory()) return screenFactory()(className, parameters);
    // A registered class that is not a ViewController casts to null and takes the same
    // not-available path as an unregistered name.
    if (pf::ClassRegistry::isRegistered(className))
        screen = std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create(className));
    if (!screen) {
        // The page stands in; the log says where the missing registration goes.
        ZVLogWarning(
            "router: %s is not available yet: no screen of that name is registered (register it "
            "in its subsystem's src/<subsystem>/<Subsystem>Registration.cpp, "
            "register<Subsystem>Classes(); the Registration test names the file)",
            className.c_str());
        return pf::make<JVNotAvailableViewController>(className);
    }
    // Only screens that implement JVRoutable receive the parameters; all others ignore them.
    if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen)) routable->applyRouteParameters(parameters);
    return screen;
}

void JVViewControllerSwitch::openScreen(const std::string& className, const pf::Dictionary& parameters,
                                        const pf::Ref<pf::ViewController>& from, Presentation presentation) {
    // A null source returns before any screen is made.
    if (!from) return;
    show(makeScreen(className, parameters), from, presentation);
}

// ---- The central entry --------------------------------------------------------------------------

pf::Ref<pf::ViewController> JVViewControllerSwitch::switchToVCWithType(
    int32_t type, const std::optional<std::string>& entryId, const std::optional<std::string>& name,
    const pf::Ref<pf::NavigationController>& context) {
    // The id and name may be a user's: only a debug log names them.
    ZVLogInfo("type:%d", type);
    ZVLogDebug("type:%d id:%s name:%s", type, entryId ? entryId->c_str() : "(null)", name ? name->c_str() : "(null)");
    // Empty id or name strings are treated as missing before the lookup.
    auto target = targetFor(type, nonEmpty(entryId), nonEmpty(name));
    // An unknown type or a null navigation context returns null without making a screen.
    if (!target || !context) return nullptr;
    auto screen = makeScreen(target->className, target->parameters);
    // The screen is returned only when show reports that it was shown.
    return show(screen, context, Presentation::Push) ? screen : nullptr;
}

void JVViewControllerSwitch::switchToVCWithUserInfo(const pf::Dictionary& userInfo,
                                                    const pf::Ref<pf::NavigationController>& context) {
    pf::Value payload(userInfo);
    int32_t type = payload["atype"].intValue();
    // Types 0 and 6 pass this check, but targetFor rejects them, so only 1 to 5 open a screen.
    if (type < 0 || type > 6) return;
    switchToVCWithType(type, payloadId(payload["apid"]), payloadText(payload["apname"]), context);
}

void JVViewControllerSwitch::switchToVCWithExternAction(const pf::Ref<ExternAction>& action,
                                                        const pf::Ref<pf::NavigationController>& context) {
    if (!action) return;
    switchToVCWithType(action->actionType(), action->entryId(), action->entryName(), context);
}

void JVViewControllerSwitch::switchToVCWithExternUrl(const pf::Url& url,
                                                     const pf::Ref<pf::NavigationController>& context) {
    // A missing "type" parameter is parsed from empty text; any result outside 1 to 5 ends in
    // targetFor with nothing opened.
    int32_t type = pf::stringIntValue(Escaped::paramterWithName(url, "type").value_or(""));
    switchToVCWithType(type, Escaped::paramterWithName(url, "id"), Escaped::paramterWithName(url, "name"), context);
}

// ---- Video ----------------------------------------------------------------------------------------

void JVViewControllerSwitch::switchToPlayerWithURL(const pf::Url& url, const std::string& videoId, int32_t videoType,
                                                   const pf::Ref<JVUser>& source,
                                                   const pf::Ref<pf::ViewController>& context) {
    // Addresses come from content and tool pages: only web streams go to the player.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        ZVLogWarning("router: refused to play %s", url.scheme().c_str());
        return;
    }
    // The request is kept in members because the cellular prompt answers later, and playVideo
    // reads these members rather than the arguments.
    currentVideoURL_ = url;
    currentVideoSource_ = source;
    currentVideoId_ = videoId;
    currentVideoType_ = videoType;
    currentContext_ = context;

    RunInfo& runInfo = ScreenServices::currentRunInfo();
    // On a cellular network, playback waits for the prompt when it is allowed; the refusal alert
    // has no delegate, so nothing plays. Off cellular, playback starts at once.
    if (runInfo.inCellularNetwork()) {
        if (runInfo.cellularNetworkPlayAllowed()) {
            auto alert = pf::make<pf::AlertView>("", kCellularPromptMessage, self<JVViewControllerSwitch>(),
                                                 std::string("取消播放"), std::vector<std::string>{"继续播放"});
            alert->setTag(kCellularPromptTag);
            alert->show();
        } else {
            pf::make<pf::AlertView>("", kCellularRefusedMessage, pf::Weak<pf::AlertViewDelegate>(), std::string("确定"))
                ->show();
        }
    } else {
        playVideo();
    }

    // Statistics for types 0, 1 and 2 are logged once the URL passes the scheme check, even if the
    // user then cancels or playback is refused.
    JovaStatManager::Arg sourceId, sourceName;
    if (source) sourceId = source->userId(), sourceName = source->nickname();
    auto& stat = JovaStatManager::sharedInstance();
    switch (videoType) {
        case 0: stat.logVideoPlay(sourceId, sourceName, videoId, url.absoluteString()); break;
        case 1: stat.logLivePlay(sourceId, sourceName, videoId, url.absoluteString()); break;
        case 2: stat.logRecordPlay(sourceId, sourceName, videoId, url.absoluteString()); break;
        default: break;
    }
}

void JVViewControllerSwitch::playVideo() {
    // The context is weak; if it closed before the prompt was answered, nothing plays.
    auto context = currentContext_.lock();
    if (!context) return;
    pf::Dictionary parameters{{"videoUrl", currentVideoURL_.absoluteString()}, {"resId", currentVideoId_}};
    // The source user is passed under "user" as an object value only when one was given.
    if (currentVideoSource_) parameters.set("user", pf::Value(pf::Ref<pf::Object>(currentVideoSource_)));
    auto player = makeScreen("JVPlayerViewController", parameters);
    // The player covers the screen by itself; the stand-in page needs a bar to close it.
    if (std::dynamic_pointer_cast<JVNotAvailableViewController>(player)) show(player, context, Presentation::Modal);
    else context->presentViewController(player, true);
}

void JVViewControllerSwitch::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Any button but cancel on the cellular prompt starts playback; the tag check ignores other
    // alerts that use this delegate.
    if (alert.tag() == kCellularPromptTag && index != alert.cancelButtonIndex()) playVideo();
}

// ---- Write screen ---------------------------------------------------------------------------------

void JVViewControllerSwitch::switchToWriteWithText(const std::string& text,
                                                   const pf::Ref<pf::ViewController>& context) {
    if (!context) return;
    // The text reaches the write screen as preString, with controllerType 0.
    auto write = makeScreen("JVWriteViewController", pf::Dictionary{{"controllerType", 0}, {"preString", text}});
    show(write, context, Presentation::Modal);
}
