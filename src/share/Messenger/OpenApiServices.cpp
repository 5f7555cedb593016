/*
 * Holds the process's one pair of messenger objects and routes each URL a client returns with to
 * that client's decoder. Construction and setMessengers both go through configure, which fills a
 * null argument from the configuration and registers each messenger under its configured app id. A
 * decoded WeChat answer goes out through onResp as kNotificationOfWeixinOnResp. A decoded QQ
 * answer of the share type goes out as kNotificationOfShareToQQCallBack, with the response under
 * kKeyOfQQResponse. URL handling checks that it runs on the main thread.
 */
#include "share/Messenger/OpenApiServices.h"

#include "pf/foundation/Configuration.h"
#include "pf/runtime/MainThread.h"
#include "pf/runtime/NotificationCenter.h"
#include "share/ShareNotifications.h"

namespace {

pf::Ref<MessengerSDK> configuredMessenger(StandInMessenger::Kind kind) {
    // Any other configured value, including the default "none", gives the not-installed messenger.
    if (pf::Configuration::value("K5_MESSENGERS", "Messengers", "none") == "standin")
        return pf::make<StandInMessenger>(kind);
    return pf::make<MessengerNotInstalled>();
}

}  // namespace

OpenApiServices& OpenApiServices::sharedInstance() {
    // The constructor runs configure, so both messengers exist before the first caller gets the
    // reference.
    static pf::Ref<OpenApiServices> instance = pf::make<OpenApiServices>();  // thread-safe first use
    return *instance;
}

OpenApiServices::OpenApiServices() { configure(nullptr, nullptr); }

void OpenApiServices::setMessengers(pf::Ref<MessengerSDK> weixin, pf::Ref<MessengerSDK> qq) {
    sharedInstance().configure(std::move(weixin), std::move(qq));
}

void OpenApiServices::configure(pf::Ref<MessengerSDK> weixin, pf::Ref<MessengerSDK> qq) {
    // A null argument falls back to the configured messenger, so both members are set after
    // configure. A replacement is registered as well, so it also knows its app id.
    weixin_ = weixin ? std::move(weixin) : configuredMessenger(StandInMessenger::Kind::Weixin);
    qq_ = qq ? std::move(qq) : configuredMessenger(StandInMessenger::Kind::QQ);
    weixin_->registerApp(weixinAppId());
    qq_->registerApp(qqAppId());
}

std::string OpenApiServices::weixinAppId() {
    return pf::Configuration::value("K5_WEIXIN_APP_ID", "WeixinAppId", "wx4c1e8a2f0b9d3e75");
}

std::string OpenApiServices::qqAppId() { return pf::Configuration::value("K5_QQ_APP_ID", "QQAppId", "100358421"); }

std::vector<std::string> OpenApiServices::callbackSchemes() {
    return {MessengerSDK::callbackScheme(true, weixinAppId()), MessengerSDK::callbackScheme(false, qqAppId())};
}

bool OpenApiServices::handleOpenURL(const pf::Url& url) { return handleOpenURL(url, {}, {}); }

bool OpenApiServices::handleOpenURL(const pf::Url& url, const std::string& sourceApplication, const pf::Value&) {
    PF_CHECK_MAIN_THREAD();
    // Dispatch is by source id alone. A URL whose source is neither client falls through to the
    // final true untouched.
    if (sourceApplication == MessengerSDK::kWeixinSource) {
        auto response = weixin_->decode(url);
        if (!response) return false;
        onResp(response);
        return true;
    }
    if (sourceApplication == MessengerSDK::kQQSource) {
        auto message = qq_->decode(url);
        // Only QQ answers of kQQShareAnswerType are posted, but any other decoded answer is still
        // reported as handled.
        if (message && message->type == MessengerSDK::kQQShareAnswerType)
            pf::NotificationCenter::defaultCenter().post(kNotificationOfShareToQQCallBack, pf::Value(self()),
                                                         {{kKeyOfQQResponse, pf::Value(pf::Ref<pf::Object>(message))}});
        // Login answers would go to QQ's authorisation object; sharing needs none.
        return message != nullptr;
    }
    return true;
}

void OpenApiServices::onResp(const pf::Ref<MessengerResponse>& response) {
    pf::Dictionary info;
    if (response) info.set(kKeyOfWeixinResp, pf::Value(pf::Ref<pf::Object>(response)));
    pf::NotificationCenter::defaultCenter().post(kNotificationOfWeixinOnResp, {}, info);
}

void OpenApiServices::sendStoryResponse(const pf::Ref<MessengerResponse>& response) {
    pf::NotificationCenter::defaultCenter().post(kNotificationOfQQSendStoryResponse, pf::Value(self()),
                                                 {{kKeyOfQQResponse, pf::Value(pf::Ref<pf::Object>(response))}});
}
