// The maker's note service over OAuth 1.0a (platform id 8): saves a shared item as a note. An
// attachment is uploaded first and becomes an image reference at the top of the note; a note is
// created as a multipart request whose OAuth values travel in the "Authorization" header only.
// When the service refuses the clock it is asked for its own time and the refused step runs
// again, once per authorisation and once per note: a second refusal is a failure, not a loop.
// The host is a configuration value ("ShareMojianApiBase", https by default).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"
#include "share/OpenPlatform/OPF_Note.h"

class OpenNote_Mojian : public OpenPlatform_OAuth1 {
public:
    static constexpr int32_t kClockSyncDuringAuthorisation = 1000;
    static constexpr int32_t kClockSyncDuringNote = 1001;

    void initializeURL() override;
    void authLogin() override;
    void onOAuthError(OAuth& oauth, int errorCode, const std::string& errorDes) override;
    std::string getAuthorizeUrl(const std::string& requestToken, const std::string& callbackUrl) override;
    bool OnUserInfoRet(const std::string& reply) override;
    void PostContent(const std::optional<std::string>& content, const std::optional<std::string>& titleDesc,
                     const std::optional<pf::Data>& fileData, const std::optional<std::string>& sourceUrl) override;
    void UploadAttachment(const std::optional<pf::Data>& bytes);
    // 1 all notebooks, 2 the default notebook's list.
    void GetList(int32_t kind);
    // Replaces the current request with a multipart POST carrying the OAuth header; the form
    // fields are not signed.
    void prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                               const std::optional<pf::Data>& fileData, bool authHeader);
    std::string prepareAuthedUrlWithUrl(const std::string& url);
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    bool OnListRet(const std::string& reply) override;
    bool OnUploadRet(const std::string& reply) override;
    void getServerTimeStamp(int32_t operation);
    bool OnCustomProc(MyUrlConnection& connection) override;

    const pf::Ref<OPF_Note>& note() const { return note_; }
    const std::string& defaultNotebookPath() const { return defaultNotebookPath_; }
    const std::string& uploadFileRetUri() const { return uploadFileRetUri_; }

private:
    // Saves the held note; `fresh` for a caller's note, false when the held one is sent again.
    void postNote(const std::optional<std::string>& content, const std::optional<std::string>& title,
                  const std::optional<pf::Data>& fileData, const std::optional<std::string>& source, bool fresh);
    void resendHeldNote();

    pf::Ref<OPF_Note> note_;
    std::string defaultNotebookPath_;
    std::string uploadFileRetUri_;
    bool bPostNoteHold_ = false;
    bool bGetNoteListHold_ = false;
    // One clock synchronisation per authorisation and per note.
    bool authClockSynced_ = false;
    bool noteClockSynced_ = false;
};
