// The one object between the application and the two messenger clients: it registers the
// application with both under their app ids (configuration values), takes the URLs through
// which a client returns to the application, lets that client decode them, and turns decoded
// answers into "NotificationOfWeixinOnResp" and "NotificationOfShareToQQCallBack", which the
// share boards observe. Made by the first share board or by the application's open-URL handling.
//
//   OpenApiServices::sharedInstance().weixin().isInstalled();
//   OpenApiServices::sharedInstance().handleOpenURL(url, sourceApplication, annotation);
//
// The messengers are "not installed" by default; configuration "Messengers" = "standin"
// (environment K5_MESSENGERS) chooses the stand-ins. Main thread.
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"
#include "share/Messenger/MessengerSDK.h"

class OpenApiServices : public pf::Object {
public:
    static OpenApiServices& sharedInstance();
    // Replaces the two clients (tests); each is registered under its app id. Null brings back
    // the configured one.
    static void setMessengers(pf::Ref<MessengerSDK> weixin, pf::Ref<MessengerSDK> qq);

    static std::string weixinAppId();
    static std::string qqAppId();
    // The schemes on which the two clients come back with their answers: the application takes
    // URLs of these besides its own.
    static std::vector<std::string> callbackSchemes();

    MessengerSDK& weixin() { return *weixin_; }
    MessengerSDK& qq() { return *qq_; }

    // A URL without source: neither client sees it.
    bool handleOpenURL(const pf::Url& url);
    // WeChat's URLs go to WeChat only, QQ's to QQ only; any other source is answered YES untouched.
    bool handleOpenURL(const pf::Url& url, const std::string& sourceApplication, const pf::Value& annotation);

    // The clients' callbacks.
    void onResp(const pf::Ref<MessengerResponse>& response);
    void sendStoryResponse(const pf::Ref<MessengerResponse>& response);

    OpenApiServices();

private:
    void configure(pf::Ref<MessengerSDK> weixin, pf::Ref<MessengerSDK> qq);

    pf::Ref<MessengerSDK> weixin_;
    pf::Ref<MessengerSDK> qq_;
};
