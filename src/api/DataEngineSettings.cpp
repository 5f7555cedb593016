// The request hub: settings, application and files.
#include "api/DataEngine.h"

#include <mutex>

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ApiNotifications.h"
#include "api/PictureLimits.h"
#include "api/DataEngineParams.h"
#include "api/Endpoints.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "api/ShareLibraryServices.h"
#include "api/SyncSNSAccountTask.h"
#include "config/BuildInfo.h"
#include "model/AppSetting.h"
#include "model/JVUser.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

using dataengine_detail::joined;
using dataengine_detail::Params;

// Settings, application, files.

pf::Ref<ZVTaskFacade> DataEngine::requestAppSettingsForObserver(pf::Action observer, pf::Value context) {
    return request(Endpoints::requestAppSettingsForObserver, {}, std::move(observer), std::move(context));
}

// Each of the eleven switches goes out as the text "true" or "false". The whole set is serialized
// to JSON and sent as the single form value "config", so the server receives one nested object
// rather than eleven separate parameters.
pf::Ref<ZVTaskFacade> DataEngine::setAppSettingsWithAppSetting(const AppSetting& setting, pf::Action observer,
                                                               pf::Value context) {
    // The flags are strings, not JSON booleans, so the serialized config holds "true" and "false"
    // in quotes; this matches the wire form that Params::boolean gives top-level values.
    auto flag = [](bool on) { return pf::Value(on ? "true" : "false"); };
    pf::Dictionary config{{"receiveAllMessage", flag(setting.receiveAllMessage())},
                          {"receiveAllComment", flag(setting.receiveAllComment())},
                          {"banPush", flag(setting.banPush())},
                          {"praise", flag(setting.praise())},
                          {"atMe", flag(setting.atMe())},
                          {"newComment", flag(setting.newComment())},
                          {"newLetter", flag(setting.newLetter())},
                          {"newFans", flag(setting.newFans())},
                          {"friendDynamic", flag(setting.friendDynamic())},
                          {"shock", flag(setting.shock())},
                          {"sound", flag(setting.sound())}};
    // The timestamp is carried only when it is a number other than zero. A missing or non-numeric
    // timestamp is left out, and so is 0, so the config then has just the eleven flags.
    if (setting.timestamp().isNumber() && setting.timestamp().doubleValue() != 0)
        config.set("timestamp", setting.timestamp());
    Params p;
    // A form value can only be text, so the nested dictionary is turned into its JSON string here.
    p.text("config", JSON::JSONString(pf::Value(std::move(config))));
    return request(Endpoints::setAppSettingsWithAppSetting, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestAppInfoWithDeviceType(int32_t deviceType, const std::string& version,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    // apptype goes as decimal text, for example 2 becomes "2". version is sent even when empty,
    // and channel always comes from the build info, not from the caller.
    p.integer("apptype", deviceType).text("version", version).text("channel", BuildInfo::getAppChannelString());
    return request(Endpoints::requestAppInfoWithDeviceType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::uploadWithWithName(const std::string& name, const pf::Data& data, int32_t type,
                                                     const std::string& suffix, int64_t duration, pf::Action observer,
                                                     pf::Value context) {
    Params p;
    // name is added only when non-empty. type and ext are always sent, and ext is sent even when
    // suffix is empty.
    p.textIfSet("name", name).integer("type", type).text("ext", suffix);
    // Only type 3 carries a duration, and it is sent as given, even if negative. Because textIfSet
    // skipped an empty name above, setting "record" here fills the gap and never overwrites a
    // caller's name.
    if (type == 3) {
        p.integer("duration", duration);
        if (name.empty()) p.text("name", "record");
    }
    // The payload is set straight on the dictionary as a data value, bypassing Params, so it stays
    // binary rather than becoming text like every other field.
    p.dict.set("data", pf::Value(data));
    return request(Endpoints::uploadWithWithName, p.dict, std::move(observer), std::move(context));
}

// Unlike the other operations, this does not go through request. It builds a ZVHTTPDownload that
// writes to destinationPath, wraps it in an HTTPDownloadTask carrying the observer and context,
// and returns that task's facade.
pf::Ref<ZVTaskFacade> DataEngine::downloadImageWithUrl(const std::string& url, const std::string& destinationPath,
                                                       pf::Action observer, pf::Value context) {
    auto download = pf::make<ZVHTTPDownload>();
    download->setUrl(url);
    download->setDestinationFilePath(destinationPath);
    // Caps the download at PictureLimits::kMaxBytes, so a picture larger than the limit does not
    // arrive in full.
    download->setMaximumLength(PictureLimits::kMaxBytes);
    auto task = pf::make<HTTPDownloadTask>(std::move(observer), std::move(context));
    task->setDownload(download);
    // The task is started before its facade is returned, so the caller receives a handle to work
    // already under way.
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}
