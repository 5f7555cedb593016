// What the application asks of a messenger client (WeChat, QQ): registration under the app id,
// whether the client is installed and speaks the API, handing a message over, and decoding the
// URL through which the client returns to the application with its answer. The clients do not
// exist on this desktop: by default both answer "not installed"; a stand-in chosen by
// configuration (scripts/run, tests) takes messages and answers through
// pf::Application::handleOpenURL under the client's source id.
//
// Every message carries a transaction id that the answer echoes, so an answer reaches only the
// share board that sent the message. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Url.h"

// One message to a messenger. WeChat: scene 0 chat, 1 moments; QQ ignores the scene.
struct MessengerMessage {
    enum class Media { None, WebPage, Image };
    std::string title;
    std::string description;
    pf::Data thumbData;           // WeChat thumbnail / QQ preview image data
    std::string previewImageUrl;  // QQ news without a picture of its own
    Media media = Media::None;
    std::string webpageUrl;
    pf::Data imageData;
    int32_t scene = 0;
    std::string transaction;  // given by the sender, echoed by the answer
};

// A decoded answer. WeChat: errCode 0 success, -2 cancelled. QQ: type 6 answers a shared
// message; errorText "0" success, "-4" cancelled, with a description.
class MessengerResponse : public pf::Object {
public:
    int32_t type = 0;
    int32_t errCode = 0;
    std::string errorText;
    std::string errorDescription;
    std::string transaction;
};

class MessengerSDK : public pf::Object {
public:
    static constexpr const char* kWeixinSource = "com.tencent.xin";
    static constexpr const char* kQQSource = "com.tencent.mqq";
    static constexpr int32_t kQQShareAnswerType = 6;

    virtual void registerApp(const std::string& appId) { appId_ = appId; }
    // The URL scheme on which the client comes back to the application: made of the app id
    // registered with it ("wx<app id>" for WeChat, "tencent<app id>" for QQ), so the application
    // must list it among its own schemes to hear the answer.
    static std::string callbackScheme(bool weixin, const std::string& appId) {
        return (weixin ? "wx" : "tencent") + appId;
    }
    virtual bool isInstalled() const = 0;
    virtual bool isApiSupported() const = 0;
    // 0 when the client took the message; any other value is the client's refusal.
    virtual int32_t send(const MessengerMessage& message) = 0;
    // The answer carried by a URL the client opened the application with; null when it holds none.
    virtual pf::Ref<MessengerResponse> decode(const pf::Url& url) = 0;

    const std::string& appId() const { return appId_; }

private:
    std::string appId_;
};

// The application's default on this desktop: neither messenger is installed.
class MessengerNotInstalled : public MessengerSDK {
public:
    bool isInstalled() const override { return false; }
    bool isApiSupported() const override { return false; }
    int32_t send(const MessengerMessage&) override { return -1; }
    pf::Ref<MessengerResponse> decode(const pf::Url&) override { return nullptr; }
};

// A messenger that takes every message and, on the next turn of the main run loop, returns to
// the application the way a client does: pf::Application::handleOpenURL with its source id and
// a URL on the client's callback scheme, "<scheme>://answer?transaction=..&code=..&type=..&desc=..".
class StandInMessenger : public MessengerSDK {
public:
    enum class Kind { Weixin, QQ };
    explicit StandInMessenger(Kind kind);

    bool isInstalled() const override { return installed_; }
    bool isApiSupported() const override { return supported_; }
    int32_t send(const MessengerMessage& message) override;
    pf::Ref<MessengerResponse> decode(const pf::Url& url) override;

    // Test controls: what the next answers say, and whether the client accepts a send at all.
    void setInstalled(bool installed) { installed_ = installed; }
    void setApiSupported(bool supported) { supported_ = supported; }
    void setAnswerCode(int32_t code, std::string description = {}) {
        answerCode_ = code;
        answerDescription_ = std::move(description);
    }
    void setSendResult(int32_t result) { sendResult_ = result; }
    const std::vector<MessengerMessage>& sentMessages() const { return sent_; }
    // The answer URL the client would open the application with for a message.
    pf::Url answerUrl(const MessengerMessage& message) const;
    std::string sourceApplication() const { return kind_ == Kind::Weixin ? kWeixinSource : kQQSource; }

private:
    Kind kind_;
    bool installed_ = true;
    bool supported_ = true;
    int32_t answerCode_ = 0;
    std::string answerDescription_;
    int32_t sendResult_ = 0;
    std::vector<MessengerMessage> sent_;
};
