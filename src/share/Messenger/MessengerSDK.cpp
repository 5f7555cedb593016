/*
 * Plays a messenger client inside the process: send records each accepted message and then passes
 * an answer URL from answerUrl to the application's handleOpenURL on the main queue. decode turns
 * that answer back into a MessengerResponse. answerUrl and decode must agree on the callback
 * scheme, the host "answer" and the query keys transaction, code, type and desc.
 */
#include "share/Messenger/MessengerSDK.h"

#include <cstdlib>

#include "pf/foundation/Text.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/Application.h"

StandInMessenger::StandInMessenger(Kind kind) : kind_(kind) {}

int32_t StandInMessenger::send(const MessengerMessage& message) {
    // When the client is not installed, send returns -1. A nonzero sendResult_ is returned as is.
    // In both cases nothing is recorded or answered.
    if (!installed_) return -1;
    if (sendResult_ != 0) return sendResult_;
    sent_.push_back(message);
    auto url = answerUrl(message);
    auto source = sourceApplication();
    // The client answers after the application has handed the message over, never inside send.
    pf::DispatchQueue::main().async([url, source] { pf::Application::sharedApplication().handleOpenURL(url, source); });
    return 0;
}

pf::Url StandInMessenger::answerUrl(const MessengerMessage& message) const {
    const auto& allowed = pf::text::AllowedCharacters::urlQueryValue();
    std::string url = callbackScheme(kind_ == Kind::Weixin, appId()) +
                      "://answer?transaction=" + pf::text::percentEncode(message.transaction, allowed) +
                      "&code=" + std::to_string(answerCode_);
    // Only the QQ kind adds a type; decode reads a missing type as 0.
    if (kind_ == Kind::QQ) url += "&type=" + std::to_string(kQQShareAnswerType);
    if (!answerDescription_.empty()) url += "&desc=" + pf::text::percentEncode(answerDescription_, allowed);
    return pf::Url(url);
}

pf::Ref<MessengerResponse> StandInMessenger::decode(const pf::Url& url) {
    // The scheme is compared case-insensitively and the host exactly; any other URL yields
    // nullptr.
    if (pf::text::toLower(url.scheme()) != pf::text::toLower(callbackScheme(kind_ == Kind::Weixin, appId())) ||
        url.host() != "answer")
        return nullptr;
    auto code = url.queryValue("code");
    if (!code) return nullptr;
    auto response = pf::make<MessengerResponse>();
    response->transaction = url.queryValue("transaction").value_or("");
    response->errorText = *code;
    // strtol yields 0 for non-numeric text, so code=abc gives errCode 0 while errorText keeps
    // "abc".
    response->errCode = int32_t(std::strtol(code->c_str(), nullptr, 10));
    response->type = int32_t(std::strtol(url.queryValue("type").value_or("0").c_str(), nullptr, 10));
    response->errorDescription = url.queryValue("desc").value_or("");
    return response;
}
