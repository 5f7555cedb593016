// The small HTTP client of the SNS logins: an address built from a base and parameters, a GET or
// a POST (a multipart body when a parameter is a picture or raw bytes, a form body otherwise),
// the answer bytes collected and handed to a delegate. Also the address and parameter helpers
// the logins use on callback addresses and query-form answers.
//
//   request_ = ZVOAuthRequest::requestWithURL(host + "/moc2/me", "GET", {{"access_token", token}},
//                                             self<ZVQQLogin>());
//   request_->connect();
//
// A POST carries its strings in the body only, so tokens and secrets stay out of addresses
// (and out of every log). No answer is kept in the URL cache: a GET's address and the answers
// hold tokens. An answer is at most kMaxReplyBytes (1 MiB, as a token or profile
// reply needs): a longer one fails as a lost connection does. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpConnection.h"

class ZVOAuthRequest;

class ZVOAuthRequestDelegate {
public:
    virtual ~ZVOAuthRequestDelegate() = default;
    virtual void requestDidFinishLoadingWithData(ZVOAuthRequest& request, const pf::Data& data) = 0;
    virtual void requestDidFailWithError(ZVOAuthRequest& request, const pf::Error& error) = 0;
};

class ZVOAuthRequest : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* kBoundary = "742sjabxefoavyzpryrp98oubcvo396b84ldrdbvnpeu6oj";
    static constexpr double kTimeout = 180;
    static constexpr int64_t kMaxReplyBytes = int64_t(1) << 20;

    // The base address, "?" or "&", and the string parameters percent-escaped (pictures and raw
    // bytes are left out; with GET each is logged).
    static std::string serializeURL(const std::string& baseURL, const pf::Dictionary& params,
                                    const std::string& httpMethod);
    // The decoded value of one parameter of an address or query-form text (also in its
    // fragment), or nothing.
    static std::optional<std::string> getParamValueFromUrl(const std::string& text, const std::string& paramName);
    static pf::Ref<ZVOAuthRequest> requestWithURL(const std::string& url, const std::string& httpMethod,
                                                  const pf::Dictionary& params,
                                                  std::weak_ptr<ZVOAuthRequestDelegate> delegate);
    static pf::Ref<ZVOAuthRequest> requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                                          const std::string& httpMethod, const pf::Dictionary& params,
                                                          std::weak_ptr<ZVOAuthRequestDelegate> delegate);

    ~ZVOAuthRequest() override;

    void connect();
    void disconnect();
    // The multipart body; `hasRawData` tells whether a picture or raw bytes went in.
    pf::Data postBodyHasRawData(bool& hasRawData) const;
    static void appendUTF8Body(pf::Data& body, const std::string& text) { body.append(text); }
    // The form body of a POST without pictures or raw bytes.
    std::string formBody() const;

    const std::string& url() const { return url_; }
    const std::string& httpMethod() const { return httpMethod_; }
    const pf::Dictionary& params() const { return params_; }
    bool isRunning() const { return connection_ != nullptr; }

    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) override;
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection&) override;
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override;

private:
    void failedWithError(const pf::Error& error);

    std::string url_;
    std::string httpMethod_;
    pf::Dictionary params_;
    pf::Data responseData_;
    pf::Ref<pf::HttpConnection> connection_;
    std::weak_ptr<ZVOAuthRequestDelegate> delegate_;
};
