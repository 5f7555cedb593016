/*
 * Runs the note service's OAuth 1.0a authorisation and keeps its results for each share-library
 * user. NoteServiceSession drives the exchange: a first signed GET of /oauth with oauth_callback
 * yields a request token and secret. The caller then shows the authorisation page, and
 * handleOpenURL takes the callback and sends a second GET with oauth_verifier, whose answer is
 * saved as NoteServiceCredentials. Each token lives in the keychain; the other fields live in a
 * NoteServiceCredentialStore, archived into user defaults under a key ending in the current uid.
 * credentialStore() reloads that store whenever the uid changes, so every credentials read goes
 * through it.
 */
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"

#include "pf/foundation/Keychain.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "share/OpenPlatform/OAuth1/OAuth.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

namespace {

// OAuth percent-encoding, used for query pieces, the token secret and header values.
std::string encoded(const std::string& s) { return OAuth::stringUrlEncoded(s); }

// Every session error shares kErrorDomain; only the code varies.
pf::Error sessionError(int64_t code) { return pf::Error(NoteServiceSession::kErrorDomain, code); }

}  // namespace

// ---- credentials

NoteServiceCredentials::NoteServiceCredentials(std::string h, std::string userId, std::string noteStore,
                                               std::string webApiPrefix, std::string token)
    : host(std::move(h)),
      edamUserId(std::move(userId)),
      noteStoreUrl(std::move(noteStore)),
      webApiUrlPrefix(std::move(webApiPrefix)),
      pendingToken_(std::move(token)) {}

// With edamUserId as the account, this service names one token, so the same host under two uids
// gives two keychain items.
std::string NoteServiceCredentials::keyForENCS() const { return host + OpenPlatformFactory::getUid(); }

bool NoteServiceCredentials::saveToKeychain() {
    // The token stays pending in memory until this write succeeds. On failure it stays pending and
    // addCredentials adds nothing.
    if (!pf::Keychain::setPassword(keyForENCS(), edamUserId, pf::Data::fromString(pendingToken_))) {
        OpenPlatformLog("Error saving to keychain: %s %d", keyForENCS().c_str(), -1);
        return false;
    }
    // Cleared only after a successful write; afterwards the token is read from the keychain alone.
    pendingToken_.clear();
    return true;
}

void NoteServiceCredentials::deleteFromKeychain() { pf::Keychain::removePassword(keyForENCS(), edamUserId); }

std::optional<std::string> NoteServiceCredentials::authenticationToken() const {
    auto value = pf::Keychain::password(keyForENCS(), edamUserId);
    if (!value) {
        OpenPlatformLog("Error getting password from keychain: %s", keyForENCS().c_str());
        return std::nullopt;
    }
    // The keychain data is taken as the token's bytes unchanged.
    return std::string(value->view());
}

// Only the four public fields are archived, so the token never enters the settings archive.
void NoteServiceCredentials::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(host, "host");
    coder.encodeObject(edamUserId, "edamUserId");
    coder.encodeObject(noteStoreUrl, "noteStoreUrl");
    coder.encodeObject(webApiUrlPrefix, "webApiUrlPrefix");
}

void NoteServiceCredentials::initWithCoder(const pf::KeyedUnarchiver& coder) {
    host = coder.decodeString("host");
    edamUserId = coder.decodeString("edamUserId");
    noteStoreUrl = coder.decodeString("noteStoreUrl");
    webApiUrlPrefix = coder.decodeString("webApiUrlPrefix");
}

// ---- credential store

std::string NoteServiceCredentialStore::keyForENCS() { return "EvernoteCredentials" + OpenPlatformFactory::getUid(); }

// A missing entry and a failed unarchive both give null, the latter with a log line;
// credentialStore() then makes a fresh store.
pf::Ref<NoteServiceCredentialStore> NoteServiceCredentialStore::load() {
    auto data = pf::UserDefaults::standard().dataForKey(keyForENCS());
    if (!data) return nullptr;
    pf::Error error;
    auto store = pf::KeyedUnarchiver::unarchiveObjectOfClass<NoteServiceCredentialStore>(*data, &error);
    if (!store)
        OpenPlatformLog("Exception unarchiving NoteServiceCredentialStore: %s", error.localizedDescription().c_str());
    return store;
}

void NoteServiceCredentialStore::save() {
    auto& defaults = pf::UserDefaults::standard();
    // Archives the whole store, host map included, and synchronizes at once so a later load sees
    // it.
    defaults.setObject(pf::KeyedArchiver::archivedData(self<NoteServiceCredentialStore>()), keyForENCS());
    defaults.synchronize();
}

void NoteServiceCredentialStore::deleteStored() {
    auto& defaults = pf::UserDefaults::standard();
    defaults.removeObjectForKey(keyForENCS());
    defaults.synchronize();
}

bool NoteServiceCredentialStore::addCredentials(const pf::Ref<NoteServiceCredentials>& credentials) {
    // Keychain first: when the token cannot be written, the map and the settings stay as they
    // were. New credentials for a host already present replace the old entry in the map.
    if (!credentials || !credentials->saveToKeychain()) return false;
    store[credentials->host] = credentials;
    save();
    return true;
}

pf::Ref<NoteServiceCredentials> NoteServiceCredentialStore::credentialsForHost(const std::string& host) const {
    auto it = store.find(host);
    return it == store.end() ? nullptr : it->second;
}

void NoteServiceCredentialStore::removeCredentials(const pf::Ref<NoteServiceCredentials>& credentials) {
    if (!credentials) return;
    credentials->deleteFromKeychain();
    store.erase(credentials->host);
    save();
}

void NoteServiceCredentialStore::clearAllCredentials() {
    // Keychain items go first, while the map still names them. Nothing is written to the settings
    // here; logout() follows with deleteStored().
    for (auto& [host, credentials] : store) credentials->deleteFromKeychain();
    store.clear();
}

void NoteServiceCredentialStore::encodeWithCoder(pf::KeyedArchiver& coder) const {
    pf::Dictionary entries;
    // Keyed by host, like the map; initWithCoder reads it back under the same "store" key.
    for (const auto& [host, credentials] : store) entries.set(host, pf::Value(credentials));
    coder.encodeObject(entries, "store");
}

void NoteServiceCredentialStore::initWithCoder(const pf::KeyedUnarchiver& coder) {
    for (const auto& [host, value] : coder.decodeDictionary("store"))
        if (auto credentials = value.as<NoteServiceCredentials>()) store[host] = credentials;
}

// ---- session

pf::Ref<NoteServiceSession> NoteServiceSession::sharedSession() {
    // Made on first use; its constructor already loads or creates the current user's store.
    static pf::Ref<NoteServiceSession> shared = pf::make<NoteServiceSession>();
    return shared;
}

// Changes the shared session in place, so a later credentials() looks up the new host.
void NoteServiceSession::setSharedSessionHost(const std::string& h, const std::string& key, const std::string& secret) {
    auto s = sharedSession();
    s->host = h;
    s->consumerKey = key;
    s->consumerSecret = secret;
}

std::string NoteServiceSession::queryStringFromParameters(const Parameters& parameters) {
    std::vector<std::string> pieces;
    // Keys and values are both encoded and kept in the given order, joined by '&' with no leading
    // '?'.
    for (const auto& [key, value] : parameters) pieces.push_back(encoded(key) + "=" + encoded(value));
    return pf::text::join(pieces, "&");
}

std::map<std::string, std::string> NoteServiceSession::parametersFromQueryString(const std::string& query) {
    std::map<std::string, std::string> result;
    for (const auto& piece : pf::text::componentsSeparatedBy(query, "&")) {
        auto parts = pf::text::componentsSeparatedBy(piece, "=");
        // A piece with no '=' or more than one is skipped, as is one that fails to percent-decode;
        // a repeated key keeps its last value. For example, "a=1&b&c=x=y" gives only a=1.
        if (parts.size() != 2) continue;
        auto key = pf::text::percentDecode(parts[0], true);
        auto value = pf::text::percentDecode(parts[1], true);
        if (key && value) result[*key] = *value;
    }
    return result;
}

void NoteServiceSession::removeCredentialsOfUser(const std::string& uid) {
    if (uid.empty()) return;
    auto& defaults = pf::UserDefaults::standard();
    // Built from the given uid, since keyForENCS() would use the current one.
    const std::string key = "EvernoteCredentials" + uid;
    if (auto data = defaults.dataForKey(key)) {
        if (auto stored = pf::KeyedUnarchiver::unarchiveObjectOfClass<NoteServiceCredentialStore>(*data))
            for (const auto& [host, credentials] : stored->store)
                pf::Keychain::removePassword(host + uid, credentials->edamUserId);
    }
    defaults.removeObjectForKey(key);
    defaults.synchronize();
    auto session = sharedSession();
    // The cached store is dropped only when it belongs to this uid. The next credentialStore()
    // call then loads, finds nothing and saves an empty store.
    if (session && session->storeUid_ == uid) session->credentialStore_ = nullptr;
}

NoteServiceSession::NoteServiceSession() { commonInit(); }

NoteServiceSession::NoteServiceSession(std::string h, std::string key, std::string secret)
    : host(std::move(h)), consumerKey(std::move(key)), consumerSecret(std::move(secret)) {
    commonInit();
}

NoteServiceSession::~NoteServiceSession() {
    // Cancels an exchange still running, so no callback arrives for a session being destroyed.
    if (connection_) connection_->cancel();
}

void NoteServiceSession::commonInit() { credentialStore(); }

const pf::Ref<NoteServiceCredentialStore>& NoteServiceSession::credentialStore() {
    const std::string uid = OpenPlatformFactory::getUid();
    // Reloads on first use and on a change of uid. A store that cannot be loaded is replaced by an
    // empty one, saved at once so the settings entry exists.
    if (!credentialStore_ || uid != storeUid_) {
        storeUid_ = uid;
        credentialStore_ = NoteServiceCredentialStore::load();
        if (!credentialStore_) {
            credentialStore_ = pf::make<NoteServiceCredentialStore>();
            credentialStore_->save();
        }
    }
    return credentialStore_;
}

pf::Ref<NoteServiceCredentials> NoteServiceSession::credentials() {
    // Null when the current user's store has no entry for this host, for example before the first
    // authentication or after logout.
    return credentialStore()->credentialsForHost(host);
}

std::optional<std::string> NoteServiceSession::authenticationToken() {
    auto c = credentials();
    return c ? c->authenticationToken() : std::nullopt;
}

// Needs the keychain item, not just the store entry: credentials whose token is gone count as not
// authenticated.
bool NoteServiceSession::isAuthenticated() { return authenticationToken().has_value(); }

std::string NoteServiceSession::noteStoreUrl() {
    auto c = credentials();
    return c ? c->noteStoreUrl : std::string();
}

std::string NoteServiceSession::webApiUrlPrefix() {
    auto c = credentials();
    return c ? c->webApiUrlPrefix : std::string();
}

std::string NoteServiceSession::userStoreUrl() const { return "https://" + host + "/edam/user"; }

std::string NoteServiceSession::callbackScheme() const { return "en-" + consumerKey; }

std::string NoteServiceSession::oauthCallback() const { return callbackScheme() + "://response"; }

std::string NoteServiceSession::userAuthorizationURLStringWithParameters(
    const std::map<std::string, std::string>& parameters) const {
    Parameters only;
    // Only oauth_token goes into the page address; other answer fields, including the token
    // secret, stay out of it.
    if (auto it = parameters.find("oauth_token"); it != parameters.end()) only.push_back(*it);
    return "https://" + host + "/OAuth.action?" + queryStringFromParameters(only);
}

bool NoteServiceSession::verifyConsumerKeyAndSecret() const {
    // Empty values and the literal strings "your key" and "your secret" fail alike, giving
    // kInvalidSetup and no request.
    return !consumerKey.empty() && consumerKey != "your key" && !consumerSecret.empty() &&
           consumerSecret != "your secret";
}

void NoteServiceSession::authenticateWithCompletionHandler(CompletionHandler handler) {
    // An already-authenticated session answers at once with stage 0 and no error, and keeps no
    // handler.
    if (isAuthenticated()) {
        if (handler) handler(std::nullopt, 0, "");
        return;
    }
    // A session without real consumer credentials reports it instead of stopping the program.
    if (!verifyConsumerKeyAndSecret()) {
        if (handler) handler(sessionError(kInvalidSetup), 0, "");
        return;
    }
    // Both the first exchange's answer and the callback's exchange report to this stored handler.
    completionHandler_ = std::move(handler);
    if (!startExchange({"oauth_callback", oauthCallback()}, "", "")) finish(sessionError(kNoConnection), 0, "");
}

bool NoteServiceSession::handleOpenURL(const std::string& url) {
    // Returns false for any other address; every path past this check returns true.
    if (!OpenPlatformUtils::isCallbackAddress(url, oauthCallback())) return false;
    const size_t q = url.find('?');
    auto query = parametersFromQueryString(q == std::string::npos ? std::string() : url.substr(q + 1));
    // Only the request token this session was issued is exchanged, and only once.
    if (requestToken.empty() || query["oauth_token"] != requestToken) {
        finish(sessionError(kUnknownRequestToken), 0, "");
        return true;
    }
    // Cleared before the second exchange starts, so a repeated callback with the same token is
    // refused.
    requestToken.clear();
    if (!startExchange({"oauth_verifier", query["oauth_verifier"]}, query["oauth_token"], tokenSecret))
        finish(sessionError(kNoConnection), 0, "");
    return true;
}

bool NoteServiceSession::startExchange(const std::pair<std::string, std::string>& parameter, const std::string& token,
                                       const std::string& secret) {
    // Without a host no address can be built; callers turn false into kNoConnection.
    if (host.empty()) return false;
    OAuth signer(pf::Dictionary{{"oauth_consumer_key", consumerKey}, {"oauth_consumer_secret", consumerSecret}});
    // Empty for the first exchange; for the second it is the secret issued with the request token.
    signer.oauth_token_secret = encoded(secret);
    signer.fillNonceTimeAndStamp();
    // The one parameter travels in the query of the address that is also signed.
    const std::string url = "https://" + host + "/oauth?" + queryStringFromParameters({parameter});
    pf::Dictionary protocol{
        {"oauth_consumer_key", encoded(consumerKey)},
        {"oauth_nonce", signer.oauth_nonce},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", signer.oauth_timestamp},
        {"oauth_version", "1.0"},
    };
    // Only the second exchange passes a token: the request token the callback named.
    if (!token.empty()) protocol.set("oauth_token", encoded(token));
    // Signed over a copy, so whatever the signer does to its dictionary leaves protocol as built
    // for the header.
    pf::Dictionary signing = protocol;
    const std::string signature = signer.accessSignatureWithMethod("GET", url, signing);
    // An empty signature stops the exchange before any request is made.
    if (signature.empty()) return false;
    protocol.set("oauth_signature", encoded(signature));
    pf::HttpRequest request(url);
    request.setHeader("Authorization", OAuth::generateOAuthHeader(protocol));
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setCacheStoragePolicy(pf::HttpCacheStoragePolicy::NotAllowed);  // it holds the tokens
    request.setMaximumBodyLength(kMaxReplyBytes);
    request.setHandlesCookies(false);
    // One exchange at a time: a running one is cancelled and its partial answer cleared before the
    // new one starts.
    if (connection_) connection_->cancel();
    clearExchange();
    connection_ = pf::HttpConnection::start(std::move(request),
                                            std::weak_ptr<pf::HttpConnectionDelegate>(self<NoteServiceSession>()));
    return connection_ != nullptr;
}

bool NoteServiceSession::saveCredentialsWithEdamUserId(const std::string& edamUserId, const std::string& noteStoreUrl,
                                                       const std::string& webApiUrlPrefix,
                                                       const std::string& authenticationToken) {
    auto c = pf::make<NoteServiceCredentials>(host, edamUserId, noteStoreUrl, webApiUrlPrefix, authenticationToken);
    return credentialStore()->addCredentials(c);
}

void NoteServiceSession::logout() {
    // Removes every host's keychain item and the archived store. The in-memory store stays, now
    // empty.
    credentialStore()->clearAllCredentials();
    credentialStore()->deleteStored();
}

void NoteServiceSession::finish(const std::optional<pf::Error>& error, int32_t stage, const std::string& text) {
    // A copy, so the handler may start another authentication, replacing completionHandler_, while
    // it runs.
    auto handler = completionHandler_;  // the handler may start the next exchange
    if (handler) handler(error, stage, text);
}

void NoteServiceSession::clearExchange() {
    response_.reset();
    receivedData_.clear();
}

void NoteServiceSession::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) {
    response_ = response;
    // Each new response starts the body afresh.
    receivedData_.clear();
}

void NoteServiceSession::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) {
    receivedData_.append(data);
}

void NoteServiceSession::connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) {
    // Keeps the session alive while the handler runs, even if the handler drops the last other
    // reference.
    auto keep = self<NoteServiceSession>();
    clearExchange();
    connection_.reset();
    finish(error, 0, "");
}

void NoteServiceSession::connectionDidFinishLoading(pf::HttpConnection&) {
    auto keep = self<NoteServiceSession>();
    connection_.reset();
    // Copied out before clearExchange() empties the buffer.
    const std::string body(receivedData_.view());
    const int status = response_ ? response_->statusCode() : 0;
    clearExchange();
    // Status 0, when no response arrived, passes this check, and the body is parsed.
    if (status != 0 && status != 200) {
        OpenPlatformLog("Received error HTTP response code: %d (%zu bytes)", status, body.size());
        return finish(sessionError(kNoConnection), 0, "");
    }
    auto answer = parametersFromQueryString(body);
    // oauth_callback_confirmed marks the first exchange's answer. Its token and secret are kept
    // for handleOpenURL, and stage 1's text is the authorisation page address from
    // userAuthorizationURLStringWithParameters.
    if (answer.count("oauth_callback_confirmed")) {
        tokenSecret = answer["oauth_token_secret"];
        requestToken = answer["oauth_token"];
        return finish(std::nullopt, 1, userAuthorizationURLStringWithParameters(answer));
    }
    // The second exchange's answer must carry all four fields; if one is missing, nothing is
    // saved.
    for (const char* field : {"oauth_token", "edam_noteStoreUrl", "edam_userId", "edam_webApiUrlPrefix"})
        if (!answer.count(field)) return finish(sessionError(kIncompleteAnswer), 0, "");
    if (!saveCredentialsWithEdamUserId(answer["edam_userId"], answer["edam_noteStoreUrl"],
                                       answer["edam_webApiUrlPrefix"], answer["oauth_token"]))
        return finish(sessionError(kKeychainFailure), 0, "");
    // Stage 2 reaches the handler only after the token is in the keychain and the store is saved.
    finish(std::nullopt, 2, "");
}
