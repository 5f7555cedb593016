// The note service's platform object (platform id 10, made only when the application configures
// its parameter-table row): binds an account through the note-service session, reads its user and
// posts a shared item as a new note. The service runs two separate services (international and
// China); the account's note-store address tells which, and the session is pointed at that
// service's host. Hosts and domains are configuration values:
//
//   "ShareEvernoteHost" (www.evernote.com), "ShareEvernoteChinaHost" (app.yinxiang.com),
//   "ShareEvernoteDomain" (evernote.com), "ShareEvernoteChinaDomain" (yinxiang.com).
//
// The note markup builder: the HTML text of a shared item cut to its block of div elements,
// re-parsed with libxml2 and printed back as well-formed markup keeping only the picture source
// and the link target (web addresses only), comments dropped, forbidden elements stripped,
// wrapped in the note markup's prologue and root.
//
//   auto note = OpenNote_Evernote::buildEverNoteWithString(html);   // nullopt for no text
//
// The markup operations keep no state and may run on any thread; the platform runs on the main
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "share/OpenPlatform/Evernote/NoteServiceStores.h"
#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"

struct _xmlNode;

class OpenNote_Evernote : public OpenPlatform_OAuth1 {
public:
    static constexpr int32_t kPlatformId = 10;
    enum ServiceType : int32_t { kChina = 0, kInternational = 1 };

    void initialize(int32_t platformId) override;
    void initializeURL() override;
    int32_t serviceType() const { return serviceType_; }
    void setServiceType(int32_t type);
    bool authorized() const override;
    void authLogin() override;
    std::string getAuthorizeUrl(const std::string& requestToken, const std::string& callbackUrl) override;
    bool isCallbackUrl(const std::string& url) const override;
    void OnAuthoriztionRet(const std::string& url) override;
    void onOAuthAccessToken();
    bool GetUserInfo() override;
    bool OnUserInfoRet(const std::optional<NoteServiceUser>& user);
    void doClearAuthInfo() override;
    // An account bound elsewhere (the server's SNS account sync).
    void saveAuthicationResultWithId(const std::string& userId, const std::string& noteStoreUrl,
                                     const std::string& webApiUrlPrefix, const std::string& token);
    void PostContent(const std::optional<std::string>& content, const std::optional<std::string>& titleDesc,
                     const std::optional<pf::Data>& fileData, const std::optional<std::string>& sourceUrl) override;
    const std::string& authorizeUrl() const { return authorizeUrl_; }

    // Note markup.
    static std::optional<std::string> buildEverNoteWithString(const std::optional<std::string>& text);
    static std::optional<std::string> rebuildHTML(std::string_view text);
    static void printNode(const _xmlNode* node, int depth, std::string& result);
    static std::string restoreTagWithAttr(const _xmlNode* element, bool endSelf);
    static std::string escapeInvalidXMLStringToEntity(std::string_view text);
    static std::string removeForbiddenElement(const std::string& text);
    static bool isForbiddenTag(std::string_view name);
    static std::string removePermitElementAttribute(const std::string& text);
    static std::string checkAndModifyIllegalElemtn(const std::string& text);

    // The note markup's document type address (configuration "EvernoteDTDURL").
    static std::string dtdUrl();

private:
    void chooseServiceTypeFrom(const std::string& noteStoreUrl);

    std::string authorizeUrl_;
    int32_t serviceType_ = kChina;
};
