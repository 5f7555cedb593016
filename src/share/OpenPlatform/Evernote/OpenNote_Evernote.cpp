/*
 * Binds a note-service account through the shared note-service session instead of the OAuth 1 base
 * class's own token requests, then reads the user and posts notes through the store client. The
 * session is pointed at one of two hosts; chooseServiceTypeFrom picks it from a note-store
 * address, both at start-up for a stored account and when an account arrives from elsewhere. After
 * authentication, onOAuthAccessToken copies the session's token and addresses into the account
 * record, where tokenSecret holds the note-store address that initialize reads back later. Store
 * replies arrive through callbacks that hold only weak references, so a platform object destroyed
 * meanwhile gets no callback.
 */
#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"

#include "pf/foundation/Text.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {

// Each host and domain is a configuration value, with the shown default when none is set.
std::string internationalHost() { return ShareConfiguration::value("EvernoteHost", "www.evernote.com"); }
std::string chinaHost() { return ShareConfiguration::value("EvernoteChinaHost", "app.yinxiang.com"); }
std::string internationalDomain() { return ShareConfiguration::value("EvernoteDomain", "evernote.com"); }
std::string chinaDomain() { return ShareConfiguration::value("EvernoteChinaDomain", "yinxiang.com"); }

}  // namespace

void OpenNote_Evernote::initialize(int32_t platformId) {
    OpenPlatform_OAuth1::initialize(platformId);
    if (authorized()) {
        // A stored account counts as authorized at once, and its saved note-store address selects
        // the service before any call is made.
        authStatus_ = 3;
        chooseServiceTypeFrom(accountInfo_->tokenSecret.value_or(""));
    }
}

void OpenNote_Evernote::chooseServiceTypeFrom(const std::string& noteStoreUrl) {
    const std::string international = internationalDomain(), china = chinaDomain();
    // International is tested first, so an address containing both domains selects it. An empty
    // configured domain is skipped, since it would match any address. With no match, the service
    // type stays as it was.
    if (!international.empty() && pf::text::contains(noteStoreUrl, international)) setServiceType(kInternational);
    else if (!china.empty() && pf::text::contains(noteStoreUrl, china)) setServiceType(kChina);
    else OpenPlatformLog("遇到未知服务类型的Evernote");
}

void OpenNote_Evernote::initializeURL() {
    // The OAuth addresses stay empty because the session runs the exchange; getAuthorizeUrl
    // returns the address the session supplies instead.
    setServiceType(kChina);
    platformURLDict().set("requestTokenUrl", "");
    platformURLDict().set("authorizeUrl", "");
    platformURLDict().set("accessTokenUrl", "");
}

void OpenNote_Evernote::setServiceType(int32_t type) {
    serviceType_ = type;
    // Without a parameter-table row the session gets an empty consumer key and secret.
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    NoteServiceSession::setSharedSessionHost(type == kInternational ? internationalHost() : chinaHost(),
                                             item.consumerKey, item.consumerSecret);
}

bool OpenNote_Evernote::authorized() const {
    return accountInfo_ && accountInfo_->accessToken && !accountInfo_->accessToken->empty();
}

void OpenNote_Evernote::authLogin() {
    std::weak_ptr<OpenNote_Evernote> weak = self<OpenNote_Evernote>();
    NoteServiceSession::sharedSession()->authenticateWithCompletionHandler(
        [weak](const std::optional<pf::Error>& error, int32_t stage, const std::string& text) {
            auto me = weak.lock();
            if (!me) return;
            // Stage 1 carries the authorize page address. Passing it on to onOAuthRequestToken
            // with an empty token lets the base class continue, and getAuthorizeUrl then hands
            // back the stored address.
            if (!error && stage == 1) {
                me->authorizeUrl_ = text;
                me->onOAuthRequestToken(*me->oAuth_, "");
            } else if (!error && NoteServiceSession::sharedSession()->isAuthenticated()) {
                me->onOAuthAccessToken();
            } else if (auto observer = me->observer_.lock()) {
                observer->onOPError(*me, 1, -1, "");
            }
        });
}

std::string OpenNote_Evernote::getAuthorizeUrl(const std::string&, const std::string&) { return authorizeUrl_; }

bool OpenNote_Evernote::isCallbackUrl(const std::string& url) const {
    return OpenPlatformUtils::isCallbackAddress(url, NoteServiceSession::sharedSession()->oauthCallback());
}

void OpenNote_Evernote::OnAuthoriztionRet(const std::string& url) {
    // Only an address carrying oauth_token goes to the session; anything else, including an empty
    // address, is reported as error -3 for operation 1.
    if (!url.empty() && pf::text::contains(url, "oauth_token")) {
        NoteServiceSession::sharedSession()->handleOpenURL(url);
        return;
    }
    notifyObserver(1, -3, "参数错误");
}

void OpenNote_Evernote::onOAuthAccessToken() {
    // The strong reference keeps this object alive while the base class and the notification run.
    auto keep = self<OpenNote_Evernote>();
    auto session = NoteServiceSession::sharedSession();
    accountInfo_->accessToken = session->authenticationToken();
    // tokenSecret holds the note-store address and imageUrl holds the web API prefix; initialize
    // reads tokenSecret to choose the service again.
    accountInfo_->tokenSecret = session->noteStoreUrl();
    accountInfo_->imageUrl = session->webApiUrlPrefix();
    OpenPlatform_OAuth1::OnAccessTokenRet("");
    postNotification(kBindOkNotification);
}

bool OpenNote_Evernote::GetUserInfo() {
    auto session = NoteServiceSession::sharedSession();
    std::weak_ptr<OpenNote_Evernote> weak = self<OpenNote_Evernote>();
    // Without a session token the call goes out with an empty one, and the store's error comes
    // back through OnUserInfoRet.
    NoteServiceStores::getUser(session->userStoreUrl(), session->authenticationToken().value_or(""),
                               [weak](std::optional<NoteServiceUser> user, std::optional<pf::Error> error) {
                                   auto me = weak.lock();
                                   if (!me) return;
                                   if (!user)
                                       OpenPlatformLog("get userinfo error %s",
                                                       error ? error->localizedDescription().c_str() : "");
                                   me->OnUserInfoRet(user);
                               });
    // Always true: success or failure is reported later, through OnUserInfoRet.
    return true;
}

bool OpenNote_Evernote::OnUserInfoRet(const std::optional<NoteServiceUser>& user) {
    if (!user) {
        // A failed lookup reports error -1 for operation 12 and leaves the account record
        // unchanged.
        if (auto observer = observer_.lock()) observer->onOPError(*this, 12, -1, "");
        return false;
    }
    accountInfo_->nickName = user->username;
    // The numeric id becomes the uid text, so 12345 gives "12345".
    accountInfo_->uid = std::to_string(user->id);
    finishBinding();
    return true;
}

void OpenNote_Evernote::doClearAuthInfo() {
    // The session is logged out before the base class clears the account record.
    NoteServiceSession::sharedSession()->logout();
    OpenPlatform_OAuth1::doClearAuthInfo();
}

void OpenNote_Evernote::saveAuthicationResultWithId(const std::string& userId, const std::string& noteStoreUrl,
                                                    const std::string& webApiUrlPrefix, const std::string& token) {
    // Choosing the service first points the session at the right host before the credentials are
    // stored in it.
    chooseServiceTypeFrom(noteStoreUrl);
    NoteServiceSession::sharedSession()->saveCredentialsWithEdamUserId(userId, noteStoreUrl, webApiUrlPrefix, token);
}

void OpenNote_Evernote::PostContent(const std::optional<std::string>& content, const std::optional<std::string>& title,
                                    const std::optional<pf::Data>&, const std::optional<std::string>& sourceUrl) {
    // Attached file data is not used. buildEverNoteWithString returns nothing only for absent
    // content, which is reported as error -1 for operation 14.
    auto markup = buildEverNoteWithString(content);
    if (!markup) {
        if (auto observer = observer_.lock()) observer->onOPError(*this, 14, -1, "内容为空");
        return;
    }
    auto session = NoteServiceSession::sharedSession();
    NoteServiceNote note{title.value_or(""), *markup, sourceUrl.value_or("")};
    std::weak_ptr<OpenNote_Evernote> weak = self<OpenNote_Evernote>();
    NoteServiceStores::createNote(session->noteStoreUrl(), session->authenticationToken().value_or(""), note,
                                  [weak](std::optional<std::string> guid, std::optional<pf::Error> error) {
                                      auto me = weak.lock();
                                      if (!me) return;
                                      auto observer = me->observer_.lock();
                                      // A guid means success, reported as operation 13; otherwise
                                      // the error's description goes to the observer as operation
                                      // 14 with code 0.
                                      if (guid) {
                                          OpenPlatformLog("post to evernote success!");
                                          if (observer) observer->onOPSuccess(*me, 13, pf::Value());
                                          return;
                                      }
                                      const std::string d = error ? error->localizedDescription() : "";
                                      OpenPlatformLog("post to evernote error: %s", d.c_str());
                                      if (observer) observer->onOPError(*me, 14, 0, d);
                                  });
}
