// The application's session with the note service: its host and consumer credentials, the
// three-legged OAuth 1.0a authorisation over HTTPS, and the resulting credentials, which give the
// note service's user and note stores their addresses and token.
//
// The session shows no page itself: its completion handler gets (error, stage, text). Stage 1
// hands out the authorisation page's address; the caller hands the callback address the web view
// met to handleOpenURL(); stage 2 follows once the exchanged credentials are saved; stage 0 with
// no error means it was authenticated already. Every failure is stage 0 with an error.
//
// Credentials belong to the share library's current user: the settings entry
// "EvernoteCredentials<uid>" holds the keyed archive of the store (hosts, user ids, addresses),
// and each token is a keychain item whose service is the host followed by the same uid. A token
// that cannot be written to the keychain fails the authentication.
// Used on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pf/foundation/Coding.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/net/HttpConnection.h"

class NoteServiceCredentials : public pf::Object, public pf::Coding {
public:
    NoteServiceCredentials() = default;
    NoteServiceCredentials(std::string host, std::string edamUserId, std::string noteStoreUrl,
                           std::string webApiUrlPrefix, std::string authenticationToken);

    // The keychain service: host followed by the share library's current user id.
    std::string keyForENCS() const;
    bool saveToKeychain();
    void deleteFromKeychain();
    // Read from the keychain each time; nullopt when there is no item.
    std::optional<std::string> authenticationToken() const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    std::string host;
    std::string edamUserId;
    std::string noteStoreUrl;
    std::string webApiUrlPrefix;

private:
    std::string pendingToken_;  // until saveToKeychain()
};

class NoteServiceCredentialStore : public pf::Object, public pf::Coding {
public:
    // The settings key: "EvernoteCredentials" followed by the share library's current user id.
    static std::string keyForENCS();
    // The stored store of the current user; null when there is none or it cannot be read.
    static pf::Ref<NoteServiceCredentialStore> load();
    void save();
    void deleteStored();
    // False (and nothing added) when the token cannot be written to the keychain.
    bool addCredentials(const pf::Ref<NoteServiceCredentials>& credentials);
    pf::Ref<NoteServiceCredentials> credentialsForHost(const std::string& host) const;
    void removeCredentials(const pf::Ref<NoteServiceCredentials>& credentials);
    void clearAllCredentials();

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    std::map<std::string, pf::Ref<NoteServiceCredentials>> store;
};

class NoteServiceSession : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* kErrorDomain = "NoteServiceSessionErrorDomain";
    static constexpr int64_t kNoConnection = -3000;         // no connection, or a status other than 200
    static constexpr int64_t kIncompleteAnswer = 4;         // the access-token answer lacks a field
    static constexpr int64_t kInvalidSetup = -3001;         // no consumer key or secret configured
    static constexpr int64_t kKeychainFailure = -3002;      // the token could not be stored
    static constexpr int64_t kUnknownRequestToken = -3003;  // a callback for a token not issued
    // The most of one exchange's answer held: a longer one fails as a lost connection does, and
    // no answer, holding tokens as they do, is kept in the URL cache.
    static constexpr int64_t kMaxReplyBytes = int64_t(1) << 20;

    using CompletionHandler =
        std::function<void(const std::optional<pf::Error>& error, int32_t stage, const std::string& text)>;
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static pf::Ref<NoteServiceSession> sharedSession();
    static void setSharedSessionHost(const std::string& host, const std::string& consumerKey,
                                     const std::string& consumerSecret);
    static std::string queryStringFromParameters(const Parameters& parameters);
    // Removes the stored credentials of a share-library user (its account left the device):
    // the tokens from the keychain and the store from the settings.
    static void removeCredentialsOfUser(const std::string& uid);
    static std::map<std::string, std::string> parametersFromQueryString(const std::string& query);

    NoteServiceSession();
    NoteServiceSession(std::string host, std::string consumerKey, std::string consumerSecret);
    ~NoteServiceSession() override;

    void authenticateWithCompletionHandler(CompletionHandler handler);
    bool handleOpenURL(const std::string& url);
    bool saveCredentialsWithEdamUserId(const std::string& edamUserId, const std::string& noteStoreUrl,
                                       const std::string& webApiUrlPrefix, const std::string& authenticationToken);
    void logout();

    pf::Ref<NoteServiceCredentials> credentials();
    std::optional<std::string> authenticationToken();
    bool isAuthenticated();
    std::string noteStoreUrl();
    std::string webApiUrlPrefix();
    // Always https: the token travels to it.
    std::string userStoreUrl() const;
    std::string callbackScheme() const;
    std::string oauthCallback() const;
    std::string userAuthorizationURLStringWithParameters(const std::map<std::string, std::string>& parameters) const;
    bool verifyConsumerKeyAndSecret() const;

    // The store of the current user (loaded again after a change of user).
    const pf::Ref<NoteServiceCredentialStore>& credentialStore();

    std::string host;
    std::string consumerKey;
    std::string consumerSecret;
    std::string tokenSecret;
    std::string requestToken;  // issued with tokenSecret; the callback must name it

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection&) override;
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override;

private:
    void commonInit();
    // A signed GET of "/oauth" with the one query parameter; false when it could not start.
    bool startExchange(const std::pair<std::string, std::string>& parameter, const std::string& token,
                       const std::string& secret);
    void finish(const std::optional<pf::Error>& error, int32_t stage, const std::string& text);
    void clearExchange();

    pf::Ref<NoteServiceCredentialStore> credentialStore_;
    std::string storeUid_;
    CompletionHandler completionHandler_;
    std::optional<pf::HttpResponse> response_;
    pf::Data receivedData_;
    pf::Ref<pf::HttpConnection> connection_;
};
