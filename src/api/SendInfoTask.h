// Posts a discussion (100), a comment (110) or a repost (120) with its attachments: each attached
// file goes up first ("/info/upload.json", one per kind, picture, then audio, then video), and
// the text is then posted with the returned URLs. The caller hears only the final post's result
// (or a failure without an error when an upload fails); it cancels the facade afterwards.
// A post goes out whole or not at all: an attachment that cannot be read or prepared, or an
// upload answered without an address, fails it before the post is sent.
// Given its author's session, every request of the post goes out with it, and a post whose author
// is no longer signed in stops before its next request with the session's kAuthorSignedOut
// failure: nothing of it is sent under another account.
#pragma once

#include "model/ImageModel.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"
#include "pf/foundation/Data.h"

class AuthorSession;
class UploadDataModel;

struct Endpoint;

class SendInfoTask : public ZVTask {
public:
    enum Operation : int32_t { Discuss = 100, Comment = 110, Forward = 120 };

    using ZVTask::ZVTask;
    ~SendInfoTask() override;

    void run() override;
    void cancel() override;
    void cancelTask();

    void onUploadVideoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUploadAudioResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUploadPicResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    bool runAudioTask();
    bool runVideoTask();
    bool runPicTask();
    void runSubTasks();
    void runPostTask();
    void runDiscussTask();
    void runCommentTask();
    void runForwardTask();

    // The picture bytes to upload for a picture record: its original file, filter and tilt-shift
    // band (the compose subsystem's image processing installs its own; by default the original
    // file as it is). Nothing when it cannot.
    using ImagePreparer = std::function<std::optional<pf::Data>(const ImageModel& picture, int32_t useType)>;
    static void setImagePreparer(ImagePreparer preparer);
    // The installed preparer; null while the plain file reader is in place.
    static ImagePreparer imagePreparer();
    // Whether a preparer other than the plain file reader is in place.
    static bool hasInstalledImagePreparer();

    const std::string& responseParserName() const { return responseParserName_; }
    void setResponseParserName(std::string name) { responseParserName_ = std::move(name); }
    const std::vector<pf::Ref<UploadDataModel>>& uploadModels() const { return uploadModels_; }
    void setUploadModels(std::vector<pf::Ref<UploadDataModel>> models) { uploadModels_ = std::move(models); }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& oldText() const { return oldText_; }
    void setOldText(std::string text) { oldText_ = std::move(text); }
    const std::string& infoId() const { return infoId_; }
    void setInfoId(std::string id) { infoId_ = std::move(id); }
    int32_t operation() const { return operation_; }
    void setOperation(int32_t operation) { operation_ = operation; }
    bool flag() const { return flag_; }
    void setFlag(bool flag) { flag_ = flag; }
    const pf::Ref<AuthorSession>& authorSession() const { return session_; }
    void setAuthorSession(pf::Ref<AuthorSession> session) { session_ = std::move(session); }

private:
    pf::Ref<UploadDataModel> firstOfType(int32_t type) const;
    bool startUpload(pf::Dictionary parameters, void (SendInfoTask::*handler)(pf::Ref<ZVTaskResult>, pf::Value));
    // The kept URL of a finished upload, or false (and the task ends) when it failed or was
    // answered without one.
    bool takeUploadResult(const pf::Ref<ZVTaskResult>& result, std::optional<std::string>& url);
    void failWithoutError();
    // Ends the task with a failure for an attachment that cannot go up; true, as a started
    // upload is, so that the chain stops.
    bool failForMissingAttachment();
    // True (and the task ends) when the author is no longer signed in.
    bool stopsForSignedOutAuthor();
    void startPost(const Endpoint& endpoint, pf::Dictionary parameters);
    std::string attachmentTokens() const;

    std::string responseParserName_;
    std::vector<pf::Ref<UploadDataModel>> uploadModels_;
    std::string text_;
    std::string oldText_;
    std::string infoId_;
    int32_t operation_ = 0;
    bool flag_ = false;
    pf::Ref<AuthorSession> session_;

    HTTPSubtask subtask_;  // the upload running, then the post
    std::optional<std::string> picUrl_;
    std::optional<std::string> audioUrl_;
    std::optional<std::string> videoUrl_;
    int32_t duration_ = 0;  // milliseconds of the uploaded voice clip
};
