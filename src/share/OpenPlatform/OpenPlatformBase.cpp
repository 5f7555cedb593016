/*
 * Holds the behaviour every platform object shares: the bound account, reading and writing it in
 * the current uid's store, and the HTTP request cycle. A call such as PostContent or GetUserInfo
 * drops the current request, builds a new one (the URL, body or whole request comes from hooks a
 * platform class overrides) and starts it tagged with an operation number. The connection
 * callbacks collect the reply, and connectionDidFinishLoading passes it through checkResponse,
 * then dispatches it by that number to a hook. Binding ends in op 12: the user-info reply either
 * stores the account or undoes the binding. Results reach the weakly held observer, if it still
 * exists.
 */
#include "share/OpenPlatform/OpenPlatformBase.h"

#include <atomic>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/NotificationCenter.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
// Shared by all platform objects and used only to number the post log lines, so it is atomic.
std::atomic<int32_t> gPostCounter{0};

// Looked up again on each call from the factory's current uid, so a uid change is picked up
// without rebuilding anything. It may be null, and every caller checks for that.
pf::Ref<OpenDataManager> currentStore() { return OpenDataManager::instance(OpenPlatformFactory::getUid()); }
}  // namespace

// accountInfo_ is never null; setAccountInfo and doClearAuthInfo keep this true.
OpenPlatformBase::OpenPlatformBase() : accountInfo_(pf::make<PlatformAccountInfo>()) {}

OpenPlatformBase::~OpenPlatformBase() {
    // A reply still in flight must find nobody.
    if (urlConnection_) urlConnection_->cancel();
}

// The stored account of the current uid is loaded first. The consumer key and secret of the
// parameter table are then written over it, so the table's values always win over stored ones. The
// endpoint table is emptied here, and urlFor reads only what is put into it afterwards.
void OpenPlatformBase::initialize(int32_t platformId) {
    platform_ = platformId;
    pf::Ref<PlatformAccountInfo> stored;
    if (auto store = currentStore()) stored = store->getAccountInfo(platformId);
    setAccountInfo(stored ? stored : pf::make<PlatformAccountInfo>());
    if (auto item = getPlatformItem(platformId)) {
        accountInfo_->consumerKey = item->consumerKey;
        accountInfo_->consumerSecret = item->consumerSecret;
    }
    platformURLDict_ = pf::Dictionary();
}

// Null becomes a fresh record. authStatus_ is raised to 3 only when the record holds both tokens;
// otherwise the current status is left unchanged.
void OpenPlatformBase::setAccountInfo(pf::Ref<PlatformAccountInfo> accountInfo) {
    accountInfo_ = accountInfo ? std::move(accountInfo) : pf::make<PlatformAccountInfo>();
    if (authorized()) authStatus_ = 3;
}

// Both the access token and the token secret must be present and non-empty. A record holding only
// one of them counts as not bound.
bool OpenPlatformBase::authorized() const {
    return accountInfo_ && accountInfo_->accessToken && !accountInfo_->accessToken->empty() &&
           accountInfo_->tokenSecret && !accountInfo_->tokenSecret->empty();
}

std::optional<agentItemInfo> OpenPlatformBase::getPlatformItem(int32_t platformId) {
    return OpenPlatformFactory::instance().platformItem(platformId);
}

// Code 0 is reported as success with an empty value, and any other code as an error. Nothing
// happens once the observer is gone.
void OpenPlatformBase::notifyObserver(int32_t operation, int32_t code, const std::string& desc) {
    auto observer = observer_.lock();
    if (!observer) return;
    if (code != 0) observer->onOPError(*this, operation, code, desc);
    else observer->onOPSuccess(*this, operation, pf::Value());
}

// False for a platform with no table row, whatever the URL.
bool OpenPlatformBase::isCallbackUrl(const std::string& url) const {
    auto item = getPlatformItem(platform_);
    return item && OpenPlatformUtils::isCallbackAddress(url, item->callbackUrl);
}

bool OpenPlatformBase::picShare() const {
    auto item = getPlatformItem(platform_);
    return item && item->picShare;
}

// False when the current uid has no usable store.
bool OpenPlatformBase::shareEnable() const {
    auto store = currentStore();
    return store ? store->getShareEnable(platform_) : false;
}

void OpenPlatformBase::SwitchShareEnable(bool enable) {
    if (auto store = currentStore()) store->updateShareEnable(platform_, enable);
}

// The request is cancelled before both references are dropped.
void OpenPlatformBase::ReleaseConnectionAndRequest() {
    // A replaced request is cancelled: its late reply would be taken for the new one's.
    if (urlConnection_) urlConnection_->cancel();
    urlConnection_.reset();
    urlRequest_.reset();
}

bool OpenPlatformBase::OnPostContentRet(const std::string&) {
    // Reports success as operation 13 without reading the reply.
    if (auto observer = observer_.lock()) observer->onOPSuccess(*this, 13, pf::Value());
    return true;
}

// Picture replies go through OnPostContentRet, so they are reported as operation 13 unless a
// platform class overrides this hook.
bool OpenPlatformBase::OnPostPicContentRet(const std::string& reply) { return OnPostContentRet(reply); }

bool OpenPlatformBase::OnFriendListRet(const std::string&) {
    if (auto observer = observer_.lock()) observer->onOPSuccess(*this, 19, pf::Value());
    return true;
}

// Reached from the dispatch for any operation number it has no case for. Returning false only
// logs.
bool OpenPlatformBase::OnCustomProc(MyUrlConnection&) {
    OpenPlatformLog("observer Not respondsToSelector : @SEL  OnCustomProc:");
    return false;
}

// Only the status is read here, so a platform class must override this to inspect the reply body.
// For example, 201 gives 0, 304 gives -1, 400 or 401 gives -6, and any other status, such as 500,
// gives -1.
void OpenPlatformBase::checkResponse(const std::string&, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    switch (statusCode) {
        case 200:
        case 201: errCode = 0; break;
        case 304:
            errCode = -1;
            errDes = "微博服务器没有数据返回";
            break;
        case 400:
        case 401:
            errCode = -6;
            errDes = "认证失败";
            break;
        default:
            errCode = -1;
            errDes = "其他错误";
            break;
    }
}

void OpenPlatformBase::authLogin() {
    // A new login page must not reuse the session of an earlier login on these sites.
    const std::string domains[] = {
        ShareConfiguration::value("QQWebDomain", "qq.com"),
        ShareConfiguration::value("SohuWebDomain", "sohu.com"),
        ShareConfiguration::value("RenrenWebDomain", "renren.com"),
    };
    // A domain is matched as a substring, so "qq.com" also removes cookies of its subdomains. An
    // empty configured domain is skipped, since it would match every cookie.
    auto& storage = pf::CookieStorage::shared();
    for (const auto& cookie : storage.allCookies())
        for (const auto& domain : domains)
            if (!domain.empty() && pf::text::contains(cookie.domain, domain)) {
                storage.deleteCookie(cookie);
                // Once a cookie is deleted, the remaining domains are not checked against it.
                break;
            }
}

void OpenPlatformBase::doClearAuthInfo() {
    // The store row is deleted before initialize runs, because initialize would otherwise load the
    // old account back. initialize then rebuilds a fresh record with the table's keys; it is
    // virtual, so a platform class's override runs too.
    if (auto store = currentStore()) store->deleteAccount(platform_);
    accountInfo_ = pf::make<PlatformAccountInfo>();
    initialize(platform_);
    // Set after initialize, because setAccountInfo inside it may raise the status.
    authStatus_ = 0;
}

bool OpenPlatformBase::keepBoundAccount() {
    auto store = currentStore();
    // The result of updateShareEnable is ignored; only the account write decides the outcome.
    if (!store || !store->update(platform_, accountInfo_)) return false;
    store->updateShareEnable(platform_, true);
    return true;
}

void OpenPlatformBase::finishBinding() {
    if (keepBoundAccount()) {
        if (auto o = observer_.lock()) o->onOPLoginSucc(*this);
        return;
    }
    // An account the store cannot keep would read as not bound at the next start: the binding
    // has failed, and nothing of it stays bound now either.
    OpenPlatformLog("platform = %s: the bound account could not be stored", platformName_.c_str());
    // Clears the account and its store row before reporting, but posts no unbind notification,
    // since the account was never reported bound.
    doClearAuthInfo();
    notifyObserver(12, -1, "其他错误");
}

void OpenPlatformBase::clearAuthInfo() {
    doClearAuthInfo();
    // Posted with the platform id as its value. Unlike doClearAuthInfo alone, this tells listeners
    // the account was unbound.
    postNotification(kUnbindOkNotification);
}

void OpenPlatformBase::postNotification(const char* name) {
    pf::NotificationCenter::defaultCenter().post(name, pf::Value(platform_));
}

void OpenPlatformBase::cancelPost() {
    if (urlConnection_) urlConnection_->cancel();
    // The connection is cancelled but kept. The observer is dropped, so nothing is reported to the
    // former observer afterwards.
    observer_.reset();
}

void OpenPlatformBase::startRequest(pf::HttpRequest request, int32_t operation) {
    if (urlConnection_) urlConnection_->cancel();
    urlRequest_ = request;
    // The delegate is held weakly, so the connection does not keep this object alive.
    urlConnection_ = MyUrlConnection::createConnection(
        urlRequest_, std::weak_ptr<MyUrlConnectionDelegate>(self<OpenPlatformBase>()));
    // The operation number rides on the connection and is read back in each callback as
    // connection.flag.
    if (urlConnection_) urlConnection_->flag = operation;
}

void OpenPlatformBase::PostContent(const std::optional<std::string>& text) {
    int32_t n = ++gPostCounter;
    OpenPlatformLog("<<<<<<<<<<<<<<<the %d PostContent platform = %s content = %s", n, platformName_.c_str(),
                    text ? text->c_str() : "(null)");
    // Reported as operation 13: code -3 for missing text, -9 when no account is bound.
    if (!text) return notifyObserver(13, -3, "参数错误");
    if (!authorized()) return notifyObserver(13, -9, "未登录");
    std::string url = urlFor("postContentUrl");
    // The body is built by the platform class before the current request is released.
    pf::Data body = packagePostBodyData(*text);
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(url);
    request.setMethod("POST");
    request.setBody(std::move(body));
    startRequest(std::move(request), 13);
}

void OpenPlatformBase::PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) {
    int32_t n = ++gPostCounter;
    OpenPlatformLog("<<<<<<<<<<<<<<<the %d PostContentWithPic platform = %s content = %s", n, platformName_.c_str(),
                    text ? text->c_str() : "(null)");
    // Reported as operation 14. The platform class builds the whole request in
    // packagePostPicRequest, including its URL and method.
    if (!text || !picData) return notifyObserver(14, -3, "参数错误");
    if (!authorized()) return notifyObserver(14, -9, "未登录");
    ReleaseConnectionAndRequest();
    pf::HttpRequest request;
    packagePostPicRequest(request, *picData, *text);
    startRequest(std::move(request), 14);
}

void OpenPlatformBase::PostContentWithPic(const std::optional<std::string>& text,
                                          const std::optional<std::string>& picPath) {
    // A missing path, or one outside the share folder, is refused with -3 before any file is read.
    if (!picPath || !OpenPlatformUtils::isInsideShareFolder(*picPath)) return notifyObserver(14, -3, "参数错误");
    PostContent(text, pf::FileManager::readFile(*picPath));
}

// Always returns true. Failures arrive later through the observer as operation 12.
bool OpenPlatformBase::GetUserInfo() {
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(getGetUserInfoUrl());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 12);
    return true;
}

void OpenPlatformBase::connectionDidReceiveResponse(MyUrlConnection& connection, const pf::HttpResponse& response) {
    // Kept on the connection so connectionDidFinishLoading can check it once all data has arrived.
    connection.statusCode = response.statusCode();
}

void OpenPlatformBase::connectionDidReceiveData(MyUrlConnection& connection, const pf::Data& data) {
    connection.onReceiveData(data);
}

void OpenPlatformBase::connectionDidFailWithError(MyUrlConnection& connection, const pf::Error& error) {
    // Holds this object through the observer call, which may drop the factory's reference to it.
    auto keep = self<OpenPlatformBase>();
    OpenPlatformLog("Error occurs with domain(%s), code(%d)", error.domain().c_str(), int(error.code()));
    // Every network failure is reported as -10 under the operation that was running.
    notifyObserver(connection.flag, -10, "网络错误");
}

void OpenPlatformBase::connectionDidFinishLoading(MyUrlConnection& connection) {
    auto keep = self<OpenPlatformBase>();  // an observer may reset the factory meanwhile
    std::string reply(connection.responseData.view());
    // The reply may carry tokens, so only its size is logged.
    OpenPlatformLog(
        "platform = %s, status code = %d conn.flag = %d \r\nresponse = <%zu bytes>\r\n----END response-----\r\n",
        platformName_.c_str(), int(connection.statusCode), int(connection.flag), reply.size());
    int32_t code = 0;
    std::string desc;
    // Set before checkResponse, so an override can judge the reply by the operation it answers.
    replyOperation_ = connection.flag;
    checkResponse(reply, connection.statusCode, code, desc);
    // -50 ends the reply silently: no hook runs and the observer is not told.
    if (code == -50) return;
    if (code != 0) {
        // These codes unbind the account and post the unbind notification before the error is
        // reported. For example, the base maps a 400 reply to -6, so a 400 also unbinds.
        if (connection.statusCode == 401 || code == -6 || code == -21 || code == -22 || code == -4) clearAuthInfo();
        notifyObserver(connection.flag, code, desc);
        return;
    }
    // The observer is locked again at each use, since a hook may run long enough for it to go
    // away.
    auto observer = [this] { return observer_.lock(); };
    switch (connection.flag) {
        case 11: OnAccessTokenRet(reply); break;
        case 12:
            // Binding succeeds only when the hook accepts the reply and a non-empty nickname came
            // with it. Otherwise the half-bound account is cleared and -4 is reported.
            if (OnUserInfoRet(reply) && accountInfo_->nickName && !accountInfo_->nickName->empty()) {
                finishBinding();
            } else {
                doClearAuthInfo();
                notifyObserver(12, -4, "获取用户信息失败");
            }
            break;
        case 13:
            OpenPlatformLog("OnPostContentRet step 1 name = %s code = %d", platformName_.c_str(),
                            int(connection.statusCode));
            OnPostContentRet(reply);
            break;
        case 14:
            OpenPlatformLog("OnPostContentRet step 1 name = %s code = %d", platformName_.c_str(),
                            int(connection.statusCode));
            OnPostPicContentRet(reply);
            break;
        case 15:
            if (!OnCreateFollowRet(reply)) notifyObserver(15, -1, "其他错误");
            else if (auto o = observer()) o->onOPSuccess(*this, 15, pf::Value());
            break;
        case 16: {
            // The hook's answer is passed to the observer as a boolean value.
            bool exists = OnIsFollowExistRet(reply);
            if (auto o = observer()) o->onOPSuccess(*this, 16, pf::Value(exists));
            break;
        }
        case 17:
            // The hook's result is ignored, and operation 17 is always reported as success.
            OnListRet(reply);
            if (auto o = observer()) o->onOPSuccess(*this, 17, pf::Value());
            break;
        case 18:
            if (!OnUploadRet(reply)) {
                OpenPlatformLog("upload response 解析失败");
                notifyObserver(18, -1, "返回结果解析错误");
            } else if (auto o = observer()) {
                o->onOPSuccess(*this, 18, pf::Value());
            }
            break;
        // The hook itself reports to the observer.
        case 19: OnFriendListRet(reply); break;
        default: OnCustomProc(connection); break;
    }
}
